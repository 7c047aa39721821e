// Kill during save: a child process saves the data files over and over, each
// time switching between two contents, and is killed with SIGKILL at a random
// moment. After every kill each file must be wholly the one content or the
// other, and its reader must accept it. At the end one good save of each file
// must clear the temporary files the kills left behind: this process saves
// nothing before it, so that save is its first, as the next start's is.
//
// A file missing after a kill counts as held only where its next read, by
// this process, which holds the data folder as the program does, puts back a
// whole new copy (a drive that lets the old file go before it refuses to
// rename an open copy over it); how often that was needed is said.
//
// Usage: kavora_killsave [trials] [seed] [folder | --smbnetfs-drive]
//        (exit status 0 when every trial held)
// The data folder is made in `folder` (a network drive's mount, say) where
// given, or on the tests' own FUSE drive answering as Samba through smbnetfs
// does (an open file renamed over another only after that other is removed,
// then refused); there, temporary files younger than a day that the last save
// leaves (a drive that removes no open file keeps them) are counted, not
// failed. Where that drive cannot be mounted (not root), it says so and ends
// with status 0.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/categories.h"
#include "platform/core/folderlock.h"
#include "seam_recorder.h"
#include "store/userdata.h"
#include "fuse_mount.h"
#include "store_folder.h"

namespace {

struct DataFile {
    const char* name;
    std::function<FolderItemPtr()> file;
    std::function<bool(userData&)> save, read;
    std::string content[2];
};

std::vector<DataFile> dataFiles()
{
    return {
        {"baseList", [] { return Globals::gUserBaseF; }, [](userData& s) { return s.saveDB("base"); },
         [](userData& s) { return s.readDB("base"); }, {}},
        {"favoritesList", [] { return Globals::gUserFavoritesF; }, [](userData& s) { return s.saveDB("favorites"); },
         [](userData& s) { return s.readDB("favorites"); }, {}},
        {"categoryNames", [] { return Globals::gUserCategoriesF; }, [](userData& s) { return s.saveCategories(); },
         [](userData& s) { return s.readCategories(); }, {}},
        {"foodLog5", [] { return Globals::gUserMonthlyLog[5]; }, [](userData& s) { return s.saveFoodLogMonth(5); },
         [](userData& s) { return s.readFoodLogMonth(5); }, {}},
        {"wtLog5", [] { return Globals::gUserMonthlyWtLog[5]; }, [](userData& s) { return s.saveWtLogMonth(5); },
         [](userData& s) { return s.readWtLogMonth(5); }, {}},
    };
}

// Two clearly different stores; round 1 is several times larger than round 0,
// so a cut-short file never matches either. Each is made where it saves, from
// the files as they are then: a store never saves over a file it does not
// know, and another store's save since would make it one.
std::shared_ptr<userData> makeStore(int round)
{
    auto s = std::make_shared<userData>();
    s->init();
    // Known first, as the program reads a list before it changes it; then
    // emptied, so that the store holds its round's content alone.
    Globals::gCurrentData = s;
    if (!s->knowList("base") || !s->knowList("favorites") || !s->knowCategories() || !s->knowWeightMonth(5) ||
        !s->knowFoodMonth(5))
        return nullptr;
    s->clearList("base");
    s->clearList("favorites");
    for (int d = 1; d <= 31; ++d)
        if (!s->clearFoodLogDay(d, 5))
            return nullptr;
    for (int i = 0; i < 40 + 200 * round; ++i) {
        auto item = std::make_shared<foodItem>();
        item->init();
        item->name = "food " + std::to_string(i) + (round ? " of the second kind" : "");
        item->measureTyp = "cup";
        item->kiloCalories = 10 * i + round;
        s->addFoodItem(item, "base");
        if (i % 4 == round)
            s->addFoodItem(item, "favorites");
        s->addFoodLogItem(item, i % 2 ? "snack" : "midday", 1 + i % 31, 5);
    }
    for (int d = 1; d <= 31; ++d)
        s->WtLog[5]->theDay[d] = 120 + d + 50 * round;
    return s;
}

void setCategories(int round)
{
    Globals::gSetCategories();
    if (round)
        for (int i = 0; i < Globals::gCategoryCount; ++i)
            Globals::gCategory[i] += " (renamed)";
}

bool saveRound(std::vector<DataFile>& files, int round)
{
    const std::shared_ptr<userData> store = makeStore(round);
    if (!store)
        return false;
    Globals::gCurrentData = store;
    setCategories(round);
    for (DataFile& f : files)
        if (!f.save(*store))
            return false;
    return true;
}

// Runs `step` in a child process and gives whether it succeeded there.
bool inChild(const std::function<bool()>& step)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        ::_exit(step() ? 0 : 1);
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string bytesOf(const FolderItemPtr& f)
{
    QFile file(f->NativePath());
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

// Files beside the data files that are neither a data file nor a folder: the
// temporary files that kills left behind.
int leftovers(const std::vector<DataFile>& files)
{
    std::set<QString> folders, names;
    for (const DataFile& f : files) {
        const QFileInfo file(f.file()->NativePath());
        folders.insert(file.absolutePath());
        names.insert(file.absoluteFilePath());
    }
    int n = 0;
    for (const QString& folder : folders)
        for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            n += names.count(entry.absoluteFilePath()) ? 0 : 1;
    return n;
}

}

int main(int argc, char** argv)
{
    const int trials = argc > 1 ? std::atoi(argv[1]) : 200;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : std::random_device{}();
    const bool onOwnDrive = argc > 3 && std::strcmp(argv[3], "--smbnetfs-drive") == 0;
    QTemporaryDir tmp(argc > 3 && !onOwnDrive ? QString::fromLocal8Bit(argv[3]) + "/killsave-XXXXXX" : QString());
    std::unique_ptr<TestSupport::FuseMount> drive;
    if (onOwnDrive && tmp.isValid()) {
        QDir().mkdir(tmp.path() + "/server");
        QDir().mkdir(tmp.path() + "/mount");
        drive = std::make_unique<TestSupport::FuseMount>(tmp.path() + "/server", tmp.path() + "/mount",
                                                         TestSupport::FuseMount::Locks::KeptOnTheMount,
                                                         TestSupport::FuseMount::OpenFiles::BusyLosingTarget);
        if (!drive->whyNot().empty()) {
            std::printf("skipped: %s\n", drive->whyNot().c_str());
            return 0;
        }
    }
    const QString root = onOwnDrive ? tmp.path() + "/mount" : tmp.path();
    if (!tmp.isValid() || !pointStoreAt(root)) {
        std::fprintf(stderr, "cannot make a data folder\n");
        return 2;
    }
    // Held as the program holds it: only then does a read put back a whole
    // copy of a file a kill left missing.
    const FolderLock holding(*Globals::gDataFolder);
    Seam::Recorder& rec = Seam::Record();
    std::vector<DataFile> files = dataFiles();
    if (!makeStore(0)) {
        std::fprintf(stderr, "cannot read the files: %s\n", rec.messages.empty() ? "" : rec.messages[0].c_str());
        return 2;
    }
    // Each file's two contents, as the writers make them; then how long a round
    // of saves takes. Both in children: see above.
    for (int round : {1, 0}) {
        const bool saved = inChild([&] {
            if (saveRound(files, round))
                return true;
            std::fprintf(stderr, "cannot save: %s\n", rec.messages.empty() ? "" : rec.messages[0].c_str());
            return false;
        });
        if (!saved)
            return 2;
        for (DataFile& f : files)
            f.content[round] = bytesOf(f.file());
    }
    int timing[2];
    long roundMicros = 0;
    if (::pipe(timing) != 0 || !inChild([&] {
            const auto start = std::chrono::steady_clock::now();
            const bool saved = saveRound(files, 0);
            const long us = static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
            return saved && ::write(timing[1], &us, sizeof us) == static_cast<ssize_t>(sizeof us);
        }) || ::read(timing[0], &roundMicros, sizeof roundMicros) != static_cast<ssize_t>(sizeof roundMicros)) {
        std::fprintf(stderr, "cannot time a round of saves\n");
        return 2;
    }
    ::close(timing[0]);
    ::close(timing[1]);

    // Kills fall anywhere in the first few rounds of saves.
    const long window = std::max<long>(20000, 5 * roundMicros);
    std::mt19937 random(seed);
    int failures = 0, leftBehind = 0, missing = 0, torn = 0;
    long completed = 0;   // saves the children finished before they were killed
    for (int trial = 1; trial <= trials && failures < 10; ++trial) {
        int done[2];
        if (::pipe(done) != 0) {
            std::perror("pipe");
            return 2;
        }
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("fork");
            return 2;
        }
        if (child == 0) {
            ::close(done[0]);
            for (int round = 1;; round ^= 1) {
                if (!saveRound(files, round))
                    ::_exit(3);
                if (::write(done[1], "r", 1) != 1)
                    ::_exit(4);
            }
        }
        ::close(done[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % window));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFSIGNALED(status)) {
            std::fprintf(stderr, "trial %d: the saving child stopped by itself (status %d)\n", trial, status);
            ++failures;
            continue;
        }
        char rounds[4096];
        for (ssize_t n; (n = ::read(done[0], rounds, sizeof rounds)) > 0;)
            completed += n * static_cast<long>(files.size());
        ::close(done[0]);
        leftBehind += leftovers(files);
        for (DataFile& f : files) {
            std::string now = bytesOf(f.file());
            if (now == "<missing>" && f.file()->Exists()) {
                ++missing;
                now = bytesOf(f.file());
            }
            if (now != f.content[0] && now != f.content[1]) {
                ++torn;
                std::fprintf(stderr, "trial %d: %s is neither old nor new (%zu bytes)\n", trial, f.name, now.size());
                ++failures;
            }
            auto reader = std::make_shared<userData>();
            reader->init();
            Globals::gCurrentData = reader;
            rec.messages.clear();
            if (!f.read(*reader) || !rec.messages.empty()) {
                std::fprintf(stderr, "trial %d: %s was refused by its reader\n", trial, f.name);
                ++failures;
            }
        }
    }
    // One good save clears what the kills left behind.
    const bool saved = saveRound(files, 0);
    const int left = leftovers(files);
    if (!saved || (left != 0 && argc <= 3)) {
        std::fprintf(stderr, "temporary files were left after a good save\n");
        ++failures;
    }
    std::printf("%d trials (seed %u): %ld saves completed, the rest cut short by the kill; "
                "%d temporary files seen after kills, %d after the last save; %d files missing after a kill and "
                "put back whole by their read; %d neither old nor new; %d failures\n",
                trials, seed, completed, leftBehind, left, missing, torn, failures);
    return failures == 0 ? 0 : 1;
}

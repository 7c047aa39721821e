// Every refusal the store gives names its folders and files through the
// escaping: with the application folder named so that a line break, a
// carriage return or a tab in it would make a line of its own ("x<LF>touch
// pwned<LF>#"), no line of any refusal, pasted alone into /bin/sh as a person
// pastes it from the box or from standard error, runs what the name held.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folder_rights.h"
#include "food_builder.h"
#include "fuse_mount.h"
#include "open_answered.h"
#include "platform/core/dialogs.h"
#include "platform/core/folderlock.h"
#include "platform/core/mounts.h"
#include "platform/core/standarderror.h"
#include "platform/core/text.h"
#include "reader_locks.h"
#include "root_bound.h"
#include "seam_recorder.h"
#include "shell_paste.h"
#include "standard_error_capture.h"
#include "store/foodrecord.h"
#include "store/storefile.h"
#include "store/userdata.h"
#include "store/weightedits.h"
#include "store_folder.h"

namespace {

// Folder names with what ends a line, each then a line a shell runs.
const std::vector<std::string>& folderNames()
{
    // Each name wraps a shell command in a different line end: LF alone, CR alone, and CR LF with
    // tabs around it. A refusal that printed one of these names raw would split into a line that
    // runs touch. The vector is built once and shared by every case.
    static const std::vector<std::string> names = {
        "x\ntouch pwned\n#",
        "x\rtouch pwned\r#",
        "tab\there\r\n\ttouch pwned\t#",
    };
    return names;
}

// Each case calls begin with one folder name. begin removes what the last case left and rebuilds
// the globals and a store. end undoes every hook and removes the folder, and TearDown calls it so
// that the last case also leaves nothing behind.
class RefusalNamesTest : public ::testing::Test {
public:
    // end also runs at the start of each begin. Because it clears root after removing it, a second
    // call only resets the hooks and globals again.
    void TearDown() override { end(); }

    // A store on a data folder in a folder named `name`, with Ann's diary of
    // 2010 and empty default lists.
    void begin(const std::string& name)
    {
        // Drops the lock, hooks, store and folder of the case before, so the new name starts from
        // first values.
        end();
        folderName = name;
        root = top.path() + "/" + QString::fromStdString(name);
        ASSERT_TRUE(QDir().mkpath(root));
        // The globals are reset before pointStoreAt, so every folder item is made under this root
        // and not the previous case's.
        Globals::resetToFirstValues();
        ASSERT_TRUE(pointStoreAt(root));
        // The year is 2010, so the month files and year() resolve under Ann's 2010 folder.
        Globals::gCurrentDate.setYMD(2010, 3, 15);
        // Two zero bytes for each default list, written before newStore so that its init reads
        // them.
        write(Globals::gProgramDataFolder->Child("baseList"), std::string(2, '\0'));
        write(Globals::gProgramDataFolder->Child("favoritesList"), std::string(2, '\0'));
        // The recorder is taken after the seams are set. said() swaps its messages out.
        rec = &Seam::Record();
        // Comes last, so init sees the folder, date and default lists already in place.
        newStore();
    }

    void end()
    {
        // The lock goes first, while its folder still exists. The hooks are cleared so that the
        // next FolderLock reads the system's own lock table and files.
        lock.reset();
        FolderItem::SetOpenCall(nullptr);
        FolderLock::SetLockers(nullptr);
        FolderLock::SetSystemFileReader(nullptr);
        Seam::Reset();
        // The global pointer is cleared before store.reset, so the store is not kept alive through
        // it.
        Globals::gCurrentData = nullptr;
        store.reset();
        Globals::resetToFirstValues();
        if (!root.isEmpty()) {
            // Whatever a case closed, opened again, so that all of it goes.
            QDirIterator all(top.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                             QDirIterator::Subdirectories);
            // Cases set folders to 0 or 0500, and removeRecursively cannot enter or empty those.
            // So every folder under top, hidden and system ones included, first gets owner rwx
            // back. Links are skipped, so a link's target keeps its rights.
            while (all.hasNext())
                if (const QFileInfo f(all.next()); f.isDir() && !f.isSymLink())
                    QFile::setPermissions(f.filePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // Only root is removed here. top is a QTemporaryDir and goes with the fixture.
            QDir(root).removeRecursively();
            root.clear();
        }
    }

    void newStore()
    {
        // Cases that must read the disk anew, after another store saved, call this so that nothing
        // read before is held.
        store = std::make_shared<userData>();
        store->init();
        Globals::gCurrentData = store;
    }

    QString data() const { return root + "/kavora Data"; }
    QString year(int y = 2010) const { return root + "/kavora Data/Ann's Data/" + QString::number(y); }
    // Index 3 is March in the monthly log.
    static FolderItemPtr march() { return Globals::gUserMonthlyLog[3]; }

    static void write(const FolderItemPtr& file, const std::string& bytes)
    {
        QFile f(file->NativePath());
        // An ASSERT in this helper returns from the helper only, not from the case that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }

    static foodItemPtr food(const std::string& name) { return TestSupport::Food(name).kcal(100).servings(1); }

    // March with a food on the 15th, saved by another store, as another copy would.
    static void saveMarch()
    {
        // A separate userData writes March's file. The fixture's store keeps whatever it read
        // before, so the case meets a file changed under it.
        userData other;
        other.init();
        ASSERT_TRUE(other.addFoodLogItem(food("Oats"), "morning", 15, 3));
        ASSERT_TRUE(other.saveFoodLogMonth(3));
    }
    static void saveBase(std::initializer_list<const char*> names)
    {
        // Index 0 holds the placeholder and the foods follow from 1. The count passed leaves the
        // placeholder out: {"A","B"} gives 3 entries and a count of 2.
        std::vector<foodItemPtr> list{StoreFile::placeholder()};
        for (const char* n : names)
            list.push_back(food(n));
        ASSERT_TRUE(saveFoodListFile(*Globals::gUserBaseF, list, static_cast<int32_t>(list.size() - 1)));
    }
    static void saveCategories(std::initializer_list<const char*> names)
    {
        // The file is a zero byte and the count, then each name after its length byte, then a zero
        // and the index for each name. For {"A","B","C"} this gives 0,3, 1,'A', 1,'B', 1,'C', 0,0,
        // 0,1, 0,2, which is 14 bytes.
        std::string file{'\0', static_cast<char>(names.size())};
        for (const char* n : names)
            file += static_cast<char>(std::strlen(n)) + std::string(n);
        for (int id = 0; id < static_cast<int>(names.size()); ++id)
            file += std::string{'\0', static_cast<char>(id)};
        write(Globals::gUserCategoriesF, file);
    }

    void takeLock()
    {
        // The lock is taken on the data folder, and the case requires the outcome Taken.
        lock = std::make_unique<FolderLock>(FolderItem(data()));
        ASSERT_EQ(lock->outcome(), FolderLock::Outcome::Taken);
    }

    // What the action said; the next one begins.
    std::vector<std::string> said()
    {
        // The swap leaves the recorder empty, so the next call returns only what was said after
        // this one. Begin then starts the next action.
        std::vector<std::string> last;
        last.swap(rec->messages);
        PersonsAction::Begin();
        return last;
    }

    // The kernel names the program `pid` by the folder's name, as one that
    // called itself so would be named (its first 15 bytes).
    void programNamedAsTheFolder(pid_t pid) const
    {
        // The hook answers that pid's comm with the name's first 15 bytes and a newline, and reads
        // every other path for real. For example, "tab\there\r\n\ttouch pwned\t#" becomes
        // "tab\there\r\n\ttouc".
        const std::string comm = "/proc/" + std::to_string(pid) + "/comm";
        const std::string program = folderName.substr(0, 15) + "\n";
        FolderLock::SetSystemFileReader([comm, program](const char* path) {
            return path == comm ? program : Mounts::ReadSystemText(path);
        });
    }

    // The lock's hold broken and taken again, as a reader of its file lets
    // go: `meanwhile` runs while it is broken.
    void breakTheHold(const std::function<void()>& meanwhile, const std::function<void()>& known)
    {
        { FolderLock made{FolderItem(data())}; }
        // The lock made and dropped just above leaves its lock file. A reader holding that file
        // means the next FolderLock is TakenOnThisComputer and not Taken.
        std::optional<TestSupport::ReaderLocks> reader(std::in_place, data(), TestSupport::ReaderLocks::File);
        ASSERT_EQ(reader->whyNot(), "");
        lock = std::make_unique<FolderLock>(FolderItem(data()));
        ASSERT_EQ(lock->outcome(), FolderLock::Outcome::TakenOnThisComputer);
        // The store is made after the lock. known reads with it, and meanwhile then changes the
        // files. said() discards both their messages, so the case returns only what its own later
        // call says. reader.reset lets the file go.
        newStore();
        known();
        meanwhile();
        said();
        reader.reset();
    }

    // Parent of every root, so end can reach each folder under it.
    QTemporaryDir top;
    QString root;
    std::string folderName;
    Seam::Recorder* rec = nullptr;
    std::shared_ptr<userData> store;
    std::unique_ptr<FolderLock> lock;
};

struct RefusalCase {
    // Also appears in the trace and in the SKIPPED line.
    const char* what;
    // Produces the refusal; what was said. An empty answer with `skip` set: not here.
    std::function<std::vector<std::string>(RefusalNamesTest&, std::string& skip)> give;
};

}

// Each refusal the store can give, with the application folder named as
// above: said, naming the folder escaped and never raw, and no line of it,
// as a box shows it or as standard error writes it, pasted alone into
// /bin/sh, runs what the name held.
TEST_F(RefusalNamesTest, NoLineOfAnyRefusalRunsWhatAFolderNameHeld)
{
    using T = RefusalNamesTest;
    // When the permissions do not bind, its why() becomes the case's skip reason. The case still
    // runs its steps, and the loop then skips its checks. The shared_ptr keeps the object alive
    // for as long as the case holds it.
    const auto bound = [](std::string& skip) {
        auto b = std::make_shared<RootBoundByPermissions>();
        if (!b->binds())
            skip = b->why();
        return b;
    };
    const std::vector<RefusalCase> refusals = {
        {"a month's open refused by its drive",
         [](T& t, std::string&) {
             T::saveMarch();
             t.newStore();
             // Declared after newStore, so it is in scope only across the read.
             const TestSupport::OpenAnswered drive(EIO);
             t.store->readFoodLogMonth(3);
             return t.said();
         }},
        {"a month its rights keep you out of",
         [&](T& t, std::string& skip) {
             T::saveMarch();
             // Mode 0 on March's file. b is declared after closed, so b is destroyed first, and
             // then closed restores the mode.
             const ModeWhile closed(T::march()->NativePath(), 0);
             const auto b = bound(skip);
             t.newStore();
             t.store->readFoodLogMonth(3);
             return t.said();
         }},
        {"a damaged month",
         [](T& t, std::string&) {
             // Only the first two bytes of a month.
             T::write(T::march(), std::string{'\0', '\x01'});
             t.store->readFoodLogMonth(3);
             return t.said();
         }},
        {"a list larger than any",
         [](T& t, std::string&) {
             QFile list(Globals::gUserBaseF->NativePath());
             // Expected and not asserted: ASSERT_* cannot be used in a lambda that returns a
             // vector. resize gives the file 3,400,000,000 bytes without writing them.
             EXPECT_TRUE(list.open(QIODevice::WriteOnly) && list.resize(3'400'000'000));
             list.close();
             t.store->readDB("base");
             return t.said();
         }},
        {"a month that cannot be saved",
         [](T& t, std::string&) {
             EXPECT_TRUE(t.store->addFoodLogItem(T::food("Toast"), "morning", 16, 3));
             // A folder in the month file's place, so the save cannot write it.
             EXPECT_TRUE(QDir().mkpath(T::march()->NativePath()));
             t.store->saveFoodLogMonth(3);
             return t.said();
         }},
        {"a save its folder's rights refuse",
         [&](T& t, std::string& skip) {
             EXPECT_TRUE(t.store->addFoodLogItem(T::food("Toast"), "morning", 16, 3));
             // 0500 lets the year folder be read and entered but not written.
             const ModeWhile readOnly(t.year(), 0500);
             const auto b = bound(skip);
             t.store->saveFoodLogMonth(3);
             return t.said();
         }},
        {"a year folder that cannot be made",
         [&](T& t, std::string& skip) {
             // Ann's folder is read-only, so the 2009 folder cannot be made. The read of the month
             // and the weight saved on 16 March both meet that.
             const ModeWhile readOnly(t.root + "/kavora Data/Ann's Data", 0500);
             const auto b = bound(skip);
             t.store->changeWeightYear(2009);
             t.store->readWtLogMonth(3);
             WeightEdits::saveDayWeight(*t.store, 3, 16, 166);
             return t.said();
         }},
        {"a year folder that cannot be entered",
         [&](T& t, std::string& skip) {
             T::saveMarch();
             const ModeWhile closed(t.year(), 0);
             const auto b = bound(skip);
             t.newStore();
             t.store->readFoodLogMonth(3);
             return t.said();
         }},
        {"a file in the year folder's place",
         [](T& t, std::string&) {
             // A regular file where the 2009 folder would be.
             T::write(FolderItem::FromPath(t.year(2009)), "not a folder");
             t.store->changeWeightYear(2009);
             t.store->readWtLogMonth(3);
             return t.said();
         }},
        {"a link in the year folder's place",
         [](T& t, std::string&) {
             // A link to the data folder where the 2009 folder would be.
             EXPECT_TRUE(QFile::link(t.data(), t.year(2009)));
             t.store->changeWeightYear(2009);
             t.store->readWtLogMonth(3);
             return t.said();
         }},
        {"the data folder moved",
         [](T& t, std::string&) {
             // The lock is taken before the move, so the read happens under a held lock whose
             // folder is no longer at its path.
             t.takeLock();
             EXPECT_TRUE(QDir().rename(t.data(), t.data() + " moved"));
             t.store->readFoodLogMonth(3);
             return t.said();
         }},
        {"the application folder renamed",
         [](T& t, std::string&) {
             t.takeLock();
             const QString renamed = t.root + " renamed";
             EXPECT_TRUE(QDir().rename(t.root, renamed));
             // The guard runs after the return value from said() is built. It moves the folder
             // back, so end finds root to remove.
             const auto back = qScopeGuard([&] { QDir().rename(renamed, t.root); });
             t.store->readFoodLogMonth(3);
             return t.said();
         }},
        {"the data folder removed",
         [](T& t, std::string&) {
             t.takeLock();
             EXPECT_TRUE(QDir(t.data()).removeRecursively());
             t.store->readFoodLogMonth(3);
             return t.said();
         }},
        {"the data folder's drive gone",
         [](T& t, std::string& skip) {
             const QString server = t.root + "/server";
             // The data is moved aside as the mount's source, and an empty folder at the old path
             // becomes the mount point.
             EXPECT_TRUE(QDir().rename(t.data(), server) && QDir().mkdir(t.data()));
             auto drive = std::make_unique<TestSupport::FuseMount>(server, t.data(),
                                                                   TestSupport::FuseMount::Locks::Passed);
             // Without a mount, the case gives its reason and returns nothing for the loop to
             // check.
             if (!drive->whyNot().empty()) {
                 skip = drive->whyNot();
                 return std::vector<std::string>();
             }
             t.takeLock();
             EXPECT_TRUE(drive->setReachable(false));
             t.store->readFoodLogMonth(3);
             std::vector<std::string> told = t.said();
             // Made reachable again and unlocked while the mount still exists. drive is destroyed
             // only on return.
             EXPECT_TRUE(drive->setReachable(true));
             t.lock.reset();
             return told;
         }},
        {"the data folder maybe another computer's",
         [](T& t, std::string&) {
             { FolderLock made{FolderItem(t.data())}; }
             // Every lock-table lookup hook sees nobody: lockers answer 0 and /proc/locks reads
             // empty. The lock therefore cannot tell who holds its file.
             FolderLock::SetLockers([](int) { return 0; });
             FolderLock::SetSystemFileReader([](const char* path) {
                 return std::string(path) == "/proc/locks" ? std::string() : Mounts::ReadSystemText(path);
             });
             std::optional<TestSupport::ReaderLocks> reader(std::in_place, t.data(), TestSupport::ReaderLocks::File);
             t.lock = std::make_unique<FolderLock>(FolderItem(t.data()));
             // A second FolderLock on the same folder, taken while t.lock is held and the reader
             // is still there.
             std::optional<FolderLock> other(std::in_place, FolderItem(t.data()));
             reader.reset();
             t.store->readFoodLogMonth(3);
             return t.said();
         }},
        {"the lock file held for reading by another program",
         [](T& t, std::string&) {
             { FolderLock made{FolderItem(t.data())}; }
             // The reader's pid is given the folder's name as its program name. The lock's lines
             // that name the program then carry the name as well.
             TestSupport::ReaderLocks reader(t.data(), TestSupport::ReaderLocks::File);
             EXPECT_EQ(reader.whyNot(), "");
             t.programNamedAsTheFolder(reader.pid());
             const FolderLock held{FolderItem(t.data())};
             EXPECT_EQ(held.outcome(), FolderLock::Outcome::TakenOnThisComputer);
             // The lines the held lock gives are returned directly, not through the recorder.
             return held.WhatItMisses(t.data().toStdString());
         }},
        {"the lock kept out by a program it cannot tell",
         [](T& t, std::string&) {
             { FolderLock made{FolderItem(t.data())}; }
             // This time the reader holds with Both, and the outcome required is HeldElsewhere.
             TestSupport::ReaderLocks reader(t.data(), TestSupport::ReaderLocks::Both);
             EXPECT_EQ(reader.whyNot(), "");
             t.programNamedAsTheFolder(reader.pid());
             const FolderLock kept{FolderItem(t.data())};
             EXPECT_EQ(kept.outcome(), FolderLock::Outcome::HeldElsewhere);
             // One sentence, wrapped so that it is checked like the others.
             return std::vector<std::string>{kept.WhyKeptOut(t.data().toStdString())};
         }},
        {"the lock through a drive that passes no locks",
         [](T& t, std::string& skip) {
             const QString server = t.root + "/server";
             EXPECT_TRUE(QDir().rename(t.data(), server) && QDir().mkdir(t.data()));
             // The mount keeps locks on itself. The lock is taken through it and says what it
             // misses.
             const TestSupport::FuseMount drive(server, t.data(), TestSupport::FuseMount::Locks::KeptOnTheMount);
             if (!drive.whyNot().empty()) {
                 skip = drive.whyNot();
                 return std::vector<std::string>();
             }
             const FolderLock held{FolderItem(t.data())};
             return held.WhatItMisses(t.data().toStdString());
         }},
        {"the lock file that cannot be made",
         [&](T& t, std::string& skip) {
             // 0555 leaves the data folder unwritable, so no lock file can be made.
             const ModeWhile readOnly(t.data(), 0555);
             const auto b = bound(skip);
             const FolderLock none{FolderItem(t.data())};
             return none.WhatItMisses(t.data().toStdString());
         }},
        {"a month changed while the hold was broken, changes in memory",
         [](T& t, std::string&) {
             // A March on disk for known to read. meanwhile saves it again, so the later save
             // meets a file changed since that read. dataHasChanged marks changes in memory.
             T::saveMarch();
             t.breakTheHold([] { T::saveMarch(); },
                            [&] {
                                EXPECT_TRUE(t.store->readFoodLogMonth(3));
                                EXPECT_TRUE(t.store->addFoodLogItem(T::food("Toast"), "morning", 16, 3));
                                t.store->dataHasChanged = true;
                            });
             t.store->saveFoodLogMonth(3);
             return t.said();
         }},
        {"a list changed while the hold was broken",
         [](T& t, std::string&) {
             // The list is read as A and B. While the hold is broken it becomes A, B and C, and
             // then D is added and saved.
             T::saveBase({"A", "B"});
             t.breakTheHold([] { T::saveBase({"A", "B", "C"}); }, [&] { EXPECT_TRUE(t.store->readDB("base")); });
             t.store->addAndSave(T::food("D"), "base");
             return t.said();
         }},
        {"a list made while the hold was broken, where none was read",
         [](T& t, std::string&) {
             // With no base file, the store knows the list without having read one. The list is
             // then made while the hold is broken.
             QFile::remove(Globals::gUserBaseF->NativePath());
             t.breakTheHold([] { T::saveBase({"A", "B"}); }, [&] { EXPECT_TRUE(t.store->knowList("base")); });
             t.store->addAndSave(T::food("D"), "base");
             return t.said();
         }},
        {"a damaged list that reads whole by its change",
         [](T& t, std::string&) {
             // The damaged read's refusal is discarded. A whole list then replaces the file before
             // the change is saved.
             T::write(Globals::gUserBaseF, std::string{'\0', '\x01'});
             t.store->readDB("base");
             t.said();
             T::saveBase({"A"});
             t.store->addAndSave(T::food("D"), "base");
             return t.said();
         }},
        {"a month not read before a change, with changes in memory",
         [](T& t, std::string&) {
             T::saveMarch();
             t.newStore();
             {
                 // EIO only for March's path, and only within this block. April is changed and
                 // marked changed, then Jam goes into March, which was never read.
                 const TestSupport::OpenAnswered drive(EIO, T::march()->NativePath());
                 t.store->readFoodLogMonth(3);
             }
             t.said();
             EXPECT_TRUE(t.store->addFoodLogItem(T::food("Toast"), "morning", 16, 4));
             t.store->dataHasChanged = true;
             t.store->addFoodLogItem(T::food("Jam"), "morning", 16, 3);
             return t.said();
         }},
        {"the categories read anew before a change",
         [](T& t, std::string&) {
             T::saveCategories({"A", "B", "C"});
             t.newStore();
             {
                 // Only the categories file answers EIO while the user files load.
                 const TestSupport::OpenAnswered drive(EIO, Globals::gUserCategoriesF->NativePath());
                 t.store->loadUserFiles();
             }
             t.said();
             // A change names them as they were shown, before their read.
             t.store->changeCategories([] {
                 // The change renames the first category, so the refusal must name the folder as
                 // the categories were shown.
                 Globals::gCategory[0] = "D";
                 return true;
             });
             return t.said();
         }},
    };
    // The working folder for pasted lines, so anything a line ran happens in there.
    QTemporaryDir shell;
    ASSERT_TRUE(shell.isValid());
    // Every name is tried with every case, and each pair gets its own folder through begin.
    for (const std::string& name : folderNames()) {
        for (const RefusalCase& r : refusals) {
            SCOPED_TRACE(std::string(r.what) + ", in " + Quoted(name));
            begin(name);
            std::string skip;
            const std::vector<std::string> told = r.give(*this, skip);
            // A skipped case prints gtest's SKIPPED form and is not checked.
            if (!skip.empty()) {
                std::printf("[  SKIPPED ] %s: %s\n", r.what, skip.c_str());
                continue;
            }
            EXPECT_FALSE(told.empty()) << "nothing was said";
            for (const std::string& message : told) {
                SCOPED_TRACE(message);
                // The escaped name must appear, and the raw name never. For the names above, a raw
                // name would bring its CR or LF into the message.
                EXPECT_NE(message.find(Escaped(name)), std::string::npos) << "the folder named, escaped";
                EXPECT_EQ(message.find(name), std::string::npos) << "the folder named raw";
                // Checks the message both as a box shows it and as standard error writes it,
                // pasting each line alone into the shell.
                TestSupport::ExpectNoLineRunsAName(ToDisplayUtf8(message), shell.path());
                TestSupport::ExpectNoLineRunsAName(
                    TestSupport::SaidOnStandardError([&] { sayOnStandardError(message); }), shell.path());
            }
        }
    }
}

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/core/folderitem.h"
#include "another_person.h"
#include "counted_reads.h"
#include "file_bytes.h"
#include "filesystem_answers.h"
#include "posix_acl.h"
#include "root_bound.h"
#include "save_blockers.h"
#include "platform/core/atomicsave.h"
#include <cstring>
#include <functional>
#include <optional>
#include <vector>
#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
class Folder : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    FolderItemPtr dir = FolderItem::FromPath(tmp.path());

    void makeFile(const QString& name, const QByteArray& data = "x")
    {
        QFile f(tmp.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
};
}

TEST_F(Folder, ChildRefusesAnythingButADirectChild)
{
    const std::string refused[] = {"", ".", "..", "/", "a/b", "../x", std::string("a\0b", 3)};
    for (const auto& name : refused) {
        EXPECT_EQ(dir->Child(name), nullptr) << name;
        EXPECT_FALSE(FolderItem::SafeChildName(name)) << name;
    }
    const std::string allowed[] = {"Bob's Data", "...", "a b", "caf\xC3\xA9", "2010"};
    for (const auto& name : allowed) {
        auto child = dir->Child(name);
        ASSERT_TRUE(child) << name;
        EXPECT_EQ(child->Name(), name);
        EXPECT_EQ(QFileInfo(child->NativePath()).absolutePath(), dir->NativePath());
    }
    // An older Mac Roman name becomes the name the user sees.
    EXPECT_EQ(dir->Child("caf\x8E")->Name(), "caf\xC3\xA9");
}

TEST_F(Folder, ListingIsSortedAndSkipsHiddenEntriesAndLinks)
{
    makeFile("b");
    makeFile("a");
    makeFile("C");
    makeFile(".hidden");
    ASSERT_TRUE(dir->Child("Z dir")->CreateAsFolder());
    ASSERT_TRUE(QFile::link(tmp.path() + "/a", tmp.path() + "/link"));
    ASSERT_TRUE(QFile::link(tmp.path() + "/Z dir", tmp.path() + "/dirlink"));

    ASSERT_EQ(dir->Count(), 4);
    const char* expected[] = {"C", "Z dir", "a", "b"};
    for (int i = 1; i <= 4; ++i) {
        auto item = dir->Item(i);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->Name(), expected[i - 1]);
        EXPECT_TRUE(item->Visible());
    }
    EXPECT_TRUE(dir->Item(2)->Directory());
    EXPECT_FALSE(dir->Item(3)->Directory());
    EXPECT_EQ(dir->Item(0), nullptr);
    EXPECT_EQ(dir->Item(5), nullptr);
    EXPECT_FALSE(dir->Child("dirlink")->Directory());   // a link is not followed
    EXPECT_FALSE(dir->Child(".hidden")->Visible());
    EXPECT_EQ(dir->Child("a")->Count(), 0);
}

TEST_F(Folder, CreateAndRename)
{
    auto sub = dir->Child("sub");
    EXPECT_FALSE(sub->Exists());
    EXPECT_TRUE(sub->CreateAsFolder());
    EXPECT_TRUE(sub->CreateAsFolder());   // already there
    EXPECT_TRUE(sub->Exists());
    EXPECT_TRUE(sub->Directory());
    EXPECT_FALSE(dir->Child("no")->Child("deeper")->CreateAsFolder());

    makeFile("sub/inner");

    makeFile("taken");
    EXPECT_FALSE(sub->Rename("taken"));
    EXPECT_FALSE(sub->Rename("../escape"));
    EXPECT_FALSE(sub->Rename(""));
    EXPECT_EQ(sub->Name(), "sub");
    EXPECT_TRUE(sub->Rename("Ann's Data"));
    EXPECT_EQ(sub->Name(), "Ann's Data");
    EXPECT_TRUE(QFile::exists(tmp.path() + "/Ann's Data/inner"));
    EXPECT_FALSE(dir->Child("sub")->Exists());
}

// A second name over one that is taken is made under a passing name of its
// own and renamed over it: a file another made, under the name an earlier
// version passed through ("<name>.link-<its process>"), stays as it was.
TEST_F(Folder, ASecondNameOverATakenOneLeavesEveryOtherName)
{
    makeFile("damaged", "damaged bytes");
    makeFile("damaged.copy", "older");
    const QString others = "damaged.copy.link-" + QString::number(::getpid());
    makeFile(others, "another's");
    EXPECT_TRUE(dir->Child("damaged")->LinkTo(*dir->Child("damaged.copy")));
    EXPECT_EQ(QDir(tmp.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .join(", ")
                  .toStdString(),
              ("damaged, damaged.copy, " + others).toStdString());
    for (const auto& [name, content] : {std::pair<QString, QByteArray>{"damaged.copy", "damaged bytes"}, {others, "another's"}}) {
        QFile f(tmp.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), content) << name.toStdString();
    }
}

TEST_F(Folder, CopyFileToReplacesOrCopiesIntoAFolder)
{
    makeFile("src", "new bytes");
    makeFile("dst", "old");
    ASSERT_TRUE(dir->Child("box")->CreateAsFolder());
    EXPECT_TRUE(dir->Child("src")->CopyFileTo(*dir->Child("dst")));
    EXPECT_TRUE(dir->Child("src")->CopyFileTo(*dir->Child("box")));
    for (const char* p : {"/dst", "/box/src"}) {
        QFile f(tmp.path() + p);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "new bytes") << p;
    }
    EXPECT_FALSE(dir->Child("missing")->CopyFileTo(*dir->Child("dst2")));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/dst2"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Hidden | QDir::Files).filter("dst2").size(), 0);

    // A large file goes across in pieces, never whole in memory.
    QFile large(tmp.path() + "/large");
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.write("first") == 5 && large.resize(200 << 20));
    large.close();
    rusage before {}, after {};
    ::getrusage(RUSAGE_SELF, &before);
    EXPECT_TRUE(dir->Child("large")->CopyFileTo(*dir->Child("copy")));
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 << 10) << "kB more at the peak";
    QFile copy(tmp.path() + "/copy");
    EXPECT_EQ(copy.size(), 200 << 20);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.read(5), "first");
}

TEST_F(Folder, LinksAreNeitherReadNorWrittenThrough)
{
    QTemporaryDir outside;
    {
        QFile f(outside.path() + "/secret");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("outside");
    }
    makeFile("src", "new bytes");
    ASSERT_TRUE(QFile::link(outside.path() + "/secret", tmp.path() + "/file"));
    ASSERT_TRUE(QFile::link(outside.path() + "/made", tmp.path() + "/dangling"));
    ASSERT_TRUE(QFile::link(outside.path(), tmp.path() + "/folder"));

    for (const char* name : {"file", "dangling", "folder"}) {
        SCOPED_TRACE(name);
        const auto link = dir->Child(name);
        EXPECT_EQ(link->CreateBinaryFile("kavoraData"), nullptr);
        EXPECT_EQ(link->OpenAsBinaryFile(false), nullptr);
        EXPECT_EQ(link->OpenAsBinaryFile(true), nullptr);
        EXPECT_FALSE(dir->Child("src")->CopyFileTo(*link));
        EXPECT_TRUE(QFileInfo(link->NativePath()).isSymLink());
    }
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"secret"});
    QFile f(outside.path() + "/secret");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "outside");
}

// What a reader is told of a file it gets nothing from: why, in words or in
// the system's.
TEST_F(Folder, AFileNotReadSaysWhy)
{
    makeFile("big", "0123456789");
    ASSERT_TRUE(QDir().mkdir(tmp.path() + "/folder"));
    ASSERT_TRUE(QFile::link(tmp.path() + "/big", tmp.path() + "/link"));
    const struct {
        const char* name;
        uint64_t maxSize;
        std::string why;
    } cases[] = {
        {"link", 100, "it is a link, and links are never followed"},
        {"folder", 100, "it is not a regular file"},
        {"missing", 100, std::strerror(ENOENT)},
        {"big", 9, "it is larger than a file of its kind can be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(dir->Child(c.name)->OpenAsBinaryFile(false, c.maxSize, nullptr, &why), nullptr);
        EXPECT_EQ(why, c.why);
    }
    std::string why;
    EXPECT_NE(dir->Child("big")->OpenAsBinaryFile(false, 10, nullptr, &why), nullptr);
    EXPECT_EQ(dir->Child("big")->OpenAsBinaryFile(false, FolderItem::ReadLimit{9, "weight month"}, nullptr, &why),
              nullptr);
    EXPECT_EQ(why, "it is larger than any weight month can be");
}

// A read takes no more than its limit: a sparse file past it is refused from
// its size alone, nothing of it read; a file whose size says less than it
// holds (as /proc's files, or one that grows while it is read) is read on to
// its end, and refused once it goes a byte past the limit. Read as it is
// taken, a read takes little more than its reader took, and its length and
// stamp give the whole size.
TEST_F(Folder, AReadTakesNoMoreThanItsLimit)
{
    makeFile("sparse");
    ASSERT_EQ(::truncate(QFile::encodeName(tmp.path() + "/sparse").constData(), 3'400'000'000), 0);
    std::string why;
    FileStamp stamp;
    EXPECT_EQ(dir->Child("sparse")->OpenAsBinaryFile(false, FolderItem::ReadLimit{3'399'999'999, "month"}, &stamp, &why),
              nullptr);
    EXPECT_EQ(why, "it is larger than any month can be");
    {
        const CountedReads reads;
        const auto first = dir->Child("sparse")->OpenAsBinaryFile(
            false, FolderItem::ReadLimit{3'400'000'000, "month", true}, &stamp, &why);
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first->ReadRaw(4096), nullptr);
        EXPECT_LE(reads.bytes(), uint64_t{1} << 20);
        EXPECT_EQ(first->Length(), 3'400'000'000u);
        EXPECT_EQ(stamp.size, 3'400'000'000u);
    }

    // /proc/self/maps says it is empty and holds several lines.
    const auto proc = FolderItem("/proc/self/maps");
    ASSERT_EQ(QFileInfo("/proc/self/maps").size(), 0);
    const auto all = proc.OpenAsBinaryFile(false, FolderItem::ReadLimit{1 << 24, "map"}, nullptr, &why);
    ASSERT_NE(all, nullptr);
    EXPECT_GT(all->Length(), 100u);
    EXPECT_EQ(proc.OpenAsBinaryFile(false, FolderItem::ReadLimit{100, "map"}, nullptr, &why), nullptr);
    EXPECT_EQ(why, "it is larger than any map can be");
}

// A file read as it is taken: read in growing pieces as its reader goes on,
// each byte as in the file, what was taken earlier still where it lay; the
// end met where the file ends. One that stops shorter than its size said, and
// a read that fails, run the stream out and say why, and its close says the
// read was not whole.
TEST_F(Folder, AFileReadAsItIsTakenIsReadNoFurtherThanItsReader)
{
    QByteArray data(5'000'000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 % 251);
    makeFile("file", data);
    const FolderItem::ReadLimit limit{UINT64_MAX, "file", true};
    const auto byteAt = [&data](size_t at) { return static_cast<unsigned char>(data[static_cast<qsizetype>(at)]); };
    {
        const CountedReads reads;
        const auto in = dir->Child("file")->OpenAsBinaryFile(false, limit);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(reads.bytes(), 0u);
        EXPECT_EQ(in->Length(), 5'000'000u);
        const unsigned char* first = in->ReadRaw(100);
        ASSERT_NE(first, nullptr);
        // Taken in steps that cross the pieces' edges; no further than twice
        // what was taken, beside the first piece.
        size_t at = 100;
        for (const size_t step : {size_t{1'048'000}, size_t{900}, size_t{2'000'000}, size_t{3}}) {
            const unsigned char* bytes = in->ReadRaw(step);
            ASSERT_NE(bytes, nullptr) << at;
            EXPECT_EQ(bytes[0], byteAt(at));
            EXPECT_EQ(bytes[step - 1], byteAt(at + step - 1));
            at += step;
            EXPECT_EQ(in->Position(), at);
            EXPECT_LE(reads.bytes(), 2 * at + (size_t{1} << 20));
        }
        EXPECT_EQ(std::memcmp(first, data.constData(), 100), 0);
        EXPECT_EQ(in->Unread(1000).size() >= 1000, true);
        EXPECT_EQ(in->Unread()[0], byteAt(at));
        EXPECT_EQ(in->ReadRaw(5'000'000 - at - 2) != nullptr, true);
        EXPECT_FALSE(in->EOF_());
        EXPECT_EQ(in->ReadShort(), static_cast<int16_t>(byteAt(4'999'998) << 8 | byteAt(4'999'999)));
        EXPECT_TRUE(in->EOF_());
        EXPECT_FALSE(in->Error());
        EXPECT_EQ(in->ReadShort(), 0);
        EXPECT_TRUE(in->Error());
        EXPECT_TRUE(in->ReadFailure().empty());
        EXPECT_EQ(reads.bytes(), 5'000'000u);
    }
    {
        // Shorter than its size said: cut while it was open.
        const auto in = dir->Child("file")->OpenAsBinaryFile(false, limit);
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(::truncate(QFile::encodeName(tmp.path() + "/file").constData(), 3000), 0);
        EXPECT_EQ(in->Length(), 5'000'000u);
        EXPECT_EQ(in->ReadRaw(4000), nullptr);
        EXPECT_TRUE(in->Error());
        EXPECT_EQ(in->Length(), 3000u);
        EXPECT_EQ(in->Position(), 3000u);
        EXPECT_EQ(in->ReadFailure(), "its read ended after 3000 of its 5000000 bytes");
        EXPECT_FALSE(in->Close());
        makeFile("file", data);
    }
    {
        const CountedReads reads(2'000'000);
        const auto in = dir->Child("file")->OpenAsBinaryFile(false, limit);
        ASSERT_NE(in, nullptr);
        EXPECT_NE(in->ReadRaw(1'500'000), nullptr);
        EXPECT_EQ(in->ReadRaw(1'000'000), nullptr);
        EXPECT_TRUE(in->Error());
        EXPECT_EQ(in->ReadFailure(), std::strerror(EIO));
        EXPECT_FALSE(in->Close());
        EXPECT_EQ(in->ReadFailure(), std::strerror(EIO));
    }
}

// The folder a reader follows is never made: a missing one, or a link that
// leads nowhere, is said and stays missing; a link to a folder leads to it.
TEST_F(Folder, AFollowedFolderIsNeverMade)
{
    QTemporaryDir elsewhere;
    makeFile("file");
    ASSERT_TRUE(QFile::link(elsewhere.path(), tmp.path() + "/moved"));
    ASSERT_TRUE(QFile::link(elsewhere.path() + "/gone", tmp.path() + "/nowhere"));
    const struct {
        const char* name;
        std::string problem;
    } cases[] = {
        {"missing", "it does not exist"},
        {"nowhere", "it is a link that leads nowhere"},
        {"file", "it is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        EXPECT_EQ(dir->Child(c.name)->FollowedFolder(problem), nullptr);
        EXPECT_EQ(problem, c.problem);
    }
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/missing"));
    EXPECT_FALSE(QFileInfo::exists(elsewhere.path() + "/gone"));
    std::string problem;
    const FolderItemPtr followed = dir->Child("moved")->FollowedFolder(problem);
    ASSERT_NE(followed, nullptr) << problem;
    EXPECT_EQ(followed->NativePath(), QFileInfo(elsewhere.path()).canonicalFilePath());
}

TEST(SpecialFolder, DefaultsAndOverrides)
{
    EXPECT_EQ(SpecialFolder::ApplicationFolder()->NativePath(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(SpecialFolder::Resources()->NativePath(), QCoreApplication::applicationDirPath() + "/resources");
    EXPECT_EQ(SpecialFolder::Preferences()->NativePath(),
              QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));

    QTemporaryDir a, p, r;
    SpecialFolder::SetApplicationFolder(a.path());
    EXPECT_EQ(SpecialFolder::Resources()->NativePath(), QDir::cleanPath(a.path()) + "/resources");
    SpecialFolder::SetPreferences(p.path());
    SpecialFolder::SetResources(r.path());
    EXPECT_EQ(SpecialFolder::ApplicationFolder()->NativePath(), QDir::cleanPath(a.path()));
    EXPECT_EQ(SpecialFolder::Preferences()->NativePath(), QDir::cleanPath(p.path()));
    EXPECT_EQ(SpecialFolder::Resources()->NativePath(), QDir::cleanPath(r.path()));
    SpecialFolder::SetApplicationFolder({});
    SpecialFolder::SetPreferences({});
    SpecialFolder::SetResources({});
    EXPECT_EQ(SpecialFolder::ApplicationFolder()->NativePath(), QCoreApplication::applicationDirPath());
}


// Two copies started at the same instant on a first run both make the data
// folder: the one that comes second finds it made, not a failure.
TEST_F(Folder, AFolderMadeByAnotherAtTheSameInstantIsUsable)
{
    for (int round = 0; round < 200; ++round) {
        const QString path = tmp.path() + "/data" + QString::number(round);
        std::atomic<int> ready{0};
        std::string problems[2];
        bool usable[2] = {};
        auto take = [&](int i) {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            usable[i] = FolderItem(path).UsableFolder(problems[i]) != nullptr;
        };
        std::thread a(take, 0), b(take, 1);
        a.join();
        b.join();
        ASSERT_TRUE(usable[0] && usable[1]) << round << ": " << problems[0] << problems[1];
    }
}

// What stops a person who is not root from using a folder is said as it is:
// a link that leads through a folder they cannot enter, and a folder they
// cannot write in. (As root, with root's overrides of permissions set aside.)
TEST_F(Folder, AFolderThatCannotBeUsedSaysWhy)
{
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/closed/diary"));
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/read only"));
    ASSERT_TRUE(QFile::link(tmp.path() + "/closed/diary", tmp.path() + "/link"));
    const QByteArray closed = QFile::encodeName(tmp.path() + "/closed");
    // Opened again when the test ends, however it ends (after the blocker goes).
    const std::unique_ptr<const char, void (*)(const char*)> reopen(closed.constData(),
                                                                    [](const char* p) { ::chmod(p, 0700); });
    ASSERT_EQ(::chmod(closed.constData(), 0), 0);
    {
        SaveBlocker blocker(SaveBlock::ReadOnlyFolder, tmp.path() + "/read only/file", nullptr, 0);
        const std::string why = blocker.apply();
        if (!why.empty())
            GTEST_SKIP() << why;
        std::string problem;
        EXPECT_FALSE(FolderItem(tmp.path() + "/link").UsableFolder(problem));
        EXPECT_EQ(problem, "it is a link to a place that cannot be entered (Permission denied)");
        const FolderItemPtr readOnly = FolderItem(tmp.path() + "/read only").UsableFolder(problem);
        ASSERT_TRUE(readOnly) << "reading is all it takes to use it";
        // Also where files without a name cannot be made and a named one is tried (NFS).
        for (const bool unnamedRefused : {false, true}) {
            FolderItem::RefuseUnnamedFiles(unnamedRefused);
            problem.clear();
            EXPECT_FALSE(readOnly->CanMakeFilesIn(problem));
            EXPECT_EQ(problem, "it cannot be written (Permission denied)");
        }
    }
    for (const bool unnamedRefused : {false, true}) {
        FolderItem::RefuseUnnamedFiles(unnamedRefused);
        std::string problem;
        EXPECT_TRUE(FolderItem(tmp.path() + "/read only").CanMakeFilesIn(problem)) << problem;
        EXPECT_EQ(QDir(tmp.path() + "/read only").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{}) << "the trial of writing leaves nothing";
    }
    FolderItem::RefuseUnnamedFiles(false);
}

// The trial of writing is checked as a save is: a mount that writes only at
// close reports its failure there. Where it makes a named file (NFS, FUSE), a
// start killed during the trial leaves that file: the next trial there removes
// it, but not another copy's trial in progress (it holds the file locked), nor
// anything else of a like name.
TEST_F(Folder, TheTrialOfWritingChecksItsCloseAndClearsWhatAKilledTrialLeft)
{
    for (const bool unnamedRefused : {false, true}) {
        SCOPED_TRACE(unnamedRefused ? "a named file" : "a file without a name");
        FolderItem::RefuseUnnamedFiles(unnamedRefused);
        AtomicSave::SetSystemCalls({nullptr, FilesystemAnswers::closeWithWriteError});
        std::string problem;
        EXPECT_FALSE(dir->CanMakeFilesIn(problem));
        EXPECT_EQ(problem, "it cannot be written (Input/output error)");
        AtomicSave::SetSystemCalls({});
        EXPECT_TRUE(QDir(tmp.path()).isEmpty()) << "nothing left of the trial";
    }

    const char* const left = ".kavora-write-check.AbC123";
    const char* const inProgress = ".kavora-write-check.XyZ789";
    const char* const others[] = {".kavora-write-check.AbC12", "kavora-write-check.AbC123",
                                  ".kavora-write-check.AbC-23"};
    for (const char* name : {left, inProgress})
        makeFile(name, "");
    for (const char* name : others)
        makeFile(name, "");
    const int held = ::open(QFile::encodeName(tmp.path() + "/" + inProgress).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(LockFileAtOnce(held), 0);
    std::string problem;
    EXPECT_TRUE(dir->CanMakeFilesIn(problem)) << problem;
    ::close(held);
    FolderItem::RefuseUnnamedFiles(false);
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/" + left));
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/" + inProgress));
    for (const char* name : others)
        EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/" + name)) << name;
}

// Where nothing can be locked, whether there are no locks at all (NFS without
// its lock service) or every lock is refused (a security module, a FUSE
// daemon), only its age tells a killed trial's file from another copy's trial
// in progress: one untouched for more than a day goes, a fresh one stays.
// Only a trial that makes named files (NFS, FUSE) can leave one, so the sweep
// runs there alone.
TEST_F(Folder, WhereNothingCanBeLockedOnlyAnOldWriteCheckGoes)
{
    FolderItem::RefuseUnnamedFiles(true);
    for (const Locker answer : {FilesystemAnswers::noLocksHere, FilesystemAnswers::refusedAccess}) {
        SCOPED_TRACE(answer == FilesystemAnswers::noLocksHere ? "no locks" : "every lock refused");
        const char* const fresh = ".kavora-write-check.AbC123";
        const char* const old = ".kavora-write-check.XyZ789";
        for (const char* name : {fresh, old})
            makeFile(name, "");
        const time_t then = ::time(nullptr) - 25 * 3600;
        const timespec when[2] = {{then, 0}, {then, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(tmp.path() + "/" + old).constData(), when, 0), 0);
        AtomicSave::SetSystemCalls({answer, nullptr});
        std::string problem;
        EXPECT_TRUE(dir->CanMakeFilesIn(problem)) << problem;
        AtomicSave::SetSystemCalls({});
        EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/" + fresh));
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/" + old));
        QFile::remove(tmp.path() + "/" + fresh);
    }
    FolderItem::RefuseUnnamedFiles(false);
}

namespace {
// A file saved (made or replaced) through the one save path; why it was not, or "".
std::string saveRefusal(const FolderItem& file)
{
    std::string refusal;
    const auto out = file.CreateBinaryFile("kavoraData", &refusal);
    if (!out)
        return refusal.empty() ? "(no reason given)" : refusal;
    out->WriteShort(1);
    return out->Close() ? std::string() : out->Failure();
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The process's umask while it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t old_;
};
}

// A save that cannot open its file says what is at fault and why, in the
// system's words; "could not be created" only where there was no file.
TEST_F(Folder, ASaveThatCannotBeginSaysWhy)
{
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<void(const QString& file)> make;
        std::string why;
        bool fileAtFault = true;
    };
    const Case cases[] = {
        {"its owner made it read-only", [](const QString& f) { ::chmod(QFile::encodeName(f).constData(), 0444); },
         "it is read-only (Permission denied)"},
        {"another person's file",
         [root](const QString& f) {
             if (root)
                 ::chown(QFile::encodeName(f).constData(), 65534, 65534);
         },
         root ? "it is another person's file, which you may not write (Permission denied)" : ""},
        {"a folder in its place",
         [](const QString& f) {
             QFile::remove(f);
             QDir().mkdir(f);
         },
         "a folder has its name"},
        {"a link in its place",
         [](const QString& f) {
             QFile::remove(f);
             QFile::link("/etc/passwd", f);
         },
         "a link has its name, and links are never followed"},
        {"the folder cannot be written",
         [](const QString& f) { ::chmod(QFile::encodeName(QFileInfo(f).absolutePath()).constData(), 0555); },
         "its new copy could not be made in its folder (Permission denied)", false},
        {"no file, and the folder cannot be written",
         [](const QString& f) {
             QFile::remove(f);
             ::chmod(QFile::encodeName(QFileInfo(f).absolutePath()).constData(), 0555);
         },
         "it could not be created (Permission denied)", false},
        {"no folder", [](const QString& f) { QDir(QFileInfo(f).absolutePath()).removeRecursively(); },
         "it could not be created (No such file or directory)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.why.empty())
            continue;   // only root can give a file away
        const QString folder = tmp.path() + "/diary";
        ASSERT_TRUE(QDir().mkpath(folder));
        makeFile("diary/baseList", "old");
        const QString file = folder + "/baseList";
        c.make(file);
        {
            RootBoundByPermissions bound;
            ASSERT_TRUE(bound.binds()) << bound.why();
            // Asked before a save, what is in the file's place answers alike.
            EXPECT_EQ(AtomicSave::WhyNotReplaceable(file), c.fileAtFault ? c.why : std::string());
            EXPECT_EQ(saveRefusal(FolderItem(file)), c.why);
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        EXPECT_EQ(QDir(folder).entryList(QDir::Hidden | QDir::System | QDir::Files).filter(".kavora-save"),
                  QStringList()) << "nothing of the save's own is left";
        QFile::remove(file);
        QDir(folder).removeRecursively();
    }
}

// A lock that is always refused with nobody holding it (a security module, a
// FUSE daemon, or the question refused as well) is no lock to be had: the
// save goes on without one, as the start does with the data folder's lock.
// A refusal that another holder explains is another save's new copy, every
// time: the save fails with its reason. Either way, none of the files it
// tried is left behind.
TEST_F(Folder, ASaveWhoseNewCopyCannotBeLockedGoesOnUnlessAnotherHoldsIt)
{
    makeFile("userList", "old");
    const struct {
        Locker asker;
        const char* why;
    } cases[] = {
        {nullptr, ""},
        {FilesystemAnswers::nobodyHoldsIt, ""},
        {FilesystemAnswers::refusedAccess, ""},
        {FilesystemAnswers::someoneHoldsIt, "no new copy of it could be locked (Resource temporarily unavailable)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        makeFile("userList", "old");
        AtomicSave::SetSystemCalls({FilesystemAnswers::refusedAccess, nullptr, nullptr, c.asker});
        const std::string why = saveRefusal(*dir->Child("userList"));
        AtomicSave::SetSystemCalls({});
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(TestSupport::fileBytes(tmp.path() + "/userList"), *c.why ? "old" : std::string("\0\1", 2));
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Hidden | QDir::System | QDir::Files), QStringList{"userList"});
    }
}

// In a folder shared through its group, what the program makes is writable by
// the group too, so that each who shares it can save what another made;
// elsewhere the umask decides, and an existing file keeps its permissions.
TEST_F(Folder, WhatIsMadeInAFolderSharedThroughItsGroupTheGroupMayWrite)
{
    struct Case {
        mode_t folder, umask, file, subfolder;
    };
    const Case cases[] = {
        {0775, 022, 0664, 0775}, {02775, 022, 0664, 02775}, {0770, 027, 0660, 0770},
        {0755, 022, 0644, 0755}, {0775, 077, 0600, 0700},   {0757, 022, 0644, 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.folder, 8).toStdString() + " umask " + QString::number(c.umask, 8).toStdString());
        const QString shared = tmp.path() + "/shared";
        ASSERT_TRUE(QDir().mkdir(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), c.folder), 0);
        {
            const Umask mask(c.umask);
            const FolderItem folder(shared);
            EXPECT_EQ(saveRefusal(*folder.Child("userList")), "");
            EXPECT_TRUE(folder.Child("2026")->CreateAsFolder());
            std::string problem;
            EXPECT_TRUE(FolderItem(shared + "/made").UsableFolder(problem)) << problem;
        }
        EXPECT_EQ(modeOf(shared + "/userList"), c.file);
        EXPECT_EQ(modeOf(shared + "/2026"), c.subfolder);
        EXPECT_EQ(modeOf(shared + "/made"), c.subfolder);
        ASSERT_TRUE(QDir(shared).removeRecursively());
    }

    // Another member of the group made the file; this one saves it.
    if (::geteuid() != 0)
        return;   // only root can stand for another person
    const QString shared = tmp.path() + "/shared";
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 02775), 0);
    const Umask mask(022);
    const FolderItem file(shared + "/userList");
    ASSERT_EQ(saveRefusal(file), "");
    ASSERT_EQ(::chown(QFile::encodeName(file.NativePath()).constData(), 65534, ::getegid()), 0);
    {
        RootBoundByPermissions bound;
        ASSERT_TRUE(bound.binds()) << bound.why();
        EXPECT_EQ(saveRefusal(file), "");
    }
    EXPECT_EQ(modeOf(file.NativePath()), 0664u);
}

namespace {
using TestSupport::AclEntry;
using TestSupport::AclKind;

// The modes of what a save and a new folder make in `folder`: "<file> <subfolder>".
std::string madeModes(const QString& folder)
{
    const auto octal = [](mode_t m) { return QString::number(m, 8).toStdString(); };
    return octal(modeOf(folder + "/userList")) + " " + octal(modeOf(folder + "/2026"));
}

// What a person makes in the folder they stand in: a file through a save and
// a folder; "" where both were made.
std::string makeAFileAndAFolder()
{
    std::string refusal;
    const auto out = FolderItem("userList").CreateBinaryFile("kavoraData", &refusal);
    if (!out)
        return "no file: " + refusal;
    out->WriteShort(1);
    if (!out->Close())
        return "no file: " + out->Failure();
    int error = 0;
    if (!FolderItem("2026").CreateAsFolder(&error))
        return std::string("no folder: ") + std::strerror(error);
    return {};
}
}

// A folder with ACLs decides what its group may do through them: the mode's
// group bits of one with an access ACL are its mask, not the group's right,
// and a default ACL gives what is made in it its rights. The program adds
// nothing to either, even where the folder's group is the person's own.
TEST_F(Folder, AFolderWithAclsDecidesThroughThem)
{
    struct Case {
        const char* name;
        AclKind kind;
        std::vector<AclEntry> acl;
        const char* made;   // the file's mode, the subfolder's
    };
    using namespace TestSupport;
    const Case cases[] = {
        {"an access ACL lets another group write",
         AclKind::Access,
         {{kAclOwner, 7}, {kAclOwningGroup, 5}, {kAclGroup, 7, 64300}, {kAclMask, 7}, {kAclOthers, 5}},
         "644 755"},
        {"a default ACL lets the group read",
         AclKind::Default,
         {{kAclOwner, 7}, {kAclOwningGroup, 5}, {kAclOthers, 5}},
         "644 755"},
        {"a default ACL lets the group write",
         AclKind::Default,
         {{kAclOwner, 7}, {kAclOwningGroup, 7}, {kAclOthers, 5}},
         "664 775"},
    };
    const Umask mask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shared = tmp.path() + "/shared";
        ASSERT_TRUE(QDir().mkdir(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0775), 0);
        if (const int error = setAcl(QFile::encodeName(shared), c.kind, c.acl))
            GTEST_SKIP() << "the temporary folder's filesystem keeps no ACLs: " << std::strerror(error);
        ASSERT_EQ(modeOf(shared), 0775u);
        const FolderItem folder(shared);
        EXPECT_EQ(saveRefusal(*folder.Child("userList")), "");
        EXPECT_TRUE(folder.Child("2026")->CreateAsFolder());
        EXPECT_EQ(madeModes(shared), c.made);
        ASSERT_TRUE(QDir(shared).removeRecursively());
    }
}

// People who share a folder through its group, each with a group of their own
// (not the tests'): what they make there the group may write only where it is
// the folder's group (the folder has the setgid bit, or its group is the
// maker's own) and the folder has no ACL; a folder made in a setgid folder
// keeps that bit, even where its maker is outside the group.
TEST_F(Folder, TheGroupMayWriteWhatIsMadeOnlyWhereItIsTheFoldersGroup)
{
    if (::geteuid() != 0) {
        markNeedsRoot();
        GTEST_SKIP() << "only root can stand for other people";
    }
    using namespace TestSupport;
    constexpr gid_t kShared = 64100, kWriters = 64300;
    const Person ann{"Ann", 64001, 64201, {kShared, kWriters}};
    const Person carl{"Carl", 64003, 64203, {}};
    struct Case {
        const char* name;
        const Person& who;
        gid_t folderGroup;
        mode_t folder;
        std::optional<AclKind> kind;
        std::vector<AclEntry> acl;
        gid_t group;        // of what is made
        const char* made;   // the file's mode, the subfolder's
    };
    const std::vector<AclEntry> writersMayWrite = {
        {kAclOwner, 7}, {kAclOwningGroup, 5}, {kAclGroup, 7, kWriters}, {kAclMask, 7}, {kAclOthers, 5}};
    const std::vector<AclEntry> groupMayRead = {{kAclOwner, 7}, {kAclOwningGroup, 5}, {kAclOthers, 5}};
    const Case cases[] = {
        {"a group folder without setgid", ann, kShared, 0775, {}, {}, 64201, "644 755"},
        {"a group folder with setgid", ann, kShared, 02775, {}, {}, kShared, "664 2775"},
        {"a folder of her own group", ann, 64201, 0775, {}, {}, 64201, "664 775"},
        {"a setgid folder all may write, made by one outside its group", carl, kShared, 02777, {}, {}, kShared,
         "664 2755"},
        {"a setgid group folder with an access ACL", ann, kShared, 02775, AclKind::Access, writersMayWrite, kShared,
         "644 2755"},
        {"a setgid group folder with a default ACL", ann, kShared, 02775, AclKind::Default, groupMayRead, kShared,
         "644 2755"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.who.name) + " in " + c.name);
        const QString shared = tmp.path() + "/shared";
        const QByteArray native = QFile::encodeName(shared);
        ASSERT_TRUE(QDir().mkdir(shared));
        ASSERT_EQ(::chown(native.constData(), 0, c.folderGroup), 0);
        ASSERT_EQ(::chmod(native.constData(), c.folder), 0);
        if (c.kind)
            if (const int error = setAcl(native, *c.kind, c.acl))
                GTEST_SKIP() << "the temporary folder's filesystem keeps no ACLs: " << std::strerror(error);
        EXPECT_EQ(asPerson(c.who, native, makeAFileAndAFolder), "");
        EXPECT_EQ(madeModes(shared), c.made);
        for (const char* name : {"/userList", "/2026"}) {
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(shared + name).constData(), &st), 0) << name;
            EXPECT_EQ(st.st_uid, c.who.uid) << name;
            EXPECT_EQ(st.st_gid, c.group) << name;
        }
        ASSERT_TRUE(QDir(shared).removeRecursively());
    }
}

// A rename never replaces what has the new name: a file, or an empty folder,
// which rename(2) would replace; the error says so. Where the filesystem
// cannot be asked so in one step (renameat2 answers EINVAL, or ENOSYS on an
// older kernel) it looks first, and renames where nothing is there.
TEST_F(Folder, ARenameNeverReplacesWhatIsThere)
{
    struct Answer {
        const char* name;
        FolderItem::RenameCall call;
    };
    const Answer answers[] = {
        {"the system's own", nullptr},
        {"no renaming without replacing", FilesystemAnswers::renameRefused<EINVAL>},
        {"no renameat2", FilesystemAnswers::renameRefused<ENOSYS>},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        const QString in = tmp.path() + "/data";
        ASSERT_TRUE(QDir().mkpath(in + "/Ann's Data"));
        ASSERT_TRUE(QDir().mkpath(in + "/Bob's Data"));
        makeFile("data/Ann's Data/userList", "Ann's");
        makeFile("data/note", "a note");
        makeFile("data/kept", "kept");
        FolderItem ann(in + "/Ann's Data"), note(in + "/note");

        FolderItem::SetRenameCall(a.call);
        int error = 0;
        EXPECT_FALSE(ann.Rename("Bob's Data", &error));
        EXPECT_EQ(error, EEXIST);
        error = 0;
        EXPECT_FALSE(note.Rename("kept", &error));
        EXPECT_EQ(error, EEXIST);
        EXPECT_EQ(ann.Name(), "Ann's Data");
        EXPECT_TRUE(QFileInfo(in + "/Bob's Data").isDir());
        EXPECT_TRUE(QFile::exists(in + "/Ann's Data/userList"));
        EXPECT_EQ(FolderItem(in + "/kept").OpenAsBinaryFile()->Length(), 4u);

        EXPECT_TRUE(ann.Rename("Carl's Data", &error));
        FolderItem::SetRenameCall(nullptr);
        EXPECT_EQ(ann.Name(), "Carl's Data");
        EXPECT_TRUE(QFile::exists(in + "/Carl's Data/userList"));
        EXPECT_FALSE(QFile::exists(in + "/Ann's Data"));
        ASSERT_TRUE(QDir(in).removeRecursively());
    }
}

// A folder marked append-only takes a new file but lets none be replaced or
// removed, so no save works there: the trial of writing finds it, says it as
// the mark it is, and leaves nothing (a named trial's file could never go).
// An immutable folder is said as such too. Root only: only root marks folders.
TEST_F(Folder, TheTrialOfWritingSaysAFolderMarkedAppendOnlyOrImmutable)
{
    const struct {
        SaveBlock block;
        const char* why;
    } cases[] = {
        {SaveBlock::AppendOnlyFolder,
         "it is marked append-only, so no file in it can be replaced or removed (Operation not permitted)"},
        {SaveBlock::ImmutableFolder, "it is marked immutable, so nothing in it can be changed (Operation not permitted)"},
    };
    for (const auto& c : cases) {
        for (const bool unnamedRefused : {false, true}) {
            SCOPED_TRACE(std::string(saveBlockName(c.block)) + (unnamedRefused ? ", named trial" : ""));
            FolderItem::RefuseUnnamedFiles(unnamedRefused);
            std::string problem;
            {
                SaveBlocker blocker(c.block, tmp.path() + "/userList", nullptr, 0);
                if (const std::string why = blocker.apply(); !why.empty()) {
                    FolderItem::RefuseUnnamedFiles(false);
                    GTEST_SKIP() << why;   // marked as needing root where it does
                }
                EXPECT_EQ(dir->WriteError(), EPERM);
                EXPECT_FALSE(dir->CanMakeFilesIn(problem));
            }
            FolderItem::RefuseUnnamedFiles(false);
            EXPECT_EQ(problem, c.why);
            EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      QStringList()) << "nothing left of the trial";
        }
    }
}

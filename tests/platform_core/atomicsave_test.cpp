// Two running copies save one file (the preferences are shared by every
// installed copy): the first good save of one must not take the other's save in
// progress for a leftover of a killed save, while real leftovers still go.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <QFileInfo>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <type_traits>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/atomicsave.h"
#include "platform/core/folderitem.h"
#include "platform/core/folderlock.h"
#include "platform/core/savecopies.h"
#include "drive_folder.h"
#include "fuse_mount.h"
#include "another_person.h"
#include "filesystem_answers.h"
#include "needs_root.h"
#include "posix_acl.h"
#include "root_bound.h"

namespace {

QStringList temporaryFiles(const QString& dir)
{
    return QDir(dir).entryList({"*.kavora-save"}, QDir::Files | QDir::Hidden);
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The file as an earlier run left it: no save of it in this run yet.
void leaveFile(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
}

bool save(const QString& path, const std::string& content)
{
    const auto out = AtomicSave::open(path);
    return out && out->write(content.data(), content.size()) && out->commit();
}

// The exit status of a process that saves `path` once, as the first save of
// that file in its run: 0 when the save succeeded.
int saveInAnotherProcess(const QString& path, const std::string& content)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(save(path, content) ? 0 : 1);
    int status = -1;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The moment a save's new copy is made, before the save asks whether its
// name is still its own (the lock's seam, which takes the lock): what a test
// gives then runs, once.
std::function<void()> asTheCopyIsMade;
int lockedAsTheCopyIsMade(int)
{
    if (asTheCopyIsMade)
        std::exchange(asTheCopyIsMade, nullptr)();
    return 0;
}

// A save of `file` whose folder stops answering as `stops` makes it, just as
// the save made its new copy, and answers again as `answers` makes it: the
// save is refused, naming its copy that it could not remove, which is left;
// the next good save removes it, though that file's folder was cleared of
// leftovers at its first save already. Where `movedTo` is given, the folder
// is moved there before that next save, which is another file's, elsewhere.
void aCopyLeftGoesWithTheNextGoodSave(const QString& file, const std::function<void()>& stops,
                                      const std::function<void()>& answers, const std::string& reason,
                                      const QString& movedTo = {})
{
    const QString folder = QFileInfo(file).absolutePath();
    ASSERT_TRUE(save(file, "first"));
    asTheCopyIsMade = stops;
    AtomicSave::SetSystemCalls({lockedAsTheCopyIsMade});
    std::string refusal;
    EXPECT_FALSE(AtomicSave::open(file, &refusal));
    AtomicSave::SetSystemCalls({});
    answers();
    const QStringList left = temporaryFiles(folder);
    ASSERT_EQ(left.size(), 1) << refusal;
    EXPECT_EQ(refusal, "its new copy could not be made in its folder (" + reason + "), and its new copy \"" +
                           (folder + "/" + left.front()).toStdString() + "\" could not be removed (" + reason + ")");
    if (movedTo.isEmpty()) {
        ASSERT_TRUE(save(file, "second"));
        EXPECT_EQ(contentOf(file), "second");
    } else {
        ASSERT_TRUE(QDir().rename(folder, movedTo));
        ASSERT_TRUE(save(QFileInfo(folder).absolutePath() + "/userList", "second"));
    }
    EXPECT_EQ(temporaryFiles(movedTo.isEmpty() ? folder : movedTo), QStringList());
}

}

TEST(AtomicSaveTest, ACleanUpInAnotherProcessLeavesASaveInProgressAlone)
{
    QTemporaryDir tmp;
    const QString target = tmp.path() + "/kavora2010_Prefs";
    leaveFile(target);

    // This process is between its write and its rename ...
    const auto mine = AtomicSave::open(target);
    ASSERT_TRUE(mine);
    ASSERT_TRUE(mine->write("mine", 4));
    ASSERT_EQ(temporaryFiles(tmp.path()).size(), 1);

    // ... when another copy saves the same file for the first time in its run
    // and clears the leftovers of that file.
    EXPECT_EQ(saveInAnotherProcess(target, "theirs"), 0);
    EXPECT_EQ(contentOf(target), "theirs");
    EXPECT_EQ(temporaryFiles(tmp.path()).size(), 1) << "the save in progress is still there";

    EXPECT_TRUE(mine->commit());
    EXPECT_EQ(contentOf(target), "mine");
    EXPECT_TRUE(temporaryFiles(tmp.path()).isEmpty());
}

// A save that was killed holds no lock any more: its temporary file goes with
// the next first save of the file in a run, here in another process.
TEST(AtomicSaveTest, TheLeftoverOfAKilledSaveStillGoes)
{
    QTemporaryDir tmp;
    const QString target = tmp.path() + "/userList";
    leaveFile(target);
    const pid_t killed = ::fork();
    if (killed == 0) {
        const auto out = AtomicSave::open(target);
        if (out && out->write("half", 4))
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(temporaryFiles(tmp.path()).size(), 1);

    EXPECT_EQ(saveInAnotherProcess(target, "new"), 0);
    EXPECT_EQ(contentOf(target), "new");
    EXPECT_TRUE(temporaryFiles(tmp.path()).isEmpty());
}

namespace {
using namespace FilesystemAnswers;

class AtomicSaveCalls : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    void TearDown() override { AtomicSave::SetSystemCalls({}); }
};
}

// A mount that writes only at close (NFS, SMB, a cloud drive through FUSE)
// reports the failed write there: the save fails, the old file stays, and no
// temporary file is left.
TEST_F(AtomicSaveCalls, AWriteErrorReportedAtCloseFailsTheSave)
{
    const QString target = tmp.path() + "/userList";
    leaveFile(target);
    AtomicSave::SetSystemCalls({nullptr, closeWithWriteError});
    EXPECT_FALSE(save(target, "new"));
    EXPECT_EQ(contentOf(target), "old");
    EXPECT_TRUE(temporaryFiles(tmp.path()).isEmpty());
    AtomicSave::SetSystemCalls({});
    EXPECT_TRUE(save(target, "new"));
    EXPECT_EQ(contentOf(target), "new");
}

// A save whose folder shuts the person out just after it made its new copy
// cannot tell whether that copy is still its own; it says so, and the copy
// goes with the next good save, wherever the folder was moved meanwhile (a
// drive out of reach: SaveOnADrive).
TEST_F(AtomicSaveCalls, ACopyLeftWhereItsFolderShutThePersonOutGoesWithTheNextGoodSave)
{
    const QString folder = tmp.path() + "/2010";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray path = QFile::encodeName(folder);
    const RootBoundByPermissions bound;
    ASSERT_TRUE(bound.binds()) << bound.why();
    aCopyLeftGoesWithTheNextGoodSave(
        folder + "/foodLog4", [&] { ::chmod(path.constData(), 0); }, [&] { ::chmod(path.constData(), 0755); },
        std::strerror(EACCES), tmp.path() + "/2010 moved");
}

// Where nothing can be locked, nothing but its age tells a leftover from
// another copy's save in progress: only one untouched for more than a day goes.
TEST_F(AtomicSaveCalls, WhereNothingCanBeLockedOnlyOldLeftoversGo)
{
    const QString target = tmp.path() + "/baseList";
    leaveFile(target);
    struct Leftover {
        const char* name;
        time_t age;
        bool goes;
    };
    const Leftover leftovers[] = {
        {".baseList.AbCdEf.kavora-save", 0, false},
        {".baseList.GhIjKl.kavora-save", 23 * 3600, false},
        {".baseList.MnOpQr.kavora-save", 25 * 3600, true},
        {".baseList.StUvWx.kavora-save", 40 * 24 * 3600, true},
    };
    for (const Leftover& l : leftovers) {
        const QString path = tmp.path() + "/" + l.name;
        leaveFile(path);
        const timespec when[2] = {{::time(nullptr) - l.age, 0}, {::time(nullptr) - l.age, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), when, 0), 0);
    }
    AtomicSave::SetSystemCalls({noLocksHere, nullptr});
    ASSERT_TRUE(save(target, "new"));
    EXPECT_EQ(contentOf(target), "new");
    for (const Leftover& l : leftovers)
        EXPECT_EQ(QFile::exists(tmp.path() + "/" + l.name), !l.goes) << l.name;
}

// A save that cannot begin is refused with a reason: a refusal is made only
// from one of the program's own texts, and never from an empty one.
static_assert(std::is_constructible_v<SaveRefusal, const char (&)[9], int>);
static_assert(!std::is_constructible_v<SaveRefusal, const char (&)[1]>);
static_assert(!std::is_constructible_v<SaveRefusal, const char (&)[1], int>);
static_assert(!std::is_constructible_v<SaveRefusal, const char*>);
static_assert(!std::is_constructible_v<SaveRefusal, std::string>);

namespace {
using TestSupport::Person;

const Person kAnn{"Ann", 64001, 64201, {64100}};
const Person kBob{"Bob", 64002, 64202, {64100}};

// Why a save of `name` in the folder this process stands in, or in `folder`,
// was refused: the question asked before it, and the save; "" where it saved.
std::string refusalOf(const QString& path)
{
    const std::string asked = AtomicSave::WhyNotReplaceable(path);
    std::string refusal;
    const auto out = AtomicSave::open(path, &refusal);
    if (!out)
        return asked == refusal ? refusal : "asked \"" + asked + "\", refused \"" + refusal + "\"";
    if (!asked.empty())
        return "asked \"" + asked + "\", saved";
    return out->write("new", 3) && out->commit() ? std::string() : out->failure();
}

void chown(const QString& path, const Person& who)
{
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), who.uid, who.group), 0);
}
}

// Where faccessat2 cannot be had (a container's seccomp profile answers EPERM,
// a kernel before 5.8 answers ENOSYS), whether the person may write a file is
// asked of access(2), with the same answers: a file they may write (an ACL
// may let them) is saved, one they may not is refused with its reason. As
// root, the question is asked as other people: root's access(2) keeps root's
// rights.
TEST_F(AtomicSaveCalls, WhereTheWriteQuestionCannotBeAskedAccessAnswers)
{
    using namespace TestSupport;
    const bool root = ::geteuid() == 0;
    const QString folder = tmp.path() + "/diary";
    ASSERT_TRUE(QDir().mkdir(folder));
    struct Case {
        const char* name;
        std::function<void(const QString& file)> make;
        std::string why;
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"a file its owner made read-only",
         [root](const QString& f) {
             if (root)
                 chown(f, kAnn);
             ::chmod(QFile::encodeName(f).constData(), 0444);
         },
         "it is read-only (Permission denied)"},
        {"another person's file they may not write", [](const QString& f) { chown(f, kBob); },
         "it is another person's file, which you may not write (Permission denied)", true},
        {"another person's file an ACL lets them write",
         [](const QString& f) {
             chown(f, kBob);
             ASSERT_EQ(setAcl(QFile::encodeName(f), AclKind::Access,
                              {{kAclOwner, 6}, {kAclUser, 6, kAnn.uid}, {kAclOwningGroup, 4}, {kAclMask, 6},
                               {kAclOthers, 4}}),
                       0);
         },
         "", true},
    };
    if (root)
        chown(folder, kAnn);
    struct Answer {
        const char* name;
        AtomicSave::SystemCalls calls;
    };
    const Answer answers[] = {
        {"faccessat2 answers", {}},
        {"faccessat2 refused", {nullptr, nullptr, accessRefused<EPERM>}},
        {"no faccessat2", {nullptr, nullptr, accessRefused<ENOSYS>}},
    };
    for (const Answer& a : answers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + a.name);
            if (c.needsRoot && !root)
                continue;   // only root can give a file away
            const QString file = folder + "/userList";
            leaveFile(file);
            c.make(file);
            AtomicSave::SetSystemCalls(a.calls);
            const std::string why = root ? asPerson(kAnn, QFile::encodeName(folder), [] { return refusalOf("userList"); })
                                         : refusalOf(file);
            AtomicSave::SetSystemCalls({});
            EXPECT_EQ(why, c.why);
            EXPECT_EQ(contentOf(file), c.why.empty() ? "new" : "old");
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"userList"});
            ASSERT_TRUE(QFile::remove(file));
        }
    }
    if (!root) {
        markNeedsRoot();
        GTEST_SKIP() << "only root can give a file to another person";
    }
}

namespace {
// Marks `path` append-only or immutable (chattr +a, +i) while it lives; root only.
class Marked {
public:
    Marked(const QString& path, int mark) : path_(QFile::encodeName(path)), mark_(mark) { marked_ = set(true); }
    ~Marked()
    {
        if (marked_)
            set(false);
    }
    Marked(const Marked&) = delete;
    Marked& operator=(const Marked&) = delete;
    bool marked() const { return marked_; }

private:
    bool set(bool on)
    {
        const int fd = ::open(path_.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | mark_ : flags & ~mark_;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
    QByteArray path_;
    int mark_;
    bool marked_ = false;
};
}

// A save refused at its last step, the rename, says why as the refusals
// before it do, and leaves nothing behind: another person's file in a group
// folder with the sticky bit, where only owners may replace their files; a
// file marked append-only or immutable (said alike where the question before
// the save finds it). Where its new copy cannot be removed (a folder marked
// append-only takes a new file but lets none go), the same message says so
// and names it.
TEST(AtomicSaveRename, ASaveRefusedAtItsRenameSaysWhy)
{
    if (::geteuid() != 0) {
        markNeedsRoot();
        GTEST_SKIP() << "only root can give files to other people and mark them append-only";
    }
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/shared";
    const QString file = folder + "/userList";
    const QByteArray native = QFile::encodeName(folder);
    const auto entries = [&folder] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    ASSERT_TRUE(QDir().mkdir(folder));
    leaveFile(file);
    {
        SCOPED_TRACE("another person's file in a sticky group folder");
        ASSERT_EQ(::chown(native.constData(), 0, 64100), 0);
        ASSERT_EQ(::chmod(native.constData(), 03775), 0);
        chown(file, kBob);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0664), 0);
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kBob.uid, 64100), 0);
        EXPECT_EQ(asPerson(kAnn, native, [] { return refusalOf("userList"); }),
                  "it is another person's file, in a folder where only owners may replace their files (Operation "
                  "not permitted)");
        EXPECT_EQ(entries(), QStringList{"userList"});
        EXPECT_EQ(contentOf(file), "old");
        ASSERT_EQ(::chmod(native.constData(), 0777), 0);
    }
    const struct {
        const char* name;
        int mark;
        std::string why;
    } marks[] = {
        {"append-only", FS_APPEND_FL, "it is marked append-only, so it cannot be replaced (Operation not permitted)"},
        {"immutable", FS_IMMUTABLE_FL, "it is marked immutable, so it cannot be replaced (Operation not permitted)"},
    };
    for (const auto& m : marks) {
        SCOPED_TRACE(std::string("a file marked ") + m.name);
        const Marked marked(file, m.mark);
        ASSERT_TRUE(marked.marked()) << "this filesystem has no such marks";
        EXPECT_EQ(asPerson(kBob, native, [] { return refusalOf("userList"); }), m.why) << "as its owner";
        EXPECT_EQ(asPerson(kAnn, native, [] { return refusalOf("userList"); }), m.why) << "as one of its group";
        EXPECT_EQ(entries(), QStringList{"userList"});
        EXPECT_EQ(contentOf(file), "old");
    }
    {
        SCOPED_TRACE("a folder marked append-only");
        std::string why;
        {
            const Marked marked(folder, FS_APPEND_FL);
            ASSERT_TRUE(marked.marked()) << "this filesystem has no append-only folders";
            why = refusalOf(file);
        }
        const QStringList left = entries().filter(".kavora-save");
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(why, "its folder is marked append-only, so no file in it can be replaced (Operation not "
                       "permitted), and its new copy \"" +
                           (folder + "/" + left[0]).toStdString() + "\" could not be removed (Operation not permitted)");
        EXPECT_EQ(contentOf(file), "old");
        EXPECT_TRUE(save(file, "new")) << "the mark lifted, a save goes through and clears what was left";
        EXPECT_EQ(entries(), QStringList{"userList"});
    }
}

namespace {
using TestSupport::FuseMount;

// A folder shown through the tests' own FUSE drive, where saves are made.
class SaveOnADrive : public TestSupport::DriveFolder {
protected:
    // What the drive's folder holds that is hidden.
    QStringList hidden() const { return QDir(data).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QRegularExpression("^\\.")); }

    void TearDown() override
    {
        drive.reset();
        AtomicSave::SetSystemCalls({});
    }
};

// Whether the drive refuses to rename a file open through it, as Samba does.
int renameOfAnOpenFile(const QString& folder)
{
    const QByteArray from = QFile::encodeName(folder + "/open"), to = QFile::encodeName(folder + "/renamed");
    const int fd = ::open(from.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    const int renamed = ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    ::close(fd);
    ::unlink(from.constData());
    ::unlink(to.constData());
    return renamed;
}
}

// A drive that renames and removes no open file (Samba through a FUSE client:
// EBUSY), one that refuses every lock, and both at once: a first save and a
// save over the old file both go through, and nothing is left of them; the
// write check a start makes finds the folder writable and leaves nothing.
TEST_F(SaveOnADrive, SavesAndTheWriteCheckWorkWhereOpenFilesCannotBeRenamedAndLocksAreRefused)
{
    using Locks = FuseMount::Locks;
    using Open = FuseMount::OpenFiles;
    const struct {
        const char* name;
        Locks locks;
        Open open;
    } drives[] = {
        {"open files busy", Locks::KeptOnTheMount, Open::Busy},
        {"every lock refused", Locks::Refused, Open::Free},
        {"both", Locks::Refused, Open::Busy},
    };
    for (const auto& d : drives) {
        SCOPED_TRACE(d.name);
        MOUNTED_OR_SKIP(d.locks, d.open);
        ASSERT_EQ(renameOfAnOpenFile(point), d.open == Open::Busy ? EBUSY : 0) << "the drive is as asked";
        const QString file = point + "/kavora2010_Prefs";
        EXPECT_TRUE(save(file, "first")) << "a first save";
        EXPECT_TRUE(save(file, "second")) << "a save over the old file";
        EXPECT_EQ(contentOf(data + "/kavora2010_Prefs"), "second");
        for (int start = 0; start < 3; ++start) {
            std::string problem;
            EXPECT_TRUE(FolderItem(point).CanMakeFilesIn(problem)) << problem;
        }
        EXPECT_EQ(hidden(), QStringList());
        QFile::remove(data + "/kavora2010_Prefs");
    }
}

// Where the drive refuses to rename the open copy, and its rename after the
// close is refused as well (here for a file of that name held open, as a
// server's other client might), the save fails with the system's reason and
// says on a first save what is true: no old file was to be replaced.
TEST_F(SaveOnADrive, AFirstSaveRefusedAtItsRenameSaysNoOldFileWasReplaced)
{
    MOUNTED_OR_SKIP(FuseMount::Locks::KeptOnTheMount, FuseMount::OpenFiles::Busy);
    const QString file = point + "/userList";
    const auto out = AtomicSave::open(file);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->write("new", 3));
    const QStringList copies = hidden();
    ASSERT_EQ(copies.size(), 1);
    const int held = ::open(QFile::encodeName(point + "/" + copies[0]).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    EXPECT_FALSE(out->commit());
    EXPECT_TRUE(QString::fromStdString(out->failure())
                    .startsWith("its new copy could not be given the file's name (Device or resource busy), and its "
                                "new copy \"" + point + "/" + copies[0] + "\" could not be removed (Device or resource busy)"))
        << out->failure();
    ::close(held);
    EXPECT_FALSE(QFile::exists(data + "/userList"));
}

// While the drive's server cannot be reached (every call answers EIO, as
// smbnetfs answers while Samba is stopped), whether the file is there is not
// known: a save says that it cannot be looked at, not that it could not be
// created, for a file that is there and for one that is not, and leaves the
// server's file as it was. Once the server is back, saves go through.
// A save whose drive goes out of reach just after it made its new copy
// (every call answers EIO) cannot tell whether that copy is still its own;
// it says so, and the copy goes with the next good save once the drive is back.
TEST_F(SaveOnADrive, ACopyLeftWhereItsDriveWentOutOfReachGoesWithTheNextGoodSave)
{
    MOUNTED_OR_SKIP(FuseMount::Locks::KeptOnTheMount, FuseMount::OpenFiles::Free);
    aCopyLeftGoesWithTheNextGoodSave(
        point + "/foodLog4", [&] { ASSERT_TRUE(drive->setReachable(false)); },
        [&] { ASSERT_TRUE(drive->setReachable(true)); }, std::strerror(EIO));
}

TEST_F(SaveOnADrive, ASaveWhileTheServerIsOutOfReachSaysTheFileCannotBeLookedAt)
{
    MOUNTED_OR_SKIP(FuseMount::Locks::KeptOnTheMount, FuseMount::OpenFiles::Busy);
    const QString there = point + "/wtLog12", notThere = point + "/wtLog11";
    ASSERT_TRUE(save(there, "old"));
    ASSERT_TRUE(drive->setReachable(false));
    for (const QString& file : {there, notThere}) {
        SCOPED_TRACE(file.toStdString());
        std::string refusal;
        EXPECT_FALSE(AtomicSave::open(file, &refusal));
        EXPECT_EQ(refusal, "it cannot be looked at (Input/output error)");
    }
    ASSERT_TRUE(drive->setReachable(true));
    EXPECT_EQ(contentOf(data + "/wtLog12"), "old");
    EXPECT_FALSE(QFile::exists(data + "/wtLog11"));
    EXPECT_EQ(hidden(), QStringList());
    EXPECT_TRUE(save(there, "new"));
    EXPECT_TRUE(save(notThere, "first"));
    EXPECT_EQ(contentOf(data + "/wtLog12"), "new");
}

// A failed save whose new copy could not be removed (the drive refuses while
// another holds it open) names it; the next good save clears it, on a drive
// that removes no open file as well, where no clean-up could tell it from
// another copy's save in progress for a day. A leftover of a killed save is
// cleared there only once it is a day old.
TEST_F(SaveOnADrive, WhatAFailedSaveCouldNotRemoveGoesWithTheNextGoodSave)
{
    MOUNTED_OR_SKIP(FuseMount::Locks::KeptOnTheMount, FuseMount::OpenFiles::Busy);
    const QString file = point + "/baseList";
    const char* const killedNow = ".baseList.AbCdEf.kavora-save";
    const char* const killedLongAgo = ".baseList.GhIjKl.kavora-save";
    for (const char* name : {killedNow, killedLongAgo})
        leaveFile(data + "/" + name);
    const time_t then = ::time(nullptr) - 25 * 3600;
    const timespec when[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(data + "/" + killedLongAgo).constData(), when, 0), 0);
    ASSERT_TRUE(save(file, "old"));   // the run's first save of it looks for leftovers
    EXPECT_EQ(hidden(), QStringList{killedNow});
    QString left;
    {
        const auto out = AtomicSave::open(file);
        ASSERT_TRUE(out);
        ASSERT_TRUE(out->write("half", 4));
        QStringList copies = hidden();
        copies.removeAll(killedNow);
        copies.removeAll(killedLongAgo);
        ASSERT_EQ(copies.size(), 1);
        left = copies[0];
        const int held = ::open(QFile::encodeName(point + "/" + left).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        EXPECT_EQ(out->cancel(), ", and its new copy \"" + (point + "/" + left).toStdString() +
                                     "\" could not be removed (Device or resource busy)");
        ::close(held);
    }
    ASSERT_TRUE(QFile::exists(data + "/" + left));
    EXPECT_TRUE(save(file, "new"));
    EXPECT_EQ(contentOf(data + "/baseList"), "new");
    EXPECT_EQ(hidden(), QStringList{killedNow});
}

namespace {
// A kill at the `killAt`th rename a save asks for, before the drive has it or
// after it answered: where no kill comes, the renames asked are counted.
int renamesAsked = 0, killAt = 0;
bool killAfter = false;
int (*driveRename)(int, const char*, int, const char*, unsigned) = nullptr;

int renameThenKill(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    const bool kill = ++renamesAsked == killAt;
    if (kill && !killAfter)
        ::raise(SIGKILL);
    const int renamed = driveRename ? driveRename(fromFolder, from, toFolder, to, flags)
                                    : ::renameat2(fromFolder, from, toFolder, to, flags);
    if (kill)
        ::raise(SIGKILL);
    return renamed;
}

// Saves "second", then "third" over `path` in a process of its own, as its
// first saves there, with the renames going to `drive` (the system where
// nullptr) and a kill as given; the renames asked where no kill came, or -1.
int savesInAProcessKilledAt(const QString& path, decltype(driveRename) drive, int at, bool after)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        driveRename = drive;
        killAt = at;
        killAfter = after;
        AtomicSave::SetSystemCalls({nullptr, nullptr, nullptr, nullptr, renameThenKill});
        ::_exit(save(path, "second") && save(path, "third") ? std::min(renamesAsked, 100) : 101);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) && WEXITSTATUS(status) <= 100 ? WEXITSTATUS(status) : -1;
}

// What is on disk after a kill: the old file or one of the new ones, whole;
// where the file is missing, its next look by the copy that holds the folder
// puts the whole new copy back, and says so.
void expectWholeAfterAKill(const QString& folder, const QString& path)
{
    const FolderLock holding{FolderItem(folder)};
    const QByteArray before = contentOf(path);
    testing::internal::CaptureStderr();
    const bool there = FolderItem(path).Exists();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(there) << "the file and every whole copy of it are gone; left: "
                       << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
    const QByteArray now = contentOf(path);
    EXPECT_TRUE(now == "first" || now == "second" || now == "third") << now.toStdString();
    if (before == "(missing)")
        EXPECT_NE(said.find("\"" + path.toStdString() + "\" was missing: its new copy"), std::string::npos) << said;
    else
        EXPECT_EQ(said, "");
}
}

// On a drive that lets the old file go before it refuses to rename an open
// copy over it (Samba through smbnetfs), a save killed at any of its renames,
// before or after the drive had it, leaves the old file or a new one whole: on
// disk, or as a copy that the file's next look puts in its place. The first
// save in a run on such a drive finds it out without losing the old file.
TEST_F(AtomicSaveCalls, AKillAtAnyRenameOnADriveThatLetsTheOldFileGoLeavesAWholeFile)
{
    const QString path = tmp.path() + "/favoritesList";
    const int renames = [&] {
        QFile::remove(path);
        EXPECT_TRUE(save(path, "first"));
        return savesInAProcessKilledAt(path, renamedAsSmbnetfs, 0, false);
    }();
    ASSERT_GT(renames, 0);
    EXPECT_EQ(contentOf(path), "third");
    for (int at = 1; at <= renames; ++at)
        for (bool after : {false, true}) {
            SCOPED_TRACE("killed " + std::string(after ? "after" : "before") + " rename " + std::to_string(at));
            QDir(tmp.path()).removeRecursively();
            QDir().mkpath(tmp.path());
            ASSERT_TRUE(save(path, "first"));
            EXPECT_EQ(savesInAProcessKilledAt(path, renamedAsSmbnetfs, at, after), -1) << "killed";
            expectWholeAfterAKill(tmp.path(), path);
        }
}

// Where the drive lets the old file go and then fails the rename of the new
// copy over it (its server gone at that moment), the save fails and says that
// the old file is gone and where its new copy, written in full, was kept. A
// read by a copy that holds no lock on the folder (kavora-export) reads that
// copy where it lies; the next read by the copy that holds the folder puts it
// in the file's place.
TEST_F(AtomicSaveCalls, ANewCopyWhoseOldFileWentIsKeptAndPutInItsPlace)
{
    const QString path = tmp.path() + "/userList";
    leaveFile(path);
    AtomicSave::SetSystemCalls({nullptr, nullptr, nullptr, nullptr, renamedAsSmbnetfsLosingServer});
    const auto out = AtomicSave::open(path);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->write("new", 3));
    EXPECT_FALSE(out->commit());
    AtomicSave::SetSystemCalls({});
    ASSERT_EQ(QDir(tmp.path()).entryList({".userList.*.kavora-saved"}, QDir::Files | QDir::Hidden).size(), 1);
    const QString copy = QDir(tmp.path()).entryList({".userList.*.kavora-saved"}, QDir::Files | QDir::Hidden)[0];
    EXPECT_EQ(out->failure(), "its new copy could not be given the file's name (Input/output error), but the old file "
                              "is gone: its new copy was kept as \"" + (tmp.path() + "/" + copy).toStdString() +
                                  "\", and takes its place when the file is next read");
    EXPECT_TRUE(out->keptNewCopy());
    EXPECT_EQ(contentOf(path), "(missing)");

    for (const bool first : {true, false}) {
        testing::internal::CaptureStderr();
        std::string why;
        const auto in = FolderItem(path).OpenAsBinaryFile(false, UINT64_MAX, nullptr, &why);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  first ? "kavora: The file \"" + path.toStdString() + "\" is missing: its new copy \"" +
                              copy.toStdString() + "\", written in full by a save that did not end, is read where it lies.\n"
                        : "")
            << "said once";
        ASSERT_TRUE(in) << why;
        EXPECT_EQ(in->Length(), 3u);
        EXPECT_TRUE(FolderItem(path).Exists());
        EXPECT_EQ(contentOf(path), "(missing)");
        EXPECT_TRUE(QFile::exists(tmp.path() + "/" + copy));
    }

    const FolderLock holding{FolderItem(tmp.path())};
    testing::internal::CaptureStderr();
    std::string why;
    const auto in = FolderItem(path).OpenAsBinaryFile(false, UINT64_MAX, nullptr, &why);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kavora: The file \"" + path.toStdString() + "\" was missing: its new copy \"" + copy.toStdString() +
                  "\", written in full by a save that did not end, was put in its place.\n");
    ASSERT_TRUE(in) << why;
    EXPECT_EQ(in->Length(), 3u) << "the bytes are the new copy's";
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{FolderLock::kLockFileName, "userList"}));
}

namespace {
// The renames asked of a copy still open here, counted, each answered as
// `countedDrive` answers it.
int openCopyRenames = 0;
int (*countedDrive)(int, const char*, int, const char*, unsigned) = nullptr;

int countingOpenRenames(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    if (openHere(fromFolder, from))
        ++openCopyRenames;
    return countedDrive(fromFolder, from, toFolder, to, flags);
}

// A drive that renames an open file to a free name, but not over another
// file (EBUSY).
int renamedOverAnotherOnlyOnceClosed(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    struct stat st {};
    if (openHere(fromFolder, from) && ::fstatat(toFolder, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return refusedAs(EBUSY);
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}
}

// A drive found to refuse the rename of an open copy, at the first save's
// rename to a free name or only at its rename over the old file, is
// remembered: the next save there closes its copy before any rename.
TEST_F(AtomicSaveCalls, ADriveThatRefusedToRenameAnOpenCopyIsRemembered)
{
    const struct {
        const char* name;
        decltype(countedDrive) drive;
    } drives[] = {
        {"no open file renamed, as smbnetfs", renamedAsSmbnetfs},
        {"no open file renamed over another", renamedOverAnotherOnlyOnceClosed},
    };
    for (const auto& d : drives) {
        SCOPED_TRACE(d.name);
        const QString path = tmp.path() + "/baseList";
        leaveFile(path);
        countedDrive = d.drive;
        AtomicSave::SetSystemCalls({nullptr, nullptr, nullptr, nullptr, countingOpenRenames});
        openCopyRenames = 0;
        ASSERT_TRUE(save(path, "first"));
        EXPECT_GT(openCopyRenames, 0) << "the first save finds the drive out";
        openCopyRenames = 0;
        ASSERT_TRUE(save(path, "second"));
        EXPECT_EQ(openCopyRenames, 0) << "the second save renames no open copy";
        EXPECT_EQ(contentOf(path), "second");
    }
}

// A save's copy whose file is not there may be all that is left of it: no
// clean-up removes it, marked whole or not, however old; once the file is
// there again, it is a leftover as any other. A copy marked whole that no save
// holds is put in the missing file's place at its next look by the copy that
// holds the folder, through a read or a folder listing: the newest of them.
// One not known whole is never put back, but kept aside under a name of its
// own, which is said once.
TEST(AtomicSaveLeftovers, ACopyWhoseFileIsMissingIsKeptAndTheNewestWholeOneIsPutBack)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    const auto make = [&](const QString& name, const char* content, time_t age) {
        leaveFile(folder + "/" + name);
        QFile f(folder + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        f.close();
        const timespec when[2] = {{::time(nullptr) - age, 0}, {::time(nullptr) - age, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(folder + "/" + name).constData(), when, 0);
    };
    const QStringList copies = {".baseList.AbCdEf.kavora-save", ".baseList.GhIjKl.kavora-saved"};
    for (const QString& c : copies)
        make(c, "copy", 2 * 24 * 3600);
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    for (const QString& c : copies)
        SaveCopies::RemoveIfLeftover(dir, QFile::encodeName(c).constData());
    for (const QString& c : copies)
        EXPECT_TRUE(QFile::exists(folder + "/" + c)) << c.toStdString() << " while its file is missing";
    leaveFile(folder + "/baseList");
    for (const QString& c : copies)
        SaveCopies::RemoveIfLeftover(dir, QFile::encodeName(c).constData());
    for (const QString& c : copies)
        EXPECT_FALSE(QFile::exists(folder + "/" + c)) << c.toStdString() << " once its file is there";
    ::close(dir);

    struct Look {
        const char* name;
        std::function<bool(const QString& file)> look;
    };
    const Look looks[] = {
        {"whether it exists", [](const QString& f) { return FolderItem(f).Exists(); }},
        {"a read", [](const QString& f) { return FolderItem(f).OpenAsBinaryFile() != nullptr; }},
        {"the folder's listing",
         [](const QString& f) {
             const FolderItem in(QFileInfo(f).absolutePath());
             return in.Count() == 1 && in.Item(1)->Name() == "wtLog3";
         }},
    };
    const QString year = folder + "/2010";
    ASSERT_TRUE(QDir().mkdir(year));
    const FolderLock holding{FolderItem(folder)};
    for (const Look& l : looks) {
        SCOPED_TRACE(l.name);
        const QString folder = year;
        QFile::remove(folder + "/wtLog3");
        make("2010/.wtLog3.AaAaAa.kavora-saved", "older", 60);
        make("2010/.wtLog3.BbBbBb.kavora-saved", "newest", 30);
        make("2010/.wtLog3.CcCcCc.kavora-save", "written, not known whole", 0);
        // A save in progress holds its copy: no look takes it.
        make("2010/.wtLog3.DdDdDd.kavora-saved", "a save's, running", 0);
        const int held = ::open(QFile::encodeName(folder + "/.wtLog3.DdDdDd.kavora-saved").constData(), O_RDWR | O_CLOEXEC);
        ASSERT_EQ(AtomicSave::LockNow(held), 0);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(FolderItem(folder + "/wtLog3").Exists()) << "the newest is held by a running save";
        ::close(held);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        QFile::remove(folder + "/.wtLog3.DdDdDd.kavora-saved");
        testing::internal::CaptureStderr();
        EXPECT_TRUE(l.look(folder + "/wtLog3"));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("\"" + (folder + "/wtLog3").toStdString() +
                                                              "\" was missing: its new copy \".wtLog3.BbBbBb.kavora-saved\""),
                  std::string::npos);
        EXPECT_EQ(contentOf(folder + "/wtLog3"), "newest");
        EXPECT_TRUE(QFile::exists(folder + "/.wtLog3.AaAaAa.kavora-saved"));
        EXPECT_TRUE(QFile::exists(folder + "/.wtLog3.CcCcCc.kavora-save"));
        for (const char* c : {".wtLog3.AaAaAa.kavora-saved", ".wtLog3.CcCcCc.kavora-save"})
            QFile::remove(folder + "/" + QString(c));
    }
    QFile::remove(year + "/wtLog3");
    make("2010/.wtLog3.CcCcCc.kavora-save", "written, not known whole", 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FolderItem(year + "/wtLog3").Exists()) << "a copy not known whole is not put back";
    EXPECT_FALSE(FolderItem(year + "/wtLog3").Exists());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kavora: The file \"" + (year + "/wtLog3").toStdString() +
                  "\" is missing; a copy of it, which a save that did not end may have left incomplete, was kept "
                  "as \"" + (year + "/wtLog3.incomplete").toStdString() + "\": give it the file's name to use it.\n")
        << "said once";
    EXPECT_EQ(contentOf(year + "/wtLog3.incomplete"), "written, not known whole");
    EXPECT_FALSE(QFile::exists(year + "/.wtLog3.CcCcCc.kavora-save"));
}

// Through the tests' own drive as smbnetfs answers (an open file is renamed
// over another only after that other was removed, then refused): a save
// killed at any of its renames leaves the old file or a new one whole, on the
// drive or as a copy that the file's next look puts in its place.
TEST_F(SaveOnADrive, AKillAtAnyRenameWhereTheDriveLetsTheOldFileGoLeavesAWholeFile)
{
    MOUNTED_OR_SKIP(FuseMount::Locks::KeptOnTheMount, FuseMount::OpenFiles::BusyLosingTarget);
    const QString path = point + "/foodLog5";
    ASSERT_TRUE(save(path, "first"));
    const int renames = savesInAProcessKilledAt(path, nullptr, 0, false);
    ASSERT_GT(renames, 0);
    EXPECT_EQ(contentOf(path), "third");
    for (int at = 1; at <= renames; ++at)
        for (bool after : {false, true}) {
            SCOPED_TRACE("killed " + std::string(after ? "after" : "before") + " rename " + std::to_string(at));
            ASSERT_TRUE(save(path, "first"));
            EXPECT_EQ(savesInAProcessKilledAt(path, nullptr, at, after), -1) << "killed";
            expectWholeAfterAKill(point, path);
        }
}

namespace {
// Whether the file holds `bytes`, as a save is told it must (AtomicSave::Over).
AtomicSave::Over holding(const std::string& bytes)
{
    auto data = std::make_unique<char[]>(bytes.size());
    std::memcpy(data.get(), bytes.data(), bytes.size());
    return {AtomicSave::Over::Kind::Holding, std::make_shared<const FileContent>(std::move(data), bytes.size()), {}};
}

// What another writes at `path` between the start of a save and its commit:
// "-" removes the file.
void writeMeanwhile(const QString& path, const std::string& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    if (bytes == "-") {
        ASSERT_EQ(::unlink(native.constData()), 0);
        return;
    }
    // In place, the times then set back: only what it holds tells.
    struct stat before {};
    const bool was = ::stat(native.constData(), &before) == 0;
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    if (was) {
        const timespec back[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::futimens(fd, back), 0);
    }
    ASSERT_EQ(::close(fd), 0);
}

int renameRefusingNoReplace(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    if (flags) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat(fromFolder, from, toFolder, to);
}

int linkRefused(int, const char*, int, const char*, int)
{
    errno = EPERM;
    return -1;
}
}

// A save told what the file must be reads it whole, as its last step before
// the rename, through the folder it renames in, and replaces only that: the
// same bytes (whatever its inode or times), or nothing where nothing was to
// be (or is left), even on a drive that cannot refuse to replace in the
// rename itself (looked at first). Anything else is left as it is, with no
// copy beside it, and the save says that it found the file other.
TEST_F(AtomicSaveCalls, ASaveReplacesOnlyTheFileItWasToldOf)
{
    const struct {
        const char* what;
        const char* before;   // nullptr: no file
        AtomicSave::Over over;
        const char* meanwhile;   // nullptr: nothing
        bool noReplaceRefused;
        bool saved;
    } cases[] = {
        {"the same bytes", "old", holding("old"), nullptr, false, true},
        {"rewritten in place, same size, times set back", "old", holding("old"), "new", false, false},
        {"removed: made anew", "old", holding("old"), "-", false, true},
        {"missing still", nullptr, {AtomicSave::Over::Kind::Missing, {}, {}}, nullptr, false, true},
        {"made meanwhile", nullptr, {AtomicSave::Over::Kind::Missing, {}, {}}, "new", false, false},
        {"missing still, no RENAME_NOREPLACE", nullptr, {AtomicSave::Over::Kind::Missing, {}, {}}, nullptr, true,
         true},
        {"made meanwhile, no RENAME_NOREPLACE", nullptr, {AtomicSave::Over::Kind::Missing, {}, {}}, "new", true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = tmp.path() + "/foodLog3";
        QFile::remove(target);
        if (c.before) {
            ASSERT_NO_FATAL_FAILURE(writeMeanwhile(target, c.before));
        }
        AtomicSave::SetSystemCalls({nullptr, nullptr, nullptr, nullptr, c.noReplaceRefused ? renameRefusingNoReplace : nullptr});
        const auto out = AtomicSave::open(target);
        ASSERT_TRUE(out);
        out->expect(c.over);
        if (c.meanwhile) {
            ASSERT_NO_FATAL_FAILURE(writeMeanwhile(target, c.meanwhile));
        }
        ASSERT_TRUE(out->write("saved", 5));
        EXPECT_EQ(out->commit(), c.saved) << out->failure();
        EXPECT_EQ(out->foundOther(), !c.saved);
        const QByteArray meanwhile = !c.meanwhile ? QByteArray(c.before ? c.before : "(missing)")
                                     : std::string(c.meanwhile) == "-" ? QByteArray("(missing)")
                                                                       : QByteArray(c.meanwhile);
        EXPECT_EQ(contentOf(target), c.saved ? QByteArray("saved") : meanwhile);
        EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).filter(".kavora-save").isEmpty());
    }
}

// A damaged file is kept aside by the save that replaces it, through the
// folder that save renames in: with the folder moved away as the save began
// and another put at its path, the copy is beside the file the save replaced,
// and nothing is made at the path. Where the drive gives no second name, it
// is copied; where something has the name, nothing is saved; a file gone
// meanwhile needs no copy.
TEST_F(AtomicSaveCalls, ADamagedFileIsKeptAsideInTheFolderTheSaveRenamesIn)
{
    const QString folder = tmp.path() + "/2010", moved = tmp.path() + "/2010 moved";
    const QString target = folder + "/foodLog3";
    const struct {
        const char* what;
        bool noLinks, nameTaken, gone;
    } cases[] = {
        {"a second name", false, false, false},
        {"no hard links: a copy", true, false, false},
        {"something has the name", false, true, false},
        {"the file gone meanwhile", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        QDir(moved).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        leaveFile(target);
        if (c.nameTaken) {
            ASSERT_TRUE(QDir().mkdir(target + ".damaged"));
        }
        AtomicSave::SetSystemCalls(
            {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, c.noLinks ? linkRefused : nullptr});
        const auto out = AtomicSave::open(target);
        ASSERT_TRUE(out);
        out->expect({AtomicSave::Over::Kind::Anything, {}, QFile::encodeName(target + ".damaged")});
        ASSERT_TRUE(QDir().rename(folder, moved));
        ASSERT_TRUE(QDir().mkdir(folder));
        if (c.gone) {
            ASSERT_EQ(::unlink(QFile::encodeName(moved + "/foodLog3").constData()), 0);
        }
        ASSERT_TRUE(out->write("saved", 5));
        const bool saved = out->commit();
        EXPECT_TRUE(QDir(folder).isEmpty()) << "nothing at the path";
        if (c.nameTaken) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(out->failure(), "the damaged file could not be kept as \"foodLog3.damaged\": a folder has its name");
            EXPECT_EQ(contentOf(moved + "/foodLog3"), "old");
            continue;
        }
        EXPECT_TRUE(saved) << out->failure();
        EXPECT_EQ(contentOf(moved + "/foodLog3"), "saved");
        EXPECT_EQ(contentOf(moved + "/foodLog3.damaged"), c.gone ? "(missing)" : "old");
        struct stat aside {};
        if (!c.gone && ::stat(QFile::encodeName(moved + "/foodLog3.damaged").constData(), &aside) == 0) {
            EXPECT_EQ(aside.st_nlink, 1u) << "its own, once the file it named is replaced";
        }
    }
}

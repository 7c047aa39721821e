// The copies a save leaves beside a missing file: only the copy of the program
// that holds the data folder, still at its path, puts one back, the later
// save's whatever the copies' times; any other reads it where it lies, and
// looks again where it went before the read. A copy not known whole is kept
// aside under a name no clean-up takes. A save in the held folder numbers its
// copy without a look until anything else changes the folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/core/atomicsave.h"
#include "platform/core/checkedfolder.h"
#include "platform/core/folderitem.h"
#include "platform/core/folderlock.h"
#include "platform/core/mounts.h"
#include "platform/core/savecopies.h"
#include "child_guard.h"
#include "filesystem_answers.h"
#include "root_bound.h"

namespace {
using namespace FilesystemAnswers;

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// A file holding `content`, last changed `age` seconds ago to the second.
void make(const QString& path, const QByteArray& content, time_t age = 60)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    const time_t when = ::time(nullptr) - age;
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

bool save(const QString& path, const std::string& content)
{
    const auto out = AtomicSave::open(path);
    return out && out->write(content.data(), content.size()) && out->commit();
}

// The ways a missing file is looked at: whether it exists, a read (the
// content read, or "(unread)"), and its folder's listing.
struct Look {
    const char* name;
    std::function<QByteArray(const QString& file)> look;
};
const Look kLooks[] = {
    {"whether it exists", [](const QString& f) { return QByteArray(FolderItem(f).Exists() ? "exists" : "(unread)"); }},
    {"a read",
     [](const QString& f) {
         const auto in = FolderItem(f).OpenAsBinaryFile();
         if (!in)
             return QByteArray("(unread)");
         const size_t length = in->Length();
         return QByteArray(reinterpret_cast<const char*>(in->ReadRaw(length)), static_cast<qsizetype>(length));
     }},
    {"the folder's listing",
     [](const QString& f) {
         const FolderItem in(QFileInfo(f).absolutePath());
         return QByteArray(in.Count() == 1 && in.Item(1)->Name() == QFileInfo(f).fileName().toStdString() ? "listed"
                                                                                                           : "(unread)");
     }},
};

// What the look `l` said on standard error of the missing `file`, whose whole
// copy holds "whole": the file is seen, and a read reads that copy.
std::string seenAsItsWholeCopy(const Look& l, const QString& file)
{
    testing::internal::CaptureStderr();
    const QByteArray seen = l.look(file);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(seen, "(unread)");
    if (std::string(l.name) == "a read") {
        EXPECT_EQ(seen, "whole");
    }
    return said;
}

class SaveCopiesTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    const QString data = tmp.path() + "/kavora Data";
    const QString year = data + "/2010";

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(year)); }
    void TearDown() override
    {
        FolderLock::SetLockers(nullptr);
        FolderLock::SetSystemFileReader(nullptr);
        AtomicSave::SetSystemCalls({});
    }
};
}

// kavora-export, a dry run of kavora-foods or any copy that holds no lock on
// the data folder reads a missing file's whole copy where it lies, and says
// so once; only a copy that holds the folder's lock, of the folder or of its
// file, puts it in the file's place.
TEST_F(SaveCopiesTest, OnlyTheCopyThatHoldsTheDataFolderPutsAWholeCopyBack)
{
    const QString prefix = tmp.path() + "/kavora";   // a folder whose name begins the data folder's
    ASSERT_TRUE(QDir().mkdir(prefix));
    using Outcome = FolderLock::Outcome;
    const struct {
        const char* name;
        QString folder;   // empty: no lock
        Locker folderLocker, fileLocker;
        Outcome outcome;
        bool putsBack;
    } holders[] = {
        {"no lock", {}, nullptr, nullptr, Outcome::NotPossible, false},
        {"the lock of another folder", prefix, nullptr, nullptr, Outcome::Taken, false},
        {"no lock to be had there", data, noLocksHere, noLocksHere, Outcome::NotPossible, false},
        {"the folder's lock alone", data, nullptr, noLocksHere, Outcome::TakenOnThisComputer, true},
        {"the lock", data, nullptr, nullptr, Outcome::Taken, true},
    };
    const QString file = year + "/wtLog3";
    char letter = 'a';   // each look a copy of its own: what is read where it lies is said once a run
    for (const auto& h : holders)
        for (const Look& l : kLooks) {
            SCOPED_TRACE(std::string(h.name) + ", " + l.name);
            const QString copy = year + "/.wtLog3.AbCdE" + QChar(letter++) + ".1.kavora-saved";
            QFile::remove(file);
            make(copy, "whole");
            FolderLock::SetLockers(h.folderLocker, h.fileLocker);
            std::unique_ptr<FolderLock> lock;
            if (!h.folder.isEmpty()) {
                lock = std::make_unique<FolderLock>(FolderItem(h.folder));
                ASSERT_EQ(lock->outcome(), h.outcome);
            }
            const std::string said = seenAsItsWholeCopy(l, file);
            EXPECT_EQ(contentOf(file), h.putsBack ? "whole" : "(missing)");
            EXPECT_EQ(QFile::exists(copy), !h.putsBack);
            const char* const told = h.putsBack ? "\" was missing: its new copy" : "\" is missing: its new copy";
            EXPECT_NE(said.find("\"" + file.toStdString() + told), std::string::npos) << said;
        }
}

namespace {
// A drive without a rename that never replaces (EINVAL, as NFS, sshfs and
// smbnetfs answer) on which the running program's save of the file named
// `landing` lands just before the first rename over it that another copy asks.
QByteArray landing;
bool landed = false;

int savedJustBefore(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    if (flags != 0)
        return refusedAs(EINVAL);
    if (!landed && landing == to) {
        landed = true;
        const int fd = ::openat(toFolder, to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, "NEWER", 5) != 5 || ::close(fd) != 0)
            return refusedAs(EIO);
    }
    return ::renameat(fromFolder, from, toFolder, to);
}
}

// A copy that holds no lock on the data folder looks, finds the file missing,
// and reads its whole copy: whatever the running program saves meanwhile,
// that copy, older, never replaces the newer file.
TEST_F(SaveCopiesTest, AReaderNeverPutsAnOlderCopyOverASaveThatLandedMeanwhile)
{
    const QString file = year + "/foodLog5";
    landing = "foodLog5";
    AtomicSave::SetSystemCalls({nullptr, nullptr, nullptr, nullptr, savedJustBefore});
    for (const Look& l : kLooks) {
        SCOPED_TRACE(l.name);
        QFile::remove(file);
        make(year + "/.foodLog5.AbCdEf.1.kavora-saved", "OLDER");
        landed = false;
        testing::internal::CaptureStderr();
        EXPECT_NE(l.look(file), "(unread)");
        testing::internal::GetCapturedStderr();
        EXPECT_NE(contentOf(file), "OLDER");
        EXPECT_EQ(contentOf(year + "/.foodLog5.AbCdEf.1.kavora-saved"), "OLDER");
    }
}

// Of two whole copies changed in the same second (a filesystem may keep no
// finer time), the one the later save named is put back: by its number, not
// by its letters nor the order of the listing; a copy named by an earlier
// version, without a number, counts below every numbered one.
TEST_F(SaveCopiesTest, OfTwoWholeCopiesOfOneTimeTheLaterSavesIsPutBack)
{
    const FolderLock holding{FolderItem(data)};
    const struct {
        const char *older, *newer;
    } pairs[] = {
        {".wtLog3.ZzZzZz.1.kavora-saved", ".wtLog3.AaAaAa.2.kavora-saved"},
        {".wtLog3.AaAaAa.1.kavora-saved", ".wtLog3.ZzZzZz.2.kavora-saved"},
        {".wtLog3.AaAaAa.9.kavora-saved", ".wtLog3.BbBbBb.10.kavora-saved"},
        {".wtLog3.ZzZzZz.kavora-saved", ".wtLog3.AaAaAa.1.kavora-saved"},
        {".wtLog3.AaAaAa.kavora-saved", ".wtLog3.ZzZzZz.1.kavora-saved"},
    };
    const QString file = year + "/wtLog3";
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::string(p.older) + " before " + p.newer);
        QFile::remove(file);
        make(year + "/" + p.older, "older");
        make(year + "/" + p.newer, "newer");
        testing::internal::CaptureStderr();
        EXPECT_TRUE(FolderItem(file).Exists());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(contentOf(file), "newer");
        QFile::remove(year + "/" + p.older);
    }
}

// Each save numbers its whole copy one after every whole copy of its file
// there: two saves cut short where the drive let the old file go, in the same
// second, leave copies numbered 1 and 2, and the second's is put back.
TEST_F(SaveCopiesTest, AWholeCopyIsNumberedAfterEveryWholeCopyOfItsFile)
{
    const QString file = year + "/userList";
    AtomicSave::SetSystemCalls({nullptr, nullptr, nullptr, nullptr, renamedAsSmbnetfsLosingServer});
    for (const char* content : {"first", "second"}) {
        make(file, "old");
        const auto out = AtomicSave::open(file);
        ASSERT_TRUE(out);
        ASSERT_TRUE(out->write(content, std::strlen(content)));
        EXPECT_FALSE(out->commit());
        ASSERT_TRUE(out->keptNewCopy()) << out->failure();
    }
    AtomicSave::SetSystemCalls({});
    const QStringList copies = QDir(year).entryList({".userList.*.kavora-saved"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies.filter(QRegularExpression("^\\.userList\\.[A-Za-z]{6}\\.1\\.kavora-saved$")).size(), 1) << copies.join(", ").toStdString();
    EXPECT_EQ(copies.filter(QRegularExpression("^\\.userList\\.[A-Za-z]{6}\\.2\\.kavora-saved$")).size(), 1) << copies.join(", ").toStdString();
    for (const QString& c : copies)
        make(year + "/" + c, contentOf(year + "/" + c));   // the same second
    const FolderLock holding{FolderItem(data)};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(FolderItem(file).Exists());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(contentOf(file), "second");
}

namespace {
// A drive that refuses, as its server gone for a moment, any new name but a save's own.
int refusedButASavesName(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    if (!QByteArray(to).contains(".kavora-save"))
        return refusedAs(EIO);
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}
}

// A copy not known to be whole is never read. A reader says once that it did
// not read it and leaves it; the copy that holds the folder gives it a free
// name of its own beside the file ("<name>.incomplete", numbered where that is
// taken), says so once, and no clean-up ever takes it, however old it is.
// Where that name is refused, the copy stays where it is while the program
// runs, and that is said.
TEST_F(SaveCopiesTest, ACopyNotKnownWholeIsKeptAsideUnderAFreeName)
{
    const QString file = data + "/favoritesList";
    const QString copy = data + "/.favoritesList.AbCdEf.kavora-save";
    make(data + "/favoritesList.incomplete", "the person's own");
    make(copy, "half", 2 * 24 * 3600);
    const std::string missing = "kavora: The file \"" + file.toStdString() + "\" is missing; a copy of it";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FolderItem(file).Exists());
    EXPECT_EQ(FolderItem(file).OpenAsBinaryFile(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              missing + ", \"" + copy.toStdString() +
                  "\", which a save that did not end may have left incomplete, was not read.\n");
    EXPECT_EQ(contentOf(copy), "half");

    const FolderLock holding{FolderItem(data)};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FolderItem(file).Exists());
    EXPECT_FALSE(FolderItem(file).Exists());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              missing + ", which a save that did not end may have left incomplete, was kept as \"" +
                  (file + ".incomplete2").toStdString() + "\": give it the file's name to use it.\n");
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(contentOf(file + ".incomplete2"), "half");
    make(file + ".incomplete2", "half", 2 * 24 * 3600);
    ASSERT_TRUE(save(file, "new"));   // its first good save in the run clears the file's leftovers
    EXPECT_EQ(contentOf(file + ".incomplete2"), "half");
    EXPECT_EQ(contentOf(data + "/favoritesList.incomplete"), "the person's own");

    const QString list = data + "/baseList", left = data + "/.baseList.GhIjKl.kavora-save";
    make(left, "half", 0);
    AtomicSave::SetSystemCalls({nullptr, nullptr, nullptr, nullptr, refusedButASavesName});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FolderItem(list).Exists());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kavora: The file \"" + list.toStdString() + "\" is missing; a copy of it, \"" + left.toStdString() +
                  "\", which a save that did not end may have left incomplete, could not be given a name of its own "
                  "(Input/output error): it stays as it is while Kavora runs; give it the file's name to use it.\n");
    AtomicSave::SetSystemCalls({});
    ASSERT_TRUE(save(list, "new"));
    EXPECT_EQ(contentOf(left), "half");
}

// What stands in a missing file's place says which it is: the file, its whole
// copy read where it lies, or nothing.
TEST_F(SaveCopiesTest, WhatStandsInAMissingFilesPlaceSaysWhichItIs)
{
    using Which = SaveCopies::StandingIn::Which;
    const QString file = year + "/weightLog2";
    const QString whole = year + "/.weightLog2.AbCdEf.1.kavora-saved";
    const QString unfinished = year + "/.weightLog2.GhIjKl.kavora-save";
    const struct {
        const char* name;
        bool locked;
        QString there;   // what lies in the folder
        Which which;
        QString path;
    } cases[] = {
        {"the file there after all", false, file, Which::TheFile, file},
        {"nothing beside it", false, {}, Which::Nothing, {}},
        {"a copy not known whole", true, unfinished, Which::Nothing, {}},
        {"its whole copy, no lock held", false, whole, Which::WholeCopy, whole},
        {"its whole copy, put back by the holder", true, whole, Which::TheFile, file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : {file, whole, unfinished, file + ".incomplete"})
            QFile::remove(f);
        if (!c.there.isEmpty())
            make(c.there, "kept");
        std::unique_ptr<FolderLock> lock;
        if (c.locked)
            lock = std::make_unique<FolderLock>(FolderItem(data));
        testing::internal::CaptureStderr();
        const SaveCopies::StandingIn standing = SaveCopies::StandIn(QFile::encodeName(file));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(standing.which, c.which);
        EXPECT_EQ(standing.path, QFile::encodeName(c.path));
        EXPECT_EQ(static_cast<bool>(standing), c.which != Which::Nothing);
    }
}

// The holder puts a whole copy back only in the folder it still holds: where
// the data folder was moved away or removed while it ran and another folder
// now has its path, a copy found there is seen where it lies, never renamed;
// and the holder reads nothing there, as its read reaches its files only
// through the folder it holds.
TEST_F(SaveCopiesTest, AWholeCopyIsPutBackOnlyInTheFolderStillHeld)
{
    const QString moved = tmp.path() + "/kavora Data moved";
    const struct {
        const char* name;
        std::function<bool()> replace;
    } ways[] = {
        {"moved away", [&] { return QDir().rename(data, moved); }},
        {"removed", [&] { return QDir(data).removeRecursively(); }},
    };
    const QString file = year + "/baseList";
    char letter = 'a';
    for (const auto& w : ways)
        for (const Look& l : kLooks) {
            SCOPED_TRACE(std::string("the data folder ") + w.name + ", " + l.name);
            ASSERT_TRUE(QDir(data).removeRecursively() && QDir(moved).removeRecursively() && QDir().mkpath(year));
            const FolderLock holding{FolderItem(data)};
            ASSERT_EQ(holding.outcome(), FolderLock::Outcome::Taken);
            ASSERT_TRUE(w.replace());
            ASSERT_TRUE(QDir().mkpath(year));
            const QString copy = year + "/.baseList.ABCDE" + QChar(letter++) + ".1.kavora-saved";
            make(copy, "whole");
            if (std::string(l.name) == "a read") {
                std::string why;
                EXPECT_EQ(FolderItem(file).OpenAsBinaryFile(false, FolderItem::ReadLimit{}, nullptr, &why), nullptr);
                EXPECT_EQ(why, CheckedFolder::kReplaced);
            } else {
                const std::string said = seenAsItsWholeCopy(l, file);
                EXPECT_NE(said.find("\"" + file.toStdString() + "\" is missing: its new copy"), std::string::npos)
                    << said;
            }
            EXPECT_EQ(contentOf(file), "(missing)");
            EXPECT_EQ(contentOf(copy), "whole");
        }
}

namespace {
// A reader's look at `racedFolder`, through the saves' seam, that sees it as
// it was (the folder `asItWas`) while the holder of the data folder does
// `meanwhile` before the reader opens what it found.
QByteArray racedFolder, asItWas;
std::function<void()> meanwhile;

DIR* lookedAtAsItWas(int folder, const char* path)
{
    if (!meanwhile || racedFolder != path)
        return AtomicSave::ListFolder(folder, path);
    std::exchange(meanwhile, nullptr)();
    return ::opendir(asItWas.constData());
}
}

// A reader that finds a missing file's whole copy and opens it just after the
// holder of the data folder put it in place, or saved the file anew and
// cleared it, looks again and reads the file; where nothing stands in any
// more, the read is refused.
TEST_F(SaveCopiesTest, AReaderWhoseCopyWentBeforeItsOpenLooksAgain)
{
    const QString file = year + "/foodLog7", copy = year + "/.foodLog7.AbCdEf.1.kavora-saved";
    const QString before = tmp.path() + "/as it was";
    ASSERT_TRUE(QDir().mkpath(before));
    make(before + "/.foodLog7.AbCdEf.1.kavora-saved", "whole");
    racedFolder = QFile::encodeName(year);
    asItWas = QFile::encodeName(before);
    AtomicSave::SetSystemCalls({nullptr, nullptr, nullptr, nullptr, nullptr, lookedAtAsItWas});
    const struct {
        const char* name;
        std::function<void()> holderDid;
        QByteArray read;
    } cases[] = {
        {"put the copy in the file's place", [&] { QFile::rename(copy, file); }, "whole"},
        {"saved the file anew and cleared the copy", [&] { make(file, "newer"), QFile::remove(copy); }, "newer"},
        {"cleared the copy, nothing in the file's place", [&] { QFile::remove(copy); }, "(unread)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        make(copy, "whole");
        meanwhile = c.holderDid;
        testing::internal::CaptureStderr();
        EXPECT_EQ(kLooks[1].look(file), c.read);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(meanwhile) << "the race was not run";
    }
}

namespace {
// The looks at `countedFolder` and the numbers the whole copies took, through
// the saves' seams.
QByteArray countedFolder;
int looks = 0;
std::vector<uint64_t> numbers;

DIR* countedLook(int folder, const char* path)
{
    looks += countedFolder == path;
    return AtomicSave::ListFolder(folder, path);
}

int numbersKept(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    const QRegularExpressionMatch m = QRegularExpression("\\.([0-9]+)\\.kavora-saved$").match(QString(to));
    if (m.hasMatch())
        numbers.push_back(m.captured(1).toULongLong());
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

const AtomicSave::SystemCalls kCounted{nullptr, nullptr, nullptr, nullptr, numbersKept, countedLook};

// A mount table of one line: the mount of `folder` as NFS mounted "nolock"
// shows it, its locks held on this computer alone. A table of its own, not
// the system's rewritten, which may list no line for that mount (a chroot
// whose root is no mount point); the system's other files are read as they are.
Mounts::SystemFileReader mountedNolock(const QString& folder)
{
    struct statx sx {};
    if (::statx(AT_FDCWD, QFile::encodeName(folder).constData(), 0, STATX_MNT_ID, &sx) != 0)
        return {};
    const uint64_t id = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 1;
    const std::string table = std::to_string(id) + " 1 " + std::to_string(sx.stx_dev_major) + ":" +
                              std::to_string(sx.stx_dev_minor) + " / / rw - nfs4 server:/export rw,vers=4.2,nolock\n";
    return [table](const char* path) {
        return std::string(path) == "/proc/self/mountinfo" ? table : Mounts::ReadSystemText(path);
    };
}

// Another program's save comes after the clock that times the folder moved
// on from this copy's last change there.
void aMomentLater()
{
    timespec start {}, now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &start);
    do
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    while (now.tv_sec == start.tv_sec && now.tv_nsec == start.tv_nsec);
}
}

// While this copy holds the data folder, a save knows the number its whole
// copy takes from its earlier saves there, and does not look at the folder;
// it looks again, and numbers after every whole copy beside the file, where
// anything but its own landed saves changed the folder since: its own save
// cut short, another program's (the lock lost, and taken again meanwhile),
// a copy put back; and at every save where the lock does not keep every
// other copy out.
TEST_F(SaveCopiesTest, ASaveInTheHeldFolderNumbersItsCopyWithoutALookUntilTheFolderChanges)
{
    struct Held {
        std::unique_ptr<FolderLock> lock;
        QString file;
        void take(const QString& folder) { lock = std::make_unique<FolderLock>(FolderItem(folder)); }
        // A whole copy of the file a save cut short left, numbered `n`.
        void leftBy(const char* letters, int n) const
        {
            aMomentLater();
            const QFileInfo f(file);
            make(f.path() + "/." + f.fileName() + "." + letters + "." + QString::number(n) + ".kavora-saved", "old");
        }
    };
    const struct {
        const char* name;
        Locker fileLocker;   // the lock file's, where the lock is taken
        std::function<void(Held&)> meanwhile;
        uint64_t number;
        int looks;
        FolderLock::SystemFileReader mounts = {};   // the system's where empty
    } cases[] = {
        {"nothing", nullptr, [](Held&) {}, 1, 0},
        {"its own save cut short, its copy kept", nullptr,
         [](Held& h) {
             AtomicSave::SetSystemCalls({nullptr, nullptr, nullptr, nullptr, renamedAsSmbnetfsLosingServer});
             EXPECT_FALSE(save(h.file, "cut short"));
             AtomicSave::SetSystemCalls(kCounted);
         },
         2, 1},
        {"another program's save cut short", nullptr, [](Held& h) { h.leftBy("QwErTy", 7); }, 8, 1},
        {"the lock let go, held in turn by another program that left a copy, and taken again", nullptr,
         [&](Held& h) {
             h.lock.reset();
             {
                 const FolderLock other{FolderItem(data)};
                 h.leftBy("AsDfGh", 4);
             }
             h.take(data);
         },
         5, 1},
        // Nothing tells what another copy did while the lock was let go,
        // whatever the folder's times say (a drive may keep them).
        {"the lock let go and taken again, the folder's times as they were", nullptr,
         [&](Held& h) {
             h.lock.reset();
             h.take(data);
         },
         1, 1},
        {"a copy put back by a read", nullptr,
         [](Held& h) {
             QFile::remove(h.file);
             h.leftBy("ZxCvBn", 3);
             testing::internal::CaptureStderr();
             EXPECT_TRUE(FolderItem(h.file).Exists());
             testing::internal::GetCapturedStderr();
         },
         1, 1},
        // A copy on another computer may save there meanwhile, the lock
        // file's lock notwithstanding, where it holds on this computer alone.
        {"nothing, the folder's lock alone held", noLocksHere, [](Held&) {}, 1, 1},
        {"nothing, the lock file's lock held on this computer alone (NFS mounted nolock)", nullptr, [](Held&) {}, 1,
         1, mountedNolock(data)},
    };
    countedFolder = QFile::encodeName(year);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FolderLock::SetLockers(nullptr, c.fileLocker);
        FolderLock::SetSystemFileReader(c.mounts);
        Held held{nullptr, year + "/foodLog" + QString::number(++n)};
        held.take(data);
        ASSERT_EQ(held.lock->outcome(), c.fileLocker ? FolderLock::Outcome::TakenOnThisComputer
                                                     : FolderLock::Outcome::Taken);
        ASSERT_EQ(held.lock->mount().reach == FolderLock::Reach::Everywhere, !c.fileLocker && !c.mounts);
        AtomicSave::SetSystemCalls(kCounted);
        ASSERT_TRUE(save(held.file, "first"));
        c.meanwhile(held);
        looks = 0;
        numbers.clear();
        ASSERT_TRUE(save(held.file, "next"));
        EXPECT_EQ(looks, c.looks);
        EXPECT_EQ(numbers, std::vector<uint64_t>{c.number});
        EXPECT_EQ(contentOf(held.file), "next");
    }
}

// A save cut short while other saves in its folder were under way, its copy
// kept, is seen by the next save of its file, which numbers its own copy
// after it: whatever saves of that file and of others landed meanwhile, the
// times they leave do not hide it.
TEST_F(SaveCopiesTest, ACopyKeptWhileOtherSavesWereUnderWayIsNumberedAfter)
{
    const FolderLock holding{FolderItem(data)};
    const QString file = year + "/foodLog1", other = year + "/weightLog1";
    AtomicSave::SetSystemCalls(kCounted);
    ASSERT_TRUE(save(file, "first"));
    ASSERT_TRUE(save(other, "first"));
    const auto otherUnderWay = AtomicSave::open(other);
    const auto cutShort = AtomicSave::open(file);
    ASSERT_TRUE(otherUnderWay && otherUnderWay->write("second", 6) && cutShort && cutShort->write("cut", 3));
    ASSERT_TRUE(save(file, "landed meanwhile"));
    AtomicSave::SetSystemCalls({nullptr, nullptr, nullptr, nullptr, renamedAsSmbnetfsLosingServer});
    EXPECT_FALSE(cutShort->commit());
    EXPECT_TRUE(cutShort->keptNewCopy()) << cutShort->failure();
    AtomicSave::SetSystemCalls(kCounted);
    ASSERT_TRUE(otherUnderWay->commit());
    numbers.clear();
    ASSERT_TRUE(save(file, "next"));
    EXPECT_EQ(numbers, std::vector<uint64_t>{2});
}

namespace {
// The folder at `path` exchanged with the folder at `with` again and again,
// 0 to 300 us apart, while one lives, as a person's tool or another program
// might swap folders; left as they were when it goes.
class SwappedFolders {
public:
    SwappedFolders(const QString& path, const QString& with)
        : path_(QFile::encodeName(path)), with_(QFile::encodeName(with)), thread_([this] { run(); })
    {
    }
    ~SwappedFolders()
    {
        stop_ = true;
        thread_.join();
        if (swaps_ % 2)
            exchange();
    }
    SwappedFolders(const SwappedFolders&) = delete;
    SwappedFolders& operator=(const SwappedFolders&) = delete;
    int swaps() const { return swaps_; }

private:
    bool exchange() { return ::renameat2(AT_FDCWD, path_.constData(), AT_FDCWD, with_.constData(), RENAME_EXCHANGE) == 0; }
    void run()
    {
        std::mt19937 wait(20101);
        while (!stop_) {
            if (exchange())
                ++swaps_;
            ::usleep(static_cast<useconds_t>(wait() % 301));
        }
    }
    QByteArray path_, with_;
    std::atomic<bool> stop_{false};
    std::atomic<int> swaps_{0};
    std::thread thread_;
};

// The content of `name` in the open folder `folder`, or "(missing)".
QByteArray contentIn(int folder, const char* name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "(missing)";
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return QByteArray(buffer, static_cast<qsizetype>(std::max<ssize_t>(n, 0)));
}

void leaveIn(int folder, const char* name, const QByteArray& content)
{
    const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, content.constData(), static_cast<size_t>(content.size())), content.size());
    ::close(fd);
}
}

// What the holder of the data folder does there after its check lands in the
// folder it holds, whatever another folder swapped in at the data folder's
// path meanwhile: a missing file's whole copy put back, and a save, each done
// or refused, never done in the folder it does not hold.
TEST_F(SaveCopiesTest, WhatTheHolderDoesLandsInTheFolderItHoldsWhateverIsSwappedInAtItsPath)
{
    const QString other = tmp.path() + "/other";
    ASSERT_TRUE(QDir().mkpath(other + "/2010"));
    const FolderLock holding{FolderItem(data)};
    ASSERT_EQ(holding.outcome(), FolderLock::Outcome::Taken);
    // Each data folder and its year folder as they are, wherever their paths lead.
    const auto opened = [](const QString& path) {
        return ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    };
    const int roots[] = {opened(data), opened(other)}, years[] = {opened(year), opened(other + "/2010")};
    const int held = years[0], swapped = years[1];
    ASSERT_GE(std::min({roots[0], roots[1], held, swapped}), 0);
    const QByteArray file = QFile::encodeName(year + "/foodLog3");
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::function<bool()> act;
    } actions[] = {
        {"a whole copy put back",
         [&] {
             for (const int folder : {held, swapped}) {
                 ::unlinkat(folder, "foodLog3", 0);
                 leaveIn(folder, ".foodLog3.AbCdEf.1.kavora-saved", "whole");
             }
         },
         [&] { return SaveCopies::StandIn(file).which == SaveCopies::StandingIn::Which::TheFile; }},
        {"a save",
         [&] {
             for (const int folder : {held, swapped})
                 leaveIn(folder, "foodLog3", "old");
         },
         [&] { return save(QFile::decodeName(file), "whole"); }},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.name);
        int done = 0, misplaced = 0;
        testing::internal::CaptureStderr();
        {
            const SwappedFolders swapping(data, other);
            for (int i = 0; i < 1000; ++i) {
                a.prepare();
                const bool acted = a.act();
                // Held is what the lock holds now: under such swaps it may
                // have taken the folder at the path again.
                for (int k = 0; k < 2; ++k) {
                    if (contentIn(years[k], "foodLog3") != "whole")
                        continue;
                    if (!holding.Holds(roots[k]))
                        ++misplaced;
                    else if (acted)
                        ++done;
                }
            }
            EXPECT_GT(swapping.swaps(), 100);
        }
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(misplaced, 0) << "of 1000, done in the folder swapped in";
        EXPECT_GT(done, 100) << "of 1000, done in the folder held";
    }
    for (const int fd : {roots[0], roots[1], held, swapped})
        ::close(fd);
}

namespace {
// The save copies in `folder`: their names.
std::string copiesIn(const QString& folder)
{
    return QDir(folder)
        .entryList({"*.kavora-save", "*.kavora-saved"}, QDir::Files | QDir::Hidden | QDir::System)
        .join(", ")
        .toStdString();
}

// A drive whose folder turned read-only for a moment as a save's copy was to
// be named whole, for the saves of the files named in `shutFor`: that rename
// is refused, and so is the copy's removal after, which is left to a later save.
std::set<QByteArray> shutFor;

int shutAsTheCopyIsNamed(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    const QByteArray name(to);
    if (!name.endsWith(".kavora-saved") || !shutFor.count(name.mid(1, name.indexOf('.', 1) - 1)))
        return ::renameat2(fromFolder, from, toFolder, to, flags);
    ::fchmodat(fromFolder, ".", 0555, 0);
    return refusedAs(EIO);
}
}

// What saves left in a year folder goes with the next good save of the file
// there, however the year folder was exchanged with another meanwhile (a
// child process swapping them again and again while the saves ran): what a
// killed run left, which each folder's first good save of the file takes,
// and the copies this run could not remove, which the next good save takes
// wherever their folder is by then. One more good save of every month in
// each folder leaves none.
TEST_F(SaveCopiesTest, WhatSavesLeftGoesWithTheNextGoodSaveWhereverTheYearFolderWasSwapped)
{
    const RootBoundByPermissions bound;
    ASSERT_TRUE(bound.binds()) << bound.why();
    const QString other = data + "/2010 copy";
    const FolderLock holding{FolderItem(data)};
    ASSERT_EQ(holding.outcome(), FolderLock::Outcome::Taken);
    const auto month = [](const QString& folder, int m) { return folder + "/foodLog" + QString::number(m); };
    for (const QString& folder : {year, other}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int m = 1; m <= 12; ++m) {
            make(month(folder, m), "old");
            const QString dot = folder + "/.foodLog" + QString::number(m);
            make(dot + ".KiLlEd.kavora-save", "cut short by a kill");
            make(dot + ".KiLlEd.4.kavora-saved", "whole, its file there");
        }
    }
    const pid_t swapper = ::fork();
    if (swapper == 0) {
        const QByteArray a = QFile::encodeName(year), b = QFile::encodeName(other);
        for (;;) {
            ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
            ::usleep(100);
        }
    }
    ASSERT_GT(swapper, 0);
    TestSupport::ChildGuard swapping(swapper);
    int notSaved = 0;
    AtomicSave::SetSystemCalls({nullptr, nullptr, nullptr, nullptr, shutAsTheCopyIsNamed});
    for (int round = 0; round < 30; ++round)
        for (int m = 1; m <= 12; ++m) {
            shutFor.clear();
            if (round % 10 == m % 10)
                shutFor.insert("foodLog" + QByteArray::number(m));
            notSaved += !save(month(year, m), "round " + std::to_string(round));
            for (const QString& folder : {year, other})
                ::chmod(QFile::encodeName(folder).constData(), 0755);
        }
    swapping.kill();
    AtomicSave::SetSystemCalls({});
    EXPECT_GT(notSaved, 0) << "no copy was left to a later save";
    for (int swap = 0; swap < 2; ++swap) {
        for (int m = 1; m <= 12; ++m)
            ASSERT_TRUE(save(month(year, m), "last"));
        EXPECT_EQ(copiesIn(year), "") << "after one more good save of every month";
        ASSERT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(year).constData(), AT_FDCWD,
                              QFile::encodeName(other).constData(), RENAME_EXCHANGE),
                  0);
    }
}

// Two running copies save one file (the preferences are shared by every
// installed copy): the first good save of one must not take the other's save in
// progress for a leftover of a killed save, while real leftovers still go.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/atomicsave.h"
#include "filesystem_answers.h"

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

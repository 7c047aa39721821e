// One action checks the diary's folders once and acts through what it
// checked: a folder moved and another made at its path meanwhile is not
// seen by that action, and is by the next, by one after a message was
// shown, or after the lock was taken anew.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "platform/core/atomicsave.h"
#include "platform/core/checkedfolder.h"
#include "platform/core/dialogs.h"
#include "platform/core/folderitem.h"
#include "platform/core/folderlock.h"
#include "platform/core/heldcheck.h"
#include "root_bound.h"

namespace {
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void make(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// What a read of `path` gives: its bytes, or "(unread)".
QByteArray readThrough(const QString& path)
{
    const auto in = FolderItem(path).OpenAsBinaryFile();
    if (!in)
        return "(unread)";
    const size_t length = in->Length();
    return QByteArray(reinterpret_cast<const char*>(in->ReadRaw(length)), static_cast<qsizetype>(length));
}

bool save(const QString& path, const std::string& content)
{
    const auto out = AtomicSave::open(path);
    return out && out->write(content.data(), content.size()) && out->commit();
}

class CheckedFolderTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    const QString data = tmp.path() + "/kavora Data", year = data + "/Ann's Data/2010";
    std::unique_ptr<FolderLock> lock;

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(year));
        lock = std::make_unique<FolderLock>(FolderItem(data));
        ASSERT_EQ(lock->outcome(), FolderLock::Outcome::Taken);
        Seam::SetMsgBoxHandler([](const std::string&) {});
    }
    void TearDown() override { Seam::SetMsgBoxHandler(nullptr); }

    // The year folder moved away, and another made at its path holding
    // `content` in the file.
    void replaceYear(const QByteArray& content)
    {
        ASSERT_TRUE(QDir().rename(year, year + " moved"));
        ASSERT_TRUE(QDir().mkpath(year));
        make(year + "/foodLog1", content);
    }
};
}

// Within one action, what is read and saved in a folder goes to the folder it
// checked at its first use there, though another has its path by then; what
// ends the action's checks (its end, the person's next action, a message
// shown, the lock taken anew, another action begun within it) has the next
// read and save check afresh.
TEST_F(CheckedFolderTest, AnActionActsInTheFoldersItCheckedUntilItsChecksEnd)
{
    const QString file = year + "/foodLog1", moved = year + " moved/foodLog1";
    const struct {
        const char* name;
        std::function<void(std::optional<CheckedFolder::OneAction>&)> then;
        bool checkedAfresh;
    } ends[] = {
        {"nothing", [](auto&) {}, false},
        {"the action over", [](auto& action) { action.reset(); }, true},
        {"the person's next action", [](auto&) { PersonsAction::Begin(); }, true},
        {"another action within it", [](auto&) { const CheckedFolder::OneAction within; }, true},
        {"a message shown", [](auto&) { MsgBox("Something was said."); }, true},
        {"the lock taken anew",
         [this](auto&) {
             lock.reset();
             lock = std::make_unique<FolderLock>(FolderItem(data));
         },
         true},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(QDir(year).removeRecursively() && QDir(year + " moved").removeRecursively() &&
                    QDir().mkpath(year));
        make(file, "checked");
        std::optional<CheckedFolder::OneAction> action(std::in_place);
        EXPECT_EQ(readThrough(file), "checked");
        replaceYear("at the path");
        EXPECT_EQ(readThrough(file), "checked") << "read where it was checked";
        e.then(action);
        EXPECT_EQ(readThrough(file), e.checkedAfresh ? "at the path" : "checked");
        ASSERT_TRUE(save(file, "saved"));
        EXPECT_EQ(contentOf(e.checkedAfresh ? file : moved), "saved");
        EXPECT_EQ(contentOf(e.checkedAfresh ? moved : file), e.checkedAfresh ? "checked" : "at the path");
    }
}

// The check that the data folder is still the one held is asked once per
// action: found Here, it is not asked again within it, so that the action
// goes on in what it checked; the next action asks, and finds the folder
// moved. Without an action under way, each check asks.
TEST_F(CheckedFolderTest, TheHoldIsCheckedOncePerAction)
{
    using Presence = FolderLock::Presence;
    {
        const CheckedFolder::OneAction action;
        EXPECT_EQ(HeldCheck::Now(*lock), Presence::Here);
        ASSERT_TRUE(QDir().rename(data, data + " moved"));
        EXPECT_EQ(HeldCheck::Now(*lock), Presence::Here);
        PersonsAction::Begin();
        EXPECT_EQ(HeldCheck::Now(*lock), Presence::Moved);
        EXPECT_EQ(HeldCheck::Now(*lock), Presence::Moved) << "asked again, not kept";
    }
    ASSERT_TRUE(QDir().rename(data + " moved", data));
    EXPECT_EQ(HeldCheck::Now(*lock), Presence::Here);
    ASSERT_TRUE(QDir().rename(data, data + " moved"));
    EXPECT_EQ(HeldCheck::Now(*lock), Presence::Moved);
}

// Whether a file can be made in a folder is tried once per action there: a
// folder that took a file is not asked again within the action, and is
// asked afresh by the next.
TEST_F(CheckedFolderTest, TheTrialOfWritingIsMadeOncePerAction)
{
    const RootBoundByPermissions bound;
    ASSERT_TRUE(bound.binds()) << bound.why();
    const QByteArray path = QFile::encodeName(year);
    {
        const CheckedFolder::OneAction action;
        EXPECT_EQ(FolderItem(year).WriteError(), 0);
        ASSERT_EQ(::chmod(path.constData(), 0555), 0);
        EXPECT_EQ(FolderItem(year).WriteError(), 0);
    }
    EXPECT_EQ(FolderItem(year).WriteError(), EACCES);
    ::chmod(path.constData(), 0755);
}

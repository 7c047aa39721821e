// One action checks the diary's folders once and acts through what it
// checked: a folder moved and another made at its path meanwhile is not
// seen by that action, and is by the next, by one after a message was
// shown, or after the lock was taken anew.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {
// What a folder holds: each name, with its content, or "(folder)".
using Holding = std::map<std::string, std::string>;

Holding holding(const QString& folder)
{
    Holding held;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                             QDir::NoDotAndDotDot))
        held[entry.fileName().toStdString()] = entry.isDir() ? "(folder)" : contentOf(entry.filePath()).toStdString();
    return held;
}

void fill(const QString& folder, const Holding& with)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [name, content] : with) {
        if (content == "(folder)")
            ASSERT_TRUE(QDir().mkpath(folder + "/" + QString::fromStdString(name)));
        else
            make(folder + "/" + QString::fromStdString(name), QByteArray::fromStdString(content));
    }
}

// The year folder as checked, and the other one put at its path.
const Holding kChecked{{"foodLog1", "checked"}, {"checked only", ""}, {"kept", "kept"}, {"sub", "(folder)"}};
const Holding kAtThePath{{"foodLog1", "at the path"}, {"at the path only", ""}, {"kept", "kept"}, {"sub", "a file"}};

Holding with(Holding held, const std::map<std::string, std::optional<std::string>>& changes)
{
    for (const auto& [name, content] : changes) {
        if (content)
            held[name] = *content;
        else
            held.erase(name);
    }
    return held;
}
}

// What is done in a folder of the data folder held (a look, a listing, a
// folder made, a rename, a second name) is done in the folder checked, and
// only there: within an action, the year folder it checked, though that was
// renamed and another put at its path meanwhile. Without one, where the data
// folder itself was renamed and another put at its path, nothing is done or
// stamped there, and a look or a listing sees what stands at the path, as
// any reader would.
TEST_F(CheckedFolderTest, WhatIsDoneInAFolderIsDoneInTheFolderChecked)
{
    const struct {
        const char* name;
        std::function<std::string(const QString& year)> act;
        std::string checked, replaced;   // what the act answered: within an action, in a data folder replaced
        std::map<std::string, std::optional<std::string>> changes;   // to the folder checked
    } acts[] = {
        {"a stamp",
         [](const QString& y) {
             FileStamp stamp;
             return FolderItem(y + "/foodLog1").Stamp(stamp) ? std::to_string(stamp.size) + " bytes" : "no stamp";
         },
         "7 bytes", "no stamp", {}},
        {"whether files exist",
         [](const QString& y) {
             return std::string(FolderItem(y + "/checked only").Exists() ? "there" : "not there") + ", " +
                    (FolderItem(y + "/at the path only").Exists() ? "there" : "not there");
         },
         "there, not there", "not there, there", {}},
        {"whether a folder is there",
         [](const QString& y) { return FolderItem(y + "/sub").Directory() ? "a folder" : "no folder"; }, "a folder",
         "no folder", {}},
        {"a listing",
         [](const QString& y) {
             const FolderItem folder(y);
             std::string names;
             for (int i = 1; i <= folder.Count(); ++i)
                 names += (i > 1 ? ", " : "") + folder.Item(i)->Name();
             return names;
         },
         "checked only, foodLog1, kept, sub", "at the path only, foodLog1, kept, sub", {}},
        {"a folder made",
         [](const QString& y) { return FolderItem(y + "/made").CreateAsFolder() ? "made" : "not made"; }, "made",
         "not made", {{"made", "(folder)"}}},
        {"a rename",
         [](const QString& y) {
             FolderItem file(y + "/foodLog1");
             int error = 0;
             return file.Rename("foodLog2", &error) ? std::string("renamed") : std::strerror(error);
         },
         "renamed", std::strerror(ESTALE), {{"foodLog1", std::nullopt}, {"foodLog2", "checked"}}},
        {"a second name",
         [](const QString& y) {
             return FolderItem(y + "/foodLog1").LinkTo(FolderItem(y + "/foodLog1.damaged")) ? "linked" : "not linked";
         },
         "linked", "not linked", {{"foodLog1.damaged", "checked"}}},
        {"a second name over one taken",
         [](const QString& y) {
             return FolderItem(y + "/foodLog1").LinkTo(FolderItem(y + "/kept")) ? "linked" : "not linked";
         },
         "linked", "not linked", {{"kept", "checked"}}},
    };
    const QString moved = year + " moved", dataMoved = data + " moved";
    for (const auto& a : acts) {
        for (const bool inAnAction : {true, false}) {
            SCOPED_TRACE(std::string(a.name) + (inAnAction ? ", the year folder swapped within an action"
                                                           : ", the data folder swapped, no action"));
            ASSERT_TRUE(QDir(year).removeRecursively() && QDir(moved).removeRecursively());
            fill(year, kChecked);
            std::string answered;
            if (inAnAction) {
                const CheckedFolder::OneAction action;
                ASSERT_EQ(readThrough(year + "/foodLog1"), "checked");
                ASSERT_TRUE(QDir().rename(year, moved));
                fill(year, kAtThePath);
                answered = a.act(year);
                EXPECT_EQ(holding(moved), with(kChecked, a.changes)) << "in the folder checked";
            } else {
                ASSERT_TRUE(QDir().rename(data, dataMoved));
                fill(year, kAtThePath);
                answered = a.act(year);
                EXPECT_EQ(holding(dataMoved + "/Ann's Data/2010"), kChecked) << "in the folder held";
            }
            EXPECT_EQ(answered, inAnAction ? a.checked : a.replaced);
            EXPECT_EQ(holding(year), kAtThePath) << "in the folder at the path";
            if (!inAnAction) {
                ASSERT_TRUE(QDir(data).removeRecursively() && QDir().rename(dataMoved, data));
            }
        }
    }
}

namespace {
// What the descriptors of this process are open on, of `folder` and what
// lies in it (at any depth, links not followed): each by its path.
std::multiset<std::string> openInto(const QString& folder)
{
    std::map<std::pair<dev_t, ino_t>, std::string> inside;
    const auto note = [&](const QString& path) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
            inside[{st.st_dev, st.st_ino}] = path.toStdString();
    };
    note(folder);
    for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        note(it.next());
    std::multiset<std::string> open;
    for (int fd = 0; fd < ::getdtablesize(); ++fd) {
        struct stat st {};
        if (::fstat(fd, &st) == 0)
            if (const auto found = inside.find({st.st_dev, st.st_ino}); found != inside.end())
                open.insert(found->second);
    }
    return open;
}

// A drive whose folder turned read-only for a moment as a save's copy was to
// be named whole: that rename is refused, and so is the copy's removal after,
// which is left to a later save.
int shutAsTheCopyIsNamed(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    if (!QByteArray(to).endsWith(".kavora-saved"))
        return ::renameat2(fromFolder, from, toFolder, to, flags);
    ::fchmodat(fromFolder, ".", 0555, 0);
    errno = EIO;
    return -1;
}
}

// Once an action ends, and outside any action once each call returns, no
// descriptor of the data folder or of anything in it stays open but the
// lock's own, whatever the action did there: a drive is free to be
// unmounted. A copy a save could not remove is left to the next good save
// without one.
TEST_F(CheckedFolderTest, NoDescriptorOfTheDataFolderStaysOpenOnceAnActionEnds)
{
    const RootBoundByPermissions bound;
    ASSERT_TRUE(bound.binds()) << bound.why();
    const QString file = year + "/foodLog1";
    make(file, "first");
    const std::multiset<std::string> locks = openInto(data);
    const struct {
        const char* name;
        std::function<void()> act;
    } acts[] = {
        {"a read", [&] { EXPECT_EQ(readThrough(file), "first"); }},
        {"a save", [&] { EXPECT_TRUE(save(file, "saved")); }},
        {"a save whose copy could not be removed",
         [&] {
             AtomicSave::SetSystemCalls({nullptr, nullptr, nullptr, nullptr, shutAsTheCopyIsNamed});
             EXPECT_FALSE(save(file, "not saved"));
             AtomicSave::SetSystemCalls({});
             ::chmod(QFile::encodeName(year).constData(), 0755);
         }},
        {"looks and a listing",
         [&] {
             FileStamp stamp;
             EXPECT_TRUE(FolderItem(file).Exists() && FolderItem(year).Directory() && FolderItem(file).Stamp(stamp));
             EXPECT_EQ(FolderItem(year).Count(), 1);
         }},
        {"the trial of writing", [&] { EXPECT_EQ(FolderItem(year).WriteError(), 0); }},
        {"a folder made, a second name and renames",
         [&] {
             EXPECT_TRUE(FolderItem(year + "/sub").CreateAsFolder());
             EXPECT_TRUE(FolderItem(file).LinkTo(FolderItem(year + "/sub/second")));
             FolderItem sub(year + "/sub");
             EXPECT_TRUE(sub.Rename("sub moved"));
             EXPECT_TRUE(QDir(year + "/sub moved").removeRecursively());
         }},
    };
    for (const auto& a : acts) {
        for (const bool inAnAction : {true, false}) {
            SCOPED_TRACE(std::string(a.name) + (inAnAction ? ", within an action" : ", no action"));
            if (inAnAction) {
                const CheckedFolder::OneAction action;
                a.act();
            } else {
                a.act();
            }
            EXPECT_EQ(openInto(data), locks);
        }
    }
    ASSERT_TRUE(save(file, "a good save"));   // takes what could not be removed
    EXPECT_EQ(holding(year), (Holding{{"foodLog1", "a good save"}}));
}

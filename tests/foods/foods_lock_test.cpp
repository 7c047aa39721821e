// The import as one call of the library, in this process: the data folder's
// lock is held only while the list is read, merged and saved, so that Kavora
// may start while the tables are read, and what it saved meanwhile is kept;
// while a copy of Kavora runs (a process of its own), nothing is added.
#include "foods_fixture.h"

#include <QScopeGuard>
#include <functional>
#include <optional>
#include <unistd.h>
#include "child_guard.h"
#include "filesystem_answers.h"
#include "foods/diaryimport.h"
#include "open_answered.h"
#include "platform/core/dialogs.h"
#include "platform/core/folderlock.h"
#include "platform/core/mounts.h"
#include "reader_locks.h"
#include "save_blockers.h"

using namespace FoodsTesting;
using TestSupport::Food;

namespace {

// The tables of a real source; `meanwhile` runs once, as food.csv is opened.
class MeanwhileSource : public Foods::TableSource {
public:
    MeanwhileSource(std::unique_ptr<Foods::TableSource> real, std::function<void()> meanwhile)
        : real_(std::move(real)), meanwhile_(std::move(meanwhile))
    {
    }
    bool has(const std::string& name) const override { return real_->has(name); }
    std::unique_ptr<Foods::TableReader> open(const std::string& name, uint64_t maxBytes, std::string& problem) override
    {
        if (name == "food.csv" && meanwhile_)
            std::exchange(meanwhile_, nullptr)();
        return real_->open(name, maxBytes, problem);
    }
    std::string shown(const std::string& name) const override { return real_->shown(name); }

private:
    std::unique_ptr<Foods::TableSource> real_;
    std::function<void()> meanwhile_;
};

class FoodsLock : public FoodsTest {
protected:
    void SetUp() override
    {
        FoodsTest::SetUp();
        SpecialFolder::SetApplicationFolder(appDir->path());
        srLegacy().writeTo(work.path());
        makeUser("Ann", {Food("Toast").kcal(80)});
    }
    void TearDown() override
    {
        SpecialFolder::SetApplicationFolder(QString());
        FoodsTest::TearDown();
    }

    // The tables of the test's folder, `meanwhile` run as they are read.
    Foods::SourceOpener opener(std::function<void()> meanwhile)
    {
        return [this, meanwhile](const std::string& path, std::string& problem) -> std::unique_ptr<Foods::TableSource> {
            ++opened;
            auto real = Foods::TableSource::open(path, problem);
            return real ? std::make_unique<MeanwhileSource>(std::move(real), meanwhile) : nullptr;
        };
    }

    Foods::Request bananas() const
    {
        Foods::Request request;
        request.source = work.path().toStdString();
        request.choice.match = {"bananas"};
        return request;
    }

    int opened = 0;
};

// A copy of Kavora in a process of its own, holding the data folder's lock
// as it got it until the object goes.
class RunningCopy {
public:
    explicit RunningCopy(const QString& data)
    {
        int said[2];
        if (::pipe(said) != 0)
            return;
        const pid_t pid = ::fork();
        if (pid == 0) {
            const char outcome = static_cast<char>('0' + static_cast<int>((new FolderLock(FolderItem(data)))->outcome()));
            if (::write(said[1], &outcome, 1) != 1)
                ::_exit(2);
            ::pause();
            ::_exit(0);
        }
        child_.emplace(pid);
        pid_ = pid;
        char outcome = 0;
        if (pid > 0 && ::read(said[0], &outcome, 1) == 1)
            outcome_ = static_cast<FolderLock::Outcome>(outcome - '0');
        ::close(said[0]);
        ::close(said[1]);
    }
    std::optional<FolderLock::Outcome> outcome() const { return outcome_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<TestSupport::ChildGuard> child_;
    std::optional<FolderLock::Outcome> outcome_;
};

std::vector<std::string> namesIn(const std::vector<foodItemPtr>& list)
{
    std::vector<std::string> names;
    for (const foodItemPtr& f : list)
        names.emplace_back(f->name.view());
    return names;
}

}

// While the tables are read, a Kavora started meanwhile gets the lock and
// saves the list with a food of the person's; the import then merges into
// the list as Kavora left it, and lets the lock go when it ends.
TEST_F(FoodsLock, KavoraMayStartWhileTheTablesAreRead)
{
    FolderLock::Outcome kavora = FolderLock::Outcome::NotPossible;
    const auto meanwhile = [&] {
        const FolderLock lock(*FolderItem::FromPath(dataPath()));
        kavora = lock.outcome();
        const std::vector<foodItemPtr> list{std::make_shared<foodItem>(), Food("Toast").kcal(80),
                                            Food("Soup").kcal(120)};
        ASSERT_TRUE(saveFoodListFile(*listFile("Ann"), list, 2));
    };
    std::vector<std::string> said;
    const Foods::Ending ending =
        Foods::importFoods(bananas(), {[&](const std::string& line) { said.push_back(line); }, {}, nullptr},
                           opener(meanwhile));
    EXPECT_EQ(kavora, FolderLock::Outcome::Taken);
    EXPECT_EQ(ending.kind, Foods::Ending::Kind::Added);
    EXPECT_EQ(ending.line, "Added 1 food to the base list of \"Ann\".");
    EXPECT_EQ(said, std::vector<std::string>());
    EXPECT_EQ(namesIn(listOf("Ann")), (std::vector<std::string>{"Toast", "Soup", "Bananas, raw (1 medium, 118 g)"}));
    const FolderLock after(*FolderItem::FromPath(dataPath()));
    EXPECT_EQ(after.outcome(), FolderLock::Outcome::Taken);
}

// Kavora still running when the tables have been read: nothing is added, and
// the list stays as Kavora saved it.
// A list whose open the drive refuses is never taken for missing, whatever
// a look at its name says: the default list with the new foods would be
// saved over it.
TEST_F(FoodsLock, AListTheDriveKeptFromTheReadIsNeverReplaced)
{
    for (const bool there : {true, false}) {
        SCOPED_TRACE(there ? "the list there" : "nothing of its name seen");
        PersonsAction::Begin();   // a run of its own
        if (!there) {
            ASSERT_TRUE(QFile::remove(listFile("Ann")->NativePath()));
        }
        const std::string before = bytesOf(listFile("Ann")->NativePath());
        std::vector<std::string> said;
        Foods::Ending ending;
        {
            const TestSupport::OpenAnswered drive(EIO, listFile("Ann")->NativePath());
            ending = Foods::importFoods(
                bananas(), {[&](const std::string& line) { said.push_back(line); }, {}, nullptr}, opener(nullptr));
        }
        EXPECT_EQ(ending.kind, Foods::Ending::Kind::NothingWritten);
        EXPECT_NE(ending.line.find("could not be read: Input/output error."), std::string::npos) << ending.line;
        EXPECT_EQ(bytesOf(listFile("Ann")->NativePath()), before);
        EXPECT_EQ(QFileInfo::exists(listFile("Ann")->NativePath()), there);
    }
}

TEST_F(FoodsLock, KavoraStillRunningAfterTheTables)
{
    std::unique_ptr<FolderLock> kavora;
    const auto meanwhile = [&] { kavora = std::make_unique<FolderLock>(*FolderItem::FromPath(dataPath())); };
    const Foods::Ending ending = Foods::importFoods(bananas(), {}, opener(meanwhile));
    ASSERT_TRUE(kavora);
    EXPECT_EQ(kavora->outcome(), FolderLock::Outcome::Taken);
    EXPECT_EQ(ending.kind, Foods::Ending::Kind::NothingWritten);
    EXPECT_EQ(ending.line, "Kavora is running for this data folder: quit it first");
    EXPECT_EQ(namesIn(listOf("Ann")), std::vector<std::string>{"Toast"});
}

// The data folder is a link that comes to lead elsewhere while the tables
// are read: the run holds the lock of the folder it found first, so it saves
// into neither.
TEST_F(FoodsLock, ADataFolderLinkThatChangesMeanwhile)
{
    const QString first = appDir->path() + "/first", second = appDir->path() + "/second";
    ASSERT_TRUE(QDir().rename(dataPath(), first));
    makeUser("Ann", {Food("Soup").kcal(120)});
    ASSERT_TRUE(QDir().rename(dataPath(), second));
    ASSERT_TRUE(QFile::link(first, dataPath()));
    const auto meanwhile = [&] {
        ASSERT_TRUE(QFile::remove(dataPath()));
        ASSERT_TRUE(QFile::link(second, dataPath()));
    };
    const Foods::Ending ending = Foods::importFoods(bananas(), {}, opener(meanwhile));
    EXPECT_EQ(ending.kind, Foods::Ending::Kind::NothingWritten);
    EXPECT_EQ(ending.line, "The data folder is now \"" + QFileInfo(second).canonicalFilePath().toStdString() +
                               "\", no longer \"" + QFileInfo(first).canonicalFilePath().toStdString() +
                               "\", whose lock this run holds: it changed while the tables were read; run "
                               "kavora-foods again. Nothing was added.");
    EXPECT_EQ(namesIn(listOf("Ann")), std::vector<std::string>{"Soup"});
    ASSERT_TRUE(QFile::remove(dataPath()));
    ASSERT_TRUE(QFile::link(first, dataPath()));
    EXPECT_EQ(namesIn(listOf("Ann")), std::vector<std::string>{"Toast"});
    EXPECT_TRUE(QFile::remove(dataPath()));
    EXPECT_TRUE(QDir(first).removeRecursively());
    EXPECT_TRUE(QDir(second).removeRecursively());
}

// What the diary cannot give (a user or a category that is not there) is
// said before the tables are read, which may take minutes.
TEST_F(FoodsLock, ARunThatCannotBeDoneStopsBeforeTheTables)
{
    Foods::Request noUser = bananas();
    noUser.user = "Carl";
    Foods::Request noCategory = bananas();
    noCategory.category = "Snacks";
    for (const Foods::Request& request : {noUser, noCategory}) {
        const Foods::Ending ending = Foods::importFoods(request, {}, opener(nullptr));
        EXPECT_EQ(ending.kind, Foods::Ending::Kind::NothingWritten);
        EXPECT_NE(ending.line.find(request.category ? "--category \"Snacks\" is none of" : "There is no user \"Carl\""),
                  std::string::npos)
            << ending.line;
    }
    EXPECT_EQ(opened, 0);
}

// An import while a copy of Kavora runs is refused whatever else holds the
// data folder's locks: nothing, the folder's lock (anyone who may read the
// folder can take it), the owner's backup tool's read lock on the lock file
// (which the copy shares), or where the copy holds the folder's lock alone,
// the lock file not to be made when it started (the import then cannot tell
// whether the folder's holder is a copy, and says so). The list stays as the
// copy has it: no save of the copy's takes away foods the import said it
// added.
TEST_F(FoodsLock, AnImportWhileACopyRunsIsRefused)
{
    using Reader = TestSupport::ReaderLocks;
    enum class Held { Nothing, AReadersFolderLock, TheOwnersReadLock, NoFileAtTheCopysStart };
    struct Case {
        const char* name;
        Held held;
        FolderLock::Outcome copy;
    };
    const Case cases[] = {
        {"nothing else held", Held::Nothing, FolderLock::Outcome::Taken},
        {"a reader's folder lock", Held::AReadersFolderLock, FolderLock::Outcome::Taken},
        {"the owner's read lock on the file", Held::TheOwnersReadLock, FolderLock::Outcome::TakenOnThisComputer},
        {"the folder's lock alone, the file not to be made at the copy's start", Held::NoFileAtTheCopysStart,
         FolderLock::Outcome::TakenOnThisComputer},
    };
    const QString lockFile = dataPath() + "/" + FolderLock::kLockFileName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(lockFile);
        { const FolderLock earlierStart(*FolderItem::FromPath(dataPath())); }
        std::optional<Reader> reader;
        FolderLock::SetSystemFileReader(nullptr);
        if (c.held == Held::AReadersFolderLock) {
            reader.emplace(dataPath(), Reader::Folder, ::geteuid() == 0 ? 4003 : 0, 4103);
            // This person's own program holding the folder may be a copy: told as one who may only read it.
            if (::geteuid() != 0)
                FolderLock::SetSystemFileReader(TestSupport::mayOnlyReadAs(reader->pid()));
        }
        if (c.held == Held::TheOwnersReadLock)
            reader.emplace(dataPath(), Reader::File);
        ASSERT_EQ(reader ? reader->whyNot() : "", "");
        std::optional<SaveBlocker> blocker;
        if (c.held == Held::NoFileAtTheCopysStart) {
            ASSERT_TRUE(QFile::remove(lockFile));
            const SaveBlock block = ::geteuid() == 0 ? SaveBlock::ImmutableFolder : SaveBlock::ReadOnlyFolder;
            blocker.emplace(block, dataPath() + "/userList", nullptr, 0);
            if (const std::string why = blocker->apply(); !why.empty())
                GTEST_SKIP() << saveBlockName(block) << ": " << why;
        }
        const RunningCopy copy(dataPath());
        EXPECT_EQ(copy.outcome(), c.copy);
        blocker.reset();
        const Foods::Ending ending = Foods::importFoods(bananas(), {}, opener(nullptr));
        EXPECT_EQ(ending.kind, Foods::Ending::Kind::NothingWritten);
        EXPECT_EQ(ending.line,
                  c.held != Held::NoFileAtTheCopysStart
                      ? "Kavora is running for this data folder: quit it first"
                      : "Whether Kavora is running for this data folder cannot be told: its lock file \"" +
                            lockFile.toStdString() + "\" is missing, and the data folder itself is locked by "
                            "\"test_foods\" (process " + std::to_string(copy.pid()) + "); run kavora-foods again once "
                            "that program has let go of the data folder. Nothing was added.");
        EXPECT_EQ(namesIn(listOf("Ann")), std::vector<std::string>{"Toast"});
    }
    FolderLock::SetSystemFileReader(nullptr);
}

// The owner's own program (a backup tool) holds the lock file for reading
// while one who may only read the data folder (as root, another person with
// the others' rights; otherwise this person, whom the kernel's ids are told
// to be such a one's) holds the folder's lock: no copy of Kavora runs, and
// the import adds what it read, saying that the data folder was held on this
// computer only.
TEST_F(FoodsLock, AReaderOfTheFolderAndTheOwnersToolReadingTheFileKeepNoImportOut)
{
    using Reader = TestSupport::ReaderLocks;
    { const FolderLock earlierStart(*FolderItem::FromPath(dataPath())); }
    const bool anotherPerson = ::geteuid() == 0;
    ASSERT_EQ(::chmod(QFile::encodeName(dataPath()).constData(), 0755), 0);
    const Reader folderReader(dataPath(), Reader::Folder, anotherPerson ? 4003 : 0, 4103);
    const Reader tool(dataPath(), Reader::File);
    ASSERT_EQ(folderReader.whyNot() + tool.whyNot(), "");
    if (!anotherPerson)
        FolderLock::SetSystemFileReader(TestSupport::mayOnlyReadAs(folderReader.pid()));
    const auto told = qScopeGuard([] { FolderLock::SetSystemFileReader(nullptr); });
    std::vector<std::string> said;
    const Foods::Ending ending = Foods::importFoods(
        bananas(), {[&](const std::string& line) { said.push_back(line); }, {}, nullptr}, opener(nullptr));
    EXPECT_EQ(ending.kind, Foods::Ending::Kind::Added);
    EXPECT_EQ(ending.line, "Added 1 food to the base list of \"Ann\".");
    const std::string data = dataPath().toStdString();
    EXPECT_EQ(said, std::vector<std::string>{"the data folder \"" + data +
                                             "\" can be locked on this computer only, because its lock file \"" +
                                             data + "/" + FolderLock::kLockFileName +
                                             "\" is locked for reading by another program; make sure that no copy "
                                             "of Kavora on another computer uses it at the same time."});
    EXPECT_EQ(namesIn(listOf("Ann")), (std::vector<std::string>{"Toast", "Bananas, raw (1 medium, 118 g)"}));
}

// Where the folder's own lock cannot be had here and the lock file is held
// for reading, and the kernel's list of locks does not show this run's share
// (a drive whose locks it does not keep), nothing tells whether Kavora runs:
// nothing is added, and the run says why and how to go on.
TEST_F(FoodsLock, WhereNothingTellsWhetherKavoraRunsNothingIsAdded)
{
    { const FolderLock earlierStart(*FolderItem::FromPath(dataPath())); }
    const auto back = qScopeGuard([] {
        FolderLock::SetLockers(nullptr);
        FolderLock::SetSystemFileReader(nullptr);
    });
    FolderLock::SetLockers(FilesystemAnswers::noLocksHere, FilesystemAnswers::heldByAnother,
                           FilesystemAnswers::someoneReadsIt);
    FolderLock::SetSystemFileReader([](const char* path) {
        return std::string(path) == "/proc/locks" ? std::string() : Mounts::ReadSystemText(path);
    });
    const Foods::Ending ending = Foods::importFoods(bananas(), {}, opener(nullptr));
    EXPECT_EQ(ending.kind, Foods::Ending::Kind::NothingWritten);
    EXPECT_EQ(ending.line, "Whether Kavora is running for this data folder cannot be told: its lock file \"" +
                               dataPath().toStdString() + "/" + FolderLock::kLockFileName +
                               "\" is locked for reading by another program, and the data folder itself cannot be "
                               "locked here (No locks available); run kavora-foods again once that program has let "
                               "go of the file. Nothing was added.");
    EXPECT_EQ(namesIn(listOf("Ann")), std::vector<std::string>{"Toast"});
}

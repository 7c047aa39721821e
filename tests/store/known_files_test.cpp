// Every file the store writes over (a month of either log, a food list, the
// categories) is written over only while the store knows it: from a read that
// completed whole, under a hold of the lock without a break since. A file not
// read is neither changed nor saved until it is; a read cut short, or whose
// close fails, is a read that failed, never a damaged file; a file is kept
// aside as damaged only where the save's own read finds it so still; a break
// in the lock's hold forgets what was known; and going on without the food
// log's changes writes nothing, making no folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>

#include "file_bytes.h"
#include "fuse_mount.h"
#include "open_answered.h"
#include "platform/core/folderlock.h"
#include "reader_locks.h"
#include "store/foodrecord.h"
#include "store/unsavedlog.h"
#include "store/weightedits.h"
#include "store_fixture.h"

namespace {
using TestSupport::FuseMount;
using TestSupport::OpenAnswered;

const std::string kListRetried = "\rNothing was changed or saved in that list. It is read again at your next change of it.";
const std::string kCategoriesRetried =
    "\rNothing was changed or saved in the categories. They are read again at your next change of them.";
const std::string kMonthRetried =
    "\rNothing was changed or saved in that month. It is read again at your next change or save of it.";

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

class KnownFilesTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        Globals::gCurrentDate.setYMD(2010, 3, 15);
        // Empty default lists, so that a list not there comes without a message.
        writeBytes(Globals::gProgramDataFolder->Child("baseList"), bytes({0, 0}));
        writeBytes(Globals::gProgramDataFolder->Child("favoritesList"), bytes({0, 0}));
    }

    QString data() const { return tmp.root() + "/kavora Data"; }
    static FolderItemPtr march() { return Globals::gUserMonthlyLog[3]; }
    static FolderItemPtr marchWeights() { return Globals::gUserMonthlyWtLog[3]; }

    // A store made anew, before anything is read.
    void newStore()
    {
        store = std::make_shared<userData>();
        Globals::gCurrentData = store;
        store->init();
    }

    // The messages of the action, which then ends.
    std::vector<std::string> said()
    {
        std::vector<std::string> last;
        last.swap(rec->messages);
        PersonsAction::Begin();
        return last;
    }

    // What another store, as another copy would, saves: March with a
    // morning food on each of `days`, its weights, a list, the categories.
    static void saveMarch(std::initializer_list<int> days)
    {
        QFile::remove(march()->NativePath());
        userData other;
        other.init();
        for (const int day : days)
            ASSERT_TRUE(other.addFoodLogItem(food("Oats " + std::to_string(day)), "morning", day, 3));
        ASSERT_TRUE(other.saveFoodLogMonth(3));
    }
    static void saveWeights(std::initializer_list<int> days)
    {
        QFile::remove(marchWeights()->NativePath());
        userData other;
        other.init();
        for (const int day : days)
            ASSERT_TRUE(WeightEdits::saveDayWeight(other, 3, day, 150 + day));
    }
    static void saveList(const FolderItemPtr& file, std::initializer_list<const char*> names)
    {
        QFile::remove(file->NativePath());
        std::vector<foodItemPtr> list{StoreFile::placeholder()};
        for (const char* name : names)
            list.push_back(food(name));
        ASSERT_TRUE(saveFoodListFile(*file, list, static_cast<int32_t>(list.size() - 1)));
    }
    static void saveCategories(std::initializer_list<const char*> names)
    {
        std::string file = bytes({0, static_cast<int>(names.size())});
        for (const char* name : names)
            file += static_cast<char>(std::strlen(name)) + std::string(name);
        for (int id = 0; id < static_cast<int>(names.size()); ++id)
            file += bytes({0, id});
        writeBytes(Globals::gUserCategoriesF, file);
    }

    // What the files hold, as another store reads them: the days of March
    // with a morning food, the days with a weight, the foods or categories by name.
    static std::string marchOnDisk()
    {
        userData other;
        other.init();
        if (!other.readFoodLogMonthFrom(*march(), 3))
            return "<not read>";
        return daysIn(other);
    }
    static std::string daysIn(const userData& store)
    {
        std::vector<std::string> days;
        for (int d = 1; d <= 31; ++d)
            if (store.foodLog[3]->theDay[d]->meal(0).count > 0)
                days.push_back(std::to_string(d));
        return joined(days);
    }
    static std::string weightsOnDisk()
    {
        userData other;
        other.init();
        if (!other.readWtLogMonth(3))
            return "<not read>";
        std::vector<std::string> days;
        for (int d = 1; d <= 31; ++d)
            if (other.WtLog[3]->theDay[d] != 0)
                days.push_back(std::to_string(d));
        return joined(days);
    }
    static std::string listOnDisk(const FolderItemPtr& file)
    {
        std::vector<foodItemPtr> list;
        int32_t count = 0;
        if (!loadFoodListFile(*file, list, count))
            return "<not read>";
        std::vector<std::string> names;
        for (int32_t i = 1; i <= count; ++i)
            names.emplace_back(list[static_cast<size_t>(i)]->name.view());
        return joined(names);
    }
    static std::string listIn(const userData& store)
    {
        std::vector<std::string> names;
        for (int32_t i = 1; i <= store.baseCount; ++i)
            names.emplace_back(store.userBase[static_cast<size_t>(i)]->name.view());
        return joined(names);
    }
    static std::string categoriesOnDisk()
    {
        Categories::Snapshot read;
        if (!readCategoryFile(*Globals::gUserCategoriesF, read))
            return "<not read>";
        return categoriesIn(read);
    }
    static std::string categoriesIn(const Categories::Snapshot& categories)
    {
        std::vector<std::string> names;
        for (int32_t p = 0; p < categories.count; ++p)
            names.push_back(categories.names[static_cast<size_t>(categories.order[static_cast<size_t>(p)])]);
        return joined(names);
    }

    static bool keptAside(const FolderItemPtr& file) { return QFileInfo::exists(file->NativePath() + ".damaged"); }

    // One of the files the store writes over, with what is done with it.
    struct Kind {
        const char* what;
        FolderItemPtr file;
        std::function<void()> write;         // as another copy saves it: "A B C", "15"
        std::function<bool()> read;          // as a load reads it
        std::function<FileRead()> state;
        std::function<std::string()> unread;
        std::function<bool()> change;        // a change of it, and its save
        std::function<std::string()> onDisk;
        std::function<std::string()> inMemory;
        std::string written, changed;        // onDisk before and after the change
        std::string retried;                 // what a refused change adds to why
    };
    std::vector<Kind> kinds()
    {
        return {
            {"a food-log month", march(), [] { saveMarch({15}); }, [this] { return store->readFoodLogMonth(3); },
             [this] { return store->foodMonthRead(3); }, [this] { return store->foodMonthUnread(3); },
             [this] {
                 if (!store->addFoodLogItem(food("Toast"), "morning", 16, 3))
                     return false;
                 store->dataHasChanged = true;
                 return store->saveFoodLogMonth(3);
             },
             marchOnDisk, [this] { return daysIn(*store); }, "15", "15 16", kMonthRetried},
            {"a weight month", marchWeights(), [] { saveWeights({15}); }, [this] { return store->readWtLogMonth(3); },
             [this] { return store->weightMonthRead(3); }, [this] { return store->weightMonthUnread(3); },
             [this] { return WeightEdits::saveDayWeight(*store, 3, 16, 166); }, weightsOnDisk,
             [this] {
                 std::vector<std::string> days;
                 for (int d = 1; d <= 31; ++d)
                     if (store->WtLog[3] && store->WtLog[3]->theDay[static_cast<size_t>(d)] != 0)
                         days.push_back(std::to_string(d));
                 return joined(days);
             },
             "15", "15 16", kMonthRetried},
            {"the base list", Globals::gUserBaseF, [] { saveList(Globals::gUserBaseF, {"A", "B", "C"}); },
             [this] { return store->readDB("base"); }, [this] { return store->listRead("base"); },
             [this] { return store->listUnread("base"); }, [this] { return store->addAndSave(food("D"), "base"); },
             [] { return listOnDisk(Globals::gUserBaseF); }, [this] { return listIn(*store); }, "A B C", "A B C D",
             kListRetried},
            {"the categories", Globals::gUserCategoriesF, [] { saveCategories({"A", "B", "C"}); },
             [this] { return store->readCategories(); }, [this] { return store->categoriesRead(); },
             [this] { return store->categoriesUnread(); },
             // As the window, which shows the categories once known.
             [this] {
                 return store->knowCategories() && store->changeCategories([] {
                     Globals::gCategory[0] = "D";
                     return true;
                 });
             },
             categoriesOnDisk, [] { return categoriesIn(Categories::Snapshot::Take()); }, "A B C", "D B C",
             kCategoriesRetried},
        };
    }
};

}

// A food list or the categories whose open was refused at the load (a drive's
// error, rights) are not read: the list is shown as not read, and no change
// or save reaches the file while it cannot be read, each refused with one
// message that names the file, why, and the way on. Once it can be read, the
// next change reads it first: what it held is kept with the change.
TEST_F(KnownFilesTest, AListOrTheCategoriesNotReadAreNeitherChangedNorSavedUntilRead)
{
    const struct {
        const char* what;
        const char* key;   // the list's, or nullptr for the categories
    } files[] = {{"the base list", "base"}, {"the favorites list", "favorites"}, {"the categories", nullptr}};
    for (const auto& f : files) {
        const std::string key = f.key ? f.key : "";
        const FolderItemPtr file =
            !f.key ? Globals::gUserCategoriesF : key == "base" ? Globals::gUserBaseF : Globals::gUserFavoritesF;
        const auto state = [&] { return f.key ? store->listRead(key) : store->categoriesRead(); };
        const auto unread = [&] { return f.key ? store->listUnread(key) : store->categoriesUnread(); };
        const auto change = [&] {
            return f.key ? store->addAndSave(food("D"), key) : store->changeCategories([] {
                Globals::gCategory[0] = "D";
                return true;
            });
        };
        const auto save = [&] { return f.key ? store->saveDB(key) : store->saveCategories(); };
        const auto onDisk = [&] { return f.key ? listOnDisk(file) : categoriesOnDisk(); };
        const std::string retried = f.key ? kListRetried : kCategoriesRetried;
        for (const int error : {EIO, EACCES}) {
            SCOPED_TRACE(std::string(f.what) + ", " + std::strerror(error));
            if (f.key)
                saveList(file, {"A", "B", "C"});
            else
                saveCategories({"A", "B", "C"});
            const std::string bytes = readBytes(file);
            newStore();
            said();
            {
                const OpenAnswered refused(error, file->NativePath());
                store->loadUserFiles();
                ASSERT_EQ(state(), FileRead::NotRead);
                const std::string why = unread();
                EXPECT_EQ(why.rfind("The file \"" + file->NativePath().toStdString() + "\" could not be read: " +
                                        std::strerror(error) + ".",
                                    0),
                          0u)
                    << why;
                EXPECT_EQ(said(), std::vector<std::string>{why + "\rNothing was changed."});
                if (f.key) {
                    EXPECT_EQ(key == "base" ? store->baseCount : store->favoriteCount, 0);
                }
                EXPECT_FALSE(change());
                EXPECT_EQ(said(), std::vector<std::string>{why + retried});
                EXPECT_FALSE(save());
                EXPECT_EQ(said(), std::vector<std::string>{why + retried});
                EXPECT_EQ(readBytes(file), bytes) << "nothing saved over what could not be read";
                EXPECT_EQ(state(), FileRead::NotRead);
            }
            if (!f.key) {
                // The categories were shown as they stood before their read:
                // a change names them, and is not made over others.
                EXPECT_FALSE(change());
                EXPECT_EQ(said(), std::vector<std::string>{
                                      "The categories were read from their file \"" +
                                      file->NativePath().toStdString() +
                                      "\" before this change, and it holds others than were shown.\rNothing was "
                                      "changed: the categories show what it holds now; make your change again."});
                EXPECT_EQ(categoriesIn(Categories::Snapshot::Take()), "A B C");
            }
            EXPECT_TRUE(change());
            EXPECT_TRUE(said().empty());
            EXPECT_EQ(state(), FileRead::Read);
            EXPECT_EQ(onDisk(), f.key ? "A B C D" : "D B C");
        }
    }
}

// A file found damaged is kept aside by the next save over it only where
// that save's own read finds it damaged still. One that reads whole by then
// (put back by the person, or read wrong by a drive before) is read again,
// nothing is kept aside, and the change is not made over it without a word:
// the person sees what it holds and makes the change again. Food-log changes
// made meanwhile stay in memory, and Cancel Changes reads the file.
TEST_F(KnownFilesTest, ADamagedFileIsKeptAsideOnlyWhereTheSaveFindsItDamagedStill)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.what);
        const std::string damaged = bytes({0, 1});   // a count, then nothing it counts
        const std::string path = kind.file->NativePath().toStdString();
        newStore();
        writeBytes(kind.file, damaged);
        said();
        EXPECT_FALSE(kind.read());
        ASSERT_EQ(kind.state(), FileRead::Kept);
        ASSERT_EQ(said().size(), 1u) << "said damaged";

        // Still damaged at the save: kept aside, the change saved.
        EXPECT_TRUE(kind.change());
        EXPECT_TRUE(said().empty());
        EXPECT_TRUE(keptAside(kind.file));
        EXPECT_EQ(TestSupport::fileBytes(kind.file->NativePath() + ".damaged"), damaged);
        QFile::remove(kind.file->NativePath() + ".damaged");

        // Whole by the save: read again, nothing kept aside.
        newStore();
        writeBytes(kind.file, damaged);
        EXPECT_FALSE(kind.read());
        said();
        const bool foodLog = kind.file == march();
        if (foodLog) {
            // A change made while it is damaged waits for Save.
            ASSERT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
            store->dataHasChanged = true;
        }
        kind.write();
        const std::string good = readBytes(kind.file);
        const std::string whole =
            "The file \"" + path + "\", found damaged when it was read, now reads whole: nothing is kept aside.";
        EXPECT_FALSE(foodLog ? store->saveFoodLogMonth(3) : kind.change());
        EXPECT_FALSE(keptAside(kind.file));
        EXPECT_EQ(readBytes(kind.file), good);
        if (foodLog) {
            // The changes stay in memory: the save alone was refused.
            EXPECT_EQ(said(), std::vector<std::string>{whole + "\rNothing was saved over it: what memory holds was "
                                                               "changed while it was taken for damaged. Cancel "
                                                               "Changes shows what it holds now; then make your "
                                                               "changes again."});
            EXPECT_EQ(kind.inMemory(), "16");
            EXPECT_TRUE(store->dataHasChanged);
            EXPECT_TRUE(store->readFoodLogMonth(3)) << "Cancel Changes";
        } else {
            const std::string shows = kind.file == marchWeights()           ? "the month shows"
                                      : kind.file == Globals::gUserBaseF ? "the list shows"
                                                                            : "the categories show";
            EXPECT_EQ(said(), std::vector<std::string>{whole + "\rIt was read again, and nothing was changed: " +
                                                       shows + " what it holds now; make your change again."});
        }
        EXPECT_EQ(kind.state(), FileRead::Read);
        EXPECT_EQ(kind.inMemory(), kind.written);
        EXPECT_TRUE(kind.change());
        EXPECT_EQ(kind.onDisk(), kind.changed);
        EXPECT_FALSE(keptAside(kind.file));
        EXPECT_TRUE(said().empty());
    }
}

// "Close Without Changes" goes on without the food log's changes, writing
// nothing: where the person moved the year folder away, no folder is made in
// its place (a `mv` back would move the year into it). The months are then
// not read, and nothing is changed or saved in them until the folder is back.
TEST_F(KnownFilesTest, GoingOnWithoutTheChangesWritesNothingAndMakesNoFolder)
{
    saveMarch({15});
    ASSERT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
    store->dataHasChanged = true;
    const QString year = tmp.yearPath(2010), moved = year + " moved";
    ASSERT_TRUE(QDir().rename(year, moved));
    said();

    UnsavedLog::drop(*store);
    EXPECT_FALSE(QFileInfo::exists(year)) << "no folder made where the year was";
    EXPECT_FALSE(store->dataHasChanged);
    for (int32_t m = 1; m <= 12; ++m)
        EXPECT_EQ(store->foodMonthRead(m), FileRead::NotRead) << m;
    EXPECT_TRUE(said().empty());

    EXPECT_FALSE(store->addFoodLogItem(food("Jam"), "morning", 17, 3));
    ASSERT_EQ(said().size(), 1u);
    EXPECT_FALSE(store->saveFoodLogMonth(3));
    EXPECT_FALSE(QFileInfo::exists(year)) << "nor by a change or save refused";

    ASSERT_TRUE(QDir().rename(moved, year));
    said();
    EXPECT_TRUE(store->addFoodLogItem(food("Jam"), "morning", 17, 3));
    EXPECT_TRUE(store->saveFoodLogMonth(3));
    EXPECT_EQ(marchOnDisk(), "15 17") << "the dropped change is gone, what the file held kept";
}

// The data folder replaced between the lock's look and the open of a month
// (another folder moved to its path): the open goes on in the folder that was
// checked, so the month is read whole from the data folder held, never taken
// for missing; the save after it checks again, finds the folder at the path
// is not the one held and saves nothing there, nor anywhere.
TEST_F(KnownFilesTest, ADataFolderReplacedAtTheOpenNeverLeavesAMonthMissing)
{
    saveMarch({15});
    FolderLock lock{FolderItem(data())};
    ASSERT_EQ(lock.outcome(), FolderLock::Outcome::Taken);
    newStore();
    static QString dataPath, awayPath, marchPath;
    static bool swapped;
    dataPath = data();
    awayPath = tmp.root() + "/kavora Data away";
    marchPath = march()->NativePath();
    swapped = false;
    FolderItem::SetOpenCall([](int folder, const char* name, int flags) {
        if (!swapped && std::strcmp(name, "foodLog3") == 0)
            swapped = QDir().rename(dataPath, awayPath) && QDir().mkpath(dataPath + "/Ann's Data/2010");
        return ::openat(folder, name, flags);
    });
    const auto back = qScopeGuard([&] {
        FolderItem::SetOpenCall(nullptr);
        if (swapped && QDir(dataPath).removeRecursively())
            QDir().rename(awayPath, dataPath);
    });
    said();
    EXPECT_TRUE(store->readFoodLogMonth(3));
    ASSERT_TRUE(swapped);
    EXPECT_EQ(store->foodMonthRead(3), FileRead::Read);
    EXPECT_EQ(daysIn(*store), "15");
    EXPECT_TRUE(said().empty());
    store->addFoodLogItem(food("Toast"), "morning", 16, 3);
    EXPECT_FALSE(store->saveFoodLogMonth(3));
    const std::vector<std::string> told = said();
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told[0].find(dataPath.toStdString()), std::string::npos) << told[0];
    EXPECT_FALSE(QFileInfo::exists(marchPath)) << "nothing saved into the folder put in its place";
    userData away;
    away.init();
    ASSERT_TRUE(away.readFoodLogMonthFrom(FolderItem(awayPath + "/Ann's Data/2010/foodLog3"), 3));
    EXPECT_EQ(daysIn(away), "15") << "the moved folder's month as it was";
}

// A break in the hold of the data folder's lock: this copy shared a reader's
// read lock (its own computer's copies kept out, not another computer's);
// once the reader lets go, its next look takes the write lock, a new take.
// What it knew before may have been changed by another copy meanwhile: where
// a file is as it was (its stamp), it is known again and what memory holds
// is saved; where another wrote it, memory is never saved over it: with no
// unsaved changes it is read again (the change refused, to be made again),
// with some the save is refused, the changes kept, and Cancel Changes reads it.
TEST_F(KnownFilesTest, ABreakInTheLocksHoldForgetsWhatWasKnown)
{
    using Reader = TestSupport::ReaderLocks;
    { FolderLock made{FolderItem(data())}; }
    const struct {
        const char* what;
        bool unsaved, writtenMeanwhile;
    } cases[] = {
        {"changes in memory, the file as it was", true, false},
        {"changes in memory, the file written meanwhile", true, true},
        {"no changes in memory, the file written meanwhile", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        saveMarch({15});
        saveList(Globals::gUserBaseF, {"A", "B", "C"});
        std::optional<Reader> reader(std::in_place, data(), Reader::File);
        ASSERT_EQ(reader->whyNot(), "");
        FolderLock lock{FolderItem(data())};
        ASSERT_EQ(lock.outcome(), FolderLock::Outcome::TakenOnThisComputer);
        newStore();
        ASSERT_TRUE(store->readFoodLogMonth(3));
        ASSERT_TRUE(store->readDB("base"));
        if (c.unsaved) {
            ASSERT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
            store->dataHasChanged = true;
        }
        if (c.writtenMeanwhile) {
            // Another copy, on another computer, saves the files.
            saveMarch({15, 20});
            saveList(Globals::gUserBaseF, {"A", "B", "C", "X"});
        }
        said();
        const uint64_t take = lock.takes();
        reader.reset();

        const std::string changed = " changed while this copy's hold on the data folder was broken (its lock was "
                                    "lost and taken again): another copy of Kavora may have saved it meanwhile.";
        const std::string marchChanged = "The file \"" + march()->NativePath().toStdString() + "\"" + changed;
        if (c.unsaved && !c.writtenMeanwhile) {
            EXPECT_TRUE(store->saveFoodLogMonth(3));
            EXPECT_NE(lock.takes(), take) << "the write lock taken: a new take";
            EXPECT_EQ(marchOnDisk(), "15 16");
        } else if (c.unsaved) {
            EXPECT_FALSE(store->saveFoodLogMonth(3));
            EXPECT_EQ(said(), std::vector<std::string>{marchChanged + "\rNothing was saved over it. Cancel Changes "
                                                                      "shows what it holds now; then make your "
                                                                      "changes again."});
            EXPECT_EQ(marchOnDisk(), "15 20");
            EXPECT_EQ(daysIn(*store), "15 16") << "the changes stay in memory";
            EXPECT_TRUE(store->dataHasChanged);
            EXPECT_TRUE(store->readFoodLogMonth(3)) << "Cancel Changes";
            EXPECT_EQ(daysIn(*store), "15 20");
            EXPECT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
            EXPECT_TRUE(store->saveFoodLogMonth(3));
            EXPECT_EQ(marchOnDisk(), "15 16 20");
        } else {
            EXPECT_FALSE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
            EXPECT_EQ(said(), std::vector<std::string>{marchChanged + "\rIt was read again, and nothing was changed: "
                                                                      "the month shows what it holds now; make "
                                                                      "your change again."});
            EXPECT_EQ(daysIn(*store), "15 20");
            EXPECT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
            EXPECT_TRUE(store->saveFoodLogMonth(3));
            EXPECT_EQ(marchOnDisk(), "15 16 20");
        }
        // A list is changed at once: where another wrote it, it is read again first.
        EXPECT_EQ(store->addAndSave(food("D"), "base"), !c.writtenMeanwhile);
        if (c.writtenMeanwhile) {
            EXPECT_EQ(said(), std::vector<std::string>{"The file \"" + Globals::gUserBaseF->NativePath().toStdString() +
                                                       "\"" + changed +
                                                       "\rIt was read again, and nothing was changed: the list "
                                                       "shows what it holds now; make your change again."});
            EXPECT_EQ(listIn(*store), "A B C X");
            EXPECT_TRUE(store->addAndSave(food("D"), "base"));
        }
        EXPECT_EQ(listOnDisk(Globals::gUserBaseF), c.writtenMeanwhile ? "A B C X D" : "A B C D");
        EXPECT_TRUE(said().empty());
    }
}

// A file removed while the hold was broken is said to be so, never as read
// again: memory is as it was, and the change made again saves it anew.
TEST_F(KnownFilesTest, AFileRemovedWhileTheHoldWasBrokenIsSaidToBeGone)
{
    using Reader = TestSupport::ReaderLocks;
    { FolderLock made{FolderItem(data())}; }
    saveList(Globals::gUserBaseF, {"A", "B", "C"});
    std::optional<Reader> reader(std::in_place, data(), Reader::File);
    ASSERT_EQ(reader->whyNot(), "");
    FolderLock lock{FolderItem(data())};
    ASSERT_EQ(lock.outcome(), FolderLock::Outcome::TakenOnThisComputer);
    newStore();
    ASSERT_TRUE(store->readDB("base"));
    const QString base = Globals::gUserBaseF->NativePath();
    ASSERT_TRUE(QFile::remove(base));
    said();
    reader.reset();

    EXPECT_FALSE(store->addAndSave(food("D"), "base"));
    EXPECT_EQ(said(), std::vector<std::string>{"The file \"" + base.toStdString() +
                                               "\" was removed while this copy's hold on the data folder was broken "
                                               "(its lock was lost and taken again).\rNothing was changed; make your "
                                               "change again to save it as a new file."});
    EXPECT_FALSE(QFileInfo::exists(base));
    EXPECT_EQ(listIn(*store), "A B C");
    EXPECT_TRUE(store->addAndSave(food("D"), "base"));
    EXPECT_EQ(listOnDisk(Globals::gUserBaseF), "A B C D");
}

namespace {
// The data folder shown by the tests' FUSE drive, whose faults a test switches.
class KnownFilesOnADriveTest : public KnownFilesTest {
protected:
    bool mount()
    {
        const QString server = tmp.root() + "/server";
        if (!QDir().rename(data(), server) || !QDir().mkdir(data()))
            return false;
        drive = std::make_unique<FuseMount>(server, data(), FuseMount::Locks::KeptOnTheMount);
        return drive->whyNot().empty();
    }
    void TearDown() override
    {
        drive.reset();
        KnownFilesTest::TearDown();
    }
    std::unique_ptr<FuseMount> drive;
};
}

// A drive that fails as drives were seen to fail: its open or its read
// answers EIO, a read gives 0 bytes although the size says more (sshfs, its
// connection cut), or only the close answers ENOTCONN. Each is a read that
// failed, whatever the bytes read: the file is not read (never taken for
// damaged, nor kept aside), no change or save of it reaches it meanwhile,
// and once the drive reads again the next change reads it first, so that
// what it held is kept with the change.
TEST_F(KnownFilesOnADriveTest, AReadCutShortOrFailedIsNeverADamagedFile)
{
    if (!mount()) {
        FuseMount::excuseSkipWhereItCannotBe();
        GTEST_SKIP() << drive->whyNot();
    }
    for (const Kind& kind : kinds()) {
        for (const char* fault : {"open-eio", "read-eio", "cut-reads", "close-fails"}) {
            SCOPED_TRACE(std::string(kind.what) + ", " + fault);
            ASSERT_TRUE(drive->setFaults(""));
            kind.write();
            const std::string bytes = readBytes(kind.file);
            ASSERT_EQ(kind.onDisk(), kind.written);
            newStore();
            said();
            ASSERT_TRUE(drive->setFaults(fault));
            EXPECT_FALSE(kind.read());
            EXPECT_EQ(kind.state(), FileRead::NotRead) << "never taken for damaged";
            const std::string why = kind.unread();
            EXPECT_EQ(why.rfind("The file \"" + kind.file->NativePath().toStdString() + "\" could not be read: ", 0),
                      0u)
                << why;
            EXPECT_EQ(said(), std::vector<std::string>{why + "\rNothing was changed."});
            EXPECT_FALSE(kind.change());
            EXPECT_EQ(said().size(), 1u);
            ASSERT_TRUE(drive->setFaults(""));
            EXPECT_EQ(readBytes(kind.file), bytes) << "nothing saved over what could not be read";
            EXPECT_FALSE(keptAside(kind.file));

            EXPECT_TRUE(kind.change());
            EXPECT_TRUE(said().empty());
            EXPECT_EQ(kind.onDisk(), kind.changed);
            EXPECT_FALSE(keptAside(kind.file));
        }
    }
}

// Every file the store writes over (a month of either log, a food list, the
// categories) is written over only while the store knows it, by what it
// holds: the bytes its last whole read or save left there, never its name,
// inode number or times. A file not read is neither changed nor saved until
// it is; a read cut short, or whose close fails, is a read that failed, never
// a damaged file; a file is kept aside as damaged only where the save's own
// read finds it so still, through the folder the save lands in; and going on
// without the food log's changes writes nothing, making no folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

const std::string kOtherContent = " holds other content than this copy last read or saved.";

std::string theFile(const FolderItemPtr& file)
{
    return "The file " + Quoted(file->NativePath().toStdString());
}

std::string readAgainShowing(const char* shows)
{
    return std::string("\rIt was read again, and nothing was changed: ") + shows +
           " what it holds now; make your change again.";
}

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// How a file the store read is found again: written by another copy, or the
// same bytes under another inode; the hold of the lock broken meanwhile or not.
struct FoundAgain {
    const char* what;
    bool broken, other;
};
const FoundAgain kFoundAgain[] = {
    {"another copy's save, the hold unbroken", false, true},
    {"another copy's save while the hold was broken", true, true},
    {"the same bytes under another inode, after a break", true, false},
};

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

    // The same bytes under another inode number, as a drive mounted again or
    // a sync tool shows them.
    static void putBackUnderAnotherInode(const FolderItemPtr& file)
    {
        const QString path = file->NativePath();
        struct stat before {}, after {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        ASSERT_TRUE(QFile::copy(path, path + ".back"));
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(path + ".back", path));
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
        ASSERT_NE(after.st_ino, before.st_ino);
    }

    // Where `broken`: a reader sharing the lock file, whose going breaks the
    // hold of the lock taken beside it (its next look takes the write lock,
    // a new take).
    using Reader = TestSupport::ReaderLocks;
    void readerIf(bool broken, std::optional<Reader>& reader) const
    {
        if (broken) {
            reader.emplace(data(), Reader::File);
            EXPECT_EQ(reader->whyNot(), "");
        }
    }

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
        std::function<void()> writeMore;     // as another copy saves one more: "A B C X", "15 20"
        std::string more, moreChanged;       // onDisk after that, and after the change over it
        const char* shows;                   // what a file read again shows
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
             marchOnDisk, [this] { return daysIn(*store); }, "15", "15 16", kMonthRetried,
             [] { saveMarch({15, 20}); }, "15 20", "15 16 20", "the month shows"},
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
             "15", "15 16", kMonthRetried, [] { saveWeights({15, 20}); }, "15 20", "15 16 20", "the month shows"},
            {"the base list", Globals::gUserBaseF, [] { saveList(Globals::gUserBaseF, {"A", "B", "C"}); },
             [this] { return store->readDB("base"); }, [this] { return store->listRead("base"); },
             [this] { return store->listUnread("base"); }, [this] { return store->addAndSave(food("D"), "base"); },
             [] { return listOnDisk(Globals::gUserBaseF); }, [this] { return listIn(*store); }, "A B C", "A B C D",
             kListRetried, [] { saveList(Globals::gUserBaseF, {"A", "B", "C", "X"}); }, "A B C X", "A B C X D",
             "the list shows"},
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
             kCategoriesRetried, [] { saveCategories({"A", "B", "C", "X"}); }, "A B C X", "D B C X",
             "the categories show"},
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
                                      "The categories were read from their file " +
                                      Quoted(file->NativePath().toStdString()) +
                                      " before this change, and it holds others than were shown.\rNothing was "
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
            theFile(kind.file) + ", found damaged when it was read, now reads whole: nothing is kept aside.";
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

// What memory holds is written over a file only while the file holds what
// its last read or save left there, byte for byte, whatever its name, inode
// number or times say, with or without a break in the hold of the lock (this
// copy shared a reader's read lock, and took the write lock, a new take, once
// the reader let go). Another copy's save (a day, a food, a category more) is
// never written over: with no unsaved changes the file is read again and the
// change refused, to be made again over what it holds now. The same bytes put
// back under another inode (a drive mounted again, a sync tool) are known:
// the change is saved without a word.
TEST_F(KnownFilesTest, AFileIsKnownByWhatItHoldsNeverByItsInodeOrTimes)
{
    { FolderLock made{FolderItem(data())}; }
    for (const FoundAgain& c : kFoundAgain) {
        for (const Kind& kind : kinds()) {
            SCOPED_TRACE(std::string(c.what) + ", " + kind.what);
            kind.write();
            std::optional<Reader> reader;
            readerIf(c.broken, reader);
            FolderLock lock{FolderItem(data())};
            ASSERT_EQ(lock.outcome(),
                      c.broken ? FolderLock::Outcome::TakenOnThisComputer : FolderLock::Outcome::Taken);
            newStore();
            ASSERT_TRUE(kind.read());
            said();
            if (c.other)
                kind.writeMore();
            else
                ASSERT_NO_FATAL_FAILURE(putBackUnderAnotherInode(kind.file));
            reader.reset();

            if (!c.other) {
                EXPECT_TRUE(kind.change());
                EXPECT_TRUE(said().empty());
                EXPECT_EQ(kind.onDisk(), kind.changed);
                continue;
            }
            EXPECT_FALSE(kind.change());
            EXPECT_EQ(said(), std::vector<std::string>{theFile(kind.file) + kOtherContent +
                                                       readAgainShowing(kind.shows)});
            EXPECT_EQ(kind.onDisk(), kind.more) << "never written over";
            EXPECT_EQ(kind.inMemory(), kind.more);
            EXPECT_TRUE(kind.change());
            EXPECT_EQ(kind.onDisk(), kind.moreChanged);
            EXPECT_TRUE(said().empty());
        }
    }
}

// Bytes after a file's last field, which its readers ignore (an older copy
// or a copying tool may leave them), are what it holds too: a file whose
// only change is there, at the same size, is read again before a change is
// made over it.
TEST_F(KnownFilesTest, BytesItsReadersIgnoreAreWhatAFileHoldsToo)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.what);
        kind.write();
        const std::string bytes = readBytes(kind.file);
        writeBytes(kind.file, bytes + "tail one");
        newStore();
        ASSERT_TRUE(kind.read());
        said();
        writeBytes(kind.file, bytes + "tail two");
        EXPECT_FALSE(kind.change());
        EXPECT_EQ(said(), std::vector<std::string>{theFile(kind.file) + kOtherContent + readAgainShowing(kind.shows)});
        EXPECT_EQ(readBytes(kind.file), bytes + "tail two");
        EXPECT_TRUE(kind.change());
        EXPECT_EQ(kind.onDisk(), kind.changed);
    }
}

// The food log's changes wait for Save, and are never read over: where the
// month holds other content by then (another copy's save, with or without a
// break in the hold), the save is refused with the way on, the changes kept
// in memory; Cancel Changes reads the month, and the change made again is
// saved beside the other copy's. The month as it was, under another inode,
// takes the save.
TEST_F(KnownFilesTest, ChangesWaitingForSaveAreNeverSavedOverAnotherCopysMonth)
{
    { FolderLock made{FolderItem(data())}; }
    for (const FoundAgain& c : kFoundAgain) {
        SCOPED_TRACE(c.what);
        saveMarch({15});
        std::optional<Reader> reader;
        readerIf(c.broken, reader);
        FolderLock lock{FolderItem(data())};
        newStore();
        ASSERT_TRUE(store->readFoodLogMonth(3));
        ASSERT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
        store->dataHasChanged = true;
        if (c.other)
            saveMarch({15, 20});
        else
            ASSERT_NO_FATAL_FAILURE(putBackUnderAnotherInode(march()));
        said();
        reader.reset();

        if (!c.other) {
            EXPECT_TRUE(store->saveFoodLogMonth(3));
            EXPECT_TRUE(said().empty());
            EXPECT_EQ(marchOnDisk(), "15 16");
            continue;
        }
        EXPECT_FALSE(store->saveFoodLogMonth(3));
        EXPECT_EQ(said(), std::vector<std::string>{theFile(march()) + kOtherContent +
                                                   "\rNothing was saved over it. Cancel Changes shows what it holds "
                                                   "now; then make your changes again."});
        EXPECT_EQ(marchOnDisk(), "15 20");
        EXPECT_EQ(daysIn(*store), "15 16") << "the changes stay in memory";
        EXPECT_TRUE(store->dataHasChanged);
        EXPECT_TRUE(store->readFoodLogMonth(3)) << "Cancel Changes";
        EXPECT_EQ(daysIn(*store), "15 20");
        EXPECT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
        store->dataHasChanged = true;
        EXPECT_TRUE(store->saveFoodLogMonth(3));
        EXPECT_EQ(marchOnDisk(), "15 16 20");
        EXPECT_TRUE(said().empty());
    }
}

// A file removed since it was read (here while the hold was broken) is made
// anew by the next change, from what memory holds of it: nothing is written
// over, and nothing is lost that memory held.
TEST_F(KnownFilesTest, AFileRemovedSinceItWasReadIsSavedAnew)
{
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

    EXPECT_TRUE(store->addAndSave(food("D"), "base"));
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(listOnDisk(Globals::gUserBaseF), "A B C D");
}

// After a break in the hold, another copy saves the file, and its open then
// answers EIO (a drive going away): nothing can tell what the file holds, so
// the change is refused and nothing is written; once the open works, the
// file is read again before any change is made over it.
TEST_F(KnownFilesTest, AFileThatCannotBeReadAgainIsNeverChanged)
{
    { FolderLock made{FolderItem(data())}; }
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.what);
        kind.write();
        std::optional<Reader> reader(std::in_place, data(), Reader::File);
        ASSERT_EQ(reader->whyNot(), "");
        FolderLock lock{FolderItem(data())};
        newStore();
        ASSERT_TRUE(kind.read());
        kind.writeMore();
        const std::string bytes = readBytes(kind.file);
        said();
        reader.reset();
        {
            const OpenAnswered refused(EIO, kind.file->NativePath());
            EXPECT_FALSE(kind.change());
            EXPECT_EQ(said(), std::vector<std::string>{theFile(kind.file) + " could not be read: " +
                                                       std::strerror(EIO) + "." + kind.retried});
            EXPECT_EQ(kind.inMemory(), kind.written);
        }
        EXPECT_EQ(readBytes(kind.file), bytes) << "nothing written";
        EXPECT_FALSE(kind.change());
        EXPECT_EQ(said(), std::vector<std::string>{theFile(kind.file) + kOtherContent + readAgainShowing(kind.shows)});
        EXPECT_TRUE(kind.change());
        EXPECT_EQ(kind.onDisk(), kind.moreChanged);
    }
}

// A read whose close answers an error (a drive that says only there that the
// read failed) is a read refused, never a damaged file, at the load as at the
// gate's read before a change; nothing is changed until the file reads whole.
TEST_F(KnownFilesTest, AReadWhoseCloseFailsIsARefusedRead)
{
    static bool closeFails;
    closeFails = false;
    FolderItem::SetCloseCall([](int fd) {
        const int closed = ::close(fd);
        if (!closeFails)
            return closed;
        errno = EIO;
        return -1;
    });
    const auto back = qScopeGuard([] { FolderItem::SetCloseCall(nullptr); });
    const std::string failed = std::string(" could not be read: closing it failed (") + std::strerror(EIO) + ").";
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.what);
        kind.write();
        newStore();
        said();
        closeFails = true;
        EXPECT_FALSE(kind.read());
        EXPECT_EQ(kind.state(), FileRead::NotRead) << "never taken for damaged";
        EXPECT_EQ(kind.unread(), theFile(kind.file) + failed);
        EXPECT_EQ(said(), std::vector<std::string>{theFile(kind.file) + failed + "\rNothing was changed."});
        EXPECT_FALSE(kind.change());
        EXPECT_EQ(said(), std::vector<std::string>{theFile(kind.file) + failed + kind.retried});
        EXPECT_FALSE(keptAside(kind.file));

        // Known, and compared before the change: the compare's read the same.
        closeFails = false;
        ASSERT_TRUE(kind.read());
        closeFails = true;
        EXPECT_FALSE(kind.change());
        EXPECT_EQ(said(), std::vector<std::string>{theFile(kind.file) + failed + kind.retried});
        closeFails = false;
        EXPECT_EQ(kind.onDisk(), kind.written);
        EXPECT_TRUE(kind.change());
        EXPECT_EQ(kind.onDisk(), kind.changed);
        EXPECT_TRUE(said().empty());
    }
}

// March changed and not saved yet, April's read refused at the load (its
// drive's error): a food added to April is refused, and so is its save, while
// April holds what memory does not, so that April is never saved from the
// empty month memory holds of it. March's changes stay, and save; April is
// then read before the food goes in.
TEST_F(KnownFilesTest, AMonthNotReadIsNeverSavedFromEmptyMemory)
{
    saveMarch({15});
    const FolderItemPtr april = Globals::gUserMonthlyLog[4];
    {
        userData other;
        other.init();
        ASSERT_TRUE(other.addFoodLogItem(food("Pear"), "morning", 10, 4));
        ASSERT_TRUE(other.saveFoodLogMonth(4));
    }
    const std::string aprilBytes = readBytes(april);
    newStore();
    {
        const OpenAnswered refused(EIO, april->NativePath());
        store->loadUserFiles();
    }
    ASSERT_EQ(store->foodMonthRead(4), FileRead::NotRead);
    said();
    ASSERT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
    store->dataHasChanged = true;

    const std::string notRead = theFile(april) + " was not read before this change, and it holds what memory does "
                                                 "not.\rNothing was saved over it. Cancel Changes shows what it "
                                                 "holds now; then make your changes again.";
    EXPECT_FALSE(store->addFoodLogItem(food("Jam"), "morning", 11, 4));
    EXPECT_EQ(said(), std::vector<std::string>{notRead});
    EXPECT_FALSE(store->saveFoodLogMonth(4));
    EXPECT_EQ(said(), std::vector<std::string>{notRead});
    EXPECT_EQ(readBytes(april), aprilBytes);
    EXPECT_TRUE(store->dataHasChanged);
    EXPECT_EQ(daysIn(*store), "15 16");

    EXPECT_TRUE(store->saveFoodLogMonth(3));
    EXPECT_EQ(marchOnDisk(), "15 16");
    EXPECT_TRUE(store->addFoodLogItem(food("Jam"), "morning", 11, 4));
    store->dataHasChanged = true;
    EXPECT_TRUE(store->saveFoodLogMonth(4));
    userData other;
    other.init();
    ASSERT_TRUE(other.readFoodLogMonthFrom(*april, 4));
    EXPECT_EQ(other.foodLog[4]->theDay[10]->meal(0).count, 1);
    EXPECT_EQ(other.foodLog[4]->theDay[11]->meal(0).count, 1);
    EXPECT_TRUE(said().empty());
}

// March read as damaged, and its year folder moved away while it is saved, an
// empty folder put in its place: the save lands in the folder it checked as
// it began, and keeps the damaged file aside there first, through that
// folder; the damaged bytes are never lost, nor looked for at the path.
TEST_F(KnownFilesTest, ADamagedMonthIsKeptAsideInTheFolderItsSaveLandsIn)
{
    const std::string damaged = bytes({0, 1});
    writeBytes(march(), damaged);
    newStore();
    EXPECT_FALSE(store->readFoodLogMonth(3));
    ASSERT_EQ(store->foodMonthRead(3), FileRead::Kept);
    ASSERT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
    store->dataHasChanged = true;
    said();
    static QString yearPath, movedPath;
    static bool swapped;
    yearPath = tmp.yearPath(2010);
    movedPath = yearPath + " moved";
    swapped = false;
    // The save's new copy is locked once its folder was checked: then the folder goes.
    AtomicSave::SetSystemCalls({[](int fd) {
        if (!swapped)
            swapped = QDir().rename(yearPath, movedPath) && QDir().mkdir(yearPath);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        return ::fcntl(fd, F_OFD_SETLK, &whole);
    }});
    const auto back = qScopeGuard([] { AtomicSave::SetSystemCalls({}); });
    const bool saved = store->saveFoodLogMonth(3);
    ASSERT_TRUE(swapped);
    const std::vector<std::string> told = said();
    const QString moved = movedPath + "/foodLog3";
    if (saved) {
        EXPECT_TRUE(told.empty());
        EXPECT_EQ(TestSupport::fileBytes(moved + ".damaged"), damaged) << "kept aside where the save landed";
        userData other;
        other.init();
        ASSERT_TRUE(other.readFoodLogMonthFrom(FolderItem(moved), 3));
        EXPECT_EQ(daysIn(other), "16");
    } else {
        ASSERT_EQ(told.size(), 1u) << "a save that fails says why";
        EXPECT_EQ(TestSupport::fileBytes(moved), damaged) << "left as it was";
    }
    EXPECT_TRUE(QDir(yearPath).isEmpty()) << "nothing made in the folder put at the path";
}

// The user folder or the year folder exchanged (renameat2 RENAME_EXCHANGE),
// over and over, with a copy of it that holds one more day, one more food
// and one more category, while this copy goes on changing and saving: a save
// lands only on a file that holds what it read, so neither folder ever loses
// anything it held, nor gets what only the other held.
TEST_F(KnownFilesTest, FoldersExchangedUnderARunningCopyNeverLoseWhatTheyHold)
{
    const QString user = tmp.userPath(), year = tmp.yearPath(2010);
    const struct {
        const char* what;
        QString folder;
    } cases[] = {{"the user folder", user}, {"the year folder", year}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString other = c.folder + " other";
        QDir(user + " other").removeRecursively();
        QDir(year + " other").removeRecursively();
        // The copy: what this folder holds, and one day, food and category more.
        saveMarch({15, 20});
        saveList(Globals::gUserBaseF, {"A", "B", "C", "X"});
        saveCategories({"A", "B", "C", "X"});
        ASSERT_TRUE(QDir().rename(c.folder, other));
        ASSERT_TRUE(QDir().mkpath(year));
        saveMarch({15});
        saveList(Globals::gUserBaseF, {"A", "B", "C"});
        saveCategories({"A", "B", "C"});
        FolderLock lock{FolderItem(data())};
        ASSERT_EQ(lock.outcome(), FolderLock::Outcome::Taken);
        newStore();
        store->loadUserFiles();
        said();

        std::atomic<bool> stop{false};
        std::atomic<int> exchanges{0};
        const QByteArray a = QFile::encodeName(c.folder), b = QFile::encodeName(other);
        std::thread exchanging([&] {
            while (!stop) {
                if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0)
                    ++exchanges;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        for (int i = 1; i <= 30; ++i) {
            const int day = i % 2 ? 1 + i / 2 : 21 + i / 2 % 8;
            if (store->addFoodLogItem(food("Toast " + std::to_string(i)), "morning", day, 3)) {
                store->dataHasChanged = true;
                if (!store->saveFoodLogMonth(3))
                    store->readFoodLogMonth(3);   // Cancel Changes
            }
            store->addAndSave(food("F" + std::to_string(i)), "base");
            if (store->knowCategories())
                store->changeCategories([i] {
                    Globals::gCategory[0] = "C" + std::to_string(i);
                    return true;
                });
            said();
        }
        stop = true;
        exchanging.join();
        if (exchanges % 2) {
            ASSERT_EQ(::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE), 0);
        }
        EXPECT_GT(exchanges.load(), 2);

        const auto holds = [](const std::string& all, const std::string& word) {
            return (" " + all + " ").find(" " + word + " ") != std::string::npos;
        };
        const std::string here = marchOnDisk(), hereList = listOnDisk(Globals::gUserBaseF),
                          hereCategories = categoriesOnDisk();
        ASSERT_TRUE(QDir().rename(c.folder, c.folder + " here"));
        ASSERT_TRUE(QDir().rename(other, c.folder));
        const std::string there = marchOnDisk(), thereList = listOnDisk(Globals::gUserBaseF),
                          thereCategories = categoriesOnDisk();
        ASSERT_TRUE(QDir().rename(c.folder, other));
        ASSERT_TRUE(QDir().rename(c.folder + " here", c.folder));
        EXPECT_TRUE(holds(here, "15") && !holds(here, "20")) << here;
        EXPECT_TRUE(holds(there, "15") && holds(there, "20")) << there;
        if (c.folder == user) {
            EXPECT_TRUE(holds(hereList, "C") && !holds(hereList, "X")) << hereList;
            EXPECT_TRUE(holds(thereList, "C") && holds(thereList, "X")) << thereList;
            EXPECT_EQ(std::count(hereCategories.begin(), hereCategories.end(), ' '), 2) << hereCategories;
            EXPECT_TRUE(thereCategories.ends_with(" B C X")) << thereCategories;
        }
        QDir(other).removeRecursively();
    }
}

namespace {
// The data folder shown by the tests' FUSE drive, whose faults a test switches.
class KnownFilesOnADriveTest : public KnownFilesTest {
protected:
    bool mount(FuseMount::Times times = FuseMount::Times::Exact)
    {
        const QString server = tmp.root() + "/server";
        if (!QDir().rename(data(), server) || !QDir().mkdir(data()))
            return false;
        drive = std::make_unique<FuseMount>(server, data(), FuseMount::Locks::KeptOnTheMount,
                                            FuseMount::OpenFiles::Free, times);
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

// On a drive that shows times in whole seconds and the change time as the
// modification time (sshfs), another copy rewrites March in place while the
// hold is broken, at the same size, its time set back: inode, size and times
// are all as they were, but what it holds is not, and the changes waiting
// for Save are never saved over it.
TEST_F(KnownFilesOnADriveTest, AMonthRewrittenInPlaceWithItsTimeSetBackIsNeverSavedOver)
{
    if (!mount(FuseMount::Times::WholeSeconds)) {
        FuseMount::excuseSkipWhereItCannotBe();
        GTEST_SKIP() << drive->whyNot();
    }
    { FolderLock made{FolderItem(data())}; }
    saveMarch({20});
    const std::string other = readBytes(march());
    saveMarch({15});
    ASSERT_EQ(other.size(), readBytes(march()).size());
    std::optional<Reader> reader(std::in_place, data(), Reader::File);
    ASSERT_EQ(reader->whyNot(), "");
    FolderLock lock{FolderItem(data())};
    ASSERT_EQ(lock.outcome(), FolderLock::Outcome::TakenOnThisComputer);
    newStore();
    ASSERT_TRUE(store->readFoodLogMonth(3));
    ASSERT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
    store->dataHasChanged = true;

    const QByteArray path = QFile::encodeName(march()->NativePath());
    struct stat before {}, after {};
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    EXPECT_EQ(before.st_mtim.tv_nsec, 0) << "times in whole seconds";
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, other.data(), other.size()), static_cast<ssize_t>(other.size()));
    const timespec back[2] = {before.st_atim, before.st_mtim};
    EXPECT_EQ(::futimens(fd, back), 0);
    EXPECT_EQ(::close(fd), 0);
    ASSERT_EQ(::stat(path.constData(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec) << "the change time shown is the modification time";
    said();
    reader.reset();

    EXPECT_FALSE(store->saveFoodLogMonth(3));
    EXPECT_EQ(said(), std::vector<std::string>{theFile(march()) + kOtherContent +
                                               "\rNothing was saved over it. Cancel Changes shows what it holds "
                                               "now; then make your changes again."});
    EXPECT_EQ(marchOnDisk(), "20");
    EXPECT_EQ(daysIn(*store), "15 16");
    EXPECT_TRUE(store->readFoodLogMonth(3)) << "Cancel Changes";
    EXPECT_TRUE(store->addFoodLogItem(food("Toast"), "morning", 16, 3));
    store->dataHasChanged = true;
    EXPECT_TRUE(store->saveFoodLogMonth(3));
    EXPECT_EQ(marchOnDisk(), "16 20");
}

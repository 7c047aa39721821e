// Every saver of the data store on a drive that lets the old file go before it
// refuses to rename the new copy over it, whose server then fails that
// rename: the save fails and says so truthfully (the old file gone, the new
// copy kept), and the file's next read, by the store's own reader, reads the
// new copy: where it lies, for a copy of the program that holds no lock on
// the data folder; put in the file's place, for the one that holds it.
#include <QFile>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <string>
#include <vector>
#include "common/categories.h"
#include "filesystem_answers.h"
#include "platform/core/atomicsave.h"
#include "platform/core/folderlock.h"
#include "store/foodrecord.h"
#include "store/installation.h"
#include "store_fixture.h"

namespace {

struct Caller {
    const char* name;
    std::function<FolderItemPtr()> file;
    std::function<bool(userData&, int round)> save;   // each round saves other content
    std::function<bool(userData&)> readsRound1;       // read back, and holding round 1's content
};

foodItemPtr namedFood(const std::string& name)
{
    auto item = std::make_shared<foodItem>();
    item->init();
    item->name = name;
    item->measureTyp = "cup";
    return item;
}

bool saveList(userData& s, const std::string& key, int round)
{
    s.addFoodItem(namedFood("round " + std::to_string(round)), key);
    return s.saveDB(key);
}

bool listEndsWithRound1(userData& s, const std::string& key)
{
    auto fresh = std::make_shared<userData>();
    fresh->init();
    Globals::gCurrentData = fresh;
    if (!fresh->readDB(key))
        return false;
    const auto& list = key == "base" ? fresh->userBase : fresh->userFavorites;
    const int32_t count = key == "base" ? fresh->baseCount : fresh->favoriteCount;
    static_cast<void>(s);
    return count >= 1 && list[static_cast<size_t>(count)]->name == "round 1";
}

const Caller kCallers[] = {
    {"userList", [] { return Installation::userListFile(*Globals::gDataFolder); },
     [](userData&, int round) {
         return Installation::saveUserList(*Installation::userListFile(*Globals::gDataFolder),
                                           {"", "Ann", "Bob" + std::to_string(round)}, 2);
     },
     [](userData&) {
         std::vector<std::string> names;
         return Installation::readUserList(*Installation::userListFile(*Globals::gDataFolder), names) ==
                    Installation::Read::Done &&
                names.size() == 3 && names[2] == "Bob1";
     }},
    {"preferences", [] { return Globals::gDataFolder->Child("kavora2010_Prefs"); },
     [](userData&, int round) {
         Installation::Prefs prefs;
         prefs.quote = "round " + std::to_string(round);
         return Installation::writePrefs(*Globals::gDataFolder->Child("kavora2010_Prefs"), prefs);
     },
     [](userData&) {
         Installation::Prefs prefs;
         return Installation::readPrefs(*Globals::gDataFolder->Child("kavora2010_Prefs"), prefs) ==
                    Installation::Read::Done &&
                prefs.quote == "round 1";
     }},
    {"baseList", [] { return Globals::gUserBaseF; }, [](userData& s, int r) { return saveList(s, "base", r); },
     [](userData& s) { return listEndsWithRound1(s, "base"); }},
    {"favoritesList", [] { return Globals::gUserFavoritesF; },
     [](userData& s, int r) { return saveList(s, "favorites", r); },
     [](userData& s) { return listEndsWithRound1(s, "favorites"); }},
    {"categoryNames", [] { return Globals::gUserCategoriesF; },
     [](userData& s, int round) {
         Globals::gSetCategories();
         Globals::gCategory[0] = "round " + std::to_string(round);
         return s.saveCategories();
     },
     [](userData& s) {
         Globals::gCategory[0].clear();
         return s.readCategories() && Globals::gCategory[0] == "round 1";
     }},
    {"foodLog5", [] { return Globals::gUserMonthlyLog[5]; },
     [](userData& s, int round) {
         s.addFoodLogItem(namedFood("round " + std::to_string(round)), "morning", 1 + round, 5);
         return s.saveFoodLogMonth(5);
     },
     [](userData&) {
         auto fresh = std::make_shared<userData>();
         fresh->init();
         Globals::gCurrentData = fresh;
         return fresh->readFoodLogMonth(5) && fresh->foodLog[5]->theDay[2] != nullptr &&
                fresh->foodLog[5]->theDay[2]->meal(0).count == 1;
     }},
    {"wtLog5", [] { return Globals::gUserMonthlyWtLog[5]; },
     [](userData& s, int round) {
         s.WtLog[5]->theDay[3] = 150 + round;
         return s.saveWtLogMonth(5);
     },
     [](userData&) {
         auto fresh = std::make_shared<userData>();
         fresh->init();
         Globals::gCurrentData = fresh;
         return fresh->readWtLogMonth(5) && fresh->WtLog[5]->theDay[3] == 151;
     }},
};

void PrintTo(const Caller& c, std::ostream* os) { *os << c.name; }

// A store whose saves go through the system calls a test gives, the
// system's own again when the test ends.
class SaveCallsTest : public StoreTest {
protected:
    void TearDown() override
    {
        AtomicSave::SetSystemCalls({});
        StoreTest::TearDown();
    }
};

class CutShortSaveTest : public SaveCallsTest, public ::testing::WithParamInterface<Caller> {};

TEST_P(CutShortSaveTest, TheNewCopyIsKeptSaidAndPutInPlaceByTheNextRead)
{
    const Caller& caller = GetParam();
    const QString path = caller.file()->NativePath();
    ASSERT_TRUE(caller.save(*store, 0));
    AtomicSave::SetSystemCalls({nullptr, nullptr, nullptr, nullptr, FilesystemAnswers::renamedAsSmbnetfsLosingServer});
    rec->messages.clear();
    EXPECT_FALSE(caller.save(*store, 1));
    AtomicSave::SetSystemCalls({});
    ASSERT_EQ(rec->messages.size(), 1u);
    const std::string& said = rec->messages[0];
    EXPECT_EQ(said.rfind("The file \"" + path.toStdString() + "\" could not be saved: ", 0), 0u) << said;
    EXPECT_NE(said.find("but the old file is gone: its new copy was kept as \"" +
                        QFileInfo(path).absolutePath().toStdString() + "/." + QFileInfo(path).fileName().toStdString()),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("left as it was"), std::string::npos) << said;
    EXPECT_FALSE(QFileInfo::exists(path));

    rec->messages.clear();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(caller.readsRound1(*store));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("\"" + path.toStdString() + "\" is missing: its new copy"),
              std::string::npos);
    EXPECT_TRUE(rec->messages.empty()) << rec->messages[0];
    EXPECT_FALSE(QFileInfo::exists(path)) << "read where it lies";

    const FolderLock holding(*Globals::gDataFolder);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(caller.readsRound1(*store));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("\"" + path.toStdString() + "\" was missing: its new copy"),
              std::string::npos);
    EXPECT_TRUE(rec->messages.empty()) << rec->messages[0];
    EXPECT_TRUE(QFileInfo(path).isFile());
}

INSTANTIATE_TEST_SUITE_P(Callers, CutShortSaveTest, ::testing::ValuesIn(kCallers),
                         [](const ::testing::TestParamInfo<Caller>& info) { return std::string(info.param.name); });

// Where the drive is, and how old the copy a save that did not end left.
struct Drive {
    const char* name;
    Locker lock;   // the save's lock; nullptr for the system's
    time_t age;
};
const Drive kDrives[] = {
    {"localDisk", nullptr, 0},
    {"nothingLockedCopyADayOld", FilesystemAnswers::noLocksHere, 2 * 24 * 3600},
};

void PrintTo(const Drive& d, std::ostream* os) { *os << d.name; }

class KeptCopyTest : public SaveCallsTest, public ::testing::WithParamInterface<Drive> {};

// A start that finds a list missing beside a copy of it that a save that did
// not end left, not known to be whole, keeps that copy under a name of its
// own and says which before it saves the default list; that save's clean-up
// of leftovers leaves it, as every later one does: on a local disk, where a
// clean-up removes what it can lock at once, and where nothing can be locked
// (a Samba drive), where it removes a copy a day old.
TEST_P(KeptCopyTest, ACopyTheStartSaysItKeptStaysWhenTheDefaultListIsSaved)
{
    const Drive& drive = GetParam();
    std::vector<foodItemPtr> defaults{StoreFile::placeholder(), food("apple")};
    ASSERT_TRUE(saveFoodListFile(*Globals::gProgramDataFolder->Child("favoritesList"), defaults, 1));
    const QString list = path(Globals::gUserFavoritesF);
    const QString copy = QFileInfo(list).absolutePath() + "/.favoritesList.AbCdEf.kavora-save";
    writeBytes(FolderItem::FromPath(copy), "half a list");
    const time_t when = ::time(nullptr) - drive.age;
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
    AtomicSave::SetSystemCalls({drive.lock});

    const FolderLock holding(*Globals::gDataFolder);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(store->readDB("favorites"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kavora: The file \"" + list.toStdString() +
                  "\" is missing; a copy of it, which a save that did not end may have left incomplete, was kept as \"" +
                  list.toStdString() + ".incomplete\": give it the file's name to use it.\n");
    EXPECT_EQ(store->favoriteCount, 1);
    EXPECT_TRUE(QFileInfo(list).isFile()) << "the default list was saved";
    EXPECT_EQ(readBytes(FolderItem::FromPath(list + ".incomplete")), "half a list");
    store->addFoodItem(food("pear"), "favorites");
    ASSERT_TRUE(store->saveDB("favorites"));
    EXPECT_EQ(readBytes(FolderItem::FromPath(list + ".incomplete")), "half a list");
    EXPECT_TRUE(rec->messages.empty()) << rec->messages[0];
}

INSTANTIATE_TEST_SUITE_P(Drives, KeptCopyTest, ::testing::ValuesIn(kDrives),
                         [](const ::testing::TestParamInfo<Drive>& info) { return std::string(info.param.name); });

}

// Every reader is bounded by the largest file its format can hold: a larger
// file is refused from its size alone, unread, with a message naming it; a
// file at the bound, made of the largest contents the writer makes, is still
// read. A food-log month is bounded by its counts too: a sparse file of zeros
// is a month of no foods, and never taken for an empty month without a word.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <functional>
#include "counted_reads.h"
#include "store/installation.h"
#include "store/yearfolders.h"
#include "store_fixture.h"

namespace {

constexpr uint64_t kRoom = 64 * 1024;   // bytes after the last field a reader ignores

// Peak memory of this process so far, in bytes.
uint64_t peakMemory()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

// The file made `size` bytes long, its first bytes kept: sparse past them.
void resize(const FolderItem& file, uint64_t size)
{
    const int fd = ::open(QFile::encodeName(file.NativePath()).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
}

class FileBounds : public StoreTest {
protected:
    FolderItemPtr prefs() const { return FolderItem::FromPath(tmp.root())->Child("kavora2010_Prefs"); }
    FolderItemPtr users() const { return Globals::gDataFolder->Child("userList"); }

    std::string refusal(const FolderItemPtr& file, const std::string& why) const
    {
        return "The file \"" + path(file).toStdString() + "\" could not be read: " + why +
               ".\rNothing was changed.\rWhen the data is next saved, the damaged file will be kept as \"" +
               file->Name() + ".damaged\".";
    }

    // Reads `file` through its reader: true when it was read.
    struct Reader {
        const char* kind;
        std::function<FolderItemPtr(FileBounds&)> file;
        std::function<bool(userData&)> read;
    };
    std::vector<Reader> readers() const
    {
        using Installation::Read;
        return {
            {"food list", [](FileBounds&) { return Globals::gUserBaseF; },
             [](userData& s) { return s.readDB("base"); }},
            {"category file", [](FileBounds&) { return Globals::gUserCategoriesF; },
             [](userData& s) { return s.readCategories(); }},
            {"food-log month", [](FileBounds&) { return Globals::gUserMonthlyLog[5]; },
             [](userData& s) { return s.readFoodLogMonth(5); }},
            {"weight month", [](FileBounds&) { return Globals::gUserMonthlyWtLog[5]; },
             [](userData& s) { return s.readWtLogMonth(5); }},
            {"preferences file", [](FileBounds& t) { return t.prefs(); },
             [this](userData&) {
                 Installation::Prefs p;
                 return Installation::readPrefs(*prefs(), p) == Read::Done;
             }},
            {"user list", [](FileBounds& t) { return t.users(); },
             [this](userData&) {
                 std::vector<std::string> names;
                 return Installation::readUserList(*users(), names) == Read::Done;
             }},
        };
    }
};

// A sparse 3.4 GB file in each reader's place: refused at once, with the one
// message that names it and says why, and memory untouched. Only the month is
// read at all, its first bytes: 3.4 GB is less than a month's 3.5 GB bound,
// and its counts (none) bound it to 256 bytes.
TEST_F(FileBounds, ASparseHugeFileIsRefusedUnread)
{
    for (const Reader& r : readers()) {
        SCOPED_TRACE(r.kind);
        const FolderItemPtr file = r.file(*this);
        resize(*file, 3'400'000'000);
        rec->messages.clear();
        const uint64_t before = peakMemory();
        EXPECT_FALSE(r.read(*store));
        EXPECT_LT(peakMemory() - before, uint64_t{64} << 20);
        const std::string kind = r.kind == std::string("food-log month") ? "food-log month of 0 foods" : r.kind;
        EXPECT_EQ(rec->messages, std::vector<std::string>{refusal(file, "it is larger than any " + kind + " can be")});
        EXPECT_EQ(QFileInfo(path(file)).size(), 3'400'000'000);
        QFile::remove(path(file));
    }
    // The reorder scan's read of a month says nothing itself, and takes none.
    resize(*Globals::gUserMonthlyLog[5], 3'400'000'000);
    auto list = std::make_shared<logFileFolderData>();
    ASSERT_TRUE(YearFolders::Scan(Globals::gUserFolder, list));
    ASSERT_EQ(list->logFileCount, 1);
    rec->messages.clear();
    EXPECT_FALSE(YearFolders::ReadMonth(list.get(), store.get(), 1));
    EXPECT_TRUE(rec->messages.empty());
}

// A 1.5 GB sparse month whose first count is large, and one that goes wrong
// after it: each is read only as far as it is valid, a few MiB, and refused
// there, by the store's reader and the reorder scan's alike; the month in
// memory stays as it was. A read that fails partway is said with its reason.
TEST_F(FileBounds, AHugeMonthIsReadNoFurtherThanItIsValid)
{
    const FolderItemPtr month = Globals::gUserMonthlyLog[5];
    const std::string firstDay = std::string("\x7F\xFF", 2) + std::string(6 + 32767 * (63 + 8), '\0');
    const struct {
        const char* what;
        std::string start;
        std::string message;
    } cases[] = {
        {"a large first count", std::string("\x7F\xFF", 2),
         refusal(month, "it is larger than any food-log month of 32767 foods can be")},
        {"a negative count after a day of 32,767 foods", firstDay + "\xFF\xFF",
         "The file \"" + path(month).toStdString() + "\" is damaged or incomplete and was not read.\rNothing was "
         "changed.\rWhen the data is next saved, the damaged file will be kept as \"foodLog5.damaged\"."},
    };
    auto list = std::make_shared<logFileFolderData>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(month, c.start);
        resize(*month, 1'500'000'000);
        store->init();
        store->addFoodLogItem(food("kept"), "snack", 31, 5);
        rec->messages.clear();
        {
            const CountedReads reads;
            EXPECT_FALSE(store->readFoodLogMonth(5));
            EXPECT_LT(reads.bytes(), uint64_t{8} << 20);
        }
        EXPECT_EQ(rec->messages, std::vector<std::string>{c.message});
        EXPECT_EQ(store->foodLog[5]->theDay[31]->snackCount, 1);
        EXPECT_EQ(store->foodLog[5]->theDay[31]->snack[1]->name, "kept");
        EXPECT_EQ(store->foodLog[5]->theDay[0]->morningCount, 0);
        ASSERT_TRUE(YearFolders::Scan(Globals::gUserFolder, list));
        ASSERT_EQ(list->logFileCount, 1);
        rec->messages.clear();
        const CountedReads reads;
        EXPECT_FALSE(YearFolders::ReadMonth(list.get(), store.get(), 1));
        EXPECT_LT(reads.bytes(), uint64_t{8} << 20);
        EXPECT_TRUE(rec->messages.empty());
    }

    // A month of more than the first piece read, whose drive fails partway.
    // The huge month goes first: a change of a month refused as damaged reads
    // it again, and its day of 32,767 foods at each of these adds takes minutes.
    ASSERT_TRUE(QFile::remove(path(month)));
    store->init();
    for (int i = 0; i < 1300; ++i)
        store->addFoodLogItem(TestSupport::Food(std::to_string(i) + std::string(250, 'n')).measure(std::string(255, 'm'))
                                  .size(1, 0.5, std::string(255, 'p')).ptr(),
                              "evening", 1 + i % 31, 5);
    ASSERT_TRUE(store->saveFoodLogMonth(5));
    store->init();
    // A month in memory that is not the file's: the add finds no file.
    ASSERT_TRUE(QFile::rename(path(month), path(month) + ".aside"));
    store->addFoodLogItem(food("kept"), "snack", 31, 5);
    ASSERT_TRUE(QFile::rename(path(month) + ".aside", path(month)));
    rec->messages.clear();
    const CountedReads failing(uint64_t{1} << 20);
    EXPECT_FALSE(store->readFoodLogMonth(5));
    EXPECT_EQ(rec->messages, std::vector<std::string>{"The file \"" + path(month).toStdString() +
                                                      "\" could not be read: Input/output error.\rNothing was changed."});
    EXPECT_EQ(store->foodLog[5]->theDay[31]->snackCount, 1);
    EXPECT_EQ(store->foodLog[5]->theDay[1]->eveningCount, 0);
}

// Each bound from the largest contents the writer makes: a count of 32,767
// and every text 255 bytes (a user's name 248). That file, with as many bytes
// after it as readers ignore, is read; a byte more is refused unread. The
// month's 3.5 GB cannot be made here: a sparse file of exactly its bound is
// read (and refused for its counts), a byte more is refused from its size.
TEST_F(FileBounds, AFileAtItsBoundIsReadAndAByteMoreIsNot)
{
    const std::string text(255, 't'), name248(248, 'n');
    auto longFood = [&] {
        return TestSupport::Food(text).measure(text).size(1, 0.5, text).category(3).ptr();
    };
    struct Case {
        const char* kind;
        std::function<FolderItemPtr()> file;
        std::function<void()> writeLargest;
        uint64_t contents;   // as the format's arithmetic has it
        uint64_t room;
        std::function<bool()> read;
    };
    const Case cases[] = {
        {"food list", [] { return Globals::gUserBaseF; },
         [&] {
             const std::vector<foodItemPtr> list(32768, longFood());
             ASSERT_TRUE(saveFoodListFile(*Globals::gUserBaseF, list, 32767));
         },
         2 + 32767ull * (63 + 3 * 255), kRoom, [&] { return store->readDB("base") && store->baseCount == 32767; }},
        {"category file", [] { return Globals::gUserCategoriesF; },
         [&] {
             Globals::gCategoryCount = 32767;
             Globals::gCategory.assign(32768, text);
             Globals::gCatOrder.resize(32768);
             for (int32_t i = 0; i < 32767; ++i)
                 Globals::gCatOrder[static_cast<size_t>(i)] = 32766 - i;
             ASSERT_TRUE(store->saveCategories());
             Globals::gSetCategories();
         },
         2 + 32767ull * (1 + 255 + 2), kRoom, [&] { return store->readCategories() && Globals::gCategoryCount == 32767; }},
        {"weight month", [] { return Globals::gUserMonthlyWtLog[5]; }, [&] { ASSERT_TRUE(store->saveWtLogMonth(5)); },
         32 * 2, kRoom, [&] { return store->readWtLogMonth(5); }},
        {"preferences file", [&] { return prefs(); },
         [&] { ASSERT_TRUE(Installation::writePrefs(*prefs(), {name248, text, text, text, text})); },
         1 + 248 + 4 * 256, kRoom,
         [&] {
             Installation::Prefs p;
             return Installation::readPrefs(*prefs(), p) == Installation::Read::Done && p.startUser == name248;
         }},
        {"user list", [&] { return users(); },
         [&] {
             std::vector<std::string> names(1);
             for (int i = 0; i < 32767; ++i)
                 names.push_back(std::to_string(100000 + i) + name248.substr(6));
             ASSERT_TRUE(Installation::saveUserList(*users(), names, 32767));
         },
         2 + 32767ull * (1 + 248), 0,   // nothing may follow the last name
         [&] {
             std::vector<std::string> names;
             return Installation::readUserList(*users(), names) == Installation::Read::Done && names.size() == 32768;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const FolderItemPtr file = c.file();
        c.writeLargest();
        ASSERT_EQ(static_cast<uint64_t>(QFileInfo(path(file)).size()), c.contents);
        resize(*file, c.contents + c.room);
        rec->messages.clear();
        EXPECT_TRUE(c.read());
        EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();
        resize(*file, c.contents + c.room + 1);
        EXPECT_FALSE(c.read());
        EXPECT_EQ(rec->messages,
                  std::vector<std::string>{refusal(file, std::string("it is larger than any ") + c.kind + " can be")});
        QFile::remove(path(file));
    }

    // A month's log record is a food record and its 8-byte servings.
    store->addFoodLogItem(longFood(), "snack", 31, 5);
    ASSERT_TRUE(store->saveFoodLogMonth(5));
    const FolderItemPtr month = Globals::gUserMonthlyLog[5];
    EXPECT_EQ(QFileInfo(path(month)).size(), 32 * 8 + (63 + 3 * 255) + 8);
    QFile::remove(path(month));
    const uint64_t bound = 32 * 8 + 32 * 4 * 32767ull * (63 + 3 * 255 + 8) + kRoom;
    resize(*month, bound);
    rec->messages.clear();
    EXPECT_FALSE(store->readFoodLogMonth(5));
    EXPECT_EQ(rec->messages, std::vector<std::string>{refusal(month, "it is larger than any food-log month of 0 foods can be")});
    resize(*month, bound + 1);
    rec->messages.clear();
    EXPECT_FALSE(store->readFoodLogMonth(5));
    EXPECT_EQ(rec->messages, std::vector<std::string>{refusal(month, "it is larger than any food-log month can be")});
}

// Nothing follows the user list's last name: a list of one name is read, and
// the same list with a byte more is refused as damaged, the names kept.
TEST_F(FileBounds, NothingFollowsTheUserListsLastName)
{
    const std::string list("\x00\x01\x03" "Ann", 6);
    const std::string damaged = "The file \"" + path(users()).toStdString() +
                                "\" is damaged or incomplete and was not read.\rNothing was changed.\rWhen the data "
                                "is next saved, the damaged file will be kept as \"userList.damaged\".";
    const struct {
        std::string bytes;
        Installation::Read read;
        std::vector<std::string> names, messages;
    } cases[] = {
        {list, Installation::Read::Done, {"", "Ann"}, {}},
        {list + '\0', Installation::Read::Refused, {"", "Kept"}, {damaged}},
        {list + 'B', Installation::Read::Refused, {"", "Kept"}, {damaged}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        writeBytes(users(), c.bytes);
        std::vector<std::string> names{"", "Kept"};
        rec->messages.clear();
        EXPECT_EQ(Installation::readUserList(*users(), names), c.read);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(rec->messages, c.messages);
    }
}

// Lists, categories and months are bounded by their counts: as many bytes
// after the last field as readers ignore are read, a byte more is refused. A
// month longer than the part read at first is read whole, and back the same.
TEST_F(FileBounds, ContentsBoundTheFileBeyondThem)
{
    for (const char* name : {"Oatmeal", "Milk", "Tea"}) {
        store->addFoodLogItem(food(name), "midday", 3, 5);
        store->addFoodItem(food(name), "base");
    }
    Globals::gSetCategories();
    ASSERT_TRUE(store->saveFoodLogMonth(5) && store->saveDB("base") && store->saveCategories());
    const struct {
        FolderItemPtr file;
        std::function<bool()> read;
        std::string what;
    } cases[] = {
        {Globals::gUserMonthlyLog[5], [&] { return store->readFoodLogMonth(5); }, "food-log month of 3 foods"},
        {Globals::gUserBaseF, [&] { return store->readDB("base"); }, "food list of 3 foods"},
        {Globals::gUserCategoriesF, [&] { return store->readCategories(); }, "category file of 25 categories"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string good = readBytes(c.file);
        writeBytes(c.file, good + std::string(kRoom, 'x'));
        rec->messages.clear();
        EXPECT_TRUE(c.read());
        EXPECT_TRUE(rec->messages.empty());
        writeBytes(c.file, good + std::string(kRoom + 1, 'x'));
        EXPECT_FALSE(c.read());
        EXPECT_EQ(rec->messages, std::vector<std::string>{refusal(c.file, "it is larger than any " + c.what + " can be")});
    }

    // 1,300 foods of 828-byte records: a month of more than 1 MiB.
    store->init();
    for (int i = 0; i < 1300; ++i)
        store->addFoodLogItem(TestSupport::Food(std::to_string(i) + std::string(250, 'n')).measure(std::string(255, 'm'))
                                  .size(1, 0.5, std::string(255, 'p')).kcal(i).ptr(),
                              "evening", 1 + i % 31, 5);
    ASSERT_TRUE(store->saveFoodLogMonth(5));
    const std::string big = readBytes(Globals::gUserMonthlyLog[5]);
    ASSERT_GT(big.size(), size_t{1} << 20);
    store->init();
    rec->messages.clear();
    ASSERT_TRUE(store->readFoodLogMonth(5));
    EXPECT_TRUE(rec->messages.empty());
    ASSERT_TRUE(store->saveFoodLogMonth(5));
    EXPECT_TRUE(readBytes(Globals::gUserMonthlyLog[5]) == big);
}

}

// The month files of a year folder. "foodLog<m>": 32 day blocks (days 0..31),
// each four 16-bit meal counts followed by the meals' log item records (a food
// record plus its servings). "wtLog<m>": 32 16-bit weights, day d at offset 2d.
#include <algorithm>
#include <array>
#include <new>
#include <type_traits>
#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "store/foodrecord.h"
#include "store/storefile.h"
#include "store/userdata.h"

namespace {

constexpr size_t kLogRecordMin = StoreFile::kFoodRecordMin + 8;
// The largest food-log month: 32 days of four 2-byte meal counts, each meal at
// most 32,767 log records of 828 + 8 bytes: 32 x 8 + 128 x 32,767 x 836 =
// 3,506,331,392 bytes. A month is read as it is parsed: its counts bound it
// far below that, and a file whose records end or go wrong is read no further.
constexpr FolderItem::ReadLimit kFoodMonthLimit{
    32 * 8 + 32 * 4 * StoreFile::kMaxCount * (StoreFile::kFoodRecordMax + 8) + StoreFile::kTrailingRoom,
    "food-log month", true};
// The weight month: 32 2-byte weights, 64 bytes.
constexpr FolderItem::ReadLimit kWeightMonthLimit{32 * 2 + StoreFile::kTrailingRoom, "weight month", true};

void writeDay(StoreFile::Writer& w, const foodLogDay& day)
{
    for (int m = 0; m < foodLogDay::kMeals; ++m)
        w.writeShort(std::max(day.meal(m).count, 0));
    for (int m = 0; m < foodLogDay::kMeals; ++m) {
        const ConstMeal meal = day.meal(m);
        for (int32_t i = 1; i <= meal.count; ++i) {
            if (!meal.at(i)) {
                w.refuse("the month in memory is incomplete");
                return;
            }
            const foodItem& item = *meal.entries[i];
            StoreFile::writeFoodRecord(w, item);
            w.writeDouble(item.servings);
        }
    }
}

// A day as read from a file, before it replaces the one in memory. Empty until
// read, so parsing a month allocates only what the file holds.
struct ParsedDay {
    foodLogDay::MealEntries meals;   // by meal number
    foodLogDay::MealCounts counts{};
};
using ParsedMonth = std::array<ParsedDay, 32>;

// A day's items in one allocation instead of one each: every item is still its
// own foodItem, owning a share of the block, which is freed with the last of
// them. Each is made once, in its place, as it is read, rather than made blank
// and then read into; the places left when the day stops short (a damaged
// file) get a blank item, so that the block always goes with all of them made.
class DayItems {
public:
    explicit DayItems(size_t n) : n_(n)
    {
        if (n > 0)
            slots_ = std::make_shared_for_overwrite<Slot[]>(n);
    }
    ~DayItems()
    {
        static_assert(std::is_nothrow_default_constructible_v<foodItem>);
        for (; made_ < n_; ++made_)
            new (&slots_[made_].item) foodItem;
    }
    DayItems(const DayItems&) = delete;
    DayItems& operator=(const DayItems&) = delete;

    // Where the next item is to be made.
    void* place() { return &slots_[made_].item; }
    // The item just made there.
    foodItemPtr keep(foodItem* made)
    {
        ++made_;
        return foodItemPtr(slots_, made);
    }

private:
    struct Slot {
        union {
            foodItem item;   // not made with the slot
        };
        Slot() {}
        ~Slot() { item.~foodItem(); }
    };
    std::shared_ptr<Slot[]> slots_;
    size_t n_;
    size_t made_ = 0;
};

// The day's own texts (those the lists do not hold) are added to `texts`.
bool readDay(BinaryStream& in, ParsedDay& day, TextBatch& texts)
{
    int64_t records = 0;
    for (int32_t& count : day.counts) {
        count = in.ReadShort();
        if (count < 0)
            return false;
        records += count;
    }
    if (in.Error() || !StoreFile::countFits(in, records, kLogRecordMin))
        return false;
    // Room for all the day's texts first: once an item is made, adding its texts
    // cannot fail, so an item is either made and kept or not made at all.
    texts.reserve(3 * static_cast<size_t>(records));
    DayItems items(static_cast<size_t>(records));
    for (size_t m = 0; m < day.meals.size(); ++m) {
        std::vector<foodItemPtr>& meal = day.meals[m];
        meal.reserve(static_cast<size_t>(day.counts[m]) + 1);
        meal.push_back(StoreFile::placeholder());
        for (int32_t i = 1; i <= day.counts[m]; ++i) {
            foodItem* item = StoreFile::readLogItem(in, items.place(), texts);
            if (!item)
                return false;
            meal.push_back(items.keep(item));
        }
    }
    return true;
}

// The month's own texts are made in one block once every day was read.
bool parseFoodMonth(BinaryStream& in, ParsedMonth& month)
{
    static TextBatch texts;   // keeps its room from one month to the next
    texts.clear();
    for (ParsedDay& day : month) {
        if (!readDay(in, day, texts)) {
            texts.clear();
            return false;
        }
    }
    texts.make();
    return true;
}

bool parseWeightMonth(BinaryStream& in, std::vector<int32_t>& days)
{
    days.resize(32);
    for (int32_t& weight : days)
        weight = in.ReadShort();
    // Bytes after the 32 weights are ignored; fewer than 32 is a bad file.
    return !in.Error();
}

// What a month file holds, for the refusal of one larger than that can be.
std::string holding(const ParsedMonth& month)
{
    int64_t foods = 0;
    for (const ParsedDay& day : month)
        for (int32_t count : day.counts)
            foods += count;
    return StoreFile::holding("food-log month", foods, "food", "foods");
}

std::string holding(const std::vector<int32_t>&)
{
    return "weight month";
}

// Reads and parses a month file into `fresh`, the file read as the parse
// takes its bytes: one whose records end or go wrong is refused there, read no
// further. The month's counts bound the file: more bytes after its last field
// than readers ignore make a file larger than any month of its foods can be
// (a sparse file of zeros parses as an empty month in its first 256 bytes),
// and it is refused without reading them. See StoreFile::readParsed.
template <class Parsed, class Parse>
ReadEnd readMonthFile(const FolderItem& file, const FolderItem::ReadLimit& limit, Parsed& fresh, Parse parse,
                      StoreFile::Reading& reading)
{
    return StoreFile::readParsed(file, limit, [&](BinaryStream& in) -> std::optional<std::string> {
        if (!parse(in, fresh))
            return std::string();
        return StoreFile::pastRoom(in, holding(fresh));
    }, reading);
}

void fillFoodMonth(StoreFile::Writer& w, const foodLogMnthPtr& mnth)
{
    for (int d = 0; d <= 31; ++d) {
        if (!mnth || mnth->theDay.size() != 32 || !mnth->theDay[d]) {
            w.refuse("the month in memory is incomplete");
            return;
        }
        writeDay(w, *mnth->theDay[d]);
    }
}

// The month and day objects in memory stay the same; only their meals are
// replaced. Those missing are made from the days read.
void keepFoodMonth(foodLogMnthPtr& mnth, ParsedMonth& fresh)
{
    if (!mnth || mnth->theDay.size() != 32)
        mnth = std::make_shared<foodLogMnth>();
    for (int d = 0; d <= 31; ++d) {
        foodLogDayPtr& day = mnth->theDay[d];
        if (!day) {
            day = std::make_shared<foodLogDay>(std::move(fresh[d].meals), fresh[d].counts);
            continue;
        }
        for (int m = 0; m < foodLogDay::kMeals; ++m) {
            Meal meal = day->meal(m);
            meal.entries = std::move(fresh[d].meals[m]);
            meal.count = fresh[d].counts[m];
        }
    }
}

}

bool userData::saveFoodLogMonth(int32_t month)
{
    // Changes waiting for Save are never read over; with none, a month found
    // other than known may be.
    const KnownFile::Undo keep = dataHasChanged ? KnownFile::Undo() : [] {};
    const auto fill = [&](StoreFile::Writer& w) { fillFoodMonth(w, foodLog[month]); };
    if (!foodMonths_.save(month, foodReader(month), dataHasChanged, fill, keep))
        return false;
    dataHasChanged = false;
    return true;
}

bool userData::readFoodLogMonth(int32_t month)
{
    const FileRead read = foodMonths_.read(month, false, foodReader(month));
    return read == FileRead::Read || read == FileRead::Missing;
}

ReadEnd userData::readFoodFile(const FolderItem& file, int32_t month, StoreFile::Reading& reading)
{
    ParsedMonth fresh{};
    const ReadEnd read = readMonthFile(file, kFoodMonthLimit, fresh, parseFoodMonth, reading);
    if (read == ReadEnd::Read && !reading.judgeOnly) {
        keepFoodMonth(foodLog[month], fresh);
        dataHasChanged = false;
    }
    return read;
}

LogMonths::ReadFile userData::foodReader(int32_t month)
{
    return [this, month](const FolderItem& file, StoreFile::Reading& reading) {
        return readFoodFile(file, month, reading);
    };
}

namespace {
// The whole of a food-log month file, or nullptr when it is not one (missing,
// not a regular file, too large, cut short or malformed); what it holds in
// `content`, where given.
std::unique_ptr<ParsedMonth> parsedFoodMonthFile(const FolderItem& file, KnownContent* content = nullptr)
{
    auto fresh = std::make_unique<ParsedMonth>();
    StoreFile::Reading quietly;
    quietly.judgeOnly = quietly.silent = true;
    if (readMonthFile(file, kFoodMonthLimit, *fresh, parseFoodMonth, quietly) != ReadEnd::Read)
        return nullptr;
    if (content)
        *content = quietly.content;
    return fresh;
}
}

bool userData::saveFoodLogMonthTo(const FolderItem& file, int32_t month)
{
    // What the read refuses is never written over: it may be a diary that only
    // looks damaged to us, and a FIFO or device must not be touched at all;
    // nor is anything but what it read.
    KnownContent read;
    if (month < 1 || month > 12 || !parsedFoodMonthFile(file, &read))
        return false;
    StoreFile::Writer w(file, {AtomicSave::Over::Kind::Holding, read, {}});
    fillFoodMonth(w, foodLog[month]);
    return w.commit(false);
}

bool userData::readFoodLogMonthFrom(const FolderItem& file, int32_t month)
{
    if (month < 1 || month > 12)
        return false;
    std::unique_ptr<ParsedMonth> fresh = parsedFoodMonthFile(file);
    if (!fresh)
        return false;
    keepFoodMonth(foodLog[month], *fresh);
    return true;
}

bool userData::saveWtLogMonth(int32_t month)
{
    return saveWtLogMonth(month, [] {});
}

bool userData::saveWtLogMonth(int32_t month, const KnownFile::Undo& undo)
{
    auto fill = [&](StoreFile::Writer& w) {
        if (!WtLog[month] || WtLog[month]->theDay.size() != 32) {
            w.refuse("the month in memory is incomplete");
            return;
        }
        for (int32_t weight : WtLog[month]->theDay)
            w.writeShort(weight);
    };
    // Memory holds the change about to be saved: nothing is read over it.
    if (!weightMonths_.save(month, weightReader(month), true, fill, undo))
        return false;
    dataHasChanged = false;
    return true;
}

bool userData::readWtLogMonth(int32_t month)
{
    const FileRead read = weightMonths_.read(month, false, weightReader(month));
    return read == FileRead::Read || read == FileRead::Missing;
}

ReadEnd userData::readWeightFile(const FolderItem& file, int32_t month, StoreFile::Reading& reading)
{
    std::vector<int32_t> days;
    const ReadEnd read = readMonthFile(file, kWeightMonthLimit, days, parseWeightMonth, reading);
    if (read == ReadEnd::Read && !reading.judgeOnly) {
        if (!WtLog[month])
            WtLog[month] = std::make_shared<WtLogMnth>();
        WtLog[month]->theDay = std::move(days);
        dataHasChanged = false;
    }
    return read;
}

LogMonths::ReadFile userData::weightReader(int32_t month)
{
    return [this, month](const FolderItem& file, StoreFile::Reading& reading) {
        return readWeightFile(file, month, reading);
    };
}

#include "export/diaryexport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include "common/categories.h"
#include "common/daytotals.h"
#include "common/globals.h"
#include "common/helpers.h"
#include "platform/core/date.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "store/installation.h"
#include "store/storefile.h"
#include "store/userdata.h"
#include "store/userswitch.h"
#include "store/yearfolders.h"

namespace DiaryExport {

std::optional<Day> parseDay(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    auto number = [&](size_t at, size_t length, int& value) {
        value = 0;
        for (size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    Day d;
    if (!number(0, 4, d.year) || !number(5, 2, d.month) || !number(8, 2, d.day))
        return std::nullopt;
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > Date::DaysInMonth(d.year, d.month))
        return std::nullopt;
    return d;
}

std::string isoDate(const Day& day)
{
    char text[16];
    const auto digits = [&text](size_t at, int value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            text[at + static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    digits(0, day.year, 4);
    text[4] = '-';
    digits(5, day.month, 2);
    text[7] = '-';
    digits(8, day.day, 2);
    return std::string(text, 10);
}

namespace {
Refusals* activeRefusals = nullptr;

// What the messages of the reads that follow cost the table.
void leavingOut(std::string what)
{
    if (activeRefusals)
        activeRefusals->leavingOut(std::move(what));
}

std::string monthOf(int32_t year, int32_t month)
{
    return Date::MonthName(month) + " " + Str(year);
}
}

Refusals::Refusals(std::function<void(const std::string&)> say) : say_(std::move(say))
{
    activeRefusals = this;
    Seam::SetMsgBoxHandler([this](const std::string& message) {
        ++count_;
        // The first line names the file and why; the rest speaks of the program's windows.
        std::string line = message.substr(0, message.find('\r'));
        if (!leftOut_.empty())
            line += " " + leftOut_;
        say_(line);
    });
}

Refusals::~Refusals()
{
    Seam::SetMsgBoxHandler(nullptr);
    activeRefusals = nullptr;
}

namespace {

const char* const kDaysHeader[] = {
    "date", "calories", "fat (g)", "fiber (g)", "protein (g)", "sugar (g)", "carbohydrate (g)",
    "calories from fat (%)", "calories from protein (%)", "calories from carbohydrate (%)", "weight (lb)",
};
const char* const kFoodsHeader[] = {
    "date", "meal", "food", "category", "servings", "serving size", "measure",
    "calories", "fat (g)", "fiber (g)", "protein (g)", "sugar (g)", "carbohydrate (g)",
};

// The part of a foods row after the date and the meal, made once for each
// food as logged: a row is made of the logged food alone, and a diary logs
// the same foods again and again (copies of the foods of its lists). A food
// is told by its values first, so that telling it costs little.
class FoodRows {
public:
    // `category` gives a category's name as the table shows it.
    explicit FoodRows(std::function<const std::string&(int32_t)> category) : category_(std::move(category)) {}

    std::string_view of(const foodItem& item)
    {
        const Key key(item);
        const std::string_view name = item.name.view(), measure = item.measureTyp.view();
        // Two places for each food, so that two foods eaten by turns that
        // fall on one place do not keep pushing each other out: a new food
        // takes the first, whose food moves to the second.
        const size_t set = 2 * (key.hash(name.size()) >> (64 - kSetBits));
        for (size_t w = set; w < set + 2; ++w) {
            if (places_[w] == kEmpty)
                continue;
            const char* entry = arena_.data() + places_[w];
            Head head;
            std::memcpy(&head, entry, sizeof head);
            const char* text = entry + sizeof head;
            if (head.key == key && head.nameSize == name.size() && head.measureSize == measure.size() &&
                sameBytes(text, name) && sameBytes(text + name.size(), measure))
                return {text + name.size() + measure.size(), head.rowSize};
        }
        places_[set + 1] = places_[set];
        return add(set, key, item);
    }

private:
    // An empty text may have no bytes at all to point at.
    static bool sameBytes(const char* at, std::string_view text)
    {
        return text.empty() || std::memcmp(at, text.data(), text.size()) == 0;
    }

    // The food's numbers as bits: the same bits give the same texts.
    struct Key {
        std::array<uint64_t, 10> bits{};
        Key() = default;
        explicit Key(const foodItem& item)
        {
            const double values[] = {item.kiloCalories, item.servings, item.fatGrams, item.servSizPart,
                                     item.fiberGrams, item.protienGrams, item.sugarGrams, item.carbGrams};
            std::memcpy(bits.data(), values, sizeof values);
            bits[8] = static_cast<uint32_t>(item.servSizWhole);
            bits[9] = static_cast<uint32_t>(item.foodTypIndex);
        }
        bool operator==(const Key& other) const
        {
            uint64_t differ = 0;
            for (size_t i = 0; i < bits.size(); ++i)
                differ |= bits[i] ^ other.bits[i];
            return differ == 0;
        }
        // From what tells foods apart most; the rest is compared. A value's
        // bits are mostly in its top half (a whole number's low bits are 0):
        // the place is taken from the top bits of products, which every bit
        // reaches.
        uint64_t hash(size_t nameSize) const
        {
            const uint64_t h = (bits[0] * 0x9E3779B97F4A7C15ULL) ^ (bits[1] * 0xC2B2AE3D27D4EB4FULL) ^
                               (bits[2] * 0x165667B19E3779F9ULL) ^ (nameSize * 0x27D4EB2F165667C5ULL);
            return (h ^ (h >> 31)) * 0x9E3779B97F4A7C15ULL;
        }
    };
    // A food made: this, then its name, its measure and its row, in one
    // stretch of the arena, so that telling it and copying its row touch
    // little memory.
    struct Head {
        Key key;
        uint32_t nameSize = 0, measureSize = 0, rowSize = 0;
    };
    static constexpr int kSetBits = 12;
    static constexpr uint32_t kEmpty = UINT32_MAX;
    // Room for some hundred thousand foods; then the foods start afresh.
    static constexpr size_t kMaxArena = 32 << 20;

    std::string_view add(size_t place, const Key& key, const foodItem& item)
    {
        const std::string row = make(item);
        const std::string_view name = item.name.view(), measure = item.measureTyp.view();
        if (arena_.size() + sizeof(Head) + name.size() + measure.size() + row.size() > kMaxArena) {
            arena_.clear();
            std::fill(places_.begin(), places_.end(), kEmpty);
        }
        Head head;
        head.key = key;
        head.nameSize = static_cast<uint32_t>(name.size());
        head.measureSize = static_cast<uint32_t>(measure.size());
        head.rowSize = static_cast<uint32_t>(row.size());
        places_[place] = static_cast<uint32_t>(arena_.size());
        arena_.append(reinterpret_cast<const char*>(&head), sizeof head).append(name).append(measure).append(row);
        return {arena_.data() + arena_.size() - row.size(), row.size()};
    }

    std::string make(const foodItem& item) const
    {
        std::string row;
        CsvWriter::appendField(row, ToDisplayUtf8(item.name.view()));
        row += ',';
        CsvWriter::appendField(row, category_(item.foodTypIndex));
        for (const double v : {item.servings, item.servSizWhole + item.servSizPart})
            row.append(",").append(Str(v));
        row += ',';
        CsvWriter::appendField(row, ToDisplayUtf8(item.measureTyp.view()));
        for (const double v : {item.kiloCalories, item.fatGrams, item.fiberGrams, item.protienGrams, item.sugarGrams,
                               item.carbGrams})
            row.append(",").append(Str(v));   // a number needs no quotes
        return row.append("\r\n");
    }

    std::function<const std::string&(int32_t)> category_;
    std::string arena_;
    std::vector<uint32_t> places_ = std::vector<uint32_t>(size_t{2} << kSetBits, kEmpty);   // where in the arena
};

class TableWriter {
public:
    TableWriter(const Request& request, CsvWriter& csv) : request_(request), csv_(csv)
    {
        if (request.table == Table::Days)
            for (const char* h : kDaysHeader)
                csv.field(h);
        else
            for (const char* h : kFoodsHeader)
                csv.field(h);
        csv.endRow();
    }

    bool inRange(const Day& d) const { return (!request_.from || *request_.from <= d) && (!request_.to || d <= *request_.to); }

    void month(int year, int month, const foodLogMnth* food, const WtLogMnth* weights)
    {
        const int days = Date::DaysInMonth(year, month);
        for (int d = 1; d <= days && csv_.good(); ++d) {
            const Day date{year, month, d};
            if (!inRange(date))
                continue;
            const foodLogDay* day = food && static_cast<size_t>(d) < food->theDay.size()
                                        ? food->theDay[static_cast<size_t>(d)].get() : nullptr;
            const int32_t weight =
                weights && static_cast<size_t>(d) < weights->theDay.size() ? weights->theDay[static_cast<size_t>(d)] : 0;
            if (request_.table == Table::Days)
                dayRow(date, day, weight);
            else if (day)
                foodRows(date, *day);
        }
    }

private:
    static bool hasFood(const foodLogDay* day)
    {
        if (!day)
            return false;
        for (int m = 0; m < foodLogDay::kMeals; ++m)
            if (day->meal(m).readable() > 0)
                return true;
        return false;
    }

    void dayRow(const Day& date, const foodLogDay* day, int32_t weight)
    {
        // A weight of 0 or less is no weight, as the weight windows take it.
        if (!hasFood(day) && weight <= 0)
            return;
        const DayTotals t = dayTotals(day);
        csv_.field(isoDate(date));
        for (double v : {t.calories, t.fat, t.fiber, t.protein, t.sugar, t.carbs})
            csv_.field(Globals::oneDecimal(v));
        for (CalorieSource s : {CalorieSource::Fat, CalorieSource::Protein, CalorieSource::Carbs})
            csv_.field(shownShare(t, s));
        csv_.field(weight > 0 ? Str(weight) : std::string());
        csv_.endRow();
    }

    void foodRows(const Day& date, const foodLogDay& day)
    {
        const std::string when = isoDate(date) + ",";
        for (int m = 0; m < foodLogDay::kMeals; ++m) {
            const ConstMeal meal = day.meal(m);
            if (meal.readable() < 1)
                continue;
            when_.assign(when).append(foodLogDay::mealKey(m)).append(",");
            for (int32_t i = 1; i <= meal.readable(); ++i) {
                if (const foodItem* item = meal.entries[static_cast<size_t>(i)].get()) {
                    csv_.row(when_, foodRows().of(*item));
                }
            }
        }
    }

    FoodRows& foodRows()
    {
        if (!foodRows_)
            foodRows_ = std::make_unique<FoodRows>([this](int32_t id) -> const std::string& { return category(id); });
        return *foodRows_;
    }

    const std::string& category(int32_t id)
    {
        if (categories_.empty())
            for (int32_t i = 0; i < static_cast<int32_t>(Globals::gCategory.size()); ++i)
                categories_.push_back(ToDisplayUtf8(Categories::NameOf(i)));
        static const std::string none;
        return id >= 0 && static_cast<size_t>(id) < categories_.size() ? categories_[static_cast<size_t>(id)] : none;
    }

    const Request& request_;
    CsvWriter& csv_;
    std::vector<std::string> categories_;
    std::unique_ptr<FoodRows> foodRows_;   // made for the foods table only
    std::string when_;                     // the date and the meal of a foods row
};

}

void writeTable(const Diary& diary, const Request& request, CsvWriter& csv)
{
    TableWriter table(request, csv);
    if (!diary.userFolder)
        return;
    Globals::gDataFolder = diary.dataFolder;
    Globals::gWhichUser = diary.user;
    Globals::gUserFolder = diary.userFolder;
    Globals::gUserCategoriesF = diary.userFolder->Child("categoryNames");
    auto store = std::make_shared<userData>();
    store->initForLoading();
    Globals::gCurrentData = store;
    if (request.table == Table::Foods) {
        // As a user switch does: a category file that cannot be read leaves
        // the built-in names.
        Globals::gSetCategories();
        leavingOut("The built-in category names are used instead.");
        store->loadCategories();
    }

    for (const int32_t year : YearFolders::Years(*diary.userFolder)) {
        if ((request.from && year < request.from->year) || (request.to && year > request.to->year))
            continue;
        std::string refusal;
        const FolderItemPtr folder = StoreFile::existingFolderIn(diary.userFolder, Str(year), refusal);
        if (!folder) {
            leavingOut("The diary of " + Str(year) + " is left out.");
            MsgBox(refusal);
            continue;
        }
        store->pointAtYear(folder);
        for (int32_t m = 1; m <= 12 && csv.good(); ++m) {
            if ((request.from && Day{year, m, 31} < *request.from) || (request.to && Day{year, m, 1} > *request.to))
                continue;
            // A month whose file is missing or refused stays missing.
            leavingOut("The food log of " + monthOf(year, m) + " is left out.");
            store->readFoodLogMonth(m);
            if (request.table == Table::Days) {
                leavingOut("The weights of " + monthOf(year, m) + " are left out.");
                store->readWtLogMonth(m);
            }
            const auto at = static_cast<size_t>(m);
            table.month(year, m, store->foodLog[at].get(), store->WtLog[at].get());
            // One month in memory at a time.
            store->foodLog[at] = nullptr;
            store->WtLog[at] = nullptr;
        }
    }
    leavingOut({});
}

}

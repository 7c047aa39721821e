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

std::optional<Day> parseDay(std::string_view text, std::string* why)
{
    const auto refuse = [why](std::string reason) -> std::optional<Day> {
        if (why)
            *why = std::move(reason);
        return std::nullopt;
    };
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
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !number(0, 4, d.year) || !number(5, 2, d.month) ||
        !number(8, 2, d.day))
        return refuse("write it as YYYY-MM-DD, as in 2010-03-15");
    if (d.year < 1)
        return refuse("the years begin with 1");
    if (d.month < 1 || d.month > 12)
        return refuse("a year has no month " + Str(d.month));
    if (d.day < 1 || d.day > Date::DaysInMonth(d.year, d.month))
        return refuse(Date::MonthName(d.month) + " " + Str(d.year) + " has no day " + Str(d.day));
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
        // The first line names the file and why, and a command given lets the
        // person through; the rest speaks of the program's windows.
        say_(FirstLineWith(message, leftOut_.empty() ? std::string() : " " + leftOut_));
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
    "calories from fat (%)", "calories from protein (%)", "calories from carbohydrate (%)", "weight (lb)", "note",
};
const char* const kFoodsHeader[] = {
    "date", "meal", "food", "category", "servings", "serving size", "measure",
    "calories", "fat (g)", "fiber (g)", "protein (g)", "sugar (g)", "carbohydrate (g)",
};

// What of a month could not be read.
struct Unread {
    bool food = false, weights = false;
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

    void month(int year, int month, const foodLogMnth* food, const WtLogMnth* weights, Unread unread = {})
    {
        const int days = Date::DaysInMonth(year, month);
        const std::string note = noteOf(year, month, unread);
        for (int d = 1; d <= days && csv_.good(); ++d) {
            const Day date{year, month, d};
            if (!inRange(date))
                continue;
            const foodLogDay* day = food && static_cast<size_t>(d) < food->theDay.size()
                                        ? food->theDay[static_cast<size_t>(d)].get() : nullptr;
            const int32_t weight =
                weights && static_cast<size_t>(d) < weights->theDay.size() ? weights->theDay[static_cast<size_t>(d)] : 0;
            if (request_.table == Table::Days)
                dayRow(date, day, weight, unread, note);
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

    // Said in the row of each day of a month not read whole.
    static std::string noteOf(int year, int month, Unread unread)
    {
        if (!unread.food && !unread.weights)
            return {};
        const std::string what = unread.food && unread.weights ? "The food log and the weights of "
                                 : unread.food                 ? "The food log of "
                                                               : "The weights of ";
        return what + Date::MonthName(month) + " " + Str(year) + " could not be read.";
    }

    // A day of a month not read whole is written whatever it held, since
    // nobody can tell; what was not read is left empty, never a number.
    void dayRow(const Day& date, const foodLogDay* day, int32_t weight, Unread unread, const std::string& note)
    {
        // A weight of 0 or less is no weight, as the weight windows take it.
        if (note.empty() && !hasFood(day) && weight <= 0)
            return;
        csv_.field(isoDate(date));
        if (unread.food) {
            for (size_t i = 0; i < 9; ++i)
                csv_.field({});
        } else {
            const DayTotals t = dayTotals(day);
            for (double v : {t.calories, t.fat, t.fiber, t.protein, t.sugar, t.carbs})
                csv_.field(Globals::oneDecimal(v));
            for (CalorieSource s : {CalorieSource::Fat, CalorieSource::Protein, CalorieSource::Carbs})
                csv_.field(shownShare(t, s));
        }
        csv_.field(weight > 0 && !unread.weights ? Str(weight) : std::string());
        csv_.field(note);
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
                    if (!plainRow(*item)) {
                        appendRow(row_.assign(when_), *item);
                        csv_.wholeRow(row_);
                    }
                }
            }
        }
    }

    // The part of a foods row after the date and the meal.
    void appendRow(std::string& out, const foodItem& item)
    {
        appendText(out, item.name.view());
        out.append(",").append(category(item.foodTypIndex));
        for (const double v : {item.servings, item.servSizWhole + item.servSizPart})
            numbers_.append(out.append(","), v);
        out += ',';
        appendText(out, item.measureTyp.view());
        for (const double v : {item.kiloCalories, item.fatGrams, item.fiberGrams, item.protienGrams, item.sugarGrams,
                               item.carbGrams})
            numbers_.append(out.append(","), v);   // a number needs no quotes
        out.append("\r\n");
    }

    // The whole row at once, laid straight into the table, for the food
    // whose texts are plain and whose numbers' texts are kept (most). False,
    // with nothing added, for any other.
    bool plainRow(const foodItem& item)
    {
        const std::string_view name = item.name.view(), measure = item.measureTyp.view();
        const std::string& category = this->category(item.foodTypIndex);
        constexpr size_t kNumber = sizeof(Numbers::Known::cell);
        if (!plainAscii(name) || !plainAscii(measure))
            return false;
        char* at = csv_.room(when_.size() + name.size() + measure.size() + category.size() + 8 * kNumber + 8);
        const auto text = [&at](std::string_view t) { at = put(at, t); };
        const auto number = [&at, this](double v) {
            const Numbers::Known* known = numbers_.of(v);
            if (!known)
                return false;
            // A copy of a fixed size is quick; the room has the bytes past the cell.
            std::memcpy(at, known->cell, 16);
            if (known->size > 16) [[unlikely]]
                std::memcpy(at + 16, known->cell + 16, sizeof known->cell - 16);
            at += known->size;
            return true;
        };
        text(when_);
        text(name);
        *at++ = ',';
        text(category);
        if (!number(item.servings) || !number(item.servSizWhole + item.servSizPart))
            return false;
        *at++ = ',';
        text(measure);
        for (const double v : {item.kiloCalories, item.fatGrams, item.fiberGrams, item.protienGrams, item.sugarGrams,
                               item.carbGrams})
            if (!number(v))
                return false;
        text("\r\n");
        csv_.made(at);
        return true;
    }

    // Copies `text` to `at` and gives its end: copies of a fixed size, which
    // the compiler makes in place, since a call of memcpy costs more than a
    // row's short texts do.
    static char* put(char* at, std::string_view text)
    {
        const char* from = text.data();
        const size_t n = text.size();
        if (n >= 16) {
            for (size_t i = 0; i + 16 < n; i += 16)
                std::memcpy(at + i, from + i, 16);
            std::memcpy(at + n - 16, from + n - 16, 16);
        } else if (n >= 8) {
            std::memcpy(at, from, 8);
            std::memcpy(at + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(at, from, 4);
            std::memcpy(at + n - 4, from + n - 4, 4);
        } else {
            for (size_t i = 0; i < n; ++i)
                at[i] = from[i];
        }
        return at + n;
    }

    // A stored text as its cell. Most are plain ASCII that needs neither
    // decoding, quotes nor a guard: those are taken as they are.
    static void appendText(std::string& out, std::string_view stored)
    {
        if (plainAscii(stored))
            out.append(stored);
        else
            CsvWriter::appendText(out, ToDisplayUtf8(stored));
    }

    // Whether every byte is printable ASCII but ',' and '"', and the first
    // starts no formula: sixteen bytes at a time where the text has them,
    // else eight, each test a word's.
    [[gnu::always_inline]] static bool plainAscii(std::string_view text)
    {
        if (!text.empty() && CsvWriter::beginsAFormula(text[0]))
            return false;
        if (text.size() >= 16)
            return plainAscii16(text);
        constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
        // The high bit of each byte below n (where no byte has its own high bit set).
        const auto below = [](uint64_t x, uint64_t n) { return (x - kOnes * n) & ~x; };
        const auto equal = [&below](uint64_t x, uint64_t c) { return below(x ^ (kOnes * c), 1); };
        uint64_t bad = 0;
        size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            uint64_t x = 0;
            std::memcpy(&x, text.data() + i, 8);
            bad |= x | below(x, 0x20) | equal(x, 0x7F) | equal(x, ',') | equal(x, '"');
        }
        for (; i < text.size(); ++i)
            bad |= kNotPlain[static_cast<unsigned char>(text[i])];
        return (bad & kHighs) == 0;
    }

    // The same for a text of 16 bytes or more, the last sixteen read
    // wherever they begin. A signed byte below ' ' is a control or any byte
    // of 0x80 and above.
    static bool plainAscii16(std::string_view text)
    {
        using Bytes = signed char __attribute__((vector_size(16)));
        Bytes bad{};
        const auto test = [&bad](const char* at) {
            Bytes x;
            std::memcpy(&x, at, sizeof x);
            bad |= (x < ' ') | (x == 0x7F) | (x == ',') | (x == '"');
        };
        size_t i = 0;
        for (; i + 16 <= text.size(); i += 16)
            test(text.data() + i);
        if (i < text.size())
            test(text.data() + text.size() - 16);
        uint64_t words[2];
        std::memcpy(words, &bad, sizeof words);
        return (words[0] | words[1]) == 0;
    }

    // For each byte, a high bit where it is not plain.
    static constexpr std::array<uint64_t, 256> kNotPlain = [] {
        std::array<uint64_t, 256> table{};
        for (size_t c = 0; c < table.size(); ++c)
            table[c] = c < 0x20 || c >= 0x7F || c == ',' || c == '"' ? 0x80 : 0;
        return table;
    }();

    // A category's cell as the table writes it.
    const std::string& category(int32_t id)
    {
        if (categories_.empty()) [[unlikely]]
            nameCategories();
        return id >= 0 && static_cast<size_t>(id) < categories_.size() ? categories_[static_cast<size_t>(id)]
                                                                       : noCategory_;
    }

    // Once the categories are read: each row takes its category's cell.
    [[gnu::noinline]] void nameCategories()
    {
        for (int32_t i = 0; i < static_cast<int32_t>(Globals::gCategory.size()); ++i)
            CsvWriter::appendText(categories_.emplace_back(), ToDisplayUtf8(Categories::NameOf(i)));
    }

    // The numbers' texts by their bits: a diary holds the same values again
    // and again, even where each food is another.
    class Numbers {
    public:
        struct Known {
            uint64_t bits = 0;
            uint8_t size = 0;   // of the cell; 0: none yet
            char cell[23];      // a comma and the text
        };

        // The text of `v`, kept; nullptr for one too long to keep.
        const Known* of(double v)
        {
            uint64_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            Known& known = known_[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kBits)];
            if (known.size == 0 || known.bits != bits) [[unlikely]]
                return learn(known, v, bits);
            return &known;
        }
        void append(std::string& out, double v)
        {
            if (const Known* known = of(v))
                out.append(known->cell + 1, known->size - 1u);
            else
                out += Str(v);
        }

    private:
        // Out of the way of the lookup, which is most of the time.
        [[gnu::noinline]] static const Known* learn(Known& known, double v, uint64_t bits)
        {
            const std::string text = Str(v);
            if (1 + text.size() > sizeof known.cell)
                return nullptr;
            known.bits = bits;
            known.size = static_cast<uint8_t>(1 + text.size());
            known.cell[0] = ',';
            std::memcpy(known.cell + 1, text.data(), text.size());
            return &known;
        }

        static constexpr int kBits = 10;
        std::unique_ptr<Known[]> known_ = std::make_unique<Known[]>(size_t{1} << kBits);
    };

    const Request& request_;
    CsvWriter& csv_;
    std::vector<std::string> categories_;
    const std::string noCategory_;
    std::string when_;   // the date and the meal of a foods row
    std::string row_;    // a row that is not plain, made here
    Numbers numbers_;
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

    const bool days = request.table == Table::Days;
    int unlisted = 0;
    const std::vector<int32_t> years = YearFolders::Years(*diary.userFolder, &unlisted);
    if (unlisted) {   // its years are not known: nothing of it is taken for empty
        leavingOut("No day of the diary of " + Quoted(diary.user) + " is written.");
        MsgBox("The folder " + Quoted(diary.userFolder->NativePath().toStdString()) + " cannot be read (" +
               std::strerror(unlisted) + ").");
    }
    for (const int32_t year : years) {
        if ((request.from && year < request.from->year) || (request.to && year > request.to->year))
            continue;
        std::string refusal;
        const FolderItemPtr folder = StoreFile::existingFolderIn(diary.userFolder, Str(year), refusal, true);
        if (!folder) {
            leavingOut(days ? "The days of " + Str(year) + " are written without their food and weights."
                            : "The diary of " + Str(year) + " is left out.");
            MsgBox(refusal);
            if (days)
                for (int32_t m = 1; m <= 12 && csv.good(); ++m)
                    table.month(year, m, nullptr, nullptr, {true, true});
            continue;
        }
        store->pointAtYear(folder);
        for (int32_t m = 1; m <= 12 && csv.good(); ++m) {
            if ((request.from && Day{year, m, 31} < *request.from) || (request.to && Day{year, m, 1} > *request.to))
                continue;
            // A missing file is a month without entries; a refused one is
            // said, and what it holds is never written as anything.
            Unread unread;
            leavingOut(days ? "The days of " + monthOf(year, m) + " are written without their food."
                            : "The food log of " + monthOf(year, m) + " is left out.");
            unread.food = !store->readFoodLogMonth(m);
            if (days) {
                leavingOut("The days of " + monthOf(year, m) + " are written without their weights.");
                unread.weights = !store->readWtLogMonth(m);
            }
            const auto at = static_cast<size_t>(m);
            table.month(year, m, store->foodLog[at].get(), store->WtLog[at].get(), unread);
            // One month in memory at a time.
            store->foodLog[at] = nullptr;
            store->WtLog[at] = nullptr;
        }
    }
    leavingOut({});
}

}

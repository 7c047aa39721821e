#include "foods/fdctables.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include "common/typedname.h"
#include "foods/csvtable.h"
#include "platform/core/text.h"

namespace Foods {

namespace {

const char* const kTypeNames[kDataTypes] = {"sr_legacy_food", "foundation_food", "survey_fndds_food", "branded_food"};

// The largest each table can be unpacked; beyond it, it is no such table
// (the Branded Foods download's food_nutrient.csv is a few gigabytes).
constexpr uint64_t kSmallTable = 16ULL << 20;
constexpr uint64_t kFoodTable = 4ULL << 30;
constexpr uint64_t kBrandedTable = 16ULL << 30;
constexpr uint64_t kNutrientRows = 64ULL << 30;

// The nutrients read, each by its id. Energy comes from 1008, else the
// Atwater energies 2048 then 2047 (Foundation Foods give those); sugars from
// 2000, else 1063.
enum Slot { Kcal, AtwaterSpecific, AtwaterGeneral, FatSlot, FiberSlot, ProteinSlot, Sugars, SugarsNlea, CarbsSlot, kSlots };
struct Nutrient {
    uint32_t id;
    const char* word;   // the name holds it, case aside
    const char* unit;
};
const Nutrient kNutrients[kSlots] = {
    {1008, "energy", "kcal"}, {2048, "energy", "kcal"}, {2047, "energy", "kcal"},
    {1004, "lipid", "g"},     {1079, "fiber", "g"},     {1003, "protein", "g"},
    {2000, "sugars", "g"},    {1063, "sugars", "g"},    {1005, "carbohydrate", "g"},
};

// A byte of a word: an ASCII letter or digit, or any byte of a character
// beyond ASCII (letters of other scripts; a folded text has no accents left).
bool inWord(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b >= 0x80;
}

// Whether `word` begins a word of the folded `text`.
bool beginsAWord(std::string_view text, std::string_view word)
{
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1))
        if (at == 0 || !inWord(text[at - 1]))
            return true;
    return false;
}

// What the tables give of one kept food while they are read.
struct Raw {
    std::array<double, kSlots> amount{};
    uint16_t has = 0;
    std::vector<std::pair<int64_t, Portion>> portions;   // by seq_num
};

// Kept foods by fdc_id: a table over the ids' range where it is small, else
// a hash; the rows of one food follow each other, so the last one is kept.
class FoodIndex {
public:
    explicit FoodIndex(const std::vector<TableFood>& foods)
    {
        if (foods.empty())
            return;
        uint32_t low = UINT32_MAX, high = 0;
        for (const TableFood& f : foods) {
            low = std::min(low, f.fdcId);
            high = std::max(high, f.fdcId);
        }
        // Dense where the ids are (SR Legacy's run one after another), so
        // that the table stays in proportion to the foods kept.
        if (static_cast<size_t>(high - low) < std::max<size_t>(4096, foods.size() * 8)) {
            low_ = low;
            dense_.assign(static_cast<size_t>(high - low) + 1, kNone);
            for (size_t i = foods.size(); i-- > 0;)
                dense_[foods[i].fdcId - low] = static_cast<uint32_t>(i);
        } else {
            for (size_t i = foods.size(); i-- > 0;)
                hashed_[foods[i].fdcId] = static_cast<uint32_t>(i);
        }
    }
    static constexpr uint32_t kNone = UINT32_MAX;

    uint32_t find(uint32_t id)
    {
        if (id == lastId_)
            return last_;
        lastId_ = id;
        if (!dense_.empty())
            last_ = id >= low_ && id - low_ < dense_.size() ? dense_[id - low_] : kNone;
        else if (const auto at = hashed_.find(id); at != hashed_.end())
            last_ = at->second;
        else
            last_ = kNone;
        return last_;
    }

private:
    uint32_t low_ = 0;
    std::vector<uint32_t> dense_;
    std::unordered_map<uint32_t, uint32_t> hashed_;
    uint32_t lastId_ = UINT32_MAX, last_ = kNone;
};

std::array<int8_t, 4096> filled(int8_t value)
{
    std::array<int8_t, 4096> a;
    a.fill(value);
    return a;
}

class Reader {
public:
    Reader(TableSource& source, const Choice& choice, const Progress& progress)
        : source_(source), choice_(choice), progress_(progress)
    {
        for (const std::string& m : choice.match)
            for (std::string& word : matchWords(m))
                match_.push_back(std::move(word));
        for (int t = 0; t < kDataTypes; ++t)
            types_[t] = choice.types.empty() ||
                        std::find(choice.types.begin(), choice.types.end(), static_cast<DataType>(t)) != choice.types.end();
    }

    std::optional<Tables> read(std::string& problem)
    {
        const bool done = nutrients() && foods() && categories() && values() && portions() && branded();
        if (!done) {
            problem = problem_;
            return std::nullopt;
        }
        return std::move(tables_);
    }

private:
    // The table `name` with these columns, ready for its rows; nothing after
    // a problem.
    std::unique_ptr<CsvTable> open(const char* name, uint64_t maxBytes, const std::vector<std::string_view>& columns)
    {
        auto in = source_.open(name, maxBytes, problem_);
        if (!in)
            return nullptr;
        table_ = name;
        auto table = std::make_unique<CsvTable>(std::move(in), source_.shown(name));
        if (!table->header(columns, at_)) {
            problem_ = table->problem();
            return nullptr;
        }
        return table;
    }

    // After the last row: false for a fault.
    bool finished(const CsvTable& table)
    {
        tables_.rows += table.row();
        if (progress_)
            progress_(table_, table.row(), tables_.foods.size());
        if (table.problem().empty())
            return true;
        problem_ = table.problem();
        return false;
    }

    void tick(const CsvTable& table)
    {
        if (progress_ && (table.row() & 0xFFFF) == 0)
            progress_(table_, table.row(), tables_.foods.size());
    }

    bool notANumber(CsvTable& table, size_t column, std::string_view name)
    {
        table.fault("the " + std::string(name) + " " + Quoted(table.field(at_[column]).substr(0, 40)) +
                    " is not a number");
        problem_ = table.problem();
        return false;
    }

    // The next row of a food kept, by its fdc_id in the first column: its
    // place in the foods, or FoodIndex::kNone at the table's end or after a
    // fault (then `ok` is false).
    uint32_t nextKeptRow(CsvTable& table, bool& ok)
    {
        ok = true;
        while (table.next()) {
            tick(table);
            uint32_t id = 0;
            if (!parseId(table.field(at_[0]), id)) {
                ok = notANumber(table, 0, "fdc_id");
                return FoodIndex::kNone;
            }
            if (const uint32_t at = index_->find(id); at != FoodIndex::kNone)
                return at;
        }
        return FoodIndex::kNone;
    }

    bool nutrients()
    {
        auto table = open("nutrient.csv", kSmallTable, {"id", "name", "unit_name"});
        if (!table)
            return false;
        bool energy = false;
        while (table->next()) {
            uint32_t id = 0;
            if (!parseId(table->field(at_[0]), id))
                return notANumber(*table, 0, "id");
            for (int s = 0; s < kSlots; ++s) {
                if (kNutrients[s].id != id)
                    continue;
                const std::string name = TypedName::AsciiLower(table->field(at_[1])), unit = TypedName::AsciiLower(table->field(at_[2]));
                const bool fits = unit == kNutrients[s].unit &&
                                  (name.find(kNutrients[s].word) != std::string::npos ||
                                   (s == FatSlot && name.find("fat") != std::string::npos));
                if (!fits) {
                    table->fault("the nutrient " + std::to_string(id) + " is " + Quoted(table->field(at_[1])) +
                                 " in " + Quoted(table->field(at_[2])) +
                                 ", not what kavora-foods reads by that number: this release numbers its nutrients "
                                 "otherwise");
                    problem_ = table->problem();
                    return false;
                }
                if (id < slotOfId_.size())
                    slotOfId_[id] = static_cast<int8_t>(s);
                energy = energy || s <= AtwaterGeneral;
            }
        }
        if (!finished(*table))
            return false;
        if (!energy) {
            problem_ = table->shown() + " names no energy in kcal (1008, 2047 or 2048): it is not a FoodData Central "
                                        "nutrient table";
            return false;
        }
        return true;
    }

    bool kept(std::string_view description) const
    {
        if (match_.empty())
            return true;
        const std::string text = TypedName::Folded(description);
        return std::all_of(match_.begin(), match_.end(), [&](const std::string& m) { return beginsAWord(text, m); });
    }

    bool foods()
    {
        auto table = open("food.csv", kFoodTable, {"fdc_id", "data_type", "description", "food_category_id"});
        if (!table)
            return false;
        while (table->next()) {
            tick(*table);
            const std::optional<DataType> type = dataTypeNamed(table->field(at_[1]));
            // Sample and acquisition rows, and types not asked for, are never foods to add.
            if (!type || !types_[static_cast<int>(*type)] || !kept(table->field(at_[2])))
                continue;
            TableFood food;
            food.type = *type;
            if (!parseId(table->field(at_[0]), food.fdcId))
                return notANumber(*table, 0, "fdc_id");
            // Branded Foods give a category's name here: such a food has no group.
            if (!parseInt(table->field(at_[3]), food.categoryId))
                food.categoryId = -1;
            food.description = table->field(at_[2]);
            needs_[static_cast<int>(*type)] = true;
            tables_.foods.push_back(std::move(food));
        }
        raw_.resize(tables_.foods.size());
        index_ = std::make_unique<FoodIndex>(tables_.foods);
        return finished(*table);
    }

    // Sr Legacy, Foundation and FNDDS sets come with these tables; a Branded
    // set needs none of them.
    bool needsPortions() const
    {
        return needs_[static_cast<int>(DataType::SrLegacy)] || needs_[static_cast<int>(DataType::Foundation)] ||
               needs_[static_cast<int>(DataType::Fndds)];
    }

    bool categories()
    {
        const bool needed = needs_[static_cast<int>(DataType::SrLegacy)] || needs_[static_cast<int>(DataType::Foundation)];
        if (!needed && !source_.has("food_category.csv"))
            return true;
        const auto names = textsById("food_category.csv", "description");
        if (!names)
            return false;
        for (TableFood& food : tables_.foods)
            if (const auto found = names->find(food.categoryId); found != names->end())
                food.category = found->second;
        return true;
    }

    // Each id's text in a small table such as the categories' or the
    // measures'; none where the table was refused (and said).
    std::optional<std::map<int64_t, std::string>> textsById(const char* file, const char* textColumn)
    {
        auto table = open(file, kSmallTable, {"id", textColumn});
        if (!table)
            return std::nullopt;
        std::map<int64_t, std::string> texts;
        while (table->next()) {
            int64_t id = 0;
            if (!parseInt(table->field(at_[0]), id)) {
                notANumber(*table, 0, "id");
                return std::nullopt;
            }
            texts[id] = table->field(at_[1]);
        }
        if (!finished(*table))
            return std::nullopt;
        return texts;
    }

    bool values()
    {
        auto table = open("food_nutrient.csv", kNutrientRows, {"fdc_id", "nutrient_id", "amount"});
        if (!table)
            return false;
        bool ok = true;
        for (uint32_t food; (food = nextKeptRow(*table, ok)) != FoodIndex::kNone;) {
            uint32_t nutrient = 0;
            if (!parseId(table->field(at_[1]), nutrient))
                return notANumber(*table, 1, "nutrient_id");
            const int slot = nutrient < slotOfId_.size() ? slotOfId_[nutrient] : -1;
            if (slot < 0)
                continue;
            double amount = 0;
            if (!parseAmount(table->field(at_[2]), amount))
                return notANumber(*table, 2, "amount");
            raw_[food].amount[static_cast<size_t>(slot)] = amount;
            raw_[food].has |= static_cast<uint16_t>(1u << slot);
        }
        if (!ok || !finished(*table))
            return false;
        for (size_t i = 0; i < tables_.foods.size(); ++i)
            resolve(tables_.foods[i], raw_[i]);
        return true;
    }

    bool portions()
    {
        if (!needsPortions() && !source_.has("food_portion.csv"))
            return true;
        const auto found = textsById("measure_unit.csv", "name");
        if (!found)
            return false;
        const std::map<int64_t, std::string>& units = *found;
        auto table = open("food_portion.csv", kFoodTable,
                          {"fdc_id", "seq_num", "amount", "measure_unit_id", "portion_description", "modifier",
                           "gram_weight"});
        if (!table)
            return false;
        bool ok = true;
        for (uint32_t at; (at = nextKeptRow(*table, ok)) != FoodIndex::kNone;) {
            // Numbers may be missing from a portion: it is then no serving.
            int64_t seq = INT64_MAX, unitId = -1;
            double amount = 0, grams = 0;
            const std::pair<size_t, int64_t*> counts[] = {{1, &seq}, {3, &unitId}};
            for (const auto& [column, value] : counts)
                if (!table->field(at_[column]).empty() && !parseInt(table->field(at_[column]), *value))
                    return notANumber(*table, column, column == 1 ? "seq_num" : "measure_unit_id");
            const std::pair<size_t, double*> amounts[] = {{2, &amount}, {6, &grams}};
            for (const auto& [column, value] : amounts)
                if (!table->field(at_[column]).empty() && !parseAmount(table->field(at_[column]), *value))
                    return notANumber(*table, column, column == 2 ? "amount" : "gram_weight");
            if (!(grams > 0))
                continue;
            // SR Legacy and FNDDS give every portion the unit "undetermined"
            // (9999) and its words in the modifier or the description.
            const auto unit = units.find(unitId);
            const std::string_view unitName =
                unit == units.end() || unitId == 9999 ? std::string_view() : std::string_view(unit->second);
            raw_[at].portions.emplace_back(
                seq, portionOf(amount, unitName, table->field(at_[4]), table->field(at_[5]), grams));
        }
        if (!ok || !finished(*table))
            return false;
        for (size_t i = 0; i < tables_.foods.size(); ++i)
            serve(tables_.foods[i], raw_[i]);
        return true;
    }

    bool branded()
    {
        if (!needs_[static_cast<int>(DataType::Branded)])
            return true;
        auto table = open("branded_food.csv", kBrandedTable, {"fdc_id", "serving_size", "serving_size_unit"});
        if (!table)
            return false;
        bool ok = true;
        for (uint32_t at; (at = nextKeptRow(*table, ok)) != FoodIndex::kNone;) {
            if (tables_.foods[at].type != DataType::Branded)
                continue;
            const std::string_view size = table->field(at_[1]);
            double grams = 0;
            if (!size.empty() && !parseAmount(size, grams))
                return notANumber(*table, 1, "serving_size");
            const std::string unit = TypedName::AsciiLower(table->field(at_[2]));
            if ((unit != "g" && unit != "grm") || !(grams > 0) || grams >= kServingGramsBelow)
                continue;
            // Grams need no fraction: an amount that none shows is taken to
            // the nearest gram, and the values follow the amount shown.
            Serving serving;
            serving.measure = "g";
            if (!shownAmount(grams, serving.whole, serving.fraction)) {
                serving.whole = static_cast<int32_t>(std::lround(grams));
                serving.fraction = 0;
                if (serving.whole < 1)
                    continue;
                grams = serving.whole;
            }
            serving.grams = grams;
            tables_.foods[at].serving = serving;
        }
        return ok && finished(*table);
    }

    static void resolve(TableFood& food, const Raw& raw)
    {
        const auto take = [&](Value value, std::initializer_list<Slot> order) {
            for (const Slot s : order)
                if (raw.has & (1u << s)) {
                    food.per100g[value] = raw.amount[s];
                    food.has[value] = true;
                    return;
                }
        };
        take(Energy, {Kcal, AtwaterSpecific, AtwaterGeneral});
        take(Fat, {FatSlot});
        take(Fiber, {FiberSlot});
        take(Protein, {ProteinSlot});
        take(Sugar, {Sugars, SugarsNlea});
        take(Carbs, {CarbsSlot});
    }

    // The serving among the food's portions, in the order of their seq_num.
    static void serve(TableFood& food, Raw& raw)
    {
        std::stable_sort(raw.portions.begin(), raw.portions.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Portion> portions;
        portions.reserve(raw.portions.size());
        for (auto& [seq, portion] : raw.portions)
            portions.push_back(std::move(portion));
        food.serving = servingOf(portions, food.has[Energy] ? food.per100g[Energy] : 0);
        raw.portions = {};
    }

    TableSource& source_;
    const Choice& choice_;
    const Progress& progress_;
    std::vector<std::string> match_;
    std::array<bool, kDataTypes> types_{};
    std::array<bool, kDataTypes> needs_{};   // a kept food is of this type
    std::array<int8_t, 4096> slotOfId_ = filled(-1);   // by nutrient id: the slot, -1 for none read
    Tables tables_;
    std::vector<Raw> raw_;
    std::unique_ptr<FoodIndex> index_;
    std::vector<size_t> at_;   // the columns of the table being read
    std::string table_;        // its name
    std::string problem_;
};

}

const char* dataTypeName(DataType type)
{
    return kTypeNames[static_cast<int>(type)];
}

std::optional<DataType> dataTypeNamed(std::string_view name)
{
    for (int t = 0; t < kDataTypes; ++t)
        if (name == kTypeNames[t])
            return static_cast<DataType>(t);
    return std::nullopt;
}

std::optional<DataType> dataTypeTyped(std::string_view name)
{
    static const struct {
        DataType type;
        const char* name;
    } kShown[] = {
        {DataType::SrLegacy, "SR Legacy"},     {DataType::Foundation, "Foundation"},
        {DataType::Foundation, "Foundation Foods"}, {DataType::Fndds, "FNDDS"},
        {DataType::Fndds, "Survey (FNDDS)"},   {DataType::Branded, "Branded"},
        {DataType::Branded, "Branded Foods"},
    };
    const std::string wanted = TypedName::Folded(name);
    for (const auto& shown : kShown)
        if (wanted == TypedName::Folded(shown.name))
            return shown.type;
    for (int t = 0; t < kDataTypes; ++t)
        if (wanted == kTypeNames[t])
            return static_cast<DataType>(t);
    return std::nullopt;
}

std::string dataTypesShown()
{
    return "SR Legacy, Foundation, FNDDS or Branded";
}

std::vector<std::string> matchWords(std::string_view text)
{
    const std::string folded = TypedName::Folded(text);
    std::vector<std::string> words;
    for (size_t at = 0; at < folded.size();) {
        if (!inWord(folded[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < folded.size() && inWord(folded[end]))
            ++end;
        words.push_back(folded.substr(at, end - at));
        at = end;
    }
    return words;
}

std::optional<Tables> readTables(TableSource& source, const Choice& choice, const Progress& progress,
                                 std::string& problem)
{
    return Reader(source, choice, progress).read(problem);
}

}

#pragma once
// What kavora-foods takes from a FoodData Central table set: each food kept,
// with its description, its USDA category, its six values per 100 g and the
// serving it is shown in. The tables are read in this order, each streamed
// once: nutrient.csv (the six nutrients found by id, their names and units
// checked so that a release that numbers them otherwise is refused rather than
// read wrong), food.csv (which foods are kept: their data type, --match),
// food_category.csv, food_nutrient.csv (only the rows of kept foods are
// read further than their food), measure_unit.csv and food_portion.csv (the
// serving), branded_food.csv (a branded food's own serving). Memory grows
// with the foods kept, not with the tables.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "foods/serving.h"
#include "foods/tablesource.h"

namespace Foods {

enum class DataType { SrLegacy, Foundation, Fndds, Branded };
constexpr int kDataTypes = 4;
// The names food.csv gives them ("sr_legacy_food", ...).
const char* dataTypeName(DataType type);
std::optional<DataType> dataTypeNamed(std::string_view name);
// The data type a person names: as the USDA's site names the sets ("SR
// Legacy", "Foundation", "FNDDS", "Branded", and "Foundation Foods",
// "Survey (FNDDS)", "Branded Foods") or as food.csv does, case and accents
// aside.
std::optional<DataType> dataTypeTyped(std::string_view name);
// "SR Legacy, Foundation, FNDDS or Branded".
std::string dataTypesShown();

// The six values, in the order of the food records.
enum Value { Energy, Fat, Fiber, Protein, Sugar, Carbs };
constexpr int kValues = 6;

struct Choice {
    // Only foods whose description has, for each word of these texts, a word
    // that begins so, in any order, case and accents aside: "creme" finds
    // "Crème", "oat" finds "Oats" but neither "goat" nor "coated". A word is
    // a run of letters and digits.
    std::vector<std::string> match;
    // Only these data types; all four when empty.
    std::vector<DataType> types;
};

struct TableFood {
    uint32_t fdcId = 0;
    DataType type = DataType::SrLegacy;
    std::string description;        // UTF-8, as the table gives it
    std::string category;           // the USDA category's description; empty where none
    int64_t categoryId = -1;        // food_category_id; -1 where none
    std::array<double, kValues> per100g{};
    std::array<bool, kValues> has{};
    Serving serving;                // see serving.h
};

struct Tables {
    std::vector<TableFood> foods;   // in the order of food.csv
    uint64_t rows = 0;              // rows read, of every table
};

// Rows read and foods kept so far, now and then while the tables are read.
using Progress = std::function<void(const std::string& table, uint64_t rows, size_t foods)>;

// The foods of `source` that `choice` keeps. Nothing, with one line in
// `problem` naming the table and the row, for a source that is not a
// FoodData Central table set (see csvtable.h and tablesource.h for the
// faults), or whose nutrient.csv gives one of the six ids another name or
// unit.
std::optional<Tables> readTables(TableSource& source, const Choice& choice, const Progress& progress,
                                 std::string& problem);

// The words of `text` as --match takes them, case and accents folded: "Pâté,
// 3.25%" gives "pate", "3", "25".
std::vector<std::string> matchWords(std::string_view text);

}

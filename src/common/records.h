#pragma once
// The diary's plain records. They are held by shared_ptr because lists share
// them: the same food may sit in both food lists, a meal and a window at once,
// so nothing changes a stored item in place; an edit stores a new copy.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "common/sharedtext.h"

// Arrays numbered from 0 with an upper bound: a vector of ubound + 1 entries.
// Redim keeps the entries up to the new bound and gives new ones the empty value
// (nullptr, 0 or "").
template <class T>
int UBound(const std::vector<T>& v) { return static_cast<int>(v.size()) - 1; }
template <class T>
void Redim(std::vector<T>& v, int ubound) { v.resize(ubound < 0 ? 0 : static_cast<size_t>(ubound) + 1); }

class foodItem;
using foodItemPtr = std::shared_ptr<foodItem>;

class foodItem {
public:
    // Laid out without padding: a diary holds many thousands of these.
    double kiloCalories = 0;
    double fatGrams = 0;
    double fiberGrams = 0;
    double protienGrams = 0;
    double sugarGrams = 0;
    double carbGrams = 0;
    double servSizPart = 0;        // 0, 0.125, 0.25, 0.33, 0.5, 0.66, 0.75
    double servings = 0;           // 1.0 after init()
    SharedText measureTyp;         // "cup", "tbs", "tsp", "item", "oz", "g"
    SharedText name;
    SharedText servSizPartTxt;     // "0", "1/8", "1/4", "1/3", "1/2", "2/3", "3/4"
    int32_t servSizWhole = 0;
    int32_t foodTypIndex = 0;      // category id, not a display position

    void init();
    // A new item carrying every field of source (servings included). The receiver
    // is not read. A null source raises NilObjectException.
    foodItemPtr copyItem(const foodItemPtr& source) const;
};

// One meal of a day: its entries and its count, as references into the day.
template <class Entries, class Count>
struct MealOf {
    Entries& entries;
    Count& count;

    // How many entries can be read: the count, or fewer when the list is shorter.
    int32_t readable() const { return count < UBound(entries) ? count : UBound(entries); }
    // Entry i (1..count) when the list holds it, otherwise nullptr.
    foodItemPtr at(int32_t i) const { return i >= 1 && i <= readable() ? entries[i] : nullptr; }
};
using Meal = MealOf<std::vector<foodItemPtr>, int32_t>;
using ConstMeal = MealOf<const std::vector<foodItemPtr>, const int32_t>;

// One day: four meals. Entries 1..count hold the foods; entry 0 is a placeholder
// that is never shown, read or saved. The count, not the size, says how many.
// Meals are numbered 0..3 (morning, midday, evening, snack), the order of the
// day's files and windows, and named by the keys "morning", "midday", "evening"
// and "snack".
class foodLogDay {
public:
    static constexpr int kMeals = 4;
    using MealEntries = std::array<std::vector<foodItemPtr>, kMeals>;
    using MealCounts = std::array<int32_t, kMeals>;

    // An empty day: each meal only its entry 0 (nullptr).
    foodLogDay() = default;
    // A day that takes these meals and counts, by meal number.
    foodLogDay(MealEntries&& meals, const MealCounts& counts);

    // The number of the meal a key names; -1 for any other text.
    static int mealNumber(const std::string& key);
    static const char* mealKey(int m);   // m in 0..3

    // Meal m (0..3) of this day.
    Meal meal(int m);
    ConstMeal meal(int m) const;
    // The meal a key names; nullopt for another key.
    std::optional<Meal> meal(const std::string& key);
    std::optional<ConstMeal> meal(const std::string& key) const;

    std::vector<foodItemPtr> morning = std::vector<foodItemPtr>(1);
    std::vector<foodItemPtr> midday = std::vector<foodItemPtr>(1);
    std::vector<foodItemPtr> evening = std::vector<foodItemPtr>(1);
    std::vector<foodItemPtr> snack = std::vector<foodItemPtr>(1);
    int32_t morningCount = 0;
    int32_t middayCount = 0;
    int32_t eveningCount = 0;
    int32_t snackCount = 0;
};
using foodLogDayPtr = std::shared_ptr<foodLogDay>;

// One month of the food log: days 0..31 (day 0 exists and is saved; no date uses it).
class foodLogMnth {
public:
    std::vector<foodLogDayPtr> theDay = std::vector<foodLogDayPtr>(32);
};
using foodLogMnthPtr = std::shared_ptr<foodLogMnth>;

// One month of whole-pound weights, days 0..31; 0 means no weight that day.
class WtLogMnth {
public:
    std::vector<int32_t> theDay = std::vector<int32_t>(32, 0);
};
using WtLogMnthPtr = std::shared_ptr<WtLogMnth>;

#pragma once
// One way for tests to make a food: a named item after init() (one serving,
// every other field empty), with only the fields a case cares about set.
//   foodItemPtr f = TestSupport::Food("Rice").kcal(200).measure("cup");
#include <memory>
#include <string>
#include "common/records.h"

namespace TestSupport {

class Food {
public:
    explicit Food(const std::string& name) { item_.init(); item_.name = name; }

    Food& kcal(double v) { item_.kiloCalories = v; return *this; }
    Food& fat(double v) { item_.fatGrams = v; return *this; }
    Food& fiber(double v) { item_.fiberGrams = v; return *this; }
    Food& protein(double v) { item_.protienGrams = v; return *this; }
    Food& sugar(double v) { item_.sugarGrams = v; return *this; }
    Food& carbs(double v) { item_.carbGrams = v; return *this; }
    Food& measure(const std::string& v) { item_.measureTyp = v; return *this; }
    // One serving's size: whole units plus a fraction and the fraction's text.
    Food& size(int32_t whole, double part, const std::string& partText)
    {
        item_.servSizWhole = whole;
        item_.servSizPart = part;
        item_.servSizPartTxt = partText;
        return *this;
    }
    Food& servings(double v) { item_.servings = v; return *this; }
    Food& category(int32_t id) { item_.foodTypIndex = id; return *this; }

    foodItemPtr ptr() const { return std::make_shared<foodItem>(item_); }
    operator foodItemPtr() const { return ptr(); }

private:
    foodItem item_;
};

}

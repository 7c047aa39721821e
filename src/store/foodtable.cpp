/*
 * Parses the tab-separated default food table into a food list. parseFoodTable splits the text
 * into lines, skips blank lines, '#' lines and a first-line heading, and hands each remaining line
 * to parseLine, which checks all eleven columns and fills one foodItem. The first bad line stops
 * the parse, naming its line number and the reason. The caller's list is replaced only when every
 * line is good, with a blank item in entry 0 as in the stored food lists.
 */
#include "store/foodtable.h"
#include <cmath>
#include <sstream>
#include "platform/core/text.h"

namespace {

constexpr int kBuiltInCategories = 25;
const char* const kMeasures[] = {"cup", "tbs", "tsp", "item", "oz", "g"};
// Each text must match a column exactly, and its value is what servSizPart gets; "1/3" gives 0.33.
const struct { const char* text; double value; } kFractions[] = {
    {"0", 0.0}, {"1/8", 0.125}, {"1/4", 0.25}, {"1/3", 0.33}, {"1/2", 0.5}, {"2/3", 0.66}, {"3/4", 0.75}};

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        // Empty fields are kept: "a\t\tb" gives "a", "" and "b", a trailing tab gives a last empty
        // field, and an empty line gives one empty field.
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

bool wholeNumber(const std::string& s, int low, int high, int32_t& out)
{
    if (!IsNumeric(s))
        return false;
    double v = Val(s);
    // The bounds are inclusive and fractions are refused: "24" passes for the category, "2.5" and
    // "25" do not.
    if (v != std::floor(v) || v < low || v > high)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

std::string parseLine(const std::string& line, foodItem& item)
{
    const auto f = splitTabs(line);
    // Exactly eleven fields are needed, so an extra trailing tab also fails, e.g. "expected 11
    // columns, found 12".
    if (f.size() != 11)
        return "expected 11 columns, found " + std::to_string(f.size());
    item.name = f[0];
    if (item.name.empty() || item.name.size() > kMaxStoredText)
        return "the name must have 1 to 255 bytes";
    if (!wholeNumber(f[1], 0, kBuiltInCategories - 1, item.foodTypIndex))
        return "the category id must be 0 to 24";
    item.measureTyp = f[2];
    bool known = false;
    for (const char* m : kMeasures)
        known = known || item.measureTyp == m;
    if (!known)
        return "unknown measure " + Quoted(f[2]);
    if (!wholeNumber(f[3], 0, 32767, item.servSizWhole))
        return "the whole serving must be a whole number";
    item.servSizPartTxt = f[4];
    known = false;
    for (const auto& fr : kFractions) {
        // The texts differ from each other, so at most one entry matches.
        if (item.servSizPartTxt == fr.text) {
            item.servSizPart = fr.value;
            known = true;
        }
    }
    if (!known)
        return "unknown serving fraction " + Quoted(f[4]);
    // The order follows columns 6 to 11, and the message counts columns from 1, so i = 0 is column
    // 6, the calories.
    double* nutrients[] = {&item.kiloCalories, &item.fatGrams, &item.fiberGrams,
                           &item.protienGrams, &item.sugarGrams, &item.carbGrams};
    for (int i = 0; i < 6; ++i) {
        const std::string& s = f[5 + i];
        if (!IsNumeric(s) || !std::isfinite(Val(s)) || Val(s) < 0)
            return "column " + std::to_string(6 + i) + " must be a number of 0 or more";
        *nutrients[i] = Val(s);
    }
    return {};
}

}

bool parseFoodTable(const std::string& text, std::vector<foodItemPtr>& list, std::string& error)
{
    // Entry 0 is a blank item, so the foods take indices 1..n.
    std::vector<foodItemPtr> fresh(1, std::make_shared<foodItem>());
    fresh[0]->init();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // A CR left by CRLF line ends is dropped before the line is checked.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || (number == 1 && line.rfind("name\t", 0) == 0))
            continue;
        auto item = std::make_shared<foodItem>();
        item->init();
        std::string problem = parseLine(line, *item);
        if (!problem.empty()) {
            error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
        fresh.push_back(item);
    }
    // The limit of 32767 foods is checked after all lines are read, and it leaves the caller's
    // list untouched.
    if (fresh.size() - 1 > 32767) {
        error = "more than 32767 foods";
        return false;
    }
    list = std::move(fresh);
    return true;
}

#include "foods/serving.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include "common/helpers.h"
#include "common/typedname.h"
#include "platform/core/text.h"

namespace Foods {

namespace {

constexpr double kNear = 1.5;              // a counted portion this near an NLEA serving wins
constexpr double kFewestGrams = 25, kMostGrams = 500, kMostKcal = 700;   // a counted serving
constexpr double kMeasureKcal = 150, kLeastReference = 30, kMostReference = 250;
constexpr size_t kMostCountedBytes = 80;   // the words a name keeps of a counted portion

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == ','; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

bool hasLetter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
}

// The number at the start of `text` ("1", "1.5", "2.5e-1"), taken off it,
// read as Val reads one; nothing where none. An exponent is the number's:
// "1e300 cup" is that many cups, never 1 of "e300 cup". `exponent` says
// whether it had one.
std::optional<double> digitsAt(std::string_view& text, bool* exponent = nullptr)
{
    const size_t end = NumberEnd(text);
    if (end == 0)
        return std::nullopt;
    if (exponent)
        *exponent = text.substr(0, end).find_first_of("eE") != std::string_view::npos;
    const double value = Val(std::string(text.substr(0, end)));
    text.remove_prefix(end);
    return value;
}

// The amount at the start of a description ("1", "1.5", "1/2", "1 1/2"),
// taken off it; nothing where it is none a person writes: a fraction over
// nothing, or a fraction or a mixed number with an exponent in any of its
// numbers ("1e2 1/2", "1/2e0", "1 1e0/2"), as only a lone number takes one.
std::optional<double> leadingAmount(std::string_view& text)
{
    std::string_view rest = trimmed(text);
    bool exponent = false;
    std::optional<double> amount = digitsAt(rest, &exponent);
    if (!amount)
        return std::nullopt;
    const auto over = [](std::string_view& at, double& value) {
        std::string_view after = at.substr(1);
        bool exponent = false;
        const std::optional<double> below = digitsAt(after, &exponent);
        if (!below || !(*below > 0) || exponent)
            return false;
        value /= *below;
        at = after;
        return true;
    };
    if (!rest.empty() && rest.front() == '/') {
        if (exponent || !over(rest, *amount))
            return std::nullopt;
    } else if (rest.size() > 1 && rest.front() == ' ' && digit(rest[1])) {
        std::string_view part = rest.substr(1);
        bool inPart = false;
        std::optional<double> top = digitsAt(part, &inPart);
        double fraction = top.value_or(0);
        if (top && !part.empty() && part.front() == '/') {
            if (exponent || inPart || !over(part, fraction))
                return std::nullopt;
            *amount += fraction;
            rest = part;
        }
    }
    text = rest;
    return amount;
}

// The program's fraction row for a fraction of a whole; -1 for none of them.
int fractionRow(double part)
{
    static const double kParts[] = {0, 1.0 / 8, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 3.0 / 4};
    for (int row = 0; row < 7; ++row)
        if (std::fabs(part - kParts[row]) < 0.01)
            return row;
    return -1;
}

bool fluidOunces(std::string_view words)
{
    const std::string text = TypedName::AsciiLower(trimmed(words));
    for (const char* name : {"fl oz", "fl. oz", "floz", "fluid ounce"})
        if (text.rfind(name, 0) == 0)
            return true;
    return false;
}

bool nleaServing(std::string_view words)
{
    return TypedName::AsciiLower(trimmed(words)).rfind("nlea serving", 0) == 0;
}

// What a counted portion is called: its words before any remark in
// parentheses ("medium (7\" to 7-7/8\" long)" -> "medium").
std::string countedWords(std::string_view words)
{
    std::string_view shown = trimmed(words.substr(0, words.find('(')));
    if (shown.empty())
        shown = trimmed(words);
    return CapBytes(std::string(shown), kMostCountedBytes);
}

// A weight a serving can have: more than nothing and less than the largest
// (a table's 1e200 g is no portion anyone eats).
bool weighs(double grams)
{
    return grams > 0 && grams < kServingGramsBelow;
}

// The serving a portion can be; nothing where it can be none.
std::optional<Serving> servingAs(const Portion& portion)
{
    if (!weighs(portion.grams))
        return std::nullopt;
    Serving serving;
    serving.grams = portion.grams;
    if (fluidOunces(portion.words)) {
        // From 2 fl oz on in cups (8 to the cup), below in tablespoons.
        const bool cups = portion.amount >= 2 && shownAmount(portion.amount / 8, serving.whole, serving.fraction);
        if (cups)
            serving.measure = "cup";
        else if (shownAmount(portion.amount * 2, serving.whole, serving.fraction))
            serving.measure = "tbs";
        else
            return std::nullopt;
        return serving;
    }
    serving.measure = measureOfUnit(portion.words);
    if (serving.measure.empty() || !shownAmount(portion.amount, serving.whole, serving.fraction))
        return std::nullopt;
    if (serving.measure == "item")
        serving.counted = Globals::amountText(serving.whole, Globals::fractionText(serving.fraction)) + " " +
                          countedWords(portion.words);
    return serving;
}

// How far apart two weights are: by their ratio, half as far as twice.
double distance(double grams, double reference)
{
    return std::fabs(std::log(grams / reference));
}

// The nearest to `reference` of the servings `fits` takes; the earlier of two as near.
template <typename Fits>
const Serving* nearest(const std::vector<Serving>& servings, double reference, Fits fits)
{
    const Serving* best = nullptr;
    for (const Serving& s : servings)
        if (fits(s) && (!best || distance(s.grams, reference) < distance(best->grams, reference)))
            best = &s;
    return best;
}

const Serving* withNlea(const std::vector<Serving>& servings, double nlea)
{
    const Serving* counted = nearest(servings, nlea, [&](const Serving& s) {
        return !s.counted.empty() && distance(s.grams, nlea) <= std::log(kNear);
    });
    return counted ? counted : nearest(servings, nlea, [](const Serving&) { return true; });
}

const Serving* withoutNlea(const std::vector<Serving>& servings, double kcalPer100g)
{
    const auto first = [&](const char* measure) -> const Serving* {
        for (const Serving& s : servings)
            if (s.measure == measure)
                return &s;
        return nullptr;
    };
    if (first("tsp"))
        return first("tbs") ? first("tbs") : first("tsp");

    const auto kcal = [&](const Serving& s) { return s.grams * std::max(0.0, kcalPer100g) / 100; };
    const auto notTooMuch = [&](const Serving& s) {
        return s.counted.empty() || (s.grams <= kMostGrams && kcal(s) <= kMostKcal);
    };
    std::vector<const Serving*> counted;
    for (const Serving& s : servings)
        if (!s.counted.empty() && s.grams >= kFewestGrams && notTooMuch(s))
            counted.push_back(&s);
    if (!counted.empty()) {
        std::stable_sort(counted.begin(), counted.end(),
                         [](const Serving* a, const Serving* b) { return a->grams < b->grams; });
        return counted[counted.size() / 2];
    }

    const double reference = kcalPer100g > 0
                                 ? std::clamp(kMeasureKcal * 100 / kcalPer100g, kLeastReference, kMostReference)
                                 : kMostReference;
    return nearest(servings, reference, notTooMuch);
}

}

bool shownAmount(double amount, int32_t& whole, int& fraction)
{
    if (!(amount > 0) || amount >= 10000)
        return false;
    whole = static_cast<int32_t>(std::floor(amount + 0.01));
    fraction = fractionRow(std::max(0.0, amount - whole));
    if (fraction < 0 && amount - whole > 0.99) {   // just under the next whole
        ++whole;
        fraction = 0;
    }
    return fraction >= 0 && (whole > 0 || fraction > 0) && whole < 10000;
}

std::string measureOfUnit(std::string_view words)
{
    // The first word: "cup, chopped", "large (8\" long)", "tbsp".
    const size_t end = std::min(words.find_first_of(" ,(."), words.size());
    const std::string word = TypedName::AsciiLower(words.substr(0, end));
    if (word.empty() || !(word[0] >= 'a' && word[0] <= 'z'))
        return {};
    // Ounces weigh what they say, whatever they were weighed of
    // ("3 oz (Yield from 1 cooked roast)").
    if (word == "oz" || word == "ounce" || word == "ounces")
        return "oz";
    // A yield records weights before and after cooking or trimming, not a
    // portion ("unit (yield from 1 lb ready-to-cook chicken)").
    if (TypedName::AsciiLower(words).find("yield") != std::string::npos)
        return {};
    static const std::map<std::string, std::string> kMeasures = {
        {"cup", "cup"}, {"cups", "cup"}, {"tbsp", "tbs"}, {"tbs", "tbs"}, {"tablespoon", "tbs"},
        {"tablespoons", "tbs"}, {"tsp", "tsp"}, {"teaspoon", "tsp"}, {"teaspoons", "tsp"},
    };
    if (const auto m = kMeasures.find(word); m != kMeasures.end())
        return m->second;
    // Weights and volumes the program has no measure for, and units that
    // name no portion: Foundation Foods' yields, SR Legacy's "NLEA serving",
    // FNDDS's "Quantity not specified" and "Guideline amount per ...".
    static const char* const kNoMeasure[] = {
        "fl", "floz", "fluid", "lb", "lbs", "pound", "pounds", "g", "gram", "grams", "kg", "mg", "ml",
        "milliliter", "milliliters", "l", "liter", "liters", "litre", "quart", "quarts", "qt", "pint", "pints",
        "pt", "gallon", "gallons", "gal", "cubic", "cc", "cm", "inch", "inches", "undetermined", "dash", "pinch",
        "drop", "drops", "paired", "dripping", "orig", "nlea", "quantity", "guideline",
    };
    for (const char* other : kNoMeasure)
        if (word == other)
            return {};
    // Anything else is counted: "large", "slice", "piece", "each", "banana".
    return "item";
}

Portion portionOf(double amount, std::string_view unitName, std::string_view description,
                  std::string_view modifier, double grams)
{
    Portion portion;
    portion.amount = amount;
    portion.grams = grams;
    const bool modifierSays = hasLetter(modifier);
    if (!trimmed(unitName).empty() && TypedName::AsciiLower(trimmed(unitName)) != "undetermined") {
        portion.words = std::string(trimmed(unitName));
        if (modifierSays)
            portion.words += ", " + std::string(trimmed(modifier));
    } else if (hasLetter(description)) {
        std::string_view words = description;
        if (const std::optional<double> leading = leadingAmount(words))
            portion.amount = *leading;
        portion.words = std::string(trimmed(words));
    } else if (modifierSays) {
        portion.words = std::string(trimmed(modifier));
    }
    return portion;
}

Serving servingOf(const std::vector<Portion>& portions, double kcalPer100g)
{
    std::optional<double> nlea;
    std::vector<Serving> servings;
    for (const Portion& p : portions) {
        if (nleaServing(p.words)) {
            if (!nlea && weighs(p.grams))
                nlea = p.amount > 0 ? p.grams / p.amount : p.grams;
            continue;
        }
        if (std::optional<Serving> s = servingAs(p))
            servings.push_back(std::move(*s));
    }
    const Serving* chosen = nlea ? withNlea(servings, *nlea) : withoutNlea(servings, kcalPer100g);
    return chosen ? *chosen : Serving();
}

std::string servedName(std::string_view description, const Serving& serving)
{
    std::string suffix;
    if (!serving.counted.empty())
        suffix = " (" + serving.counted + ", " + Str(std::round(serving.grams * 10) / 10) + " g)";
    if (suffix.size() >= kMaxStoredText)   // a serving no name can show
        suffix.clear();
    return CapBytes(std::string(description), kMaxStoredText - suffix.size()) + suffix;
}

}

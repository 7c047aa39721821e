#include "store/weightedits.h"

#include "store/userdata.h"

namespace WeightEdits {

namespace {

std::vector<int32_t>* daysOf(userData& store, int32_t month)
{
    if (month < 1 || month > 12 || static_cast<size_t>(month) >= store.WtLog.size())
        return nullptr;
    const WtLogMnthPtr& mnth = store.WtLog[static_cast<size_t>(month)];
    if (!mnth || mnth->theDay.size() != 32)
        return nullptr;
    return &mnth->theDay;
}

// Applies `edit` to the month's days and saves; on failure the days as they
// were go back (before a file found other than read is read again).
template <class Edit>
bool editAndSave(userData& store, int32_t month, Edit edit)
{
    // A month not read is never saved over its file, nor changed.
    if (!store.knowWeightMonth(month))
        return false;
    std::vector<int32_t>* days = daysOf(store, month);
    if (!days)
        return false;
    const std::vector<int32_t> before = *days;
    edit(*days);
    // The save may have replaced nothing, but the month object is the same one.
    return store.saveWtLogMonth(month, [&] {
        if (std::vector<int32_t>* now = daysOf(store, month))
            *now = before;
    });
}

}

std::optional<int32_t> weightOfText(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return 0;
    const size_t last = text.find_last_not_of(' ');
    const std::string digits = text.substr(first, last - first + 1);
    if (digits.size() > 3)
        return std::nullopt;
    int32_t weight = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        weight = weight * 10 + (c - '0');
    }
    return weight;
}

bool saveDayWeight(userData& store, int32_t month, int32_t day, int32_t weight)
{
    if (weight < 0 || weight > kMaxWeight || day < 1 || day > 31)
        return false;
    return editAndSave(store, month, [&](std::vector<int32_t>& days) { days[static_cast<size_t>(day)] = weight; });
}

bool clearMonth(userData& store, int32_t month)
{
    return editAndSave(store, month, [](std::vector<int32_t>& days) {
        for (size_t d = 1; d <= 31; ++d)
            days[d] = 0;
    });
}

}

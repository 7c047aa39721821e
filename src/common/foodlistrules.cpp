/*
 * Implements the two window-free rules of the food list: which keys a number field swallows, and
 * writing a list box's shown order back into a food list. Neither keeps any state between calls.
 */
#include "common/foodlistrules.h"

#include <algorithm>
#include "platform/core/text.h"

namespace FoodListRules {

bool NumberKeySwallowed(const std::string& key, bool allowKey, bool takesPoint)
{
    const int c = KeyCode(key);
    if (c == 9 || c == 8 || c == 28 || c == 29)
        return false;
    if (!allowKey)
        return true;
    if (key == ".")
        return !takesPoint;
    if (c == '0')
        return false;
    return !IsNumeric(key);
}

bool WriteShownOrder(std::vector<foodItemPtr>& list, int32_t count, const std::vector<int32_t>& shown)
{
    // The count is cut to the list's upper bound, so a count larger than the list cannot let a
    // position index past its end.
    count = std::min<int32_t>(count, UBound(list));
    for (const int32_t p : shown)
        if (p < 1 || p > count)
            return false;
    std::vector<int32_t> targets = shown;
    std::sort(targets.begin(), targets.end());
    // The items are gathered before any write, because writing in place would read entries already
    // overwritten.
    std::vector<foodItemPtr> items;
    items.reserve(shown.size());
    for (const int32_t p : shown)
        items.push_back(list[p]);
    // Example: shown {5, 2, 3} sorts to targets {2, 3, 5}, so item 5 goes to 2, item 2 to 3 and
    // item 3 to 5.
    for (size_t k = 0; k < targets.size(); ++k)
        list[targets[k]] = items[k];
    return true;
}

}

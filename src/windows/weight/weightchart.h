#pragma once
// What a weight chart window does with its grid chart, apart from showing it:
// laying the chart out for a chart code (1: the month of the date, 3: that month
// and the two before it), copying the weights from the store, checking their
// range, and the texts of its two messages.
#include <cstdint>
#include <string>
#include "windows/weight/gridchart.h"

class userData;

namespace WeightChart {

constexpr int32_t kOneMonth = 1;
constexpr int32_t kThreeMonths = 3;

// Grid size, row and label settings, titles, the three-month marker and the
// months shown. Another code keeps the grid and its settings as they were.
void layOut(GridChart& chart, int32_t code, const Date& date);

// Copies the weights of the chart's month (or three months) from the store.
// A month of the store's year that was not read is read again first (its
// file may have been mended since). A month of the year before is read from
// that year's file, all in one visit; the store then ends on the date's year
// with its twelve months read again. A month whose weights could not be read
// is named in the chart's title, so that its empty days are not taken for
// days without a weight.
void collect(GridChart& chart, userData& store, const Date& date);
// The same from what the store holds now, reading nothing, for the chart to
// show before any read can say why a month was not read: a month of the
// year before shows no weight yet, and is not named.
void collectKnown(GridChart& chart, const userData& store, const Date& date);

// The range check for the chart's layout; the weights fit when entry 0 is 1 or more.
GridChart::CheckResult check(GridChart& chart);
inline bool fits(const GridChart::CheckResult& result) { return result[0] >= 1; }

// "Data Range is Too Large" with the days and months of the lightest and the
// heaviest weight.
std::string rangeMessage(const GridChart& chart, const GridChart::CheckResult& result);

// The question before a month's weights are cleared.
std::string clearQuestion(const std::string& monthName, int32_t year);

}

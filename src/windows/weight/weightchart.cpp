#include "windows/weight/weightchart.h"

#include <array>

#include "platform/core/text.h"
#include "store/userdata.h"

namespace WeightChart {

namespace {

int32_t storedWeight(const userData& store, int32_t month, int32_t day)
{
    if (month < 1 || month > 12 || static_cast<size_t>(month) >= store.WtLog.size())
        return 0;
    const WtLogMnthPtr& mnth = store.WtLog[static_cast<size_t>(month)];
    if (!mnth || day < 0 || static_cast<size_t>(day) >= mnth->theDay.size())
        return 0;
    return mnth->theDay[static_cast<size_t>(day)];
}

// "March 2010" where that month of the store was not read, for the title.
std::string unreadMonth(const userData& store, int32_t month, int32_t year)
{
    return store.weightMonthRead(month) == FileRead::NotRead ? Date::MonthName(month) + " " + Str(year) : "";
}

// The title names the months not read, and is empty once every month is read.
void sayNotRead(GridChart& chart, const std::string& months)
{
    chart.chartTitle = months.empty() ? std::string() : "The weights of " + months + " could not be read";
}

void collectOneMonth(GridChart& chart, const userData& store, int32_t month)
{
    for (int32_t d = 1; d <= std::min(chart.ColumnCount, 31); ++d)
        chart.weightData[0][static_cast<size_t>(d)] = storedWeight(store, month, d);
}

// Copies slot k's month from the store; "March 2010" where the store did
// not read it, else "".
std::string copySlot(GridChart& chart, const userData& store, size_t k, bool held = true)
{
    const int32_t month = chart.dataMonth[k], year = chart.dataYear[k];
    for (int32_t d = 1; d <= GridChart::findMonthDays(month, year); ++d)
        chart.weightData[k][static_cast<size_t>(d)] = held ? storedWeight(store, month, d) : 0;
    return held ? unreadMonth(store, month, year) : "";
}

void sayNotRead(GridChart& chart, const std::array<std::string, 4>& unread)
{
    std::string months;
    for (size_t k = 1; k <= 3; ++k)
        if (!unread[k].empty())
            months += (months.empty() ? "" : ", ") + unread[k];
    sayNotRead(chart, months);
}

// The three months' weights as the store holds them now, reading nothing: a
// month of another year than the date's is not held, and shows no weight.
void collectThreeKnown(GridChart& chart, const userData& store, const Date& date)
{
    std::array<std::string, 4> unread;
    for (size_t k = 1; k <= 3; ++k)
        unread[k] = copySlot(chart, store, k, chart.dataYear[k] == date.Year());
    sayNotRead(chart, unread);
}

void collectThreeMonths(GridChart& chart, userData& store, const Date& date)
{
    std::array<std::string, 4> unread;
    std::array<bool, 4> otherYear{};
    bool visit = false;
    for (size_t k = 1; k <= 3; ++k)
        visit |= otherYear[k] = chart.dataYear[k] != date.Year();
    if (visit) {
        // The months before a January or February, in one visit to the year
        // before; then the date's year again, every month read.
        store.changeWeightYear(date.Year() - 1);
        for (size_t k = 1; k <= 3; ++k) {
            if (otherYear[k]) {
                store.readWtLogMonth(chart.dataMonth[k]);
                unread[k] = copySlot(chart, store, k);
            }
        }
        store.changeWeightYear(date.Year());
        for (int32_t m = 1; m <= 12; ++m)
            store.readWtLogMonth(m);
    } else {
        // A month not read is read again: its file may have been mended since.
        for (size_t k = 1; k <= 3; ++k)
            if (store.weightMonthRead(chart.dataMonth[k]) == FileRead::NotRead)
                store.readWtLogMonth(chart.dataMonth[k]);
    }
    for (size_t k = 1; k <= 3; ++k)
        if (!otherYear[k])
            unread[k] = copySlot(chart, store, k);
    sayNotRead(chart, unread);
}

}

void layOut(GridChart& chart, int32_t code, const Date& date)
{
    chart.chartTitle.clear();
    if (code == kOneMonth) {
        chart.DefineGrid(30, 31);
        chart.yDataGridRatio = 2;
    } else if (code == kThreeMonths) {
        chart.DefineGrid(30, 92);
        chart.xShowLabelFactor = 4;
        chart.yDataGridRatio = 2;
    }
    chart.setMonthString(date);
    chart.xAxisTitle = chart.monthString;
    chart.weightData[0][0] = 0;
    if (chart.ColumnCount != 92)
        return;
    chart.weightData[0][0] = GridChart::kThreeMonthMarker;
    const int32_t M = date.Month(), Y = date.Year();
    const int32_t months[3] = {(M + 9) % 12 + 1, (M + 10) % 12 + 1, M};
    const std::string gaps[3] = {"", std::string(26, ' '), std::string(31, ' ')};
    for (size_t k = 1; k <= 3; ++k) {
        chart.dataMonth[k] = months[k - 1];
        chart.dataYear[k] = months[k - 1] > M ? Y - 1 : Y;
        chart.setInteger2Month(chart.dataMonth[k]);
        chart.xAxisTitle = (k == 1 ? "" : chart.xAxisTitle + gaps[k - 1]) + chart.monthString;
    }
}

void collectKnown(GridChart& chart, const userData& store, const Date& date)
{
    if (chart.weightData[0][0] == GridChart::kThreeMonthMarker) {
        collectThreeKnown(chart, store, date);
        return;
    }
    collectOneMonth(chart, store, date.Month());
    sayNotRead(chart, unreadMonth(store, date.Month(), date.Year()));
}

void collect(GridChart& chart, userData& store, const Date& date)
{
    if (chart.weightData[0][0] == GridChart::kThreeMonthMarker) {
        collectThreeMonths(chart, store, date);
        return;
    }
    // A month not read is read again: its file may have been mended since.
    if (store.weightMonthRead(date.Month()) == FileRead::NotRead)
        store.readWtLogMonth(date.Month());
    collectKnown(chart, store, date);
}

GridChart::CheckResult check(GridChart& chart)
{
    return chart.weightData[0][0] == GridChart::kThreeMonthMarker ? chart.checkData2() : chart.checkData1();
}

std::string rangeMessage(const GridChart& chart, const GridChart::CheckResult& result)
{
    auto monthOf = [&](int32_t entry) {
        if (chart.weightData[0][0] != GridChart::kThreeMonthMarker)
            return Date::MonthName(entry);
        return entry >= 1 && entry <= 3 ? Date::MonthName(chart.dataMonth[static_cast<size_t>(entry)]) : "";
    };
    const std::string cr = Chr(13);
    return "Data Range is Too Large" + cr + "Please Check for Input Errors" + cr + cr +
           "Min Data Point found on Day: " + Str(result[1]) + cr + "  Month:  " + monthOf(result[3]) + cr +
           "Max Data Point found on Day: " + Str(result[2]) + cr + "  Month:  " + monthOf(result[4]);
}

std::string clearQuestion(const std::string& monthName, int32_t year)
{
    const std::string cr = Chr(13);
    return "This action will DELETE all WEIGHT data for " + cr + "the MONTH of " + monthName + ",  " + Str(year) +
           " from your Data File." + cr + cr + "Do you wish to continue ?" + cr + cr +
           "NOTE: To delete individual days; change to that data and enter a zero.";
}

}

#pragma once
// The model of the weight grid chart and its drawing: a grid whose rows are
// steps of pounds (the bottom grid line at minYValue) and whose columns are
// days, the weights to show (weightData) and the marks they give (GridData).
//
// weightData[0][d] holds day d of a one-month chart; on a three-month chart
// weightData[0][0] is 999 and slots 1..3 hold the three months, oldest first,
// with their months and years in dataMonth / dataYear. A weight of 0 or less is
// no weight. Marks are placed at every drawing, so every drawing shows the
// weights as they stand; DefineGrid and clearTheChart empty the marks.
//
// Drawing takes the surface's Width and Height as the chart's size (565 x 500
// in the chart window): the grid starts at (30, 30), cells are
// Int((W - 30) / columns) wide and Int((H - 60) / rows) high. The chart's
// title is centred over the grid on the line of the axis title, clear of it
// and inside the chart; one too long for that room is drawn smaller, whole.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include <QColor>
#include "platform/core/date.h"

class Graphics;

class GridChart {
public:
    enum class Mark { None, Whole, High, Low };
    using CheckResult = std::array<int32_t, 5>;
    static constexpr int32_t kThreeMonthMarker = 999;

    virtual ~GridChart() = default;

    int32_t ColumnCount = 0;
    int32_t RowCount = 0;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    QColor ColorOn = QColor(0, 0, 0);
    QColor ColorOff = QColor(0, 0, 0);
    std::vector<std::vector<Mark>> GridData = std::vector<std::vector<Mark>>(1, std::vector<Mark>(1));
    int32_t yShowLabelFactor = 0;
    int32_t minYValue = 0;
    std::string chartTitle;
    std::string yAxisTitle;
    std::string xAxisTitle;
    int32_t xDataGridRatio = 0;
    int32_t xShowLabelFactor = 0;
    int32_t yDataGridRatio = 0;
    std::array<std::array<int32_t, 32>, 4> weightData{};
    bool limitData = false;
    std::string monthString;
    int32_t day1Offset = 0;
    int32_t gridCellHorizontal = 0;
    std::array<int32_t, 4> dataMonth{};
    std::array<int32_t, 4> dataYear{};
    Date myWeightDate;

    // What the chart starts with: a 30 x 31 grid, the pound range from 100 and
    // three sample weights that the chart's set-up replaces.
    void setDefaults();
    // Draws the whole chart on g.
    void DrawGrid(Graphics& g);
    // Sets the grid size and empties every mark; the next drawing shows it.
    void DefineGrid(int32_t rows, int32_t cols);

    // Brings the marks in line with the weights (one month, or three).
    void populateGridData();
    void populateGridData2();
    // Empties the other marks of the column.
    void clearOldColumnData(int32_t row, int32_t column);
    // Forgets every weight and mark (the marker stays) and redraws at once.
    void clearTheChart();

    // Range checks: move minYValue when a weight lies off the 30 rows. Entry 0
    // is the bound when every weight fits, else 0; entries 1 and 2 the days of
    // the lightest and heaviest weight; entries 3 and 4 their months (the
    // chart date's month) or, for three months, their month slots.
    CheckResult checkData1();
    CheckResult checkData2();

    void setMonthString(const Date& d);
    // Months outside 1..12 leave monthString as it was.
    void setInteger2Month(int32_t month);
    // Days of the month in that year; 0 for a month outside 1..12.
    static int32_t findMonthDays(int32_t month, int32_t year);
    // The columns before the month of column gridCellHorizontal (three months).
    void findDay1Offset();

    Mark markAt(int32_t row, int32_t column) const;

protected:
    // Draws the chart at once on the surface it is shown on; nothing here.
    virtual void drawNow() {}

private:
    // The chart's title on its line, `centre` the middle of the grid.
    void drawTitle(Graphics& g, double centre, int32_t baseline) const;
    void placeWeight(int32_t weight, int32_t column);
    CheckResult checkSlots(int32_t firstSlot, int32_t lastSlot);
};

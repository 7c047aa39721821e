// The grid chart on screen: what a paint of the canvas shows.
#include <gtest/gtest.h>

#include <QImage>
#include "windows/weight/chart1class.h"

namespace {

TEST(ChartCanvas, OpensWithDefaultsAndPaintsTheMarks)
{
    chart1Class canvas;
    canvas.resize(565, 500);
    canvas.Event_Open();
    EXPECT_EQ(canvas.minYValue, 100);
    EXPECT_EQ(canvas.cellWidth, 17);   // drawn once already

    canvas.chartTitle.clear();
    canvas.weightData[0][7] = 131;    // upper half of row 15, column 7
    const QImage shot = canvas.grab().toImage();
    const QColor on(93, 186, 202);
    const int x = 30 + 6 * 17 + 8, top = 30 + 14 * 14 + 1;
    EXPECT_EQ(shot.pixelColor(x, top), on);
    EXPECT_EQ(shot.pixelColor(x, top + 5), on);
    EXPECT_EQ(shot.pixelColor(x, top + 6), QColor(Qt::white));   // the lower half stays empty
    EXPECT_EQ(shot.pixelColor(x, top - 1), QColor(100, 100, 100));   // the grid line above
    EXPECT_EQ(shot.pixelColor(x + 17, top), QColor(Qt::white));      // day 8 has no weight

    canvas.clearTheChart();
    const QImage cleared = canvas.grab().toImage();
    EXPECT_EQ(cleared.pixelColor(x, top), QColor(Qt::white));
    EXPECT_EQ(cleared.pixelColor(x, top - 1), QColor(100, 100, 100));
}

}

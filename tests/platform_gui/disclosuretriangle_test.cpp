#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include "platform/gui/disclosuretriangle.h"

namespace {
// Whether the triangle covers the pixel: drawn dark on a light background.
bool inked(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }
}

TEST(DisclosureTriangle, ClicksTurnItAndRaiseAction)
{
    DisclosureTriangle t;
    t.resize(12, 12);
    t.show();
    std::vector<bool> seen;
    t.Action = [&] { seen.push_back(t.Value()); };
    EXPECT_FALSE(t.Value());
    EXPECT_EQ(t.focusPolicy(), Qt::NoFocus);

    QTest::mouseClick(&t, Qt::LeftButton);
    QTest::mouseClick(&t, Qt::LeftButton);
    QTest::mouseClick(&t, Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));   // Action reads the new value
}

TEST(DisclosureTriangle, PointsRightWhenClosedAndDownWhenOpen)
{
    DisclosureTriangle t;
    t.resize(12, 12);
    QPalette pal = t.palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    t.setPalette(pal);
    t.setAutoFillBackground(true);
    const QImage closed = t.grab().toImage();
    t.setChecked(true);
    const QImage open = t.grab().toImage();
    // (4, 2) lies in the right-pointing shape only, (9, 4) in the down-pointing one only.
    EXPECT_TRUE(inked(closed, 4, 2));
    EXPECT_FALSE(inked(closed, 9, 4));
    EXPECT_TRUE(inked(open, 9, 4));
    EXPECT_FALSE(inked(open, 4, 2));
}

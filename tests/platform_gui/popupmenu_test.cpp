#include <gtest/gtest.h>

#include <QTest>
#include "message_checks.h"
#include "platform/gui/popupmenu.h"
#include "popup_checks.h"
#include "shortened_checks.h"

TEST(PopupMenu, FillingIsSilentCodeAlwaysRaisesChangeUserOnlyOnANewRow)
{
    PopupMenu menu;
    int changes = 0;
    menu.Change = [&] { ++changes; };
    menu.AddRow("Breads");
    menu.AddRow("Fruits");
    menu.AddRow("Vegetables");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(menu.ListIndex(), -1);
    EXPECT_EQ(menu.Text(), "");
    EXPECT_EQ(menu.ListCount(), 3);

    menu.SetListIndex(1);
    menu.SetListIndex(1);   // the same row again
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(menu.Text(), "Fruits");
    menu.SetListIndex(7);   // no such row: nothing
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(menu.ListIndex(), 1);

    menu.setFocus();
    QTest::keyClick(&menu, Qt::Key_Down);   // the user chooses the next row
    EXPECT_EQ(menu.ListIndex(), 2);
    EXPECT_EQ(changes, 3);

    menu.DeleteAllRows();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(menu.ListIndex(), -1);
    menu.AddRow("caf\x8e");
    EXPECT_EQ(menu.List(0), "caf\x8e");
    menu.SetListIndex(-1);
    EXPECT_EQ(changes, 4);
}

// The closed menu keeps as many letters at each end of a row too wide for it
// as fit, at every width, never cutting through a letter.
TEST(PopupMenu, AShortenedRowKeepsAllThatFits)
{
    const std::string rows[] = {
        TestSupport::kLongCategory,
        "Cre\xCC\x81me bru\xCC\x82le\xCC\x81\xCC\xA3 and other desserts with accents on their letters",
        "Pie \xF0\x9F\xA5\xA7\xF0\x9F\xA5\xA7\xF0\x9F\xA5\xA7 with cream \xF0\x9F\x8D\xA6\xF0\x9F\x8D\xA6 and more",
        "Instant oatmeal, maple and brown sugar, packet",
    };
    QWidget window;
    window.resize(500, 100);
    PopupMenu menu(&window);
    window.show();
    for (const std::string& row : rows)
        menu.AddRow(row);
    const auto width = [&menu](const QString& s) { return qreal(menu.fontMetrics().horizontalAdvance(s)); };
    int shortened = 0;
    for (int w = 90; w <= 330; w += 9) {
        menu.setGeometry(25, 20, w, 20);
        for (int r = 0; r < menu.ListCount(); ++r) {
            menu.SetListIndex(r);
            const QString whole = ToDisplay(rows[r]);
            const auto [area, shown] = TestSupport::drawnChosenRow(&menu);
            if (shown == whole)
                continue;
            ++shortened;
            TestSupport::expectShortenedNoMoreThanNeeded(shown, whole, width, area.width());
            EXPECT_EQ(menu.toolTip().toStdString(), rows[r]);
        }
    }
    EXPECT_GT(shortened, 30);
}

// Rows too wide for the menu: the closed menu shows the chosen one shortened
// in its middle, whole as its tooltip; the open list gives each its whole
// text as tooltip; the program reads back every row whole.
TEST(PopupMenu, ARowTooWideShowsShortenedInTheMiddleAndWholeAsTooltip)
{
    const std::string rows[] = {
        "Ann",
        TestSupport::longestName(80),
        TestSupport::longestName(248),
        TestSupport::kLongCategory,
        "Cre\xCC\x81me bru\xCC\x82le\xCC\x81\xCC\xA3 and other desserts with accents on their letters",
        "caf\x8e au lait, made the old way with milk heated almost to the boil",   // Mac Roman
    };
    ASSERT_EQ(rows[3].size(), 60u);
    QWidget window;
    window.resize(500, 100);
    PopupMenu menu(&window);
    menu.setObjectName("menu");
    menu.setGeometry(25, 20, 177, 20);   // as the user pop-ups are designed
    window.show();
    for (const std::string& row : rows)
        menu.AddRow(row);
    EXPECT_TRUE(menu.toolTip().isEmpty());   // nothing chosen yet
    // The 248-byte name is wider than the screen, so even the open list,
    // which Qt widens to its rows, cuts it.
    TestSupport::expectReached(TestSupport::expectEveryRowReadable(&menu),
                               {rows[1], rows[2], rows[3], rows[4], rows[5]}, {rows[2]});
    for (int r = 0; r < menu.ListCount(); ++r) {
        menu.SetListIndex(r);
        EXPECT_EQ(menu.Text(), rows[r]);
        EXPECT_EQ(menu.List(r), rows[r]);
    }
    // The tooltip follows a choice the user makes, and a change of size.
    menu.SetListIndex(0);
    menu.setFocus();
    QTest::keyClick(&menu, Qt::Key_Down);
    EXPECT_EQ(menu.ListIndex(), 1);
    EXPECT_EQ(menu.toolTip().toStdString(), rows[1]);
    menu.resize(1000, 20);
    TestSupport::expectChosenRowReadable(&menu);
    EXPECT_TRUE(menu.toolTip().isEmpty());
    menu.resize(60, 20);
    TestSupport::expectReached(TestSupport::expectEveryRowReadable(&menu),
                               {rows[1], rows[2], rows[3], rows[4], rows[5]}, {rows[2]});
    menu.DeleteAllRows();
    EXPECT_TRUE(menu.toolTip().isEmpty());
}

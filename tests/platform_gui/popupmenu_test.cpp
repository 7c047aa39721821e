#include <gtest/gtest.h>

#include <QTest>
#include "platform/gui/popupmenu.h"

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

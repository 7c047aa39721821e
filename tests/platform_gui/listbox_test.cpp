/*
 * Tests Listbox placed in a Window that also holds a line edit and a default OK button. The
 * fixture builds three columns, a hidden key column 0, a check-box column 1 and a text column 2,
 * with four rows keyed 1 to 4 whose texts differ in order and letter case. The tests cover header
 * sorting, stored cell bytes, clicks and check boxes, percentage widths, focus, key handling,
 * selection, scrolling, batch inserts and tooltips of cut cells.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include "platform/gui/listbox.h"
#include "platform/gui/window.h"
#include "listbox_checks.h"

using TestSupport::listIndex;

namespace {
class Host : public Window {
public:
    Host()
    {
        Content()->resize(400, 300);
        list = new Listbox(Content());
        list->setGeometry(10, 10, 300, 200);
        field = new QLineEdit(Content());
        field->setGeometry(10, 250, 100, 20);
        ok = new QPushButton("OK", Content());
        ok->setGeometry(300, 250, 60, 20);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { ++okPresses; });
        // Tab from the field reaches the list; the default OK button is where Return must land
        // once the list passes it on.
        setTabOrder(field, list);
    }
    Listbox* list;
    QLineEdit* field;
    QPushButton* ok;
    int okPresses = 0;
};

class ListboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.reset(Window::Make<Host>());
        list = host->list;
        list->SetColumnCount(3);
        // A width of 0% hides the key column, so the rows show only the check box and the name.
        list->SetColumnWidths("0%,10%,90%");
        list->SetColumnType(1, Listbox::TypeCheckbox);
        const char* names[] = {"pear", "Apple", "banana", "apple"};
        for (int i = 0; i < 4; ++i)
            list->AddRow(std::vector<std::string>{std::to_string(i + 1), "", names[i]});
        // Lets the list lay out its rows so that cellCenter and header clicks find real positions.
        QApplication::processEvents();
    }
    QPoint cellCenter(int row, int column) const
    {
        // The x comes from the column's viewport position and the y from the row's rectangle, so
        // the click lands inside that one cell.
        return QPoint(list->columnViewportPosition(column) + list->columnWidth(column) / 2,
                      list->visualItemRect(list->topLevelItem(row)).center().y());
    }
    void clickHeader(int column)
    {
        QHeaderView* h = list->header();
        // Clicks 5 pixels into the header section of the column.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
    }
    std::vector<std::string> column(int c) const
    {
        std::vector<std::string> out;
        for (int r = 0; r < list->ListCount(); ++r)
            out.push_back(list->Cell(r, c));
        return out;
    }
    std::unique_ptr<Host> host;
    Listbox* list = nullptr;
};
}

TEST_F(ListboxTest, HeaderPressSortsAfterTheHandlerAndKeysFollowTheirRows)
{
    std::vector<std::string> seenByHandler;
    bool keepOrder = true;
    list->HeaderPressed = [&](int c) {
        seenByHandler = column(2);
        EXPECT_EQ(c, 2);
        // Returning true tells the list to keep its order; the handler runs before sorting, so it
        // sees the old order.
        return keepOrder;
    };
    clickHeader(2);
    EXPECT_EQ(column(2), (std::vector<std::string>{"pear", "Apple", "banana", "apple"}));

    keepOrder = false;
    list->SetCellCheck(0, 1, true);
    list->SetSelected(0, true);
    clickHeader(2);
    EXPECT_EQ(seenByHandler, (std::vector<std::string>{"pear", "Apple", "banana", "apple"}));
    // As text without letter case; equal texts keep their order.
    EXPECT_EQ(column(2), (std::vector<std::string>{"Apple", "apple", "banana", "pear"}));
    // The sort ignores letter case and is stable: "Apple" (key 2) stays ahead of "apple" (key 4),
    // giving keys 2, 4, 3, 1.
    EXPECT_EQ(column(0), (std::vector<std::string>{"2", "4", "3", "1"}));
    // The check mark and the selection moved with "pear".
    EXPECT_TRUE(list->CellCheck(3, 1));
    EXPECT_FALSE(list->CellCheck(0, 1));
    EXPECT_EQ(listIndex(*list), 3);

    clickHeader(2);
    // A second press sorts descending, yet equal texts still keep their order: pear 1, banana 3,
    // Apple 2, apple 4.
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "3", "2", "4"}));

    // Rows added later are not sorted in.
    list->AddRow(std::vector<std::string>{"5", "", "aardvark"});
    // The new row stays at the end, index 4.
    EXPECT_EQ(list->Cell(4, 2), "aardvark");
}

TEST_F(ListboxTest, CellsBeyondTheColumnCountAndStoredBytesAreKept)
{
    const std::string macRoman = "caf\x8e";
    // Six cells on a three-column list: the extra cells are stored though not shown.
    list->AddRow(std::vector<std::string>{"5", "", macRoman, "", "", "later"});
    EXPECT_EQ(list->Cell(4, 5), "later");
    EXPECT_EQ(list->Cell(4, 2), macRoman);
    // Cell returns the stored bytes while the shown text is decoded; here byte 0x8e shows as é.
    EXPECT_EQ(list->topLevelItem(4)->text(2), QString::fromUtf8("caf\u00e9"));
    list->SetColumnCount(6);
    // Raising the column count shows the cell that was stored earlier.
    EXPECT_EQ(list->topLevelItem(4)->text(5), "later");
    EXPECT_EQ(list->Cell(9, 0), "");   // no such row
}

TEST_F(ListboxTest, ClicksAreReportedAndTheCheckBoxIsNeverToggledByQt)
{
    std::vector<std::pair<int, int>> clicks;
    bool handled = false;
    list->CellClick = [&](int r, int c) {
        clicks.emplace_back(r, c);
        return handled;
    };
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCenter(1, 1));
    // A click on the check-box cell is reported but does not toggle the box, and neither does
    // Space.
    EXPECT_FALSE(list->CellCheck(1, 1));
    EXPECT_EQ(listIndex(*list), 1);   // not handled: selected as usual
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(list->CellCheck(1, 1));

    handled = true;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCenter(3, 2));
    // A handler that returns true stops the list's own selection change.
    EXPECT_EQ(listIndex(*list), 1);   // handled: no selection change
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, 1}, {3, 2}}));
}

TEST_F(ListboxTest, ColumnWidthsArePercentagesAndZeroHidesTheKey)
{
    const int total = list->viewport()->width();
    EXPECT_TRUE(list->isColumnHidden(0));
    // Percentages are of the viewport width, rounded down by integer division.
    EXPECT_EQ(list->columnWidth(1), total * 10 / 100);
    EXPECT_EQ(list->columnWidth(2), total * 90 / 100);
    list->SetColumnWidths("20,*");
    EXPECT_FALSE(list->isColumnHidden(0));
    EXPECT_EQ(list->columnWidth(0), 20);
    // "20,*" gives column 0 twenty pixels and column 1 half of what is left; for a 300-pixel
    // viewport that would be 140.
    EXPECT_EQ(list->columnWidth(1), (total - 20) / 2);
}

TEST_F(ListboxTest, GotFocusOnlyFromMouseOrTab)
{
    int got = 0;
    list->GotFocus = [&] { ++got; };
    host->field->setFocus();
    list->setFocus();   // by code
    // Focus given by code does not raise GotFocus; only Tab and the mouse do.
    EXPECT_EQ(got, 0);
    host->field->setFocus();
    QTest::keyClick(host->field, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(got, 1);
    host->field->setFocus();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCenter(0, 2));
    EXPECT_EQ(got, 2);
}

TEST_F(ListboxTest, KeysGoToTheHandlerAndReturnReachesTheWindow)
{
    std::vector<std::string> keys;
    list->KeyDown = [&](const std::string& k) {
        keys.push_back(k);
        // Returning true marks a key as handled; Return gets false so that it goes on to the
        // window.
        return k != "\r";
    };
    list->setFocus();
    list->SetListIndex(0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(listIndex(*list), 0);   // handled: the list did not move
    QTest::keyClick(list, Qt::Key_A);
    QTest::keyClick(list, Qt::Key_Return);
    // The down arrow reaches the handler as "\x1f" and typed letters as themselves.
    EXPECT_EQ(keys, (std::vector<std::string>{"\x1f", "a", "\r"}));
    // The unhandled Return pressed the default OK button once.
    EXPECT_EQ(host->okPresses, 1);
}

TEST_F(ListboxTest, SelectionAndScrolling)
{
    int changes = 0;
    list->Change = [&] { ++changes; };
    list->SetSelected(1, true);
    list->SetSelected(3, true);   // a single-selection list keeps one row
    EXPECT_FALSE(list->Selected(1));
    EXPECT_EQ(listIndex(*list), 3);
    list->SetListIndex(-1);
    EXPECT_EQ(listIndex(*list), -1);
    // Three changes: selecting row 1, selecting row 3 (which drops row 1), and clearing with -1.
    EXPECT_EQ(changes, 3);

    for (int i = 0; i < 60; ++i)
        list->AddRow(std::to_string(100 + i));
    list->SetScrollPosition(20);
    // SetScrollPosition sets the vertical scroll bar's value directly.
    EXPECT_EQ(list->verticalScrollBar()->value(), 20);
    list->SetScrollPosition(0);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);

    list->DeleteAllRows();
    EXPECT_EQ(list->ListCount(), 0);
}

TEST_F(ListboxTest, RowsAddedTogetherJoinInOneInsertAndReadBackTheirBytes)
{
    int inserts = 0, changes = 0;
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list, [&] { ++inserts; });
    QObject::connect(list->model(), &QAbstractItemModel::dataChanged, list, [&] { ++changes; });
    const std::string macRoman = "caf\x8e";
    const std::string utf8 = "caf\xC3\xA9";
    const std::string lines = "two\rlines\n";
    const std::string nul("a\0b", 3);
    Listbox::Rows rows = list->NewRows();
    rows.Add({"5", "", macRoman});
    rows.Add({"6", "", utf8});
    rows.Add({"7", "", lines});
    rows.Add({"8", "", nul});
    // Rows added to a batch do not join the list until AddRows.
    EXPECT_EQ(list->ListCount(), 4);   // nothing joins before AddRows
    list->AddRows(rows);
    EXPECT_EQ(inserts, 1);
    // The whole batch arrives as one rowsInserted signal with no dataChanged.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(list->ListCount(), 8);
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    // Each cell reads back its exact bytes, including a NUL inside one, while the shown text turns
    // "\r" into "\n".
    EXPECT_EQ(column(2), (std::vector<std::string>{"pear", "Apple", "banana", "apple", macRoman, utf8, lines, nul}));
    EXPECT_EQ(list->topLevelItem(4)->text(2), QString::fromUtf8("caf\u00e9"));
    EXPECT_EQ(list->topLevelItem(6)->text(2), QString("two\nlines\n"));
    EXPECT_EQ(list->Cell(7, 1), "");
    // The check-box column shows an unchecked box in the new rows too.
    EXPECT_EQ(list->topLevelItem(7)->data(1, Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // An empty batch adds nothing; a batch never added frees its rows.
    list->AddRows(rows);
    // The batch was emptied by the first AddRows, so adding it again inserts nothing.
    EXPECT_EQ(inserts, 1);
    {
        Listbox::Rows dropped = list->NewRows();
        dropped.Add({"9", "", "gone"});
    }
    // A batch that goes out of scope without AddRows leaves the list unchanged.
    EXPECT_EQ(list->ListCount(), 8);
}

// A cell too narrow for its text shows it cut short with "…" and the whole
// text, as plain text, as its tooltip; a cell that shows its text whole has
// none, also once its column has grown to hold it.
TEST_F(ListboxTest, ACutCellShowsItsWholeTextAsItsTooltip)
{
    const std::string longText = "Wholewheat Walnut Waffles with Maple Syrup and Whipped Cream";
    const std::string rows[] = {"pear", "Apple pie with cream", longText, "<b>" + longText,
                                "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e " + longText};
    list->DeleteAllRows();
    for (const std::string& text : rows)
        list->AddRow(std::vector<std::string>{"1", "", text});
    list->SetColumnWidths("0%,10%,30%");
    // Across the five texts in column 2, the helper's count falls from 4 to 3 when the column
    // widens from 30% to 90%.
    EXPECT_EQ(TestSupport::expectRowsReadWhole(*list, 2), 4);
    list->SetColumnWidths("0%,10%,90%");
    EXPECT_EQ(TestSupport::expectRowsReadWhole(*list, 2), 3);
    // Once the column is wide enough, this text shows whole.
    EXPECT_EQ(TestSupport::shownCellText(*list, 1, 2), "Apple pie with cream");
}

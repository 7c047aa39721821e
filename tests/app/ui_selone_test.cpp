#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include "ui/selone.h"
#include "platform/gui/window.h"

namespace {
class Host : public Window {
public:
    Host()
    {
        Content()->resize(400, 300);
        list = new selOne(Content());
        list->setGeometry(10, 10, 300, 200);
        ok = new QPushButton("OK", Content());
        ok->setGeometry(320, 260, 60, 20);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { ++okPresses; });
    }
    selOne* list;
    QPushButton* ok;
    int okPresses = 0;
};

class SelOneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.reset(Window::Make<Host>());
        list = host->list;
        EXPECT_EQ(list->mySelection, 0);   // a new list
        EXPECT_EQ(list->prevSelection, 0);
    }
    // Fills the list the way the windows do: key, check box, name.
    void fill(int rows)
    {
        list->DeleteAllRows();
        list->SetColumnCount(3);
        list->SetColumnWidths("0%,10%,90%");
        list->SetColumnType(1, Listbox::TypeCheckbox);
        for (int r = 0; r < rows; ++r)
            list->AddRow(std::vector<std::string>{std::to_string(r + 1), "", "item " + std::to_string(r + 1)});
        list->mySelection = -1;
        list->prevSelection = -1;
        QApplication::processEvents();
    }
    void click(int row, int column = 2)
    {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        const QPoint at(list->columnViewportPosition(column) + list->columnWidth(column) / 2,
                        list->visualItemRect(item).center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    void key(Qt::Key k)
    {
        list->setFocus();
        QTest::keyClick(list, k);
    }
    std::vector<int> checkedRows() const
    {
        std::vector<int> rows;
        for (int r = 0; r < list->ListCount(); ++r)
            if (list->CellCheck(r, 1))
                rows.push_back(r);
        return rows;
    }
    std::vector<int> selectedRows() const
    {
        std::vector<int> rows;
        for (int r = 0; r < list->ListCount(); ++r)
            if (list->Selected(r))
                rows.push_back(r);
        return rows;
    }
    void expectChecked(int row)
    {
        const std::vector<int> expected = row < 0 ? std::vector<int>{} : std::vector<int>{row};
        EXPECT_EQ(checkedRows(), expected);
        EXPECT_EQ(selectedRows(), expected);
        EXPECT_EQ(list->prevSelection, row);
        EXPECT_EQ(list->mySelection, row);
    }
    std::unique_ptr<Host> host;
    selOne* list = nullptr;
};
}

TEST_F(SelOneTest, ClickAnywhereInARowChecksItAndAgainClearsIt)
{
    fill(6);
    int clicks = 0;
    list->CellClick = [&](int, int) {
        ++clicks;
        return false;
    };
    click(2, 1);
    expectChecked(2);
    click(4, 2);   // the name column acts like the check box
    expectChecked(4);
    click(4, 1);
    expectChecked(-1);
    EXPECT_EQ(clicks, 3);
}

TEST_F(SelOneTest, AClickOnARowStillCountedAsCheckedClearsItFirst)
{
    fill(6);
    click(1);
    // The window clears every check and selection by code, leaving prevSelection.
    list->SetCellCheck(1, 1, false);
    list->SetListIndex(-1);
    list->mySelection = -1;
    click(1);
    expectChecked(-1);
    click(1);
    expectChecked(1);

    list->SetCellCheck(1, 1, false);
    list->SetListIndex(-1);
    list->mySelection = -1;
    click(3);   // any other row is checked at once
    expectChecked(3);
}

TEST_F(SelOneTest, ArrowsMoveTheCheckWrapAroundAndScrollToIt)
{
    fill(40);
    struct Case {
        int from;
        Qt::Key key;
        int to;
    } cases[] = {
        {2, Qt::Key_Down, 3}, {3, Qt::Key_Up, 2}, {39, Qt::Key_Down, 0}, {0, Qt::Key_Up, 39}, {20, Qt::Key_Down, 21},
    };
    // The window's Change handler already reads the row the check moved to.
    int seenByChange = -2;
    list->Change = [&] { seenByChange = list->mySelection; };
    for (const Case& c : cases) {
        list->SetScrollPosition(c.from);
        click(c.from);
        key(c.key);
        SCOPED_TRACE(c.from);
        expectChecked(c.to);
        EXPECT_EQ(seenByChange, c.to);
        // Scrolled so the row is the first visible one, as far as the list scrolls.
        EXPECT_EQ(list->verticalScrollBar()->value(), std::min(c.to, list->verticalScrollBar()->maximum()));
        click(c.to);   // clear for the next case
    }
}

TEST_F(SelOneTest, KeysWithoutACheckChangeNothingAndOnlyReturnAndEnterPass)
{
    fill(1);
    click(0);
    key(Qt::Key_Down);
    expectChecked(0);
    key(Qt::Key_Up);
    expectChecked(0);

    fill(5);
    std::vector<std::string> raised;
    list->KeyDown = [&](const std::string& k) {
        raised.push_back(k);
        return false;
    };
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_A, Qt::Key_Left, Qt::Key_Space})
        key(k);
    expectChecked(-1);
    EXPECT_EQ(raised, (std::vector<std::string>{"a", "\x1c", " "}));
    EXPECT_EQ(host->okPresses, 0);

    key(Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(host->okPresses, 2);   // passed on to the window's default button
}

TEST_F(SelOneTest, ArrowsIgnoreACheckedRowThatNoLongerExists)
{
    fill(3);
    click(2);
    fill(3);
    list->prevSelection = 7;   // left over from a longer list
    key(Qt::Key_Down);
    EXPECT_TRUE(checkedRows().empty());
    list->DeleteAllRows();
    list->prevSelection = 0;   // a list never filled
    key(Qt::Key_Up);
    EXPECT_EQ(list->ListCount(), 0);
}

TEST_F(SelOneTest, ASelectionChangeKeepsTheCheckedRowSelected)
{
    fill(5);
    click(2);
    list->SetListIndex(0);
    EXPECT_TRUE(list->Selected(2));
    EXPECT_EQ(checkedRows(), std::vector<int>{2});
}

TEST_F(SelOneTest, TwoCheckedRowsDoNotHandTheSelectionBackAndForth)
{
    // Code that checks a second row without clearing the first must not send the
    // list into endless selection changes.
    fill(4);
    click(1);
    list->SetCellCheck(3, 1, true);
    list->SetListIndex(0);
    EXPECT_EQ(checkedRows(), (std::vector<int>{1, 3}));
}

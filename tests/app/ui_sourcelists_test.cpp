/*
 * Drives the helpers that show one category of a stored food list in a check-box list and map its
 * rows back to store positions. The fixture sets the global category names and display order,
 * builds a window with a category popup and a list, and lays out both. Each fill picks a popup
 * row; Fill then writes the rows, a map from row key to store position, and the row count into
 * fixture fields, which later lookups read back. TearDown restores the globals.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>
#include "common/globals.h"
#include "ui/selone.h"
#include "ui/sourcelists.h"
#include "listbox_checks.h"
#include "platform/gui/popupmenu.h"
#include "platform/gui/window.h"
#include "store/userdata.h"

namespace {
class Host : public Window {
public:
    Host()
    {
        Content()->resize(300, 300);
        typToShow = new PopupMenu(Content());
        typToShow->setGeometry(10, 10, 200, 20);
        list = new selOne(Content());
        list->setGeometry(10, 40, 260, 240);
    }
    PopupMenu* typToShow;
    selOne* list;
};

// Builds an initialized food whose foodTypIndex is a category id, not a display position.
foodItemPtr food(const std::string& name, int32_t category)
{
    auto f = std::make_shared<foodItem>();
    f->init();
    f->name = name;
    f->foodTypIndex = category;
    return f;
}

// One shown row: the key from column 0 and the name from column 2, compared whole by the defaulted
// ==.
struct Row {
    std::string key;
    std::string name;
    bool operator==(const Row&) const = default;
};

class SourceListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ids 0 "Fruit", 1 "Meat", 2 "Drinks", shown Drinks, Fruit, Meat.
        Globals::gCategory = {"Fruit", "Meat", "Drinks"};
        // Display position to category id: popup row 0 shows id 2, Drinks.
        Globals::gCatOrder = {2, 0, 1};
        Globals::gCategoryCount = 3;
        // Position 0 stays empty so store positions start at 1, which is why all() counts the size
        // less one, 6.
        foods = {nullptr, food("apple", 0), food("cola", 2), food("pear", 0),
                 food("tea", 2), food("beef", 1), food("fig", 0)};
        host.reset(Window::Make<Host>());
        SourceLists::SetUpColumns(*host->list, "to Sort, Click Here");
        SourceLists::FillCategoryPopUp(*host->typToShow);
    }
    void TearDown() override
    {
        host.reset();
        Globals::resetToFirstValues();
    }
    SourceLists::FoodList all() const { return {&foods, static_cast<int32_t>(foods.size()) - 1}; }
    // The popup row is chosen first, since Fill takes the category from the popup's current row.
    void fill(int displayRow, const SourceLists::FoodList& list)
    {
        host->typToShow->SetListIndex(displayRow);
        SourceLists::Fill(*host->list, *host->typToShow, list, indexRef, typCnt);
    }
    std::vector<Row> rows() const
    {
        std::vector<Row> out;
        for (int r = 0; r < host->list->ListCount(); ++r)
            out.push_back({host->list->Cell(r, 0), host->list->Cell(r, 2)});
        return out;
    }
    std::vector<foodItemPtr> foods;
    std::unique_ptr<Host> host;
    // The map keeps slot 0 as 0 ahead of the positions for keys 1 onward.
    std::vector<int32_t> indexRef = std::vector<int32_t>(1, 0);
    int32_t typCnt = 0;
};

TEST_F(SourceListsTest, FillShowsTheCategoryOfTheChosenDisplayRowInStoredOrder)
{
    // Popup row 0 is id 2: cola at 2 and tea at 4 get keys 1 and 2, so the map is {0, 2, 4}; row 1
    // is Fruit, at positions 1, 3 and 6.
    const struct {
        int displayRow;
        std::vector<Row> rows;
        std::vector<int32_t> map;
    } cases[] = {
        {0, {{"1", "cola"}, {"2", "tea"}}, {0, 2, 4}},
        {1, {{"1", "apple"}, {"2", "pear"}, {"3", "fig"}}, {0, 1, 3, 6}},
        {2, {{"1", "beef"}}, {0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayRow);
        // Set to 0 first, so the -1 checks show Fill itself clears them.
        host->list->mySelection = host->list->prevSelection = 0;
        fill(c.displayRow, all());
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(indexRef, c.map);
        EXPECT_EQ(typCnt, static_cast<int32_t>(c.rows.size()));
        EXPECT_EQ(host->list->mySelection, -1);
        EXPECT_EQ(host->list->prevSelection, -1);
    }
    // The last case left popup row 2 chosen, which gCatOrder maps to id 1.
    EXPECT_EQ(SourceLists::CategoryNameShown(*host->typToShow), "Meat");
}

TEST_F(SourceListsTest, NothingToShowEmptiesTheListAndTheMap)
{
    // The count, not the size of the list, says how many items there are.
    const SourceLists::FoodList firstTwo{&foods, 2};
    const struct {
        const char* what;
        int displayRow;
        SourceLists::FoodList list;
        std::vector<Row> rows;
    } cases[] = {
        {"no store list", 1, {}, {}},
        {"count 0", 1, {&foods, 0}, {}},
        {"no category chosen", -1, all(), {}},
        {"count below the size", 1, firstTwo, {{"1", "apple"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A full fill first, so each case must also clear what the previous fill left.
        fill(1, all());
        fill(c.displayRow, c.list);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(typCnt, static_cast<int32_t>(c.rows.size()));
        EXPECT_EQ(indexRef.size(), c.rows.size() + 1);
    }
    // A display position beyond the category order shows nothing either.
    Globals::gCategoryCount = 4;
    // Four categories are asked for but the order lists three, so only three popup rows appear.
    SourceLists::FillCategoryPopUp(*host->typToShow);
    EXPECT_EQ(host->typToShow->ListCount(), 3);
    Globals::gCatOrder.push_back(9);   // an id with no name
    SourceLists::FillCategoryPopUp(*host->typToShow);
    ASSERT_EQ(host->typToShow->ListCount(), 4);
    EXPECT_EQ(host->typToShow->List(3), "");
    fill(3, all());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(SourceLists::CategoryNameShown(*host->typToShow), "");
}

TEST_F(SourceListsTest, TheKeyNamesTheItemAfterASortAndBadKeysNameNothing)
{
    fill(1, all());
    host->list->SortBy(2, Qt::DescendingOrder);   // pear, fig, apple
    ASSERT_EQ(host->list->Cell(0, 2), "pear");
    for (int r = 0; r < host->list->ListCount(); ++r) {
        const int32_t p = SourceLists::PositionOfRow(*host->list, r, indexRef, all());
        ASSERT_GT(p, 0);
        EXPECT_EQ(foods[p]->name, host->list->Cell(r, 2));
    }
    host->list->mySelection = 1;
    // Row 1 after the sort is fig, at store position 6.
    EXPECT_EQ(SourceLists::CheckedPosition(*host->list, indexRef, all()), 6);

    // After a Fruit fill the map is {0, 1, 3, 6}: key 4 falls past it, and key 3 maps to 6, which
    // a count of 5 excludes.
    const struct {
        const char* what;
        int row;
        std::string key;
        int32_t count;
    } bad[] = {
        {"no row checked", -1, "1", 6},
        {"row past the end", 3, "1", 6},
        {"key 0", 0, "0", 6},
        {"key past the map", 0, "4", 6},
        {"not a number", 0, "x", 6},
        {"position past the count", 0, "3", 5},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        fill(1, all());
        // Only an existing row gets a bad key; the other cases pass a row index that has none.
        if (b.row >= 0 && b.row < host->list->ListCount())
            TestSupport::overwriteCell(*host->list, b.row, 0, b.key);
        EXPECT_EQ(SourceLists::PositionOfRow(*host->list, b.row, indexRef, {&foods, b.count}), 0);
    }
}

TEST_F(SourceListsTest, AHeaderClickForgetsTheCheckedRow)
{
    fill(1, all());
    host->list->SetCellCheck(1, 1, true);
    host->list->SetSelected(1, true);
    host->list->mySelection = host->list->prevSelection = 1;
    // Called before a header-click sort: it returns false and clears the check, the selection and
    // both remembered rows.
    EXPECT_FALSE(SourceLists::ClearChoiceBeforeSort(*host->list));
    EXPECT_FALSE(host->list->CellCheck(1, 1));
    EXPECT_FALSE(host->list->Selected(1));
    EXPECT_EQ(host->list->mySelection, -1);
    EXPECT_EQ(host->list->prevSelection, -1);
}

TEST_F(SourceListsTest, StoreListNamesTheCurrentUsersLists)
{
    // Without a current user's data there is no list to name.
    EXPECT_EQ(SourceLists::StoreList("base").foods, nullptr);
    Globals::gCurrentData = std::make_shared<userData>();
    userData& data = *Globals::gCurrentData;
    data.userBase = foods;
    data.baseCount = 6;
    const SourceLists::FoodList base = SourceLists::StoreList("base");
    EXPECT_EQ(base.foods, &data.userBase);
    EXPECT_EQ(base.count, 6);
    EXPECT_EQ(SourceLists::StoreList("favorites").foods, &data.userFavorites);
    EXPECT_EQ(SourceLists::StoreList("Base").foods, nullptr);
    ASSERT_NE(base.at(5), nullptr);
    EXPECT_EQ((*base.at(5))->name, "beef");
    // at() takes store positions 1 to count: 0 and 7 fall outside and give null.
    EXPECT_EQ(base.at(7), nullptr);
    EXPECT_EQ(base.at(0), nullptr);
}
}

// Typing in the daily food log's lists checks a food as a click on it does,
// and the buttons then act on it.
#include "foodlog_fixture.h"

#include "platform/gui/typedprefix.h"
#include "windows/foodlog/editservingw.h"
#include "ui_editservingw.h"
#include "ui_foodlog.h"

namespace {
using Names = std::vector<std::string>;

// What a check list shows of the row chosen in it.
struct Choice {
    int mySelection, prevSelection;
    std::vector<bool> checked, selected;
    bool operator==(const Choice&) const = default;
};
Choice choiceOf(const selOne* list)
{
    Choice c{list->mySelection, list->prevSelection, {}, {}};
    for (int r = 0; r < list->ListCount(); ++r) {
        c.checked.push_back(list->CellCheck(r, 1));
        c.selected.push_back(list->Selected(r));
    }
    return c;
}

TypedPrefix::Millis typedAt{0};

class FoodLogTyping : public FoodLogTest {
protected:
    void SetUp() override
    {
        FoodLogTest::SetUp();
        TypedPrefix::SetClock([] { return typedAt; });
        // Enough fruits that the list scrolls, in the order they were added.
        for (const char* name : {"Strawberries, raw", "Apricots, raw", "Cherries, sweet, raw", "Figs, raw",
                                 "Grapes, red or green, raw", "Kiwifruit, green, raw", "Lemons, raw, without peel",
                                 "Mangos, raw", "Nectarines, raw", "Oranges, raw, all commercial varieties",
                                 "Papayas, raw", "Peaches, yellow, raw", "Pears, raw", "Plums, raw",
                                 "Raspberries, raw", "Watermelon, raw", "Blueberries, raw", "Bananas, raw",
                                 "Pineapple, raw, all varieties"})
            store().addFoodItem(food(name, 89, kFruits), "base");
    }
    void TearDown() override
    {
        TypedPrefix::SetClock(nullptr);
        FoodLogTest::TearDown();
    }
    // Each letter a key of its own, a moment apart at most.
    static void type(QWidget* list, const QString& text)
    {
        typedAt += TypedPrefix::Millis(5000);
        for (const QChar c : text) {
            typedAt += TypedPrefix::Millis(120);
            QTest::keyClick(list, c.toLatin1());
        }
    }
    static int rowOf(const selOne* list, const std::string& name)
    {
        const Names shown = FoodLogTest::names(list);
        const auto at = std::find(shown.begin(), shown.end(), name);
        return at == shown.end() ? -1 : static_cast<int>(at - shown.begin());
    }
    static bool inView(const selOne* list, int row)
    {
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        return !r.isEmpty() && list->viewport()->rect().contains(r);
    }
};

TEST_F(FoodLogTyping, TypingChecksAFoodAsAClickDoesAndAddFromBaseTakesIt)
{
    log("morning", food("Oats", 150));
    log("morning", food("Toast", 80));
    foodLog* w = open();
    selOne* base = w->ui->baseListSelOne;
    w->ui->typToShow->SetListIndex(2);   // Fruits
    const int bananas = rowOf(base, "Bananas, raw");
    ASSERT_GT(bananas, 0);
    ASSERT_FALSE(inView(base, bananas));

    // What a click on it leaves, and the list as it was before.
    const Choice before = choiceOf(base);
    base->scrollToItem(base->topLevelItem(bananas));
    clickRow(base, bananas);
    const Choice byClick = choiceOf(base);
    ASSERT_EQ(byClick.mySelection, bananas);
    clickRow(base, bananas);   // a click on the checked row clears it
    ASSERT_EQ(choiceOf(base), before);
    base->SetScrollPosition(0);

    base->setFocus();
    type(base, "bAn");
    EXPECT_EQ(choiceOf(base), byClick);
    EXPECT_TRUE(inView(base, bananas));
    type(base, "b");   // after a pause: the next food that begins with "b"
    EXPECT_EQ(base->mySelection, rowOf(base, "Blueberries, raw"));
    type(base, "ban");
    EXPECT_EQ(choiceOf(base), byClick);

    script.Answer([](Window& d) { dynamic_cast<editServingW&>(d).ui->Save->click(); });
    w->ui->addFromBasePB->click();
    EXPECT_EQ(meal(15, "morning"), (Names{"Oats", "Toast", "Bananas, raw"}));

    // In the meal's own list, the food typed is the one Remove takes.
    selOne* morning = w->ui->sel1Morning;
    morning->setFocus();
    type(morning, "t");
    EXPECT_EQ(morning->mySelection, 1);
    w->ui->removePB->click();
    EXPECT_EQ(meal(15, "morning"), (Names{"Oats", "Bananas, raw"}));
}

}

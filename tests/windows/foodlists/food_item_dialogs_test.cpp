// The add and edit dialogs of one food item: what the form's fields take, what
// reaches the item and the list files, and how the dialogs close.
#include "foodlists_fixture.h"
#include "label_checks.h"
#include "message_checks.h"
#include "popup_checks.h"
#include "shipped_foods.h"

#include <QClipboard>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <memory>
#include "platform/gui/labeltext.h"
#include "modal_script.h"
#include "platform/gui/popupmenu.h"
#include "platform/gui/textfield.h"
#include "windows/foodlists/addfoods.h"
#include "windows/foodlists/editfoods.h"

namespace {

// The controls of either dialog, found by their design names.
struct Form {
    explicit Form(QWidget* w) : w(w) {}
    // Looks a control up by its design name. When it is absent, a non-fatal failure naming the
    // control is recorded and the pointer is still returned, so the test output says which control
    // the dialog lacked.
    template <class T = TextField>
    T* get(const char* name) const
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Leaves the template argument out, so the lookup uses the default type, TextField.
    TextField* field(const char* name) const { return get(name); }
    PopupMenu* popup(const char* name) const { return get<PopupMenu>(name); }
    QPushButton* button(const char* name) const { return get<QPushButton>(name); }
    QLabel* label(const char* name) const { return get<QLabel>(name); }
    // Not owned: the dialog must outlive the Form. Most tests here keep it alive through the
    // unique_ptr returned by openAdd or openEdit.
    QWidget* w;
};

// Builds each dialog on the FoodListsTest fixture. The dialog's results are read back through the
// fixture's store(), reread(), names() and the raw file bytes.
class FoodItemDialogsTest : public FoodListsTest {
protected:
    // Waits until the dialog is the active window, so the key clicks that follow reach its fields.
    // The same pointer is returned, so it can be chained.
    template <class D>
    D* show(D* d)
    {
        d->Show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        return d;
    }
    // The unique_ptr owns the dialog, so a loop that opens one per case destroys it at the end of
    // each pass and every case starts from a fresh form.
    std::unique_ptr<addFoods> openAdd()
    {
        std::unique_ptr<addFoods> d(Window::Make<addFoods>());
        d->init();
        show(d.get());
        return d;
    }
    // The list name and index go to init unchecked. The test at the end of this file opens entries
    // that do not exist.
    std::unique_ptr<editFoods> openEdit(const std::string& which, int32_t index)
    {
        std::unique_ptr<editFoods> d(Window::Make<editFoods>());
        d->init(which, index);
        show(d.get());
        return d;
    }
    // Goes through the system clipboard and Ctrl+V, so the field's paste path is tested rather
    // than its per-key filter. It replaces whatever the clipboard held.
    static void paste(TextField* f, const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        f->SetFocus();
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
    }
    // Sends an enter event with the same point, (5, 5), as the local, window and screen position.
    // This makes the dialog react to the pointer coming in.
    static void enter(QWidget* w)
    {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(w, &e);
    }
    static void leave(QWidget* w)
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
};

// Stores an entry whose values the form can only approximate. It then checks that walking through
// the fields and saving writes back the stored values, not the shown ones.
TEST_F(FoodItemDialogsTest, SavingAnUntouchedItemChangesNothingStored)
{
    // Values the form cannot show as stored: two decimals, a category at no
    // display position, a measure and a fraction of no row, an older Mac name
    // and more whole servings than the field shows.
    auto odd = food("Caf\x8E au lait", 7, 12.36);
    odd->fatGrams = 0.05;
    odd->measureTyp = "bowl";
    odd->servSizPartTxt = "5/8";
    odd->servSizPart = 0.6;
    odd->servSizWhole = 12345;
    odd->servings = 2;
    store().userBase[3] = odd;
    ASSERT_TRUE(store().saveDB("base"));
    const QByteArray before = baseBytes();

    auto d = openEdit("base", 3);
    const Form u(d.get());
    EXPECT_EQ(u.field("caloriesEF")->Text(), "12.4");
    EXPECT_EQ(u.field("fatEF")->Text(), "0.0");
    // Category 7 has no place in the pop-up's order, so the pop-up shows its first row.
    EXPECT_EQ(u.popup("foodTypPopUp")->ListIndex(), 0);
    EXPECT_EQ(u.popup("measureTypPopUp")->Text(), "cup");
    EXPECT_EQ(u.popup("servFractPopUp")->Text(), "0");
    EXPECT_EQ(LabelText(u.label("foodNameST")), "");

    // Walk every field the way a user does without typing.
    u.field("caloriesEF")->SetFocus();
    // Each Return moves on to the next nutrient field, so six presses leave every field without
    // typing anything.
    for (int i = 0; i < 6; ++i)
        key(QApplication::focusWidget(), Qt::Key_Return);
    key(u.field("carbsEF"), Qt::Key_Up);
    u.field("foodNameEF")->SetFocus();
    key(u.field("foodNameEF"), Qt::Key_Return);
    leave(u.field("foodNameEF"));
    u.field("servWholeEF")->SetFocus();
    key(u.field("servWholeEF"), Qt::Key_Return);
    enter(d.get());
    EXPECT_EQ(LabelText(u.label("foodNameST")), "Caf\xC3\xA9 au lait");   // shown, not stored
    u.button("savePB")->click();

    EXPECT_FALSE(d->IsOpen());
    EXPECT_EQ(baseBytes(), before);
    // Saving puts a new object in the entry's place. Any other list holding the old pointer keeps
    // the old item.
    ASSERT_NE(store().userBase[3], odd);   // a new object in the entry's place
    EXPECT_EQ(store().userBase[3]->kiloCalories, 12.36);
    EXPECT_EQ(store().userBase[3]->servings, 2);
    EXPECT_EQ(store().userBase[3]->servSizWhole, 12345);
}

TEST_F(FoodItemDialogsTest, TheUsersEditsReachTheEntryAndItsFileOnly)
{
    // The entry shared with the favorites list, as after a copy across.
    const foodItemPtr shared = store().userBase[1];
    // Both lists now hold the same object. This checks that the edit does not leak into favorites
    // through the shared pointer.
    store().addFoodItem(shared, "favorites");
    ASSERT_TRUE(store().saveDB("favorites"));
    const QByteArray favsBefore = favBytes();

    auto d = openEdit("base", 1);
    const Form u(d.get());
    u.field("caloriesEF")->SetFocus();
    type(u.field("caloriesEF"), "25");
    // The item is updated on each keystroke, not only when focus leaves the field.
    EXPECT_EQ(d->tempFood->kiloCalories, 25);   // at once, before the field is left
    u.field("proteinEF")->SetFocus();
    type(u.field("proteinEF"), "3.25");
    u.field("caloriesEF")->SetFocus();
    EXPECT_EQ(u.field("proteinEF")->Text(), "3.2");   // shown with one decimal
    u.field("foodNameEF")->SetFocus();
    u.field("foodNameEF")->SelectAll();
    type(u.field("foodNameEF"), "Rye toast");
    key(u.field("foodNameEF"), Qt::Key_Return);
    EXPECT_EQ(LabelText(u.label("foodNameST")), "Rye toast");
    u.popup("foodTypPopUp")->SetListIndex(2);      // Fruits
    u.popup("measureTypPopUp")->SetListIndex(4);   // oz
    u.popup("servFractPopUp")->SetListIndex(3);    // 1/3
    u.field("servWholeEF")->SetFocus();
    type(u.field("servWholeEF"), "12");
    u.button("savePB")->click();

    const foodItemPtr saved = reread("base").at(1);
    EXPECT_EQ(saved->name, "Rye toast");
    EXPECT_EQ(saved->kiloCalories, 25);
    EXPECT_EQ(saved->protienGrams, 3.25);
    // Fat was never touched, so it keeps the fixture's 2.5.
    EXPECT_EQ(saved->fatGrams, 2.5);
    EXPECT_EQ(saved->foodTypIndex, kFruits);
    EXPECT_EQ(saved->measureTyp, "oz");
    EXPECT_EQ(saved->servSizPartTxt, "1/3");
    // The fraction row "1/3" is stored as the text "1/3" and as the number 0.33.
    EXPECT_EQ(saved->servSizPart, 0.33);
    EXPECT_EQ(saved->servSizWhole, 12);
    EXPECT_EQ(store().userFavorites[4], shared);   // the other list keeps the old item
    EXPECT_EQ(shared->name, "Rye bread");
    EXPECT_EQ(favBytes(), favsBefore);
}

// Each case types or pastes into a fresh add dialog. A null member pointer means the integer
// servSizWhole is checked instead of a double member.
TEST_F(FoodItemDialogsTest, WhatTheNumberFieldsTake)
{
    const struct {
        const char* what;
        const char* field;
        double foodItem::*value;
        std::function<void(TextField*)> input;
        std::string shown;
    } cases[] = {
        {"six characters", "caloriesEF", &foodItem::kiloCalories, [](TextField* f) { type(f, "1234567"); }, "123456"},
        {"points unchecked", "fatEF", &foodItem::fatGrams, [](TextField* f) { type(f, "1..2"); }, "1..2"},
        {"no letters or signs", "fiberEF", &foodItem::fiberGrams, [](TextField* f) { type(f, "a-1e+5 "); }, "15"},
        {"paste through the rule", "proteinEF", &foodItem::protienGrams, [](TextField* f) { paste(f, "12a.5\n9x99"); }, "12.599"},
        {"backspace reopens", "sugarEF", &foodItem::sugarGrams,
         [](TextField* f) {
             // The six-character limit is reached, then Backspace frees one place: "12345" plus
             // "78" takes only the 7, giving "123457".
             type(f, "123456");
             key(f, Qt::Key_Backspace);
             type(f, "78");
         },
         "123457"},
        {"four digits", "servWholeEF", nullptr, [](TextField* f) { type(f, "12345"); }, "1234"},
        {"no point", "servWholeEF", nullptr, [](TextField* f) { type(f, "1.5"); }, "15"},
        {"zeros", "servWholeEF", nullptr, [](TextField* f) { type(f, "007"); }, "007"},
        {"four digits by paste", "servWholeEF", nullptr, [](TextField* f) { paste(f, "98765"); }, "9876"},
        {"four digits whatever the caret", "servWholeEF", nullptr,
         [](TextField* f) {
             // With four digits in the field, refocusing it and typing with the caret moved left
             // or right still inserts nothing.
             type(f, "1234");
             f->parentWidget()->findChild<TextField*>("caloriesEF")->SetFocus();
             f->SetFocus();   // opens the field again
             key(f, Qt::Key_Left);
             type(f, "5");
             key(f, Qt::Key_Right);
             type(f, "6");
         },
         "1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = openAdd();
        TextField* f = Form(d.get()).field(c.field);
        f->SetFocus();
        c.input(f);
        EXPECT_EQ(f->Text(), c.shown);
        const foodItem& item = *d->tempFood;
        // Reads the member through the pointer-to-member, or servSizWhole when the pointer is
        // null.
        const double stored = c.value ? item.*(c.value) : item.servSizWhole;
        // The stored number must equal Val of the shown text. For example, "a-1e+5 " is filtered
        // to "15" and 15 is stored.
        EXPECT_EQ(stored, Val(c.shown));
    }
}

TEST_F(FoodItemDialogsTest, ReturnAndTheArrowsMoveRoundTheNutrientFields)
{
    auto d = openAdd();
    const Form u(d.get());
    u.field("caloriesEF")->SetFocus();
    type(u.field("caloriesEF"), "12.34");
    // Return keeps 12.34 in the item, shows 12.3, and moves focus to the fat field.
    key(u.field("caloriesEF"), Qt::Key_Return);
    EXPECT_EQ(u.field("caloriesEF")->Text(), "12.3");
    EXPECT_EQ(d->tempFood->kiloCalories, 12.34);
    EXPECT_TRUE(u.field("fatEF")->hasFocus());
    u.field("carbsEF")->SetFocus();
    // Down from carbs wraps round to calories and selects its text. Up from calories wraps back to
    // carbs, and keypad Enter acts as Return.
    key(u.field("carbsEF"), Qt::Key_Down);
    EXPECT_TRUE(u.field("caloriesEF")->hasFocus());
    EXPECT_TRUE(u.field("caloriesEF")->hasSelectedText());
    key(u.field("caloriesEF"), Qt::Key_Up);
    EXPECT_TRUE(u.field("carbsEF")->hasFocus());
    key(u.field("carbsEF"), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(u.field("caloriesEF")->hasFocus());
    u.field("carbsEF")->SetFocus();
    // Tab is not taken by the ring of nutrient fields and goes to the name field.
    key(u.field("carbsEF"), Qt::Key_Tab);
    EXPECT_TRUE(u.field("foodNameEF")->hasFocus());
    // The whole-servings field keeps the focus on Return and the arrows.
    u.field("servWholeEF")->SetFocus();
    // The whole-servings field is outside the ring: Return and the arrows leave the focus there
    // and the empty text unchanged.
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Up, Qt::Key_Down})
        key(u.field("servWholeEF"), k);
    EXPECT_TRUE(u.field("servWholeEF")->hasFocus());
    EXPECT_EQ(u.field("servWholeEF")->Text(), "");
}

TEST_F(FoodItemDialogsTest, TheNameStopsAt255BytesAndStaysSaveable)
{
    auto d = openAdd();
    const Form u(d.get());
    // 200 characters of é make 400 bytes. The paste is cut at 127 characters, 254 bytes, because a
    // 128th é would make 256.
    paste(u.field("foodNameEF"), QString(200, QChar(0xE9)));   // é is two bytes
    EXPECT_EQ(u.field("foodNameEF")->Text().size(), 254u);
    // The 'a' brings the name to 255 bytes. The 'b' would exceed the limit and is refused.
    type(u.field("foodNameEF"), "ab");
    EXPECT_EQ(u.field("foodNameEF")->Text().size(), 255u);
    u.button("saveFoodItemPB")->click();
    // Index 8 is the new item after the seven base entries, and index 4 is the new item after the
    // three favorites.
    EXPECT_EQ(reread("base").at(8)->name.size(), 255u);
    EXPECT_EQ(reread("favorites").at(4)->name.size(), 255u);
}

TEST_F(FoodItemDialogsTest, ReturnNeverSavesAndEscapeCancelsBothDialogs)
{
    const QByteArray base = baseBytes(), favs = favBytes();
    const std::vector<std::string> baseNames = names("base");
    // Commits a number and a name with Return, then presses Escape. Neither dialog may save on
    // Return, and Escape must close it without storing anything.
    auto typeAndLeave = [](TextField* calories, TextField* name) {
        calories->SetFocus();
        type(calories, "99");
        for (int i = 0; i < 6; ++i)
            key(QApplication::focusWidget(), Qt::Key_Return);
        name->SetFocus();
        type(name, "X");
        key(name, Qt::Key_Return);
        key(name, Qt::Key_Escape);
    };
    auto add = openAdd();
    typeAndLeave(Form(add.get()).field("caloriesEF"), Form(add.get()).field("foodNameEF"));
    EXPECT_FALSE(add->IsOpen());
    auto edit = openEdit("base", 2);
    typeAndLeave(Form(edit.get()).field("caloriesEF"), Form(edit.get()).field("foodNameEF"));
    EXPECT_FALSE(edit->IsOpen());
    EXPECT_EQ(names("base"), baseNames);
    EXPECT_EQ(store().baseCount, 7);
    EXPECT_EQ(store().favoriteCount, 3);
    EXPECT_EQ(store().userBase[2]->kiloCalories, 100);
    EXPECT_EQ(baseBytes(), base);
    EXPECT_EQ(favBytes(), favs);
}

// An untouched add dialog adds to both lists by default, as one shared object with the defaults
// checked below.
TEST_F(FoodItemDialogsTest, AddGoesToTheChosenListsAsOneItem)
{
    {
        auto d = openAdd();
        Form(d.get()).button("saveFoodItemPB")->click();
        EXPECT_FALSE(d->IsOpen());
    }
    ASSERT_EQ(store().baseCount, 8);
    ASSERT_EQ(store().favoriteCount, 4);
    EXPECT_EQ(store().userBase[8], store().userFavorites[4]);
    const foodItemPtr added = reread("base").at(8);
    EXPECT_EQ(added->name, "");
    EXPECT_EQ(added->kiloCalories, 0);
    EXPECT_EQ(added->foodTypIndex, kSnacks);   // the first category shown
    EXPECT_EQ(added->measureTyp, "item");
    EXPECT_EQ(added->servSizPartTxt, "0");
    EXPECT_EQ(added->servSizPart, 0);
    EXPECT_EQ(added->servSizWhole, 0);
    // Checked in memory only, not on the reread item.
    EXPECT_EQ(store().userBase[8]->servings, 1);
    EXPECT_EQ(reread("favorites").at(4)->name, "");

    // Each choice is a sequence of radio clicks. The last click decides which list counts and
    // which file bytes change.
    const struct {
        const char* what;
        std::vector<const char*> clicks;
        bool base, favs;
    } choices[] = {
        {"base", {"addToBaseRB"}, true, false},
        {"favorites", {"addToFavsRB"}, false, true},
        {"favorites, then both", {"addToFavsRB", "addToBothRB"}, true, true},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.what);
        const QByteArray base = baseBytes(), favs = favBytes();
        const int32_t baseCount = store().baseCount, favCount = store().favoriteCount;
        auto d = openAdd();
        Form(d.get()).field("foodNameEF")->SetFocus();
        type(Form(d.get()).field("foodNameEF"), "Plum");
        Form(d.get()).popup("foodTypPopUp")->SetListIndex(2);
        for (auto rb : c.clicks)
            QTest::mouseClick(Form(d.get()).get<QRadioButton>(rb), Qt::LeftButton);
        Form(d.get()).button("saveFoodItemPB")->click();
        EXPECT_EQ(store().baseCount, baseCount + (c.base ? 1 : 0));
        EXPECT_EQ(store().favoriteCount, favCount + (c.favs ? 1 : 0));
        EXPECT_EQ(baseBytes() != base, c.base);
        EXPECT_EQ(favBytes() != favs, c.favs);
        if (c.base) {
            EXPECT_EQ(reread("base").back()->foodTypIndex, kFruits);
        }
    }
}

TEST_F(FoodItemDialogsTest, DeleteFromTheEditDialogAsksFirst)
{
    ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
    auto press = [](const char* button) {
        return [button](Window& w) { w.findChild<QPushButton*>(button)->click(); };
    };
    // Answers are used in the order the confirmations appear: Cancel for the first delete press,
    // then OK for the second.
    script.Answer(press("cancelPB")).Answer(press("OKPB"));
    auto d = openEdit("base", 2);
    Form(d.get()).field("caloriesEF")->SetFocus();
    type(Form(d.get()).field("caloriesEF"), "5");
    Form(d.get()).button("deleteItemPB")->click();
    // A cancelled confirmation leaves the dialog open with the unsaved typed value still in place.
    EXPECT_TRUE(d->IsOpen());
    EXPECT_EQ(Form(d.get()).field("caloriesEF")->Text(), "5");
    EXPECT_EQ(store().baseCount, 7);
    Form(d.get()).button("deleteItemPB")->click();
    EXPECT_FALSE(d->IsOpen());
    // Entry 2, Pretzels, is gone and the other six keep their order. The reread file has one more
    // record than the names, as in the other rereads here.
    EXPECT_EQ(names("base"), (std::vector<std::string>{"Rye bread", "Apple", "Crackers", "Almonds", "Bagel",
                                                      "Zucchini chips"}));
    EXPECT_EQ(reread("base").size(), 7u);
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].texts.at(0), "Do you wish to delete this item ?");
}

TEST_F(FoodItemDialogsTest, AnEntryThatIsNotThereIsNeitherShownNorStored)
{
    const QByteArray base = baseBytes();
    // Index 0, index 8 past the seven entries, and an unknown list name. Each opens an empty form
    // whose save is refused, so the dialog stays open.
    for (auto [which, index] : std::vector<std::pair<std::string, int32_t>>{{"base", 0}, {"base", 8}, {"other", 1}}) {
        auto d = openEdit(which, index);
        EXPECT_EQ(Form(d.get()).field("foodNameEF")->Text(), "");
        Form(d.get()).button("savePB")->click();
        EXPECT_TRUE(d->IsOpen());
    }
    EXPECT_EQ(baseBytes(), base);
    EXPECT_EQ(store().baseCount, 7);
}

// The name typed shows above the form within its label, the whole name as the
// tooltip where it is shortened.
TEST_F(FoodItemDialogsTest, TheNameShownFitsItsLabel)
{
    for (const std::string& name : {TestSupport::longestShippedFoodName(), TestSupport::longestName(255)}) {
        auto d = openAdd();
        const Form u(d.get());
        // The stored name goes in in display form. The label must still report the stored bytes in
        // full.
        paste(u.field("foodNameEF"), ToDisplay(name));
        key(u.field("foodNameEF"), Qt::Key_Return);
        EXPECT_EQ(LabelText(u.label("foodNameST")), name);
        TestSupport::expectShowsName(u.label("foodNameST"), name);
    }
}

// A category of 60 characters, too wide for the closed pop-up, and one of 255
// bytes, wider than the screen and so cut even in the open list, in the
// category pop-up of both dialogs.
TEST_F(FoodItemDialogsTest, PopUpsShowALongCategoryReadably)
{
    // Puts the 60-character category at the first position of the pop-up order and the 255-byte
    // one at the second.
    const std::string longest = TestSupport::longestName(255);
    Globals::gCategory[static_cast<size_t>(Globals::gCatOrder[0])] = TestSupport::kLongCategory;
    Globals::gCategory[static_cast<size_t>(Globals::gCatOrder[1])] = longest;
    TestSupport::expectReached(TestSupport::expectEveryPopUpReadable(openAdd()->Content()),
                               {TestSupport::kLongCategory, longest}, {longest});
    TestSupport::expectReached(TestSupport::expectEveryPopUpReadable(openEdit("base", 1)->Content()),
                               {TestSupport::kLongCategory, longest}, {longest});
}

TEST_F(FoodItemDialogsTest, LabelsShowTheirWholeText)
{
    // Checks both dialogs' labels, each under its own design name.
    TestSupport::expectLabelsShowWholeText(openAdd()->Content(), "addFoods");
    TestSupport::expectLabelsShowWholeText(openEdit("base", 1)->Content(), "editFoods");
}

}

// Typing in a list chooses the row whose shown name begins with the letters
// typed within a moment: the folding first, then the list box on a set clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>
#include "platform/gui/listbox.h"
#include "platform/gui/typedprefix.h"
#include "platform/gui/window.h"
#include "listbox_checks.h"

using TestSupport::listIndex;
using namespace Qt::StringLiterals;

namespace {

TEST(TypedPrefixFold, CaseAndAccentsAside)
{
    const struct {
        QString shown, folded;
    } cases[] = {
        {u"Bananas, raw"_s, u"bananas, raw"_s},
        {u"\u00C9crevisse"_s, u"ecrevisse"_s},             // É precomposed
        {u"E\u0301crevisse"_s, u"ecrevisse"_s},            // É as E and a combining accent
        {u"Cr\u00E8me br\u00FBl\u00E9e"_s, u"creme brulee"_s},
        {u"\u00C5NGSTR\u00D6M"_s, u"angstrom"_s},
        {u"\uFB01gs"_s, u"figs"_s},                         // the ﬁ ligature
        {u"\uFF34\uFF4F\uFF46\uFF55"_s, u"tofu"_s},         // full-width letters
        {u"\u03A3\u039F\u03A5\u03A0\u0391"_s, u"\u03C3\u03BF\u03C5\u03C0\u03B1"_s},   // Greek capitals
        {u"Stra\u00DFe"_s, u"stra\u00DFe"_s},              // ß has no accent to drop
        {u"\U0001F34C Banana"_s, u"\U0001F34C banana"_s},   // a surrogate pair passes whole
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        EXPECT_EQ(FoldForFinding(c.shown), c.folded);
        for (qsizetype n = 0; n <= c.folded.size(); ++n)
            EXPECT_TRUE(BeginsWithFolded(c.shown, QStringView(c.folded).left(n))) << n;
        EXPECT_FALSE(BeginsWithFolded(c.shown, c.folded + u'x'));
        EXPECT_FALSE(BeginsWithFolded(c.shown.mid(1), c.folded));
    }
}

// A list as the program's user lists have it: the hidden key, a check-box
// column that shows a number, and the names; a field, a default and a cancel
// button beside it.
class Host : public Window {
public:
    Host()
    {
        Content()->resize(400, 300);
        field = new QLineEdit(Content());
        field->setGeometry(10, 250, 100, 20);
        list = new Listbox(Content());
        list->setGeometry(10, 10, 300, 90);   // a few rows show; the rest need scrolling
        ok = new QPushButton("OK", Content());
        ok->setGeometry(300, 250, 60, 20);
        ok->setDefault(true);
        cancel = new QPushButton("Cancel", Content());
        cancel->setGeometry(200, 250, 60, 20);
        SetCancelButton(cancel);
        connect(ok, &QPushButton::clicked, this, [this] { ++okPresses; });
        connect(cancel, &QPushButton::clicked, this, [this] { ++cancelPresses; });
    }
    QLineEdit* field;
    Listbox* list;
    QPushButton* ok;
    QPushButton* cancel;
    int okPresses = 0, cancelPresses = 0;
};

constexpr int kNames = 2;
// Stored bytes: "Crème brûlée" in Mac Roman, "Épinards" in UTF-8.
const std::vector<std::string> kRows = {
    "Apples, raw", "Apple juice", "Bananas, raw", "Beans, baked", "Blueberries",
    "Cr\x8Fme br\x9El\x8E" "e", "\xC3\x89pinards", "Lentils", "Oats",
};

TypedPrefix::Millis fakeNow{0};

class ListTyping : public ::testing::Test {
protected:
    void SetUp() override
    {
        TypedPrefix::SetClock([] { return fakeNow; });
        fakeNow = TypedPrefix::Millis(100000);
        host.reset(Window::Make<Host>());
        list = host->list;
        list->SetColumnCount(3);
        list->SetColumnWidths("0%,20%,80%");
        list->SetColumnType(1, Listbox::TypeCheckbox);
        for (size_t i = 0; i < kRows.size(); ++i)
            list->AddRow(std::vector<std::string>{std::to_string(i + 1), std::to_string(i + 1), kRows[i]});
        QApplication::processEvents();
        list->setFocus();
    }
    void TearDown() override { TypedPrefix::SetClock(nullptr); }

    // Each character as a key of its own, `after` ms after the last key.
    void type(const QString& text, int after = 0)
    {
        fakeNow += TypedPrefix::Millis(after);
        for (const QChar c : text) {
            const char16_t upper = c.toUpper().unicode();
            const int key = c == u' ' ? int(Qt::Key_Space) : upper < 0x100 ? int(upper) : int(Qt::Key_unknown);
            QTest::sendKeyEvent(QTest::Click, list, Qt::Key(key), QString(c), Qt::NoModifier);
        }
    }
    void clickName(int row)
    {
        list->scrollToItem(list->topLevelItem(row));
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(list->columnViewportPosition(kNames) + 10, r.center().y()));
    }
    bool shown(int row) const
    {
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        return !r.isEmpty() && list->viewport()->rect().contains(r);
    }

    std::unique_ptr<Host> host;
    Listbox* list = nullptr;
};

TEST_F(ListTyping, TheLettersOfAMomentChooseTheRowTheyBegin)
{
    struct Key {
        int after;   // ms after the key before
        QString text;
    };
    const struct {
        const char* what;
        int chosen;   // the row clicked first, -1 none
        std::vector<Key> keys;
        int row;      // the row chosen after, -1 none
    } cases[] = {
        {"letters within a moment", -1, {{0, "b"}, {150, "l"}}, 4},
        {"a pause starts a new prefix", -1, {{0, "b"}, {1500, "l"}}, 7},
        {"letter case aside", -1, {{0, "BLUE"}}, 4},
        {"an accent typed", -1, {{0, u"\u00E9"_s}}, 6},
        {"accents shown, Mac Roman bytes", -1, {{0, "creme b"}}, 5},
        {"accents typed and shown, Mac Roman bytes", -1, {{0, u"cr\u00E8"_s}}, 5},
        {"accents shown, UTF-8", -1, {{0, "EPI"}}, 6},
        {"a space within a prefix", -1, {{0, "apple "}}, 1},
        {"no row begins so: the row stays", -1, {{0, "b"}, {100, "z"}}, 2},
        {"no row begins so: none chosen", -1, {{0, "q"}}, -1},
        {"no row begins so: the clicked row stays", 7, {{0, "x"}}, 7},
        {"a letter again steps through its rows", -1, {{0, "b"}, {100, "b"}, {100, "b"}}, 4},
        {"and goes round", -1, {{0, "bbbb"}}, 2},
        {"a new prefix starts after the chosen row", 2, {{0, "b"}}, 3},
        {"after a pause too", 3, {{0, "b"}, {1500, "b"}}, 2},
        {"a row begins so only before the chosen one", 7, {{0, "a"}}, 0},
        {"the only row that begins so stays chosen", 7, {{0, "l"}}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list->SetListIndex(-1);
        list->SetScrollPosition(0);
        fakeNow += TypedPrefix::Millis(10000);
        if (c.chosen >= 0)
            clickName(c.chosen);
        for (const Key& k : c.keys)
            type(k.text, k.after);
        EXPECT_EQ(listIndex(*list), c.row);
        if (c.row < 0)
            continue;
        EXPECT_EQ(list->currentIndex().row(), c.row);   // as a click makes it
        EXPECT_EQ(list->currentIndex().column(), kNames);
        EXPECT_TRUE(shown(c.row));
        for (int r = 0; r < list->ListCount(); ++r)
            EXPECT_FALSE(list->CellCheck(r, 1)) << r;   // Qt never ticks a box
    }
}

// The windows hear of a typed row as of a click on its name.
TEST_F(ListTyping, ATypedRowRaisesWhatAClickRaises)
{
    std::vector<std::string> heard;
    bool handled = false;
    list->CellClick = [&](int r, int c) {
        heard.push_back("CellClick " + std::to_string(r) + " " + std::to_string(c));
        return handled;
    };
    list->Change = [&] { heard.push_back("Change " + std::to_string(listIndex(*list))); };
    for (const bool handles : {false, true}) {
        SCOPED_TRACE(handles ? "CellClick handles it" : "CellClick leaves it");
        handled = handles;
        list->SetListIndex(0);
        heard.clear();
        clickName(7);
        const std::vector<std::string> byClick = heard;
        const int rowByClick = listIndex(*list);

        list->SetListIndex(0);
        list->SetScrollPosition(0);
        heard.clear();
        fakeNow += TypedPrefix::Millis(10000);
        type("l");
        EXPECT_EQ(heard, byClick);
        EXPECT_EQ(listIndex(*list), rowByClick);
        EXPECT_TRUE(shown(7));
    }
    // The row already chosen hears nothing more: a click on a checked row of a
    // check list would clear it.
    handled = false;
    fakeNow += TypedPrefix::Millis(10000);
    type("le");
    heard.clear();
    type("n", 100);
    EXPECT_EQ(heard, std::vector<std::string>{});
    EXPECT_EQ(listIndex(*list), 7);
}

// After a row is typed, every other key does what it does after a click on
// that row, even within the moment.
TEST_F(ListTyping, OtherKeysActAsAfterAClick)
{
    std::vector<std::string> keysHeard;
    list->KeyDown = [&](const std::string& k) {
        keysHeard.push_back(k);
        return false;
    };
    struct Outcome {
        int row, current;
        bool listFocused;
        int ok, cancel;
        std::vector<std::string> keys;
        bool operator==(const Outcome&) const = default;
    };
    auto outcome = [&] {
        return Outcome{listIndex(*list), list->currentIndex().row(), list->hasFocus(), host->okPresses,
                       host->cancelPresses, keysHeard};
    };
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"Down", Qt::Key_Down, {}},         {"Up", Qt::Key_Up, {}},
        {"End", Qt::Key_End, {}},           {"Page Down", Qt::Key_PageDown, {}},
        {"Tab", Qt::Key_Tab, {}},           {"Return", Qt::Key_Return, {}},
        {"Escape", Qt::Key_Escape, {}},     {"Backspace", Qt::Key_Backspace, {}},
        {"Control+A", Qt::Key_A, Qt::ControlModifier},
        {"Control+B", Qt::Key_B, Qt::ControlModifier},
        {"Control+L", Qt::Key_L, Qt::ControlModifier},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        Outcome after[2];
        for (const bool typed : {false, true}) {
            host->okPresses = host->cancelPresses = 0;
            list->setFocus();
            list->SetListIndex(-1);
            fakeNow += TypedPrefix::Millis(10000);
            if (typed)
                type("b");
            else
                clickName(2);
            ASSERT_EQ(listIndex(*list), 2);
            keysHeard.clear();
            fakeNow += TypedPrefix::Millis(100);   // within the moment
            QTest::keyClick(list, k.key, k.modifiers);
            after[typed] = outcome();
        }
        EXPECT_EQ(after[1], after[0]);
    }

    // A space with no prefix running is no typing: the row and the boxes stay.
    fakeNow += TypedPrefix::Millis(10000);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(keysHeard.back(), " ");
    EXPECT_EQ(listIndex(*list), 2);
    EXPECT_FALSE(list->CellCheck(2, 1));
}

TEST_F(ListTyping, AKeyTheHandlerTakesChoosesNoRow)
{
    std::vector<std::string> keysHeard;
    list->KeyDown = [&](const std::string& k) {
        keysHeard.push_back(k);
        return k == "b";
    };
    type("bl");
    EXPECT_EQ(keysHeard, (std::vector<std::string>{"b", "l"}));
    EXPECT_EQ(listIndex(*list), 7);   // "l" alone: the window took the "b"
}

// The name is the first shown column that is not a check box: a one-column
// list searches its only column, whatever a hidden column holds.
TEST_F(ListTyping, TheNameIsTheFirstShownColumnThatIsNoCheckBox)
{
    list->SetColumnWidths("0%,20%,80%");
    list->SetColumnType(1, Listbox::TypeDefault);
    type("2");   // the numbers in column 1
    EXPECT_EQ(listIndex(*list), 1);

    list->DeleteAllRows();
    list->SetColumnCount(1);
    list->SetColumnWidths("");
    for (const char* name : {"Snacks", "Breads", "Fruits"})
        list->AddRow(name);
    type("f", 1000);
    EXPECT_EQ(listIndex(*list), 2);
}

}

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "platform/gui/textfield.h"
#include "platform/gui/window.h"

namespace {
class Host : public Window {
public:
    Host()
    {
        Content()->resize(300, 120);
        field = new TextField(Content());
        field->setGeometry(10, 10, 120, 22);
        other = new TextField(Content());
        other->setGeometry(10, 40, 120, 22);
        ok = new QPushButton("OK", Content());
        ok->setGeometry(150, 80, 60, 20);
        ok->setDefault(true);
        cancel = new QPushButton("Cancel", Content());
        cancel->setGeometry(220, 80, 60, 20);
        SetCancelButton(cancel);
        connect(ok, &QPushButton::clicked, this, [this] { ++okPresses; });
        connect(cancel, &QPushButton::clicked, this, [this] { ++cancelPresses; });
        setTabOrder(field, other);
    }
    TextField* field;
    TextField* other;
    QPushButton* ok;
    QPushButton* cancel;
    int okPresses = 0, cancelPresses = 0;
};

// Types one character that has no key of its own on a US keyboard.
void typeChar(QWidget* w, const QString& ch)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
    QApplication::sendEvent(w, &press);
}

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.reset(Window::Make<Host>());
        field = host->field;
        field->TextChange = [this] { changes.push_back(field->Text()); };
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        field->SetFocus();
        ASSERT_TRUE(field->hasFocus());
    }
    // Takes digits and "." while the text is shorter than `limit`, like a number field.
    void numberRule(int limit)
    {
        field->KeyDown = [this, limit](const std::string& k) {
            keys.push_back(k);
            if (k.size() != 1 || !(std::isdigit(static_cast<unsigned char>(k[0])) || k == "."))
                return k[0] >= 0x20;   // control keys pass, other characters are swallowed
            return static_cast<int>(field->text().size()) >= limit && !field->hasSelectedText();
        };
    }
    std::unique_ptr<Host> host;
    TextField* field = nullptr;
    std::vector<std::string> keys;
    std::vector<std::string> changes;
};

TEST_F(TextFieldTest, TheKeyHandlerSeesEachKeyFirstAndCanSwallowIt)
{
    numberRule(4);
    QTest::keyClicks(field, "a1b.2x34567");
    EXPECT_EQ(field->Text(), "1.23");
    EXPECT_EQ(keys.size(), 11u);
    EXPECT_EQ(changes, (std::vector<std::string>{"1", "1.", "1.2", "1.23"}));
    QTest::keyClick(field, Qt::Key_Backspace);   // a control key passes
    EXPECT_EQ(field->Text(), "1.2");
    EXPECT_EQ(keys.back(), "\x08");
}

TEST_F(TextFieldTest, PastedTextIsTypedThroughTheSameRuleByEveryWay)
{
    // Ways text arrives without a typed key: the paste shortcut, the field's own
    // paste (its context menu), and an insertion by an input method or a drop.
    const std::vector<std::pair<const char*, std::function<void(TextField*)>>> ways = {
        {"shortcut", [](TextField* f) { QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier); }},
        {"menu", [](TextField* f) { f->paste(); }},
        {"insert", [](TextField* f) { f->insert(QGuiApplication::clipboard()->text()); }},
    };
    for (const auto& [way, paste] : ways) {
        SCOPED_TRACE(way);
        numberRule(6);
        field->SetText("7.7");
        field->SelectAll();
        changes.clear();
        QGuiApplication::clipboard()->setText("1a2.3\r\n456789");
        paste(field);
        // Letters and the line break are swallowed; the rule stops at six characters.
        EXPECT_EQ(field->Text(), "12.345");
        EXPECT_EQ(changes.size(), 6u);
        EXPECT_EQ(changes.back(), "12.345");
    }
}

TEST_F(TextFieldTest, PastedLineBreaksAndTabsBecomeSpacesAndControlCharactersGo)
{
    QGuiApplication::clipboard()->setText("a\r\nb\nc\td\re\x01" "f");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->Text(), "a b c d ef");
}

TEST_F(TextFieldTest, TheByteCapHoldsOnACharacterBoundaryWhileTypingOrPasting)
{
    field->SetMaxBytes(6);
    QTest::keyClicks(field, "abcd");
    typeChar(field, QString::fromUtf8("é"));   // two bytes: fits
    typeChar(field, QString::fromUtf8("é"));   // would be eight
    EXPECT_EQ(field->Text(), "abcd\xC3\xA9");
    EXPECT_EQ(changes.back(), "abcd\xC3\xA9");

    // Typed in the middle: what follows the caret stays whole.
    field->SetText("abcdef");
    field->setCursorPosition(2);
    QTest::keyClicks(field, "X");
    EXPECT_EQ(field->Text(), "abcdef");

    // A paste stops where the next character would not fit.
    field->SetText("ab");
    field->setCursorPosition(2);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("€ok"));   // € is three bytes
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->Text(), "ab\xE2\x82\xAC" "o");

    // The same cap holds for a paste through the field's own menu.
    field->SetText("ab");
    field->setCursorPosition(2);
    field->paste();
    EXPECT_EQ(field->Text(), "ab\xE2\x82\xAC" "o");
}

TEST_F(TextFieldTest, SetTextRaisesNoChangeAndShowsStoredBytes)
{
    field->SetText("12.36");
    field->SetText("caf\x8E");   // older Mac text
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(field->text(), QString::fromUtf8("café"));
    // A removal passes without the rule.
    numberRule(6);
    field->SetText("123");
    field->setSelection(0, 2);
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->Text(), "3");
    EXPECT_EQ(changes, (std::vector<std::string>{"3"}));
}

TEST_F(TextFieldTest, EscapeReachesTheCancelButtonEvenWhenSwallowedAndReturnOnlyWhenNot)
{
    bool swallow = true;
    field->KeyDown = [&](const std::string&) { return swallow; };
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(host->cancelPresses, 1);
    EXPECT_EQ(host->okPresses, 0);
    swallow = false;
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(host->okPresses, 1);
    EXPECT_EQ(host->cancelPresses, 2);
}

TEST_F(TextFieldTest, FocusMovesRaiseLostAndGotFocusAndTabIsAKeyToo)
{
    std::vector<std::string> events;
    field->GotFocus = [&] { events.push_back("field in"); };
    field->LostFocus = [&] { events.push_back("field out"); };
    host->other->GotFocus = [&] { events.push_back("other in"); };
    host->other->LostFocus = [&] { events.push_back("other out"); };
    bool swallowTab = true;
    field->KeyDown = [&](const std::string& k) { return k == "\t" && swallowTab; };

    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(field->hasFocus());
    swallowTab = false;
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(host->other->hasFocus());
    field->SetFocus();
    EXPECT_EQ(events, (std::vector<std::string>{"field out", "other in", "other out", "field in"}));
}
}

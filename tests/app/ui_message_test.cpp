#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include "ui/message.h"
#include "keyboard.h"
#include "message_checks.h"
#include "message_copy.h"
#include "platform/core/text.h"
#include "platform/gui/modalseam.h"
#include "modal_script.h"
#include "ui_message.h"
#include "ui_messageW2.h"

namespace {
using Answer = std::function<void(Window&)>;

void press(Window& w, const char* button) { w.findChild<QPushButton*>(button)->click(); }
void closeBox(Window& w) { w.windowHandle()->close(); }

struct Case {
    const char* name;
    Answer answer;
    bool cancelled;
};

const Case kCases[] = {
    {"OK", [](Window& w) { press(w, "OKPB"); }, false},
    {"Cancel", [](Window& w) { press(w, "cancelPB"); }, true},
    {"close box", closeBox, true},
};

ModalScript::Failure failTest()
{
    return [](const std::string& m) { ADD_FAILURE() << m; };
}
}

TEST(MessageWindow, OnlyOkConfirms)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ModalScript script(failTest());
        script.Answer(c.answer);
        std::unique_ptr<message> w(Window::Make<message>());
        EXPECT_EQ(w->init("Delete the item?\rIt cannot be undone."), c.cancelled);
        EXPECT_FALSE(w->IsOpen());
        EXPECT_FALSE(w->isVisible());
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].what, "message");
        EXPECT_EQ(script.Shown()[0].texts, std::vector<std::string>{"Delete the item?\rIt cannot be undone."});
    }
}

// Neither button is the default and neither has the focus at first: Return
// presses nothing until Tab puts the focus on a button, then that button;
// Escape presses "Cancel" wherever the focus is.
TEST(MessageWindow, ReturnPressesTheFocusedButtonAndEscapeCancels)
{
    struct KeyCase {
        const char* name;
        std::vector<Qt::Key> keys;   // the last one answers
        bool cancelled;
    };
    const KeyCase keyCases[] = {
        {"Escape", {Qt::Key_Escape}, true},
        {"Tab to OK, Return", {Qt::Key_Tab, Qt::Key_Return}, false},
        {"Tab to OK, keypad Enter", {Qt::Key_Tab, Qt::Key_Enter}, false},
        {"Tab to Cancel, Return", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, true},
        {"Tab to OK, Escape", {Qt::Key_Tab, Qt::Key_Escape}, true},
    };
    // As designed, and as the weight entry window changes it.
    const std::pair<const char*, std::function<bool()>> windows[] = {
        {"message", [] { return std::unique_ptr<message>(Window::Make<message>())->init("Delete?"); }},
        {"message with other captions",
         [] {
             std::unique_ptr<message> w(Window::Make<message>());
             w->ui->cancelPB->setText("Do Not Save");
             w->ui->cancelPB->setFixedWidth(93);
             w->ui->OKPB->setText("Save");
             return w->init("Save the weight?");
         }},
    };
    for (const auto& [name, show] : windows) {
        for (const KeyCase& c : keyCases) {
            SCOPED_TRACE(std::string(name) + ": " + c.name);
            ModalScript script(failTest());
            script.Answer([&c](Window& w) {
                TestSupport::bringToFront(&w);
                EXPECT_FALSE(qobject_cast<QPushButton*>(QApplication::focusWidget()));
                TestSupport::typeKey(&w, Qt::Key_Return);
                TestSupport::typeKey(&w, Qt::Key_Enter);
                ASSERT_TRUE(w.IsOpen());
                for (Qt::Key k : c.keys)
                    TestSupport::typeKey(&w, k);
            });
            EXPECT_EQ(show(), c.cancelled);
        }
    }
}

// Where a window has a default button, Return and keypad Enter press it
// wherever the focus is: "OK" in the two-value window as designed, "Cancel"
// where a caller made it the default. Escape still cancels, and Space presses
// the focused button.
TEST(MessageWindow, ReturnPressesTheDefaultButton)
{
    struct DefaultCase {
        const char* name;
        std::vector<Qt::Key> keys;
        bool okIsDefault;   // the case for the window whose default is "OK", else "Cancel"
        bool cancelled;
    };
    const DefaultCase cases[] = {
        {"Return", {Qt::Key_Return}, true, false},
        {"keypad Enter", {Qt::Key_Enter}, true, false},
        {"Tab to Cancel, Return", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, true, false},
        {"Escape", {Qt::Key_Escape}, true, true},
        {"Tab to Cancel, Space", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}, true, true},
        {"Return", {Qt::Key_Return}, false, true},
        {"keypad Enter", {Qt::Key_Enter}, false, true},
        {"Tab to OK, Return", {Qt::Key_Tab, Qt::Key_Return}, false, true},
        {"Tab to OK, Escape", {Qt::Key_Tab, Qt::Key_Escape}, false, true},
        {"Tab to OK, Space", {Qt::Key_Tab, Qt::Key_Space}, false, false},
    };
    const auto twoValue = [] { return std::unique_ptr<messageW2>(Window::Make<messageW2>())->init("a", "b", "c", "d"); };
    const auto cancelDefault = [] {
        std::unique_ptr<message> w(Window::Make<message>());
        w->ui->OKPB->setDefault(false);
        w->ui->cancelPB->setDefault(true);
        return w->init("Delete the month?");
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(std::string(c.okIsDefault ? "messageW2: " : "message, Cancel the default: ") + c.name);
        ModalScript script(failTest());
        script.Answer([&c](Window& w) {
            TestSupport::bringToFront(&w);
            EXPECT_FALSE(qobject_cast<QPushButton*>(QApplication::focusWidget()));
            for (Qt::Key k : c.keys)
                TestSupport::typeKey(&w, k);
            EXPECT_FALSE(w.IsOpen());
        });
        EXPECT_EQ(c.okIsDefault ? twoValue() : cancelDefault(), c.cancelled);
    }
}

TEST(TwoValueMessageWindow, OnlyOkConfirms)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ModalScript script(failTest());
        script.Answer(c.answer);
        std::unique_ptr<messageW2> w(Window::Make<messageW2>());
        EXPECT_EQ(w->init("Rename the category", "to", "Breads", "Grains"), c.cancelled);
        EXPECT_FALSE(w->IsOpen());
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].texts, (std::vector<std::string>{"Rename the category", "to", "Breads", "Grains"}));
    }
}

namespace {
void expectReadable(Window& w, const std::string& name) { TestSupport::expectShownWhole(&w, w.Content(), name); }

// The text as shown, with what tells lines apart (breaks, line separators,
// blanks) left out.
std::string letters(std::string s)
{
    for (size_t at; (at = s.find("\xE2\x80\xA8")) != std::string::npos;)
        s.erase(at, 3);
    std::erase_if(s, [](char c) { return c == '\r' || c == '\n' || c == ' '; });
    return s;
}
}

// A text that fits leaves the window as designed; a longer one widens it to
// its widest line, more lines make it taller; only a line wider than the
// screen is broken, and nothing of the text is lost.
TEST(MessageWindow, EveryTextShowsWholeWithItsOwnLineBreaks)
{
    const std::string cr = "\r";
    const std::string wideName(300, 'W');
    struct TextCase {
        const char* name;
        std::string text;
        bool designedSize;
    };
    const TextCase cases[] = {
        {"short", "Do you wish to delete this item ?", true},
        {"empty", "", true},
        {"long line", "This action will DELETE all WEIGHT data for " + cr +
                          "the MONTH of September,  2026 from your Data File." + cr + cr + "Do you wish to continue ?" +
                          cr + cr + "NOTE: To delete individual days; change to that data and enter a zero.",
         false},
        {"many lines", cr + cr + cr + "a" + cr + "b" + cr + "c" + cr + "d" + cr + "e" + cr + "f" + cr + "g", false},
        {"wider than the screen", "Do you wish to delete" + cr + cr + wideName + " ?", false},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModalScript script(failTest());
        script.Answer([&c](Window& w) {
            expectReadable(w, "message");
            EXPECT_EQ(w.Width() == 350 && w.Height() == 181, c.designedSize) << w.Width() << " x " << w.Height();
            press(w, "cancelPB");
        });
        std::unique_ptr<message> w(Window::Make<message>());
        w->init(c.text);
        const std::string shown = script.Shown().at(0).texts.at(0);
        EXPECT_EQ(letters(shown), letters(c.text));
        if (c.text.find(wideName) == std::string::npos) {
            EXPECT_EQ(shown, c.text);   // broken only where the text breaks
        }
    }
}

// A caption a caller gives a button before init shows whole: the button
// grows to it, never below the width it was given, "Cancel" keeps its place
// and "OK" the right edge, and the window widens rather than let them meet.
TEST(MessageWindow, CaptionsSetBeforeInitShowWhole)
{
    struct CaptionCase {
        const char* cancel;
        const char* ok;
        int cancelWidth;   // given by the caller; 0 keeps the design's
    };
    const CaptionCase cases[] = {
        {"Do Not Save", "Save", 93},   // as the weight entry window asks
        {"No", "Yes", 0},
        {"Leave Everything As It Was Before", "Save Every Change Made Today", 0},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.cancel);
        const int cancelDesign = c.cancelWidth ? c.cancelWidth : 69;
        ModalScript script(failTest());
        script.Answer([&](Window& w) {
            expectReadable(w, "message");
            const Ui::message& u = *static_cast<message&>(w).ui;
            EXPECT_EQ(u.cancelPB->text(), c.cancel);
            EXPECT_EQ(u.OKPB->text(), c.ok);
            EXPECT_GE(u.cancelPB->width(), cancelDesign);
            EXPECT_GE(u.OKPB->width(), 69);
            EXPECT_EQ(u.cancelPB->x(), 20);
            EXPECT_EQ(w.Width() - u.OKPB->geometry().right() - 1, 20);
            press(w, "cancelPB");
        });
        std::unique_ptr<message> w(Window::Make<message>());
        if (c.cancelWidth)
            w->ui->cancelPB->setFixedWidth(c.cancelWidth);
        w->ui->cancelPB->setText(c.cancel);
        w->ui->OKPB->setText(c.ok);
        EXPECT_TRUE(w->init("Save the weight?"));
    }
}

TEST(TwoValueMessageWindow, EveryTextShowsWholeOnItsOwnLine)
{
    const std::string longName(255, 'W');
    const std::array<std::string, 4> cases[] = {
        {"a", "b", "c", "d"},
        {"Do you want to change the Category Name: ", "To the new name:  ", "Baked Sweets", "Cakes & Cookies"},
        {"Do you want to change the Category Name: ", "To the new name:  ", longName, longName + " " + longName},
    };
    for (const auto& texts : cases) {
        SCOPED_TRACE(texts[2]);
        ModalScript script(failTest());
        script.Answer([](Window& w) {
            expectReadable(w, "messageW2");
            press(w, "OKPB");
        });
        std::unique_ptr<messageW2> w(Window::Make<messageW2>());
        w->init(texts[0], texts[1], texts[2], texts[3]);
        // Top to bottom: first line, its value, second line, its value, the buttons.
        const Ui::messageW2& u = *w->ui;
        EXPECT_LT(u.messageString1->geometry().bottom(), u.originalValue->y());
        EXPECT_LT(u.originalValue->geometry().bottom(), u.messageString2->y());
        EXPECT_LT(u.messageString2->geometry().bottom(), u.newValue->y());
        EXPECT_LT(u.newValue->geometry().bottom(), u.OKPB->y());
        EXPECT_EQ(u.OKPB->y(), u.cancelPB->y());
        EXPECT_EQ(letters(FromTyped(u.newValue->text())), letters(texts[3]));
    }
}

// The text of a message window can be selected and copied: a line with a
// triple click or a drag, all of it with Select All once a click put the
// focus in it. The keys keep their work there: Return presses the default
// button where there is one and nothing where there is none, Escape cancels.
TEST(MessageWindow, ItsTextCanBeSelectedAndCopied)
{
    for (const bool okIsDefault : {false, true}) {
        SCOPED_TRACE(okIsDefault ? "OK the default" : "no default");
        ModalScript script(failTest());
        script.Answer([okIsDefault](Window& w) {
            auto* text = w.findChild<QLabel*>("theMessageST");
            EXPECT_EQ(TestSupport::CopiedFrom(&w, text, TestSupport::CopiedBy::MouseTripleClick, 1),
                      "It cannot be undone.");
            EXPECT_EQ(TestSupport::CopiedFrom(&w, text, TestSupport::CopiedBy::MouseDrag, 0), "Delete the month?");
            EXPECT_TRUE(text->hasFocus());
            EXPECT_EQ(TestSupport::CopiedFrom(&w, text, TestSupport::CopiedBy::KeyboardAll),
                      "Delete the month?\nIt cannot be undone.");
            EXPECT_EQ(text->textFormat(), Qt::PlainText);
            TestSupport::typeKey(&w, Qt::Key_Return);
            if (!okIsDefault) {
                EXPECT_TRUE(w.IsOpen());
                TestSupport::typeKey(&w, Qt::Key_Escape);
            }
            EXPECT_FALSE(w.IsOpen());
        });
        std::unique_ptr<message> w(Window::Make<message>());
        w->ui->OKPB->setDefault(okIsDefault);
        EXPECT_EQ(w->init("Delete the month?\rIt cannot be undone."), !okIsDefault);
    }
}

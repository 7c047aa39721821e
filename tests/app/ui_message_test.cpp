#include <gtest/gtest.h>

#include <functional>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include "ui/message.h"
#include "platform/gui/modalseam.h"
#include "modal_script.h"
#include "ui_message.h"
#include "ui_messageW2.h"

namespace {
using Answer = std::function<void(Window&)>;

void press(Window& w, const char* button) { w.findChild<QPushButton*>(button)->click(); }
void closeBox(Window& w) { w.windowHandle()->close(); }
void key(Window& w, Qt::Key k) { QTest::keyClick(&w, k); }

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

TEST(MessageWindow, NoKeyAnswersUnlessTheCallerMadeADefaultButton)
{
    ModalScript script(failTest());
    script.Answer([](Window& w) {
        key(w, Qt::Key_Return);
        key(w, Qt::Key_Escape);
        EXPECT_TRUE(w.IsOpen());
        press(w, "OKPB");
    });
    std::unique_ptr<message> plain(Window::Make<message>());
    EXPECT_FALSE(plain->init(""));
    EXPECT_EQ(plain->ui->theMessageST->text(), "");

    // The weight entry window's way: other captions, Cancel as the default.
    script.Answer([](Window& w) { key(w, Qt::Key_Return); });
    std::unique_ptr<message> changed(Window::Make<message>());
    changed->ui->cancelPB->setText("Do Not Save");
    changed->ui->cancelPB->setFixedWidth(93);
    changed->ui->OKPB->setText("Save");
    changed->ui->cancelPB->setDefault(true);
    EXPECT_TRUE(changed->init("Save the weight?"));
    EXPECT_EQ(changed->ui->theMessageST->text(), "Save the weight?");
}

TEST(TwoValueMessageWindow, OnlyOkConfirmsAndReturnPressesOk)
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

    ModalScript script(failTest());
    script.Answer([](Window& w) {
        key(w, Qt::Key_Escape);   // no cancel button: nothing
        EXPECT_TRUE(w.IsOpen());
        key(w, Qt::Key_Return);
    });
    std::unique_ptr<messageW2> w(Window::Make<messageW2>());
    EXPECT_FALSE(w->init("a", "b", "c", "d"));
    EXPECT_EQ(w->ui->originalValue->text(), "c");
    EXPECT_EQ(w->ui->newValue->text(), "d");
}

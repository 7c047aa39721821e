// A message that asks: the box a message shows, with the caller's two buttons
// in place of "OK". Nothing but a click (or Space on it) presses the button
// that goes on; Return, Escape and the close box answer the one that changes
// nothing. Under the tests' seam the seam gets the box and answers it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "label_checks.h"
#include "modal_script.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "platform/gui/application.h"
#include "platform/gui/question.h"

namespace {
const std::string kText = "Changes have been made\rThey can be neither saved nor cancelled now:\r"
                          "The folder \"/home/someone/kavora Data/Ann's Data/2027\" cannot be entered "
                          "(Permission denied).";

QPushButton* button(QDialog& box, const char* name) { return box.findChild<QPushButton*>(name); }
}

// The message's own box: its text label as MsgBox's, whole; two buttons, whole,
// and "OK" gone.
TEST(Question, IsTheMessageBoxWithTheCallersButtons)
{
    const std::unique_ptr<QDialog> message = MakeMessageBox(kText);
    const std::unique_ptr<QDialog> box = MakeQuestionBox(kText, "Wait", "Close Without Changes");
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    const QLabel* label = box->findChild<QLabel*>("text");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), message->findChild<QLabel*>("text")->text());
    TestSupport::expectEveryLabelShowsWholeText(box.get(), "question");
    std::vector<std::string> captions;
    for (const QPushButton* b : box->findChildren<QPushButton*>()) {
        captions.push_back(b->text().toStdString());
        TestSupport::expectCaptionWhole(b);
        EXPECT_FALSE(b->autoDefault()) << captions.back();
    }
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(captions, (std::vector<std::string>{"Close Without Changes", "Wait"}));
    EXPECT_TRUE(button(*box, "stay")->isDefault());
    EXPECT_TRUE(box->screen()->availableGeometry().contains(box->frameGeometry()));
}

// Return presses the default wherever the focus is; Escape and the close box
// change nothing; only a click or Space on the button goes on.
TEST(Question, OnlyTheGoOnButtonItselfGoesOn)
{
    const struct {
        const char* how;
        std::function<void(QDialog&)> answer;
        int result;
    } cases[] = {
        {"Return", [](QDialog& b) { QTest::keyClick(&b, Qt::Key_Return); }, QDialog::Rejected},
        {"Enter", [](QDialog& b) { QTest::keyClick(&b, Qt::Key_Enter); }, QDialog::Rejected},
        {"Escape", [](QDialog& b) { QTest::keyClick(&b, Qt::Key_Escape); }, QDialog::Rejected},
        {"focus on go on, Return",
         [](QDialog& b) {
             button(b, "goOn")->setFocus();
             QTest::keyClick(button(b, "goOn"), Qt::Key_Return);
         },
         QDialog::Rejected},
        {"close box", [](QDialog& b) { b.close(); }, QDialog::Rejected},
        {"click wait", [](QDialog& b) { button(b, "stay")->click(); }, QDialog::Rejected},
        {"click go on", [](QDialog& b) { button(b, "goOn")->click(); }, QDialog::Accepted},
        {"Space on go on",
         [](QDialog& b) {
             button(b, "goOn")->setFocus();
             QTest::keyClick(button(b, "goOn"), Qt::Key_Space);
         },
         QDialog::Accepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const std::unique_ptr<QDialog> box = MakeQuestionBox(kText, "Wait", "Close Without Changes");
        box->setResult(-1);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        c.answer(*box);
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(box->result(), c.result);
    }
}

// Under the seam: the seam gets the text and the box, whose answer is the
// question's. While it is up the application counts it as a message: what
// the person does there begins no action, as a message's OK begins none.
TEST(Question, TheSeamAnswersAndTheBoxIsAMessageWhileUp)
{
    ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn);
        script.AnswerQuestion([&](QDialog& box) {
            EXPECT_TRUE(PersonsAction::InMessage());
            QTest::mouseClick(button(box, goOn ? "goOn" : "stay"), Qt::LeftButton);
        });
        EXPECT_EQ(AskBeforeGoingOn(kText, "Wait", "Close Without Changes"), goOn);
        EXPECT_FALSE(PersonsAction::InMessage());
        ASSERT_EQ(script.Shown().size(), goOn ? 2u : 1u);
        EXPECT_EQ(script.Shown().back().what, "Question");
        EXPECT_EQ(script.Shown().back().texts, std::vector<std::string>{kText});
    }
}

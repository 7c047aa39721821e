// The food name dialog of a "Miscellaneous Calories" add: what each way of
// leaving it returns, and the 255-byte limit of a stored name.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "modal_script.h"
#include "windows/foodlog/foodnamew.h"
#include "ui_foodnamew.h"

namespace {
using Answer = std::function<void(editFoodNameW&)>;

// Runs the dialog for `name` with `answer` and returns its result.
std::string runDialog(const std::string& name, Answer answer, std::string* shownName = nullptr)
{
    ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
    script.Answer([&](Window& w) {
        auto& d = static_cast<editFoodNameW&>(w);
        if (shownName)
            *shownName = LabelText(d.ui->originalName);
        EXPECT_TRUE(d.ui->EFNewName->text().isEmpty());   // a new field every time
        answer(d);
    });
    std::unique_ptr<editFoodNameW> dialog(Window::Make<editFoodNameW>());
    return dialog->init(name);
}

// Types text key by key, as the user would.
void type(editFoodNameW& d, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(d.ui->EFNewName, &press);
    }
}
}

TEST(FoodNameDialog, WhatEachWayOfLeavingReturns)
{
    const struct {
        const char* name;
        Answer answer;
        std::string result;
    } cases[] = {
        {"a new name", [](editFoodNameW& d) { type(d, "Birthday cake"); d.ui->PBaccept->click(); }, "Birthday cake"},
        {"blanks are kept", [](editFoodNameW& d) { type(d, "  cake "); d.ui->PBaccept->click(); }, "  cake "},
        {"the same name", [](editFoodNameW& d) { type(d, "Cookie"); d.ui->PBaccept->click(); }, "Cookie"},
        {"saving an empty field", [](editFoodNameW& d) { d.ui->PBaccept->click(); }, ""},
        {"no name change", [](editFoodNameW& d) { type(d, "Pie"); d.ui->PBCancelChange->click(); }, ""},
        {"the close box", [](editFoodNameW& d) { type(d, "Pie"); d.Close(); }, ""},
        {"typed text is stored as UTF-8", [](editFoodNameW& d) { type(d, QString::fromUtf8("Crème brûlée")); d.ui->PBaccept->click(); },
         "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown;
        EXPECT_EQ(runDialog("Cookie", c.answer, &shown), c.result);
        EXPECT_EQ(shown, "Cookie");
    }
}

TEST(FoodNameDialog, DesignAndKeys)
{
    std::unique_ptr<editFoodNameW> d(Window::Make<editFoodNameW>());
    EXPECT_EQ(d->Width(), 508);
    EXPECT_EQ(d->Content()->height(), 148);
    EXPECT_EQ(d->windowTitle().toStdString(), "");
    EXPECT_FALSE(d->isVisible());   // shown by init only
    EXPECT_EQ(d->ui->PBCancelChange->text().toStdString(), "No Name Change; Continue");
    EXPECT_EQ(d->ui->PBaccept->text().toStdString(), "Save and Continue");
    // Neither button is pressed by Return.
    EXPECT_FALSE(d->ui->PBaccept->isDefault() || d->ui->PBaccept->autoDefault());
    EXPECT_FALSE(d->ui->PBCancelChange->isDefault() || d->ui->PBCancelChange->autoDefault());
}

// A stored text holds at most 255 bytes: the field stops there, on a character
// boundary, however the text arrives.
TEST(FoodNameDialog, ANewNameIsHeldTo255Bytes)
{
    const struct {
        const char* name;
        QString typed;
        size_t bytes;
    } cases[] = {
        {"plain letters", QString(300, QChar('a')), 255},
        {"two-byte letters", QString(200, QChar(0x00E9)), 254},   // 127 of them
        {"three-byte signs", QString(100, QChar(0x20AC)), 255},    // 85 euro signs
        {"exactly 255", QString(255, QChar('b')), 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string result = runDialog("Snack", [&](editFoodNameW& d) {
            d.ui->EFNewName->setText(c.typed);   // pasted
            EXPECT_LE(FromTyped(d.ui->EFNewName->text()).size(), kMaxStoredText);
            type(d, c.typed.left(1));   // typing at the limit adds nothing
            d.ui->EFNewName->setCursorPosition(3);
            type(d, c.typed.left(1));   // nor in the middle of the text
            d.ui->PBaccept->click();
        });
        EXPECT_EQ(result.size(), c.bytes);
        EXPECT_EQ(FromTyped(ToDisplay(result)), result);   // whole characters only
        EXPECT_EQ(result, CapBytes(FromTyped(c.typed), kMaxStoredText));
    }
}

// Whoever types the name as soon as the dialog opens types it into the field
// (a space must not press a button); a pasted line break becomes a space.
TEST(FoodNameDialog, TypingAtOnceGoesIntoTheName)
{
    const struct {
        const char* name;
        std::function<void(QWidget*)> enter;
        std::string result;
    } cases[] = {
        {"typed", [](QWidget* f) { QTest::keyClicks(f, "Birthday cake"); }, "Birthday cake"},
        {"pasted over two lines",
         [](QWidget* f) {
             QApplication::clipboard()->setText("Birthday\ncake");
             QTest::keySequence(f, QKeySequence::Paste);
         },
         "Birthday cake"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string result = runDialog("Snack", [&](editFoodNameW& d) {
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            QWidget* focus = QApplication::focusWidget();
            ASSERT_EQ(focus, d.ui->EFNewName);
            c.enter(focus);
            QTest::keyClick(focus, Qt::Key_Return);   // presses no button
            ASSERT_TRUE(d.IsOpen());
            d.ui->PBaccept->click();
        });
        EXPECT_EQ(result, c.result);
    }
}

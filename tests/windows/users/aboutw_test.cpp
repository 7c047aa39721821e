// The About window: opens collapsed and a little right of where it was made,
// the triangle expands and collapses it, and the closing keys and clicks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include "app/app.h"
#include "label_checks.h"
#include "app/menu.h"
#include "platform/gui/canvas.h"
#include "platform/gui/disclosuretriangle.h"
#include "platform/gui/labeltext.h"
#include "modal_script.h"
#include "startup/startup.h"
#include "window_test_support.h"
#include "windows/users/aboutw.h"
#include "ui_aboutw.h"

namespace {
class AboutTest : public ::testing::Test {
protected:
    // Installing the menu handlers first lets Menu().trigger("AppleAbout") in showAbout reach the
    // About window; TearDown closes whatever windows a test leaves behind.
    void SetUp() override { _ApplicationAddMenuHandlers(); }
    void TearDown() override { TestSupport::tearDownWindows(); }

    // Shows About from the menu; `act` runs while it is open and must close it.
    void showAbout(const std::function<void(aboutW&)>& act)
    {
        // Anything the script reports becomes a non-fatal test failure carrying its message, so
        // the test goes on.
        ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
        script.Answer([&](Window& w) {
            auto* about = dynamic_cast<aboutW*>(&w);
            // A failed ASSERT here returns only from this lambda, so act is skipped when the shown
            // window is not an aboutW.
            ASSERT_NE(about, nullptr);
            act(*about);
        });
        Menu().trigger("AppleAbout");
    }
};
}

TEST_F(AboutTest, OpensCollapsedAndTheTriangleExpandsAndCollapsesIt)
{
    QPointer<Window> ref;
    // MakeInto builds the window and records it in ref; it stays hidden until Init.
    aboutW* about = Window::MakeInto<aboutW>(ref);
    EXPECT_FALSE(about->isVisible());   // shown only by Init
    // Recorded before Init, so the shift Init applies can be checked: made at Left 100, it must
    // show at 125.
    const int madeLeft = about->Left();
    ModalScript script([](const std::string& m) { ADD_FAILURE() << m; });
    // The answer is registered before Init because Init is what shows the window and runs this
    // callback.
    script.Answer([&](Window& shown) {
        aboutW& w = dynamic_cast<aboutW&>(shown);
        EXPECT_EQ(w.Left(), madeLeft + 25);
        Ui::aboutW& f = *w.ui;
        EXPECT_EQ(w.windowTitle().toStdString(), "About");
        EXPECT_EQ(w.Content()->height(), 186);
        EXPECT_EQ(w.Width(), 390);
        EXPECT_EQ(LabelText(f.DisclosureText), "More");
        EXPECT_FALSE(f.DisclosureTriangle1->Value());
        EXPECT_TRUE(f.DisclosureTriangle1->isVisibleTo(&w));
        EXPECT_EQ(LabelText(f.StaticText4), "version 1.07");
        EXPECT_EQ(LabelText(f.StaticText1), "Kavora !");
        EXPECT_GE(f.StaticText2->y(), 186);   // the paragraph lies below the bottom edge
        // Two rounds show the toggle repeats: content height goes 186 to 475 and back each time,
        // and the "More" text clears and returns.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(f.DisclosureTriangle1, Qt::LeftButton);
            EXPECT_TRUE(w.IsOpen());   // a click on the triangle never closes
            EXPECT_EQ(w.Content()->height(), 475);
            EXPECT_EQ(LabelText(f.DisclosureText), "");
            QTest::mouseClick(f.DisclosureTriangle1, Qt::LeftButton);
            EXPECT_EQ(w.Content()->height(), 186);
            EXPECT_EQ(LabelText(f.DisclosureText), "More");
        }
        // Closing here lets Init return, after which the window must report closed.
        w.Close();
    });
    about->Init();
    EXPECT_FALSE(about->IsOpen());
}

TEST_F(AboutTest, ClosingKeysAndAClickOnTheWindowCloseIt)
{
    // closes says whether act alone must leave the window shut; the letter and Space must leave it
    // open.
    struct Case {
        const char* what;
        std::function<void(aboutW&)> act;
        bool closes;
    } cases[] = {
        {"Return", [](aboutW& w) { QTest::keyClick(&w, Qt::Key_Return); }, true},
        {"Enter", [](aboutW& w) { QTest::keyClick(&w, Qt::Key_Enter, Qt::KeypadModifier); }, true},
        {"Escape", [](aboutW& w) { QTest::keyClick(&w, Qt::Key_Escape); }, true},
        {"Backspace", [](aboutW& w) { QTest::keyClick(&w, Qt::Key_Backspace); }, true},
        {"Delete", [](aboutW& w) { QTest::keyClick(&w, Qt::Key_Delete); }, true},
        {"a letter", [](aboutW& w) { QTest::keyClick(&w, Qt::Key_A); }, false},
        {"Space", [](aboutW& w) { QTest::keyClick(&w, Qt::Key_Space); }, false},
        {"a click", [](aboutW& w) { QTest::mouseClick(w.Content(), Qt::LeftButton, {}, QPoint(300, 10)); }, true},
    };
    // Every shown window is kept so the test can check that showAbout builds a new one each time.
    std::vector<QPointer<aboutW>> made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showAbout([&](aboutW& w) {
            made.emplace_back(&w);
            c.act(w);
            // A window still open is closed by hand, as showAbout needs its act to close it.
            EXPECT_EQ(w.IsOpen(), !c.closes);
            if (w.IsOpen())
                w.Close();
        });
    }
    // A new window every time.
    ASSERT_EQ(made.size(), std::size(cases));
    // Only the first two windows are compared.
    EXPECT_NE(made[0], made[1]);
}

TEST_F(AboutTest, LabelsShowTheirWholeText)
{
    showAbout([](aboutW& w) {
        // Every label under the content area is checked for text it cannot fully show.
        TestSupport::expectLabelsShowWholeText(w.Content(), "aboutW");
        w.Close();
    });
}

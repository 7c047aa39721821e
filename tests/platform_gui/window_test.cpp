/*
 * Tests the Window class: how it is made, shown, closed and refused closing, which buttons Return
 * and Escape press, how menus are enabled, and which window is in front. Probe counts each event
 * the Window calls on it, and its fields let a test make it refuse closing, close other windows
 * from its Close event, or enable a menu action. Each test makes windows with Window::Make, drives
 * them through Show, Close, the close box, keys and clicks, then checks the counters, visibility
 * and IsOpen. The ModalSeam tests queue answers on a ModalScript; each answer runs against the
 * next modal window shown, and any failure is handed to a Failures sink.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include "keyboard.h"
#include "modal_script.h"
#include "platform/gui/window.h"

namespace {
// A window that counts its events and can be told to refuse closing or to
// close other windows from its Close event.
class Probe : public Window {
public:
    // SetVisibleWhenMade decides whether Make shows the window. OK is the default button and
    // Cancel is registered with SetCancelButton. Other is neither, so the key tests can check that
    // Return and Escape never press it.
    explicit Probe(Frame frame = Frame::Document, bool visible = true)
    {
        Content()->resize(300, 200);
        SetFrame(frame);
        SetVisibleWhenMade(visible);
        okButton = new QPushButton("OK", Content());
        okButton->setDefault(true);
        cancelButton = new QPushButton("Cancel", Content());
        cancelButton->move(100, 0);
        SetCancelButton(cancelButton);
        otherButton = new QPushButton("Other", Content());
        otherButton->move(200, 0);
        connect(okButton, &QPushButton::clicked, this, [this] { ++okPresses; });
        connect(cancelButton, &QPushButton::clicked, this, [this] { ++cancelPresses; });
        connect(otherButton, &QPushButton::clicked, this, [this] { ++otherPresses; });
    }

    // Each counter is raised by its event override. The tests compare these counts, so an event
    // that runs twice or never shows up as a wrong number.
    int opens = 0, cancelCloses = 0, closes = 0, menuUpdates = 0;
    int okPresses = 0, cancelPresses = 0, otherPresses = 0;
    // Event_CancelClose returns this value, and true keeps the window open.
    bool refuse = false;
    // Records isVisible() at the last Event_Open. The first test expects false, which shows that
    // Open runs before the window is shown.
    bool visibleAtOpen = true;
    // Windows this window closes from its own Close event. A test points two windows at each other
    // here.
    std::vector<Window*> closeOnClose;
    QPushButton *okButton, *cancelButton, *otherButton;
    // The action each menu update enables. While it is null, the update enables nothing.
    QAction* served = nullptr;

protected:
    void Event_Open() override
    {
        ++opens;
        visibleAtOpen = isVisible();
    }
    // Returning true cancels the close. The argument is ignored.
    bool Event_CancelClose(bool) override
    {
        ++cancelCloses;
        return refuse;
    }
    void Event_Close() override
    {
        ++closes;
        for (Window* w : closeOnClose)
            w->Close();
    }
    void Event_EnableMenuItems() override
    {
        ++menuUpdates;
        if (served)
            served->setEnabled(true);
    }
};

// Collects ModalScript failures as messages rather than failing the test at once. The lambda
// captures this, so the Failures object is declared before the script's scope and outlives it,
// including the failures reported when the script is destroyed.
struct Failures {
    std::vector<std::string> list;
    ModalScript::Failure sink()
    {
        return [this](const std::string& m) { list.push_back(m); };
    }
};
}

TEST(Window, MakingRunsOpenBeforeShowingAndKeepsTheDesignedSize)
{
    std::unique_ptr<Probe> w(Window::Make<Probe>());
    EXPECT_EQ(w->opens, 1);
    EXPECT_FALSE(w->visibleAtOpen);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->IsOpen());
    // A menu bar added later does not eat the content area.
    w->menuBar()->addMenu("File");
    QApplication::processEvents();
    EXPECT_EQ(w->Width(), 300);
    EXPECT_EQ(w->Content()->height(), 200);
    // A second finishMaking leaves opens at 1, so Open runs once per making.
    w->finishMaking();
    EXPECT_EQ(w->opens, 1);

    std::unique_ptr<Probe> hidden(Window::Make<Probe>(Window::Frame::Document, false));
    std::unique_ptr<Probe> modal(Window::Make<Probe>(Window::Frame::Modal));
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(modal->isVisible());
    EXPECT_TRUE(modal->IsOpen());
}

// Offscreen, like some window systems, tells a window's frame as soon as the
// window exists: showing it then runs no events of the program's, so nothing
// paints before the maker has filled and placed it.
TEST(Window, WhereTheFrameIsToldAtOnceShowingRunsNoEventsAndTheWindowPaintsOnce)
{
    // Counts only the label's paint events. Returning false lets the label still paint.
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } count;
    bool queuedRan = false;
    // This queued call runs only when the event loop does. queuedRan staying false after Show
    // proves that Show processed no events.
    QMetaObject::invokeMethod(qApp, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
    std::unique_ptr<Probe> w(Window::Make<Probe>(Window::Frame::Document, false));
    auto* label = new QLabel("before", w->Content());
    label->installEventFilter(&count);
    w->SetLeft(120);
    w->Show();
    EXPECT_FALSE(queuedRan);
    EXPECT_EQ(count.paints, 0);
    label->setText("filled after showing");
    w->SetLeft(140);
    QApplication::processEvents();
    EXPECT_TRUE(queuedRan);
    // The text and the place changed between Show and processEvents, yet the count is 1: the label
    // paints once, already filled.
    EXPECT_EQ(count.paints, 1);
    EXPECT_EQ(w->Left(), 140);
}

TEST(Window, ADialogIsShownWhenMadeAndHoldsTheOtherWindowsUntilClosed)
{
    std::unique_ptr<Probe> other(Window::Make<Probe>());
    // Make returns at once: no modal loop runs.
    std::unique_ptr<Probe> dialog(Window::Make<Probe>(Window::Frame::Dialog));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), dialog.get());
    // A click on the other window, as the window system delivers it.
    const auto clickOther = [&] {
        // Maps the button centre into the window's coordinates and clicks the QWindow, so the
        // click meets the modal block as a click from the window system would.
        const QPoint at = other->okButton->mapTo(other.get(), other->okButton->rect().center());
        QTest::mouseClick(other->windowHandle(), Qt::LeftButton, {}, at);
    };
    clickOther();
    EXPECT_EQ(other->okPresses, 0);
    EXPECT_TRUE(dialog->Close());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    clickOther();
    EXPECT_EQ(other->okPresses, 1);
    EXPECT_EQ(dialog->closes, 1);
}

TEST(Window, RefusedCloseKeepsTheWindowAndRunsNoCloseEvent)
{
    std::unique_ptr<Probe> w(Window::Make<Probe>());
    w->refuse = true;
    EXPECT_FALSE(w->Close());
    // The close box also asks first, which is why cancelCloses reaches 2 while closes stays 0.
    w->windowHandle()->close();   // the close box
    EXPECT_EQ(w->cancelCloses, 2);
    EXPECT_EQ(w->closes, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->IsOpen());

    w->refuse = false;
    w->windowHandle()->close();
    EXPECT_EQ(w->closes, 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->IsOpen());
}

TEST(Window, CloseRunsTheCloseEventOncePerOpeningAndKeepsTheObject)
{
    // QPointer goes null if the object is deleted, and flushing DeferredDelete runs any pending
    // deleteLater. Closing an already closed window runs neither event: closes stays 1 and
    // cancelCloses stays 1.
    QPointer<Probe> w(Window::Make<Probe>());
    EXPECT_TRUE(w->Close());
    EXPECT_TRUE(w->Close());
    w->windowHandle()->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(w);   // not deleted on close
    EXPECT_EQ(w->closes, 1);
    EXPECT_EQ(w->cancelCloses, 1);

    w->Show();   // a second opening
    EXPECT_TRUE(w->isVisible());
    w->Close();
    EXPECT_EQ(w->closes, 2);
    // QPointer does not own the window, so it is deleted by hand.
    delete w;
}

TEST(Window, HiddenWindowsClose)
{
    std::unique_ptr<Probe> w(Window::Make<Probe>(Window::Frame::Document, false));
    EXPECT_TRUE(w->Close());
    EXPECT_EQ(w->closes, 1);
    EXPECT_FALSE(w->IsOpen());
}

TEST(Window, CloseEventMayCloseOtherWindowsEvenEachOther)
{
    std::unique_ptr<Probe> a(Window::Make<Probe>());
    std::unique_ptr<Probe> b(Window::Make<Probe>());
    std::unique_ptr<Probe> c(Window::Make<Probe>());
    // a closes b and c, and b's Close event closes a while a is still closing. a's Close event
    // still runs once, and c's refusal stops only c.
    a->closeOnClose = {b.get(), c.get()};
    b->closeOnClose = {a.get()};
    c->refuse = true;
    a->Close();
    EXPECT_EQ(a->closes, 1);
    EXPECT_EQ(b->closes, 1);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(c->closes, 0);   // its refusal holds
    EXPECT_TRUE(c->isVisible());
}

TEST(Window, ReturnAndEscapePressOnlyTheMarkedButtons)
{
    std::unique_ptr<Probe> w(Window::Make<Probe>());
    w->otherButton->setFocus();
    QTest::keyClick(w->otherButton, Qt::Key_Return);
    QTest::keyClick(w->otherButton, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(w->otherButton, Qt::Key_Escape);
    // Return and keypad Enter both press the default OK button (2 presses), Escape presses Cancel,
    // and the focused Other button gets nothing.
    EXPECT_EQ(w->okPresses, 2);
    EXPECT_EQ(w->cancelPresses, 1);
    EXPECT_EQ(w->otherPresses, 0);

    // With no default button left, Return presses nothing, not even the focused button.
    w->okButton->setDefault(false);
    QTest::keyClick(w->otherButton, Qt::Key_Return);
    EXPECT_EQ(w->okPresses, 2);
    EXPECT_EQ(w->otherPresses, 0);
}

// A button that answers Return while focused does so only in a window without
// a default button; where there is one, Return presses it whatever has the focus.
TEST(Window, ReturnPressesTheDefaultButtonBeforeTheFocusedOne)
{
    std::unique_ptr<Probe> w(Window::Make<Probe>());
    // otherButton is set to answer Return while focused, yet the default OK button still takes
    // both keys. Once the default is cleared, one Return presses Other (otherPresses 1).
    Window::SetReturnWhenFocused(w->otherButton);
    TestSupport::bringToFront(w.get());
    w->otherButton->setFocus();
    QTest::keyClick(w->otherButton, Qt::Key_Return);
    QTest::keyClick(w->otherButton, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w->okPresses, 2);
    EXPECT_EQ(w->otherPresses, 0);

    w->okButton->setDefault(false);
    QTest::keyClick(w->otherButton, Qt::Key_Return);
    EXPECT_EQ(w->okPresses, 2);
    EXPECT_EQ(w->otherPresses, 1);
}

TEST(Window, ActivationDisablesManualMenuItemsBeforeTheWindowEnablesItsOwn)
{
    std::unique_ptr<Probe> w(Window::Make<Probe>());
    QMenu* file = w->menuBar()->addMenu("File");
    QAction* print = file->addAction("Print Day Log ...");
    QAction* setup = file->addAction("Page Setup ...");
    QAction* quit = file->addAction("Quit");
    // Items with autoEnable false are disabled before Event_EnableMenuItems runs. That event then
    // enables only print, so setup stays off and quit, with autoEnable true, is on.
    print->setProperty("autoEnable", false);
    setup->setProperty("autoEnable", false);
    quit->setProperty("autoEnable", true);
    w->served = print;
    w->UpdateMenus();
    EXPECT_TRUE(print->isEnabled());
    EXPECT_FALSE(setup->isEnabled());
    EXPECT_TRUE(quit->isEnabled());
    EXPECT_GE(w->menuUpdates, 1);
}

TEST(Window, FrontIsTheWindowShownLast)
{
    std::unique_ptr<Probe> a(Window::Make<Probe>());
    std::unique_ptr<Probe> b(Window::Make<Probe>());
    QApplication::processEvents();
    EXPECT_EQ(Window::Front(), b.get());
    a->Show();
    QApplication::processEvents();
    EXPECT_EQ(Window::Front(), a.get());
    a->Close();
    b->Close();
    QApplication::processEvents();
    EXPECT_EQ(Window::Front(), nullptr);
}

// No window manager: no window is ever reported active. The menus then
// follow the window brought to the front, and the one before it once it closes.
TEST(Window, WithNoActiveWindowTheMenusFollowTheWindowBroughtToTheFront)
{
    std::unique_ptr<Probe> a(Window::Make<Probe>());
    std::unique_ptr<Probe> b(Window::Make<Probe>());
    // One action owned by a sits in both menu bars, and only a serves it, so its enabled state
    // shows which window the menus follow.
    auto* print = new QAction("Print Day Log ...", a.get());
    print->setProperty("autoEnable", false);
    for (Probe* w : {a.get(), b.get()})
        w->menuBar()->addMenu("File")->addAction(print);
    a->served = print;
    QApplication::processEvents();

    // Each step runs before any activation could be reported.
    QApplication::setActiveWindow(nullptr);
    a->Show();
    EXPECT_EQ(Window::Front(), a.get());
    EXPECT_TRUE(print->isEnabled());
    b->Show();
    EXPECT_EQ(Window::Front(), b.get());
    EXPECT_FALSE(print->isEnabled());
    b->Close();
    EXPECT_EQ(Window::Front(), a.get());
    EXPECT_TRUE(print->isEnabled());
    a->Close();
    EXPECT_EQ(Window::Front(), nullptr);
    EXPECT_FALSE(print->isEnabled());
}

TEST(ModalSeam, AnswersRunInOrderAndTextsAreRecorded)
{
    Failures failures;
    std::vector<std::string> order;
    {
        ModalScript script(failures.sink());
        // Answers are used in order, one for each ShowModal. The first answer closes the window
        // through Close, the second through the close box, and both runs count as closes (2).
        script.Answer([&](Window& w) {
            order.push_back("first");
            static_cast<Probe&>(w).okButton->click();
            w.Close();
        });
        script.Answer([&](Window& w) {
            order.push_back("second");
            w.windowHandle()->close();
        });
        std::unique_ptr<Probe> w(Window::Make<Probe>(Window::Frame::Modal));
        new QLabel("Delete this item?", w->Content());
        w->ShowModal();
        EXPECT_EQ(w->okPresses, 1);
        EXPECT_FALSE(w->IsOpen());
        w->ShowModal();   // shown again: the second answer
        EXPECT_EQ(w->closes, 2);
        ASSERT_EQ(script.Shown().size(), 2u);
        // A shown window is recorded under its class name and the texts of its labels.
        EXPECT_EQ(script.Shown()[0].what, "(anonymous namespace)::Probe");
        EXPECT_EQ(script.Shown()[0].texts, std::vector<std::string>{"Delete this item?"});
        EXPECT_EQ(script.Pending(), 0u);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(failures.list.empty());
    // When the script is destroyed, Current goes back to null.
    EXPECT_EQ(ModalScript::Current(), nullptr);
}

TEST(ModalSeam, MissingWrongAndUnusedAnswersFailWithoutHanging)
{
    Failures failures;
    {
        ModalScript script(failures.sink());
        std::unique_ptr<Probe> w(Window::Make<Probe>(Window::Frame::Modal));
        // With no answer queued, the window is still shut, so the test goes on and the first
        // failure is recorded.
        w->ShowModal();   // nothing queued
        EXPECT_FALSE(w->IsOpen());

        script.Answer([](Window&) {});   // leaves the window open
        w->ShowModal();
        EXPECT_FALSE(w->IsOpen());
        // A window the answer leaves open is shut without Event_Close. The first window, shut with
        // no answer queued, raised no close either.
        EXPECT_EQ(w->closes, 0);   // forced shut, no events

        // A print answer meets an ordinary modal window, which gives the third failure.
        script.AnswerPrint(true);   // the wrong kind, then never used
        w->ShowModal();
        // Queued after the last ShowModal, so destroying the script at the end of the scope
        // reports it as never used.
        script.Answer([](Window& shown) { shown.Close(); });
    }
    ASSERT_EQ(failures.list.size(), 4u);
    EXPECT_NE(failures.list[0].find("no answer queued"), std::string::npos);
    EXPECT_NE(failures.list[1].find("left modal window"), std::string::npos);
    EXPECT_NE(failures.list[2].find("a print dialog"), std::string::npos);
    EXPECT_NE(failures.list[3].find("never used"), std::string::npos);
}

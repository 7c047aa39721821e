// A window keeps the focus where it put it. One that opens under a pointer at
// rest: the Enter the window system sends then is no move, so neither the
// window's MouseEnter nor a control that takes the focus on entering acts on
// it; the pointer moving in afterwards does. A dialog shown modally stays the
// active window with its field focused (its caret and focus frame drawn).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include "platform/gui/window.h"

namespace {
// A name field with the focus and a list that takes it when entered, as the
// user manager has them.
class FieldAndList : public Window {
public:
    FieldAndList()
    {
        Content()->resize(400, 300);
        SetVisibleWhenMade(false);
        field = new QLineEdit(Content());
        field->setGeometry(10, 10, 150, 22);
        list = new QListWidget(Content());
        list->setGeometry(200, 10, 190, 280);
        list->installEventFilter(this);
    }
    QLineEdit* field;
    QListWidget* list;
    int windowEntered = 0, listEntered = 0;

protected:
    void Event_MouseEnter() override { ++windowEntered; }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == list && event->type() == QEvent::Enter && PointerMovedIn(*event)) {
            ++listEntered;
            list->setFocus();
        }
        return Window::eventFilter(watched, event);
    }
};

QPoint centreOf(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }

// What the window system sends where the pointer stands over a window that
// appears under it: an Enter at the pointer, to the window and the control there.
void enterAtRest(QWidget* control)
{
    for (QWidget* w : {control->window(), control}) {
        const QPointF global = QCursor::pos();
        QEnterEvent enter(w->mapFromGlobal(global), w->mapFromGlobal(global), global);
        QApplication::sendEvent(w, &enter);
    }
}
}

TEST(WindowFocus, AWindowOpenedUnderAPointerAtRestKeepsItsFocusUntilThePointerMovesIn)
{
    std::unique_ptr<FieldAndList> w(Window::Make<FieldAndList>());
    w->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const QPoint onList = centreOf(w->list);
    w->Close();

    // The pointer rests in the middle of the list, where the window reopens.
    QCursor::setPos(onList);
    QApplication::processEvents();
    w->field->setFocus();
    w->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ASSERT_EQ(w->list->mapToGlobal(w->list->rect().center()), onList);
    enterAtRest(w->list);
    QApplication::processEvents();
    EXPECT_EQ(w->listEntered, 0);
    EXPECT_EQ(w->windowEntered, 0);
    EXPECT_EQ(QApplication::focusWidget(), w->field);
    QTest::keyClicks(QApplication::focusWidget(), "Cora");
    EXPECT_EQ(w->field->text(), "Cora");

    // The pointer moves out of the list and back in: now the list takes it.
    QCursor::setPos(centreOf(w->field));
    QCursor::setPos(onList + QPoint(0, 40));
    QApplication::processEvents();
    enterAtRest(w->list);   // wherever the platform sent none itself
    QApplication::processEvents();
    EXPECT_GE(w->listEntered, 1);
    EXPECT_GE(w->windowEntered, 1);
    EXPECT_EQ(QApplication::focusWidget(), w->list);

    // Brought to the front again under the resting pointer: the focus stays.
    w->field->setFocus();
    const int entered = w->listEntered;
    w->Show();
    enterAtRest(w->list);
    QApplication::processEvents();
    EXPECT_EQ(w->listEntered, entered);
    EXPECT_EQ(w->focusWidget(), w->field);
}

// A message over the window closes with the pointer at rest over the list
// (its button stood there): the window is uncovered, not entered, so the
// field the window focused keeps the focus.
TEST(WindowFocus, AWindowUncoveredUnderAPointerAtRestKeepsItsFocus)
{
    std::unique_ptr<FieldAndList> w(Window::Make<FieldAndList>());
    QCursor::setPos(QPoint(0, 0));
    w->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // The person moved into the list once, then the window focused its field.
    const QPoint onList = centreOf(w->list);
    QCursor::setPos(onList);
    QApplication::processEvents();
    enterAtRest(w->list);   // wherever the platform sent none itself
    QApplication::processEvents();
    const int entered = w->listEntered;
    ASSERT_GE(entered, 1);
    w->field->setFocus();

    std::unique_ptr<FieldAndList> over(Window::Make<FieldAndList>());
    over->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(over.get()));
    over->Close();
    enterAtRest(w->list);
    QApplication::processEvents();
    EXPECT_EQ(w->listEntered, entered);
    EXPECT_EQ(w->focusWidget(), w->field);
}

// A dialog is shown when made, modal already; shown modally then, it is not
// hidden and shown again, which on X leaves Qt with no active window though
// the window system focused it: the field with the focus would get no caret.
TEST(WindowFocus, ADialogShownModallyStaysShownAndActiveWithItsFieldFocused)
{
    class Dialog : public FieldAndList {
    public:
        Dialog() { SetFrame(Frame::Dialog); }
        int hides = 0;

    protected:
        void hideEvent(QHideEvent* event) override
        {
            ++hides;
            FieldAndList::hideEvent(event);
        }
    };
    std::unique_ptr<Dialog> w(Window::Make<Dialog>());
    w->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->field->setFocus();
    bool active = false, focused = false;
    int hides = -1;
    QTimer::singleShot(50, w.get(), [&] {
        active = QApplication::activeWindow() == w.get();
        focused = w->field->hasFocus();
        hides = w->hides;
        w->Close();
    });
    w->ShowModal();
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(active);
    EXPECT_TRUE(focused);
}

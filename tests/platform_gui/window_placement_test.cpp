// Where windows open: the whole frame on the available screen area, the left
// and top set kept where they fit. The test program also runs on screens of
// other sizes and places (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <QApplication>
#include <QScreen>
#include <QWindow>
#include "platform/gui/window.h"

namespace {
class Sized : public Window {
public:
    Sized(QSize content, Frame frame = Frame::Document)
    {
        Content()->resize(content);
        SetFrame(frame);
        SetVisibleWhenMade(false);
    }
};

std::string text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

QRect area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QRect frameOf(const Window& w) { return w.windowHandle()->frameGeometry(); }

// The frame inside the area; on a side where the area is too small, the frame
// starts at the area's start, so its title bar and close box stay reachable.
void expectOnArea(const QRect& frame, const QRect& a)
{
    SCOPED_TRACE("frame " + text(frame) + " on " + text(a));
    if (frame.width() <= a.width()) {
        EXPECT_GE(frame.left(), a.left());
        EXPECT_LE(frame.right(), a.right());
    } else {
        EXPECT_EQ(frame.left(), a.left());
    }
    if (frame.height() <= a.height()) {
        EXPECT_GE(frame.top(), a.top());
        EXPECT_LE(frame.bottom(), a.bottom());
    } else {
        EXPECT_EQ(frame.top(), a.top());
    }
}

// A window shown once, so the frame is known (margins as this platform draws them).
QMargins frameMargins()
{
    std::unique_ptr<Sized> w(Window::Make<Sized>(QSize(100, 100)));
    w->Show();
    return w->windowHandle()->frameMargins();
}
}

TEST(WindowPlacement, FrameOpensOnTheAvailableArea)
{
    const QRect a = area();
    const QMargins m = frameMargins();
    const QSize small(300, 200);
    const QSize frame = small.grownBy(m);
    using Opt = std::optional<int>;
    const struct {
        const char* name;
        QSize content;
        Opt left, top;           // set before showing
        Opt frameLeft, frameTop; // where the frame must then be; unset: not checked
        bool keptAsSet;          // Left and Top read back as set
    } cases[] = {
        {"inside: kept", small, a.left() + 40, a.top() + 60, {}, {}, true},
        {"left set, top never set: top centred", small, a.left() + 40, {}, {}, a.top() + (a.height() - frame.height()) / 2, false},
        {"neither set: centred", small, {}, {}, a.left() + (a.width() - frame.width()) / 2,
         a.top() + (a.height() - frame.height()) / 2, false},
        {"top at the area's edge: title bar moved onto it", small, a.left() + 40, a.top(), {}, a.top(), false},
        {"top above the area", small, a.left() + 40, a.top() - 400, {}, a.top(), false},
        {"past the right and bottom edges", small, a.right() - 10, a.bottom() - 10, a.right() + 1 - frame.width(),
         a.bottom() + 1 - frame.height(), false},
        {"left of the area", small, a.left() - 500, a.top() + 60, a.left(), {}, false},
        {"larger than the area: at its top left", a.size() + QSize(100, 100), a.left() + 50, a.top() + 50, a.left(),
         a.top(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Sized> w(Window::Make<Sized>(c.content));
        if (c.left)
            w->SetLeft(*c.left);
        if (c.top)
            w->SetTop(*c.top);
        const int leftBefore = w->Left(), topBefore = w->Top();
        w->Show();
        QApplication::processEvents();
        const QRect f = frameOf(*w);
        expectOnArea(f, a);
        if (c.frameLeft) {
            EXPECT_EQ(f.left(), *c.frameLeft);
        }
        if (c.frameTop) {
            EXPECT_EQ(f.top(), *c.frameTop);
        }
        if (c.left && c.keptAsSet) {
            EXPECT_EQ(w->Left(), *c.left);
        }
        if (c.top && c.keptAsSet) {
            EXPECT_EQ(w->Top(), *c.top);
        }
        // What a hidden window reports is where it then opens.
        EXPECT_EQ(w->Left(), leftBefore);
        EXPECT_EQ(w->Top(), topBefore);
    }
}

TEST(WindowPlacement, EveryFrameKindAndEveryWayOfShowing)
{
    const QRect a = area();
    for (const Window::Frame kind : {Window::Frame::Document, Window::Frame::Modal, Window::Frame::Floating}) {
        SCOPED_TRACE(static_cast<int>(kind));
        std::unique_ptr<Sized> w(Window::Make<Sized>(QSize(200, 150), kind));
        w->SetLeft(a.left() + a.width() - 20);
        w->SetTop(a.top());
        w->Show();
        expectOnArea(frameOf(*w), a);
        // Closed, moved while hidden, opened again: at the new place, on the area.
        w->Close();
        w->SetTop(a.bottom());
        w->Show();
        expectOnArea(frameOf(*w), a);
        EXPECT_EQ(frameOf(*w).bottom(), a.bottom());
    }
}

TEST(WindowPlacement, ShownAgainWhereItWas)
{
    const QRect a = area();
    std::unique_ptr<Sized> w(Window::Make<Sized>(QSize(200, 150)));
    w->SetLeft(a.left() + 30);
    w->SetTop(a.top() + 70);
    w->Show();
    w->SetLeft(a.left() + 90);   // moved while open
    QApplication::processEvents();
    w->Close();
    EXPECT_EQ(w->Left(), a.left() + 90);   // where it will open
    w->Show();
    EXPECT_EQ(w->Left(), a.left() + 90);
    EXPECT_EQ(w->Top(), a.top() + 70);
}

// A shown window that the program makes larger stays wholly on the area: it
// keeps its place where the new frame fits there, else moves in just far
// enough (to the area's start where it is larger than the area).
TEST(WindowPlacement, AWindowGrownByTheProgramStaysOnTheArea)
{
    const QRect a = area();
    const QMargins m = frameMargins();
    const QSize start(200, 150);
    const struct {
        const char* name;
        QPoint frameAt;         // where the frame stands before
        QSize grownTo;          // the new content size
        QPoint frameAfter;      // where the frame must then be
    } cases[] = {
        {"room enough: stays", a.topLeft() + QPoint(20, 30), QSize(260, 200), a.topLeft() + QPoint(20, 30)},
        {"taller near the bottom: moves up", QPoint(a.left() + 20, a.bottom() + 1 - start.grownBy(m).height()),
         QSize(200, 250), QPoint(a.left() + 20, a.bottom() + 1 - QSize(200, 250).grownBy(m).height())},
        {"wider near the right: moves left", QPoint(a.right() + 1 - start.grownBy(m).width(), a.top() + 30),
         QSize(300, 150), QPoint(a.right() + 1 - QSize(300, 150).grownBy(m).width(), a.top() + 30)},
        {"taller than the area: title bar at its top", a.topLeft() + QPoint(20, 30), QSize(200, a.height() + 50),
         QPoint(a.left() + 20, a.top())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Sized> w(Window::Make<Sized>(start));
        w->SetLeft(c.frameAt.x() + m.left());
        w->SetTop(c.frameAt.y() + m.top());
        w->Show();
        ASSERT_EQ(text(frameOf(*w)), text(QRect(c.frameAt, start.grownBy(m))));
        w->SetWidth(c.grownTo.width());
        w->SetHeight(c.grownTo.height());
        QApplication::processEvents();
        EXPECT_EQ(QSize(w->Width(), w->Height()), c.grownTo);
        expectOnArea(frameOf(*w), a);
        EXPECT_EQ(frameOf(*w).left(), c.frameAfter.x());
        EXPECT_EQ(frameOf(*w).top(), c.frameAfter.y());
    }
}

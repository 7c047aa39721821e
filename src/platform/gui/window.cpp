#include "window.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include "keys.h"
#include "modalseam.h"
#include "onelinefield.h"
#include "platform/core/scopedflag.h"
#include "platform/core/text.h"

int Window::movesHeld_ = 0;
QList<QPointer<Window>> Window::heldMoves_;
std::vector<QPointer<Window>> Window::frontOrder_;

namespace {
void disableManualActions(const QList<QAction*>& actions)
{
    for (QAction* a : actions) {
        if (a->menu())
            disableManualActions(a->menu()->actions());
        const QVariant autoEnable = a->property("autoEnable");
        if (autoEnable.isValid() && !autoEnable.toBool())
            a->setEnabled(false);
    }
}

// Before the window system has framed a window, a title bar and thin borders
// are assumed; every framed window shown corrects the guess.
QMargins& expectedFrame()
{
    static QMargins margins(2, 28, 2, 2);
    return margins;
}

// Where a frame `length` long starts along one side of an area: at `want`
// where it fits, moved in just far enough where not, at the area's start when it
// is longer than the area; centred when no place is wanted.
int fitInto(std::optional<int> want, int length, int areaStart, int areaLength)
{
    const int start = want ? *want : areaStart + (areaLength - length) / 2;
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

QPoint fitFrame(std::optional<int> left, std::optional<int> top, QSize frame, const QRect& area)
{
    return {fitInto(left, frame.width(), area.left(), area.width()),
            fitInto(top, frame.height(), area.top(), area.height())};
}

QRect availableArea(const QWidget& w, const QPoint& at)
{
    const QScreen* s = QGuiApplication::screenAt(at);
    if (!s)
        s = w.screen();
    return s ? s->availableGeometry() : QRect();
}

// A window manager decorates and places a new window after it is mapped: until
// it has, the position Qt reports is only the one asked for, and a move made
// meanwhile can be undone by the manager's own placement.
void waitUntilExposed(QWindow* window)
{
    const QPointer<QWindow> w(window);
    QElapsedTimer waited;
    waited.start();
    while (w && !w->isExposed() && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (w && !w->isExposed())
            QThread::msleep(1);
    }
}

QPushButton* markedButton(QWidget* root, bool cancel)
{
    for (QPushButton* b : root->findChildren<QPushButton*>()) {
        if (!b->isVisible() || !b->isEnabled())
            continue;
        if (cancel ? b->property("cancel").toBool() : b->isDefault())
            return b;
    }
    return nullptr;
}
}

Window::Window()
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    content_ = new QWidget(this);
    setCentralWidget(content_);
    SetFrame(Frame::Document);
}

Window::~Window()
{
    if (modalLoop_)
        modalLoop_->quit();
}

void Window::SetFrame(Frame frame, bool closeBox)
{
    frame_ = frame;
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (frame) {
    case Frame::Document:
        flags |= Qt::Window | Qt::WindowMinimizeButtonHint;
        break;
    case Frame::Modal:
    case Frame::Sheet:
    case Frame::Dialog:
        flags |= Qt::Dialog;
        break;
    case Frame::Floating:
        flags |= Qt::Tool;
        break;
    }
    if (closeBox)
        flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowModality(frame == Frame::Dialog ? Qt::ApplicationModal : Qt::NonModal);
}

void Window::SetResizable(bool horizontally, bool vertically)
{
    resizableH_ = horizontally;
    resizableV_ = vertically;
}

void Window::applyContentSize(QSize size)
{
    const int big = QWIDGETSIZE_MAX;
    content_->setMinimumSize(resizableH_ ? content_->minimumWidth() : size.width(),
                             resizableV_ ? content_->minimumHeight() : size.height());
    content_->setMaximumSize(resizableH_ ? big : size.width(), resizableV_ ? big : size.height());
    if (!resizableH_ && !resizableV_) {
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        const int menu = menuWidget() ? menuWidget()->sizeHint().height() : 0;
        resize(size.width(), size.height() + menu);
    }
    content_->resize(size);
}

void Window::finishMaking()
{
    if (made_)
        return;
    made_ = true;
    // The design's size (set on the content by setupUi) is the content size.
    if (content_->testAttribute(Qt::WA_Resized))
        applyContentSize(content_->size());
    if (windowTitle().isEmpty())
        setWindowTitle(content_->windowTitle());
    // Texts shown in labels are never rich text.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    for (QLineEdit* field : findChildren<QLineEdit*>())
        KeepOnOneLine(field);
    open_ = true;
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* control = dynamic_cast<HasOpenEvent*>(w))
            control->Event_Open();
    Event_Open();
    if (open_ && visibleWhenMade_ && !modalFrame())
        Show();
}

void Window::Show()
{
    open_ = true;
    notePointerAtRest();
    // A window just shown is already on top; one shown before is raised.
    if (isMinimized()) {
        showNormal();
        raise();
    } else if (!isVisible()) {
        showPlaced();
    } else {
        raise();
    }
    activateWindow();
    cameToFront();
    // Without a window manager no window may ever be reported active: the
    // menus then follow the window brought to the front.
    if (!QApplication::activeWindow())
        UpdateMenus();
}

void Window::cameToFront()
{
    std::erase_if(frontOrder_, [this](const QPointer<Window>& w) { return !w || w == this; });
    frontOrder_.emplace_back(this);
}

void Window::ShowModal()
{
    if (ModalSeam* seam = ModalSeam::Current()) {
        open_ = true;
        notePointerAtRest();
        if (!isVisible())
            showPlaced();
        cameToFront();
        QPointer<Window> alive(this);
        seam->RunWindow(*this);
        if (alive && open_)
            forceClosed();
        return;
    }
    open_ = true;
    const Qt::WindowModality designed = windowModality();
    // Modality changes only take effect on a hidden window. A shown window
    // that is modal already stays shown: hidden and shown again at once, it
    // gets the window system's focus back before Qt saw it go, and Qt then
    // never makes it the active window again (no caret, no focus frame).
    if (designed != Qt::ApplicationModal) {
        if (isVisible())
            hide();
        setWindowModality(Qt::ApplicationModal);
    }
    Show();
    if (!open_) {
        setWindowModality(designed);
        return;
    }
    QPointer<Window> self(this);
    QEventLoop loop;
    QEventLoop* outer = modalLoop_;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (self) {
        modalLoop_ = outer;
        setWindowModality(designed);
    }
}

QMargins Window::ExpectedFrameMargins() { return expectedFrame(); }

Window::Place Window::wantedPlace() const
{
    Place p{wantLeft_, wantTop_};
    if (shownBefore_) {
        // Shown before: it opens again where it was, unless moved meanwhile.
        p.left = p.left.value_or(geometry().x());
        p.top = p.top.value_or(geometry().y());
    }
    return p;
}

QPoint Window::frameFor(const Place& place, const QMargins& m) const
{
    const std::optional<int> left = place.left ? std::optional(*place.left - m.left()) : std::nullopt;
    const std::optional<int> top = place.top ? std::optional(*place.top - m.top()) : std::nullopt;
    const QSize frame = size().grownBy(m);
    const QPoint middle = QPoint(left.value_or(0) + frame.width() / 2, top.value_or(0) + frame.height() / 2);
    return fitFrame(left, top, frame, availableArea(*this, middle));
}

QMargins Window::knownFrameMargins() const
{
    const QWindow* w = windowHandle();
    if (w && w->isVisible() && !w->frameMargins().isNull())
        return w->frameMargins();
    return expectedFrame();
}

QPoint Window::openingPosition() const
{
    if (layout())
        layout()->activate();   // the size the window opens with
    const QMargins m = knownFrameMargins();
    return frameFor(wantedPlace(), m) + QPoint(m.left(), m.top());
}

void Window::showPlaced()
{
    if (layout())
        layout()->activate();
    Place place = wantedPlace();
    wantLeft_.reset();
    wantTop_.reset();
    // QWidget::move places the frame: the title bar lands on the screen even
    // where the guess of its height is wrong.
    move(frameFor(place, knownFrameMargins()));
    const QPointer<Window> self(this);
    shownBefore_ = true;
    show();
    // A window system that tells the frame as soon as the window exists has
    // nothing more to say: the window paints once, when the event loop next
    // runs, with what its maker puts in it meanwhile. The others frame and
    // place it only once it is mapped.
    if (windowHandle() && windowHandle()->frameMargins().isNull())
        waitUntilExposed(windowHandle());
    if (!self || !windowHandle())
        return;
    // Now that the frame is known: the place wanted, or on the screen.
    const QMargins m = windowHandle()->frameMargins();
    if (!m.isNull())
        expectedFrame() = m;
    moveShown(place);
}

void Window::moveShown(Place place)
{
    place.left = place.left.value_or(geometry().x());
    place.top = place.top.value_or(geometry().y());
    const QMargins m = knownFrameMargins();
    const QPoint at = frameFor(place, m) + QPoint(m.left(), m.top());
    if (at != geometry().topLeft())
        setGeometry(QRect(at, size()));
}

bool Window::runClose(bool appQuitting)
{
    if (!open_)
        return true;
    if (closing_)
        return false;   // a close inside our own guard or Close event
    {
        ScopedFlag scope(closing_);
        if (Event_CancelClose(appQuitting))
            return false;
        open_ = false;
        Event_Close();
    }
    if (!QApplication::activeWindow()) {
        // No window manager says which window is in front now: the one
        // brought to the front before, whose menus then apply.
        if (Window* front = Front())
            front->UpdateMenus();
        else if (QWidget* bar = menuWidget())
            disableManualActions(bar->actions());
    }
    if (modalLoop_)
        modalLoop_->quit();
    return true;
}

bool Window::Close(bool appQuitting)
{
    if (!runClose(appQuitting))
        return false;
    hideClosed();
    return true;
}

void Window::hideClosed()
{
    // Through QWidget::close, so Qt treats the window as closed, not merely hidden.
    // The windows it covers are uncovered under a pointer that may rest
    // there (Qt itself may send them an Enter as this one hides).
    for (const QPointer<Window>& w : frontOrder_)
        if (w && w != this && w->open_)
            w->notePointerAtRest();
    ScopedFlag scope(hiding_);
    QWidget::close();
    if (isVisible())
        hide();
}

void Window::forceClosed()
{
    open_ = false;
    if (modalLoop_)
        modalLoop_->quit();
    hideClosed();
}

void Window::closeEvent(QCloseEvent* event)
{
    if (hiding_) {
        event->accept();
        return;
    }
    // The close box, or a close from outside: the same guard as Close().
    event->setAccepted(runClose(false));
}

void Window::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && open_) {
        cameToFront();
        UpdateMenus();
    }
}

void Window::UpdateMenus()
{
    if (QWidget* bar = menuWidget())
        disableManualActions(bar->actions());
    Event_EnableMenuItems();
}

void Window::keyPressEvent(QKeyEvent* event)
{
    if (Event_KeyDown(KeyString(*event))) {
        event->accept();
        return;
    }
    const int key = event->key();
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    QPushButton* button = nullptr;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A window with a default button answers Return with it wherever the
        // focus is; only a window without one lets Return press the focused button.
        button = markedButton(this, false);
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        if (!button && focused && focused->property("returnWhenFocused").toBool() && focused->isVisible() &&
            focused->isEnabled() && focused->hasFocus())
            button = focused;
    }
    else if (key == Qt::Key_Escape)
        button = markedButton(this, true);
    if (button) {
        button->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void Window::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = content_->mapFrom(this, event->position().toPoint());
    if (Event_MouseDown(p.x(), p.y())) {
        event->accept();
        return;
    }
    QMainWindow::mousePressEvent(event);
}

void Window::enterEvent(QEnterEvent* event)
{
    QMainWindow::enterEvent(event);
    if (PointerMovedIn(*event))
        Event_MouseEnter();
}

void Window::notePointerAtRest()
{
    restingPointer_ = QCursor::pos();
}

bool Window::PointerMovedIn(const QEvent& enter)
{
    const auto* at = dynamic_cast<const QEnterEvent*>(&enter);
    if (!at)
        return enter.type() == QEvent::Enter;
    // A window system that rounds or scales positions may be a pixel off.
    if (restingPointer_ && (at->globalPosition() - *restingPointer_).manhattanLength() < 2.0)
        return false;
    restingPointer_.reset();
    return true;
}

int Window::Left() const
{
    if (movesHeld_ > 0 && wantLeft_)
        return *wantLeft_;
    return isVisible() ? geometry().x() : openingPosition().x();
}

int Window::Top() const
{
    if (movesHeld_ > 0 && wantTop_)
        return *wantTop_;
    return isVisible() ? geometry().y() : openingPosition().y();
}
int Window::Width() const { return content_->width(); }
int Window::Height() const { return content_->height(); }

void Window::SetLeft(int v)
{
    if (isVisible() && movesHeld_ == 0) {
        moveShown({v, std::nullopt});
        return;
    }
    wantLeft_ = v;
    if (isVisible())
        heldMoves_.append(this);
}

void Window::SetTop(int v)
{
    if (isVisible() && movesHeld_ == 0) {
        moveShown({std::nullopt, v});
        return;
    }
    wantTop_ = v;
    if (isVisible())
        heldMoves_.append(this);
}

Window::HoldMoves::HoldMoves() { ++movesHeld_; }

Window::HoldMoves::~HoldMoves()
{
    if (--movesHeld_ > 0)
        return;
    // A window hidden meanwhile keeps the place for its next showing.
    const QList<QPointer<Window>> held = std::exchange(heldMoves_, {});
    for (const QPointer<Window>& w : held) {
        if (!w || !w->isVisible() || (!w->wantLeft_ && !w->wantTop_))
            continue;
        const Place place{std::exchange(w->wantLeft_, std::nullopt), std::exchange(w->wantTop_, std::nullopt)};
        w->moveShown(place);
    }
}

void Window::SetWidth(int v) { resizeContent(QSize(v, Height())); }
void Window::SetHeight(int v) { resizeContent(QSize(Width(), v)); }

void Window::resizeContent(QSize size)
{
    applyContentSize(size);
    if (!isVisible())
        return;   // placed when shown
    // The new frame now, not when the layout's request comes round: a frame
    // grown past the area's edge moves back onto it as an opening one does.
    layout()->activate();
    moveShown({});
}

void Window::Refresh()
{
    update();
    for (QWidget* w : findChildren<QWidget*>())
        w->update();
}

void Window::SetTitle(const std::string& title) { setWindowTitle(ToDisplay(title)); }

Window* Window::Front()
{
    if (auto* active = qobject_cast<Window*>(QApplication::activeWindow()); active && active->open_)
        return active;
    return LastToFront();
}

Window* Window::LastToFront()
{
    for (auto w = frontOrder_.rbegin(); w != frontOrder_.rend(); ++w)
        if (*w && (*w)->open_ && (*w)->isVisible())
            return w->data();
    return nullptr;
}

void Window::SetCancelButton(QPushButton* button, bool cancel)
{
    button->setProperty("cancel", cancel);
}

void Window::SetReturnWhenFocused(QPushButton* button, bool on)
{
    button->setProperty("returnWhenFocused", on);
}

QSize Window::LargestContentSize() const
{
    const QScreen* s = isVisible() ? screen() : QGuiApplication::screenAt(openingPosition());
    if (!s)
        s = screen();
    if (!s)
        return {};
    const int menu = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    return s->availableGeometry().size().shrunkBy(knownFrameMargins()) - QSize(0, menu);
}

#include "window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include "keys.h"
#include "modalseam.h"
#include "platform/core/scopedflag.h"
#include "platform/core/text.h"

QPointer<Window> Window::front_;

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
        flags |= Qt::Dialog;
        break;
    case Frame::Floating:
        flags |= Qt::Tool;
        break;
    }
    if (closeBox)
        flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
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
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    front_ = this;
}

void Window::ShowModal()
{
    if (ModalScript* script = ModalScript::Current()) {
        open_ = true;
        show();
        front_ = this;
        script->RunWindow(*this);
        return;
    }
    open_ = true;
    if (isVisible())
        hide();   // modality changes only take effect on a hidden window
    setWindowModality(Qt::ApplicationModal);
    Show();
    if (!open_) {
        setWindowModality(Qt::NonModal);
        return;
    }
    QPointer<Window> self(this);
    QEventLoop loop;
    QEventLoop* outer = modalLoop_;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (self) {
        modalLoop_ = outer;
        setWindowModality(Qt::NonModal);
    }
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
        front_ = this;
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
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        button = markedButton(this, false);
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
    Event_MouseEnter();
}

int Window::Left() const { return geometry().x(); }
int Window::Top() const { return geometry().y(); }
int Window::Width() const { return content_->width(); }
int Window::Height() const { return content_->height(); }

void Window::SetLeft(int v)
{
    QRect g = geometry();
    g.moveLeft(v);
    setGeometry(g);
}

void Window::SetTop(int v)
{
    QRect g = geometry();
    g.moveTop(v);
    setGeometry(g);
}

void Window::SetWidth(int v) { applyContentSize(QSize(v, Height())); }
void Window::SetHeight(int v) { applyContentSize(QSize(Width(), v)); }

void Window::SetVisible(bool v)
{
    if (v)
        Show();
    else
        hide();
}

void Window::Refresh()
{
    update();
    for (QWidget* w : findChildren<QWidget*>())
        w->update();
}

std::string Window::Title() const { return FromTyped(windowTitle()); }
void Window::SetTitle(const std::string& title) { setWindowTitle(ToDisplay(title)); }

Window* Window::Front()
{
    if (auto* active = qobject_cast<Window*>(QApplication::activeWindow()); active && active->open_)
        return active;
    if (front_ && front_->open_ && front_->isVisible())
        return front_;
    return nullptr;
}

void Window::SetCancelButton(QPushButton* button, bool cancel)
{
    button->setProperty("cancel", cancel);
}

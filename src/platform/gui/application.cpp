#include "application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include "labeltext.h"
#include "modalseam.h"
#include "window.h"
#include "platform/core/checkedfolder.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"

namespace {
void exitNow(int status)
{
    // Nothing of the program is left half-written: every save is an atomic
    // replace. Leave at once, from whatever loop we are in.
    std::fflush(nullptr);
    std::_Exit(status);
}

std::function<void(int)>& exitHandler()
{
    static std::function<void(int)> handler = exitNow;
    return handler;
}

// The label in a frameless area of `width` that scrolls it sideways: a
// command wider than the screen stays whole on its line.
QWidget* sideways(QLabel* label, int width)
{
    auto* area = new QScrollArea(label->parentWidget());
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setBackgroundRole(QPalette::Window);
    label->resize(label->sizeHint());
    area->setWidget(label);
    area->setFixedSize(width, label->height() + area->horizontalScrollBar()->sizeHint().height());
    return area;
}

void showMessage(const std::string& text)
{
    if (ModalSeam* seam = ModalSeam::Current()) {
        seam->ShowMessage(text);
        return;
    }
    const std::unique_ptr<QDialog> box = MakeMessageBox(text, MessageParent());
    ExecMessageBox(*box);
}
}

QWidget* MessageParent()
{
    // A box said from a modal window or dialog sits over it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // Not the active window: a window the action has just shown is not made
    // active until the window system comes round to it, and the box would
    // then give the focus back to the window the action began in, over it.
    if (Window* last = Window::LastToFront())
        return last;
    return QApplication::activeWindow();
}

int ExecMessageBox(QDialog& box)
{
    const QPointer<QWidget> parent = box.parentWidget();
    const int result = box.exec();
    // The window the box belonged to is the one in front afterwards, as the
    // action left it, whatever the window system activates next.
    if (auto* w = qobject_cast<Window*>(parent.data()); w && w->IsOpen() && w->isVisible())
        w->Show();
    return result;
}

std::unique_ptr<QDialog> MakeMessageBox(const std::string& text, QWidget* parent)
{
    auto box = std::make_unique<QDialog>(parent);
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(box.get());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* label = new QLabel(box.get());
    label->setObjectName(QStringLiteral("text"));
    // As wide as the screen takes, less the frame and the box's own margins.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QMargins frame = Window::ExpectedFrameMargins();
    const QMargins inside = layout->contentsMargins();
    const int widest = std::max(1, screen ? screen->availableGeometry().width() - frame.left() - frame.right() -
                                                inside.left() - inside.right()
                                          : QWIDGETSIZE_MAX);
    ShowWholeText(label, CommandsOnce(text), widest);
    layout->addWidget(label->width() > widest ? sideways(label, widest) : label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, box.get(), &QDialog::accept);
    layout->addWidget(buttons);
    // The keyboard reaches the text without a change of the focus order:
    // Select All puts the focus in it, all of it selected; arrows and Shift
    // then choose a line, and Copy copies it.
    auto* selectAll = new QShortcut(QKeySequence::SelectAll, box.get());
    QObject::connect(selectAll, &QShortcut::activated, label, [label] {
        label->setFocus(Qt::ShortcutFocusReason);
        label->setSelection(0, static_cast<int>(label->text().size()));
    });
    return box;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setQuitOnLastWindowClosed(false);
}

int Application::Run()
{
    QTimer::singleShot(0, this, [this] { Event_Open(); });
    try {
        return exec();
    } catch (...) {
        HandleUnhandled(std::current_exception());
    }
    return 1;
}

namespace {
// A key or button the person pressed, or a window they closed from its frame.
bool beginsAnAction(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::Close:
        return event->spontaneous();
    default:
        return false;
    }
}
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    if (!PersonsAction::InMessage() && beginsAnAction(event))
        PersonsAction::Begin();
    // What handling one event does in the diary's folders checks each once.
    const CheckedFolder::OneAction once;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleUnhandled(std::current_exception());
    }
    return false;
}

std::string Application::UnhandledMessage(const std::exception_ptr& error)
{
    std::string first = "A Error has Occurred";
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const NilObjectException&) {
        first = "A Nil Object Exception error has Occurred";
    } catch (...) {
    }
    return first + Chr(13) + "The Program will Quit";
}

void Application::HandleUnhandled(const std::exception_ptr& error)
{
    static bool handling = false;
    if (!handling) {
        // An error inside the message box's own loop must not show it again.
        handling = true;
        try {
            MsgBox(UnhandledMessage(error));
        } catch (...) {
        }
        handling = false;
    }
    exitHandler()(1);
}

void Application::SetExitHandler(std::function<void(int)> handler)
{
    exitHandler() = handler ? std::move(handler) : exitNow;
}

void InstallGuiSeams()
{
    Seam::SetMsgBoxHandler(showMessage);
    Seam::SetBeepHandler([] { QApplication::beep(); });
    Seam::SetOptionKeyHandler([] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier); });
}

void Quit(int status) { QCoreApplication::exit(status); }

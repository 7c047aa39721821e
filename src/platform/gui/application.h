#pragma once
// Application: the program's QApplication. Run() starts the event loop and
// raises Event_Open first inside it. An exception that escapes an event handler
// (caught in notify(), also inside nested modal loops) or the loop itself is
// caught once, here: HandleUnhandled shows "A Nil Object Exception error has
// Occurred" for a NilObjectException, "A Error has Occurred" for anything else,
// then a carriage return and "The Program will Quit", through MsgBox, and ends
// the program with status 1. Tests replace the ending with SetExitHandler.
// Closing the last visible window does not end the program; only Quit does.
// Each key or mouse button pressed outside a message box, and each window
// closed from its frame, begins an action of the person (see PersonsAction).
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <QApplication>

class QDialog;

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    int Run();
    bool notify(QObject* receiver, QEvent* event) override;

    static std::string UnhandledMessage(const std::exception_ptr& error);
    static void HandleUnhandled(const std::exception_ptr& error);
    // nullptr restores the real ending (the process exits at once).
    static void SetExitHandler(std::function<void(int status)> handler);

protected:
    virtual void Event_Open() {}
};

// Installs the real message box, beep and option-key handlers of dialogs.h.
void InstallGuiSeams();

// The box MsgBox shows: the text whole (ShowWholeText, as wide as the screen
// takes; a command given once, never broken: where it is wider, the text
// scrolls sideways) above one "OK", which Return presses; Escape closes the
// box too. The text can be selected and copied: with the mouse, and with the
// keyboard after Select All (Ctrl+A), which puts the focus in it.
std::unique_ptr<QDialog> MakeMessageBox(const std::string& text, QWidget* parent = nullptr);
// The window a message box belongs to: the modal window or dialog up, else
// the window that came to the front last (Window::LastToFront), also one an
// action has just shown that the window system has not made active yet.
QWidget* MessageParent();
// Runs a message box modally over its parent window, which is in front and
// active once the box has closed; the box's result.
int ExecMessageBox(QDialog& box);

// Ends the event loop (and every nested one) with the given status.
void Quit(int status = 0);

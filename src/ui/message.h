#pragma once
// The two modal confirmation windows. Make one with Window::Make, change its
// buttons if wanted (caption, width, which one is the default), then call init
// once: it shows the window modally and returns false only when "OK" was
// pressed, true for "Cancel" or the close box. The window is closed afterwards.
//
// message: one text of several lines (carriage returns start new lines).
// messageW2: two lines, each with a value beneath it (e.g. an old and a new name).
//
// Every text is shown whole: the window grows to fit it, its lines broken only
// where the text breaks them (and, for a line wider than the screen, where
// they must). So is every caption, however the caller set it: a button grows
// to its caption, never below the width it had at init. Keys: no button has
// the focus when the window opens; Escape presses "Cancel". In messageW2 "OK"
// is the default button: Return presses it wherever the focus is. In message
// neither button is the default, so Return presses the button that has the
// focus; a caller that makes one the default (QPushButton::setDefault) has
// Return press that one instead.
#include <memory>
#include <string>
#include "platform/gui/window.h"

class QLabel;
class QPushButton;
namespace Ui {
class message;
class messageW2;
}

class message : public Window {
    Q_OBJECT
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::message> ui;

    message();
    ~message() override;

    bool init(const std::string& text);
    void OKPB_Action();
    void cancelPB_Action();

    // For callers that change a button before init; the form is private to this library.
    QPushButton* OKPB() const;
    QPushButton* cancelPB() const;

protected:
    bool cancelFlag = false;
};

class messageW2 : public Window {
    Q_OBJECT
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::messageW2> ui;

    messageW2();
    ~messageW2() override;

    bool init(const std::string& line1, const std::string& line2, const std::string& value1,
              const std::string& value2);
    void OKPB_Action();
    void cancelPB_Action();

protected:
    bool cancelFlag = false;
};

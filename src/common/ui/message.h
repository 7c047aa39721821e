#pragma once
// The two modal confirmation windows. Make one with Window::Make, change its
// buttons if wanted (caption, width, which one is the default), then call init
// once: it shows the window modally and returns false only when "OK" was
// pressed, true for "Cancel" or the close box. The window is closed afterwards.
//
// message: one text of several lines (carriage returns start new lines).
// messageW2: two lines, each with a value beneath it (e.g. an old and a new
// name); Return presses "OK" as designed.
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
    message();
    ~message() override;

    bool init(const std::string& text);
    void OKPB_Action();
    void cancelPB_Action();

    QPushButton* OKPB = nullptr;
    QPushButton* cancelPB = nullptr;
    QLabel* theMessageST = nullptr;

protected:
    bool cancelFlag = false;

private:
    std::unique_ptr<Ui::message> ui_;
};

class messageW2 : public Window {
    Q_OBJECT
public:
    messageW2();
    ~messageW2() override;

    bool init(const std::string& line1, const std::string& line2, const std::string& value1,
              const std::string& value2);
    void OKPB_Action();
    void cancelPB_Action();

    QPushButton* OKPB = nullptr;
    QPushButton* cancelPB = nullptr;
    QLabel* messageString1 = nullptr;
    QLabel* messageString2 = nullptr;
    QLabel* originalValue = nullptr;
    QLabel* newValue = nullptr;

protected:
    bool cancelFlag = false;

private:
    std::unique_ptr<Ui::messageW2> ui_;
};

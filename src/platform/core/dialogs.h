#pragma once
// The seam through which every message box, beep, random number and the option
// key pass, so tests can script answers and read what was shown.
#include <functional>
#include <stdexcept>
#include <string>

// Shows a modal message box with one OK button. Texts use carriage returns
// between lines; they become line feeds only when shown.
void MsgBox(const std::string& text);
void Beep();

class Random {
public:
    int InRange(int low, int high);   // inclusive
};

namespace Keyboard {
bool OptionKey();   // Alt
}

// Raised where the program meets a missing object.
class NilObjectException : public std::runtime_error {
public:
    NilObjectException() : std::runtime_error("NilObjectException") {}
};

namespace Seam {
// Handlers the GUI installs; tests replace them. nullptr restores the default:
// messages to stderr, no beep, a random engine, the option key up.
void SetMsgBoxHandler(std::function<void(const std::string&)> h);
void SetBeepHandler(std::function<void()> h);
void SetRandomHandler(std::function<int(int, int)> h);
void SetOptionKeyHandler(std::function<bool()> h);
}

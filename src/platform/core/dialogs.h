#pragma once
// The seam through which every message box, beep, random number and modifier key
// passes, so tests can script answers and read what was shown.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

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
bool ShiftKey();
bool CommandKey();  // Ctrl
}

// Raised where the program meets a missing object.
class NilObjectException : public std::runtime_error {
public:
    NilObjectException() : std::runtime_error("NilObjectException") {}
};

namespace Seam {
// Handlers the GUI installs; tests replace them.
void SetMsgBoxHandler(std::function<void(const std::string&)> h);
void SetBeepHandler(std::function<void()> h);
void SetRandomHandler(std::function<int(int, int)> h);
void SetModifierHandler(std::function<bool(char which)> h);  // 'o' option, 's' shift, 'c' command

// Test recorder: installs handlers that record message texts and beeps and serve
// queued random numbers. Reset() restores the defaults.
struct Recorder {
    std::vector<std::string> messages;
    int beeps = 0;
    std::vector<int> randoms;       // served in order, then InRange's low bound
    bool option = false, shift = false, command = false;
};
Recorder& Record();   // installs and returns the recorder
void Reset();
}

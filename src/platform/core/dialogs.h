#pragma once
// The seam through which every message box, beep, random number and the option
// key pass, so tests can script answers and read what was shown.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

// Shows a modal message box with one OK button. Texts use carriage returns
// between lines; they become line feeds only when shown. A command the text
// gives (CommandLine in text.h) is shown once (CommandsOnce), also to the
// handler.
void MsgBox(const std::string& text);
void Beep();

// The person's actions, counted: the application begins one at each key or
// mouse button pressed and each window closed from its frame, but not in a
// message box, whose OK ends what an action said and begins nothing. What
// one action meets many times (a data folder out of reach at each of its
// reads and saves) is said once for it. A program without windows is one
// action from its start.
namespace PersonsAction {
void Begin();
// A number that changes at each Begin().
uint64_t Current();
// Whether MsgBox is showing a message (it has not returned yet), or another
// box that answers what an action said (a question) is up.
bool InMessage();
// A number that grows each time such a box is shown: what an action looked
// at before one may have changed by the time the person answered it.
uint64_t BoxesShown();
// While one lives, such a box is up: what the person does in it begins nothing.
class InMessageScope {
public:
    InMessageScope();
    ~InMessageScope();
    InMessageScope(const InMessageScope&) = delete;
    InMessageScope& operator=(const InMessageScope&) = delete;
};
}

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

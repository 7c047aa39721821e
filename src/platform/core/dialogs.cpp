/*
 * Routes message boxes, beeps, random numbers and the option key through one set of replaceable
 * handlers, and keeps the PersonsAction counters. The handlers are built with their defaults on
 * first use. Each Seam setter replaces one handler, and an empty function restores its default.
 * The counters are function-local statics shared by every caller.
 */
#include "dialogs.h"

#include <chrono>
#include <random>
#include <utility>
#include "standarderror.h"
#include "text.h"

namespace {
struct Handlers {
    std::function<void(const std::string&)> msgBox;
    std::function<void()> beep;
    std::function<int(int, int)> random;
    std::function<bool()> optionKey;
};

// Before a window can show it, a message is said where the program's other
// lines are: on standard error, its commands on lines of their own.
void defaultMsgBox(const std::string& text) { sayOnStandardError(text); }

int defaultRandom(int low, int high)
{
    // One engine serves the whole process, seeded once from the clock on first use.
    static std::mt19937 engine(static_cast<std::mt19937::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<int>(low, high)(engine);
}

Handlers defaults()
{
    return {defaultMsgBox, [] {}, defaultRandom, [] { return false; }};
}

Handlers& handlers()
{
    static Handlers h = defaults();
    return h;
}
}

namespace {
uint64_t& action()
{
    static uint64_t number = 0;
    return number;
}

int& messagesShown()
{
    // This is a depth, not a flag: nested boxes keep InMessage true until the outermost one
    // closes.
    static int depth = 0;
    return depth;
}

uint64_t& boxesShown()
{
    static uint64_t shown = 0;
    return shown;
}
}

void MsgBox(const std::string& text)
{
    // The scope counts the box before the handler runs and stays up until MsgBox returns or the
    // handler throws.
    const PersonsAction::InMessageScope showing;
    handlers().msgBox(CommandsOnce(text));
}

namespace PersonsAction {
InMessageScope::InMessageScope()
{
    ++messagesShown();
    ++boxesShown();
}
InMessageScope::~InMessageScope() { --messagesShown(); }
void Begin() { ++action(); }
uint64_t Current() { return action(); }
bool InMessage() { return messagesShown() > 0; }
uint64_t BoxesShown() { return boxesShown(); }
}

void Beep() { handlers().beep(); }

int Random::InRange(int low, int high)
{
    // Reversed bounds are swapped: InRange(5, 1) asks the handler for 1..5.
    if (low > high)
        std::swap(low, high);
    return handlers().random(low, high);
}

namespace Keyboard {
bool OptionKey() { return handlers().optionKey(); }
}

namespace Seam {
void SetMsgBoxHandler(std::function<void(const std::string&)> h) { handlers().msgBox = h ? std::move(h) : defaultMsgBox; }
void SetBeepHandler(std::function<void()> h) { handlers().beep = h ? std::move(h) : [] {}; }
void SetRandomHandler(std::function<int(int, int)> h) { handlers().random = h ? std::move(h) : defaultRandom; }
void SetOptionKeyHandler(std::function<bool()> h)
{
    handlers().optionKey = h ? std::move(h) : [] { return false; };
}
}

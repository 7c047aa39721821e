#include "dialogs.h"

#include <chrono>
#include <iostream>
#include <random>
#include <utility>

namespace {
struct Handlers {
    std::function<void(const std::string&)> msgBox;
    std::function<void()> beep;
    std::function<int(int, int)> random;
    std::function<bool(char)> modifier;
};

void defaultMsgBox(const std::string& text)
{
    std::string shown = text;
    for (char& c : shown)
        if (c == '\r')
            c = '\n';
    std::cerr << shown << std::endl;
}

int defaultRandom(int low, int high)
{
    static std::mt19937 engine(static_cast<std::mt19937::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<int>(low, high)(engine);
}

Handlers defaults()
{
    return {defaultMsgBox, [] {}, defaultRandom, [](char) { return false; }};
}

Handlers& handlers()
{
    static Handlers h = defaults();
    return h;
}

Seam::Recorder& recorder()
{
    static Seam::Recorder r;
    return r;
}
}

void MsgBox(const std::string& text) { handlers().msgBox(text); }
void Beep() { handlers().beep(); }

int Random::InRange(int low, int high)
{
    if (low > high)
        std::swap(low, high);
    return handlers().random(low, high);
}

namespace Keyboard {
bool OptionKey() { return handlers().modifier('o'); }
bool ShiftKey() { return handlers().modifier('s'); }
bool CommandKey() { return handlers().modifier('c'); }
}

namespace Seam {
void SetMsgBoxHandler(std::function<void(const std::string&)> h) { handlers().msgBox = h ? std::move(h) : defaultMsgBox; }
void SetBeepHandler(std::function<void()> h) { handlers().beep = h ? std::move(h) : [] {}; }
void SetRandomHandler(std::function<int(int, int)> h) { handlers().random = h ? std::move(h) : defaultRandom; }
void SetModifierHandler(std::function<bool(char)> h)
{
    handlers().modifier = h ? std::move(h) : [](char) { return false; };
}

Recorder& Record()
{
    Recorder& r = recorder();
    r = Recorder{};
    Handlers& h = handlers();
    h.msgBox = [&r](const std::string& text) { r.messages.push_back(text); };
    h.beep = [&r] { ++r.beeps; };
    h.random = [&r](int low, int) {
        if (r.randoms.empty())
            return low;
        const int v = r.randoms.front();
        r.randoms.erase(r.randoms.begin());
        return v;
    };
    h.modifier = [&r](char which) {
        switch (which) {
        case 'o': return r.option;
        case 's': return r.shift;
        case 'c': return r.command;
        default: return false;
        }
    };
    return r;
}

void Reset()
{
    handlers() = defaults();
    recorder() = Recorder{};
}
}

#pragma once
// A recorder on the program's seams: it keeps the message texts and counts the
// beeps, serves queued random numbers and holds the option key. Record()
// installs it, emptied; Reset() puts the program's own handlers back.
#include <string>
#include <vector>
#include "platform/core/dialogs.h"

namespace Seam {
struct Recorder {
    std::vector<std::string> messages;
    int beeps = 0;
    std::vector<int> randoms;   // served in order, then InRange's low bound
    bool option = false;
};

inline Recorder& theRecorder()
{
    static Recorder r;
    return r;
}

inline Recorder& Record()
{
    Recorder& r = theRecorder();
    r = Recorder{};
    SetMsgBoxHandler([&r](const std::string& text) { r.messages.push_back(text); });
    SetBeepHandler([&r] { ++r.beeps; });
    SetRandomHandler([&r](int low, int) {
        if (r.randoms.empty())
            return low;
        const int v = r.randoms.front();
        r.randoms.erase(r.randoms.begin());
        return v;
    });
    SetOptionKeyHandler([&r] { return r.option; });
    return r;
}

inline void Reset()
{
    SetMsgBoxHandler(nullptr);
    SetBeepHandler(nullptr);
    SetRandomHandler(nullptr);
    SetOptionKeyHandler(nullptr);
    theRecorder() = Recorder{};
}
}

#pragma once
// The About window (placeholder until it is built): the program's emblem and
// the tool badge. Init shows it modally.
#include "platform/gui/window.h"

class Canvas;

class aboutW final : public Window {
public:
    aboutW();
    // Moves the window a little right and shows it modally; returns once closed.
    void Init();

    Canvas* emblem = nullptr;
    Canvas* Canvas1 = nullptr;   // the tool badge
};

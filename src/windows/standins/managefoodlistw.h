#pragma once
// The food list manager (placeholder until it is built).
#include "platform/gui/window.h"

class manageFoodListW final : public Window {
public:
    manageFoodListW();
    void init(Window* callingW);

    Window* callingW = nullptr;

protected:
    void Event_Close() override;
};

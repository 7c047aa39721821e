#pragma once
// The food list browser (placeholder until it is built).
#include "platform/gui/window.h"

class foodList final : public Window {
public:
    foodList();
    void init(Window* callingW);

    Window* callingW = nullptr;

protected:
    void Event_Close() override;
};

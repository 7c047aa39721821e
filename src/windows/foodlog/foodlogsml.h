#pragma once
// The compact daily food log window (placeholder until it is built): its open
// flag and the close guard that keeps unsaved food-log changes from being dropped.
#include "platform/gui/window.h"

class foodLogSml final : public Window {
public:
    foodLogSml();
    void init(Window* callingW);

    Window* callingW = nullptr;
    bool goingToLargeW = false;   // true only while the switch to the large view closes it

protected:
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;
};

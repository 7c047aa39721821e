#pragma once
// The category reorder window (placeholder until it is built).
#include "platform/gui/window.h"

class manageCats;

class rearrangeCatW final : public Window {
public:
    rearrangeCatW();
    void init(manageCats* parent);

    manageCats* parentW = nullptr;

protected:
    void Event_Close() override;
};

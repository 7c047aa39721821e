#pragma once
// The preferences window (placeholder until it is built).
#include "platform/gui/window.h"

class preferences final : public Window {
public:
    preferences();
    // Places the window beside the main window; it stays open, not modal.
    void Init();

protected:
    void Event_Open() override;
    void Event_Close() override;
};

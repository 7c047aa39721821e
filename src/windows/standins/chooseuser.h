#pragma once
// The user manager (placeholder until it is built).
#include "platform/gui/window.h"

class Main;

class chooseUser final : public Window {
public:
    chooseUser();
    void init(Main* callingW);

    Main* callingW = nullptr;

protected:
    void Event_Close() override;
};

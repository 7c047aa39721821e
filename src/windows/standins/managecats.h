#pragma once
// The category manager (placeholder until it is built). Closing it closes the
// rename and reorder windows it opened.
#include <string>
#include "platform/gui/window.h"

class manageCats final : public Window {
public:
    manageCats();
    void init(Window* callingW);

    Window* callingW = nullptr;
    std::string importUser;    // the user whose categories it shows
    std::string saveTheUser;   // the user current when it opened

protected:
    void Event_Close() override;
};

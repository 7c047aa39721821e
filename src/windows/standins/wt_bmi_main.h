#pragma once
// The weight window (placeholder until it is built). It has no init: making it
// opens it.
#include "platform/core/date.h"
#include "platform/gui/window.h"

class Wt_BMI_Main final : public Window {
public:
    Wt_BMI_Main();

    Date weightDate;   // the weight entry date, a copy of the current date

protected:
    void Event_Open() override;
    void Event_Close() override;
};

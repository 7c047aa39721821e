/*
 * Placeholder weight window. Opening marks it open, marks its chart and entry windows closed, and
 * copies the current date's seconds into weightDate. Closing clears only its own flag.
 */
#include "windows/standins/wt_bmi_main.h"

#include "common/globals.h"
#include "windows/standins/standin.h"

Wt_BMI_Main::Wt_BMI_Main()
{
    DesignStandIn(*this, "", "Weight Chart: not available yet");
}

void Wt_BMI_Main::Event_Open()
{
    using namespace windowOpenFlags;
    gWtBMI_MainOpen = true;
    gWtChart1Open = false;
    gWtChart3Open = false;
    gWt_enterEditOpen = false;
    weightDate.SetTotalSeconds(Globals::gCurrentDate.TotalSeconds());
}

void Wt_BMI_Main::Event_Close()
{
    windowOpenFlags::gWtBMI_MainOpen = false;
}

#include "windows/foodlog/foodlogsml.h"

#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "store/userdata.h"
#include "windows/main/standin.h"

foodLogSml::foodLogSml()
{
    DesignStandIn(*this, "Daily Foods");
    finishMaking();
}

void foodLogSml::init(Window* caller)
{
    callingW = caller;
    goingToLargeW = false;
    windowOpenFlags::gFoodLogSmlWOpen = true;
}

bool foodLogSml::Event_CancelClose(bool)
{
    if (goingToLargeW || !Globals::gCurrentData || !Globals::gCurrentData->dataHasChanged)
        return false;
    MsgBox("Changes have been made" + Chr(13) + "Please Save or Cancel before closing.");
    return true;
}

void foodLogSml::Event_Close()
{
    windowOpenFlags::gFoodLogSmlWOpen = false;
}

#include "windows/foodlists/managefoodlistw.h"

#include "common/globals.h"
#include "windows/main/standin.h"

manageFoodListW::manageFoodListW()
{
    DesignStandIn(*this, "Manage Food List Files");
    finishMaking();
}

void manageFoodListW::init(Window* caller)
{
    callingW = caller;
    windowOpenFlags::gListFileWOpen = true;
}

void manageFoodListW::Event_Close()
{
    windowOpenFlags::gListFileWOpen = false;
}

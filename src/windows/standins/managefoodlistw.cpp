/*
 * Placeholder food list file manager: init keeps the caller and raises the global flag that
 * closing lowers.
 */
#include "windows/standins/managefoodlistw.h"

#include "common/globals.h"
#include "windows/standins/standin.h"

manageFoodListW::manageFoodListW()
{
    DesignStandIn(*this, "Manage Food List Files");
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

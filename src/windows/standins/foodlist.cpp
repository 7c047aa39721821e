/*
 * Placeholder food list window: init keeps the caller and sets the global open flag that closing
 * clears.
 */
#include "windows/standins/foodlist.h"

#include "common/globals.h"
#include "windows/standins/standin.h"

foodList::foodList()
{
    DesignStandIn(*this, "Food Lists");
}

void foodList::init(Window* caller)
{
    callingW = caller;
    windowOpenFlags::gFoodListWOpen = true;
}

void foodList::Event_Close()
{
    windowOpenFlags::gFoodListWOpen = false;
}

#include "windows/foodlists/foodlist.h"

#include "common/globals.h"
#include "windows/main/standin.h"

foodList::foodList()
{
    DesignStandIn(*this, "Food Lists");
    finishMaking();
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

#include "windows/categories/rearrangecatw.h"

#include "common/globals.h"
#include "windows/categories/managecats.h"
#include "windows/main/standin.h"

rearrangeCatW::rearrangeCatW()
{
    DesignStandIn(*this, "Rearrange Categories");
    finishMaking();
}

void rearrangeCatW::init(manageCats* parent)
{
    parentW = parent;
    windowOpenFlags::gRearrangeCatsOpen = true;
}

void rearrangeCatW::Event_Close()
{
    windowOpenFlags::gRearrangeCatsOpen = false;
}

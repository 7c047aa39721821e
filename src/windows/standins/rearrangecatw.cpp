/*
 * Placeholder category reorder window. Init records the opening manager and raises the global flag
 * that manageCats checks before closing it.
 */
#include "windows/standins/rearrangecatw.h"

#include "common/globals.h"
#include "windows/standins/managecats.h"
#include "windows/standins/standin.h"

rearrangeCatW::rearrangeCatW()
{
    DesignStandIn(*this, "Rearrange Categories");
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

/*
 * Placeholder category manager. Init keeps the caller, raises its open flag and records the
 * current user in both user fields. Closing lowers the flag and closes the rename and reorder
 * windows.
 */
#include "windows/standins/managecats.h"

#include "app/app.h"
#include "common/globals.h"
#include "windows/standins/editcategoriesw.h"
#include "windows/standins/rearrangecatw.h"
#include "windows/standins/standin.h"

manageCats::manageCats()
{
    DesignStandIn(*this, "Manage Categories");
}

void manageCats::init(Window* caller)
{
    callingW = caller;
    windowOpenFlags::gManageCatsWOpen = true;
    importUser = Globals::gWhichUser;
    saveTheUser = Globals::gWhichUser;
}

void manageCats::Event_Close()
{
    windowOpenFlags::gManageCatsWOpen = false;
    // Each child is closed only when its own flag is up and App still holds it, so a child never
    // made or already closed is skipped.
    if (windowOpenFlags::gEditCategoriesOpen && App().editCategories)
        App().editCategories->Close();
    if (windowOpenFlags::gRearrangeCatsOpen && App().rearrangeCats)
        App().rearrangeCats->Close();
}

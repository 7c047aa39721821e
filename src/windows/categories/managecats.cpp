#include "windows/categories/managecats.h"

#include "app/app.h"
#include "common/globals.h"
#include "windows/categories/editcategoriesw.h"
#include "windows/categories/rearrangecatw.h"
#include "windows/main/standin.h"

manageCats::manageCats()
{
    DesignStandIn(*this, "Manage Categories");
    finishMaking();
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
    if (windowOpenFlags::gEditCategoriesOpen && App().editCategories)
        App().editCategories->Close();
    if (windowOpenFlags::gRearrangeCatsOpen && App().rearrangeCats)
        App().rearrangeCats->Close();
}

#include "windows/categories/editcategoriesw.h"

#include "common/globals.h"
#include "windows/categories/managecats.h"
#include "windows/main/standin.h"

editCategoriesW::editCategoriesW()
{
    DesignStandIn(*this, "Edit Categories");
    finishMaking();
}

void editCategoriesW::init(manageCats* parent)
{
    parentW = parent;
    windowOpenFlags::gEditCategoriesOpen = true;
}

void editCategoriesW::Event_Close()
{
    windowOpenFlags::gEditCategoriesOpen = false;
}

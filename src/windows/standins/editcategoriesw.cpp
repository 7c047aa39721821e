/*
 * Placeholder category rename window. Init records the manager that opened it and raises the
 * global flag that manageCats checks before closing it.
 */
#include "windows/standins/editcategoriesw.h"

#include "common/globals.h"
#include "windows/standins/managecats.h"
#include "windows/standins/standin.h"

editCategoriesW::editCategoriesW()
{
    DesignStandIn(*this, "Edit Categories");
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

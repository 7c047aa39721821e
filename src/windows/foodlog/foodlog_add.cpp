// The name of a food being logged from "Miscellaneous Calories".
#include "ui/sourcelists.h"
#include "platform/gui/popupmenu.h"
#include "ui_foodlog.h"
#include "windows/foodlog/foodlog.h"
#include "windows/foodlog/foodnamew.h"

void foodLog::nameNewEntry(const foodItemPtr& entry)
{
    tempFoodItem = entry;
    if (SourceLists::CategoryNameShown(*ui->typToShow) != "Miscellaneous Calories")
        return;
    const std::string name = Window::MakeInto<editFoodNameW>(setNameW)->init(entry->name);
    if (!name.empty())
        entry->name = name;
}

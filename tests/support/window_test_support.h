#pragma once
// What the window tests share: a clean application object before a case, and
// every window, seam and global put back after it.
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <vector>
#include "app/app.h"
#include "app/menu.h"
#include "windows/categories/editcategoriesw.h"
#include "windows/categories/managecats.h"
#include "windows/categories/rearrangecatw.h"
#include "windows/foodlists/foodlist.h"
#include "windows/foodlists/managefoodlistw.h"
#include "windows/foodlog/foodlog.h"
#include "windows/foodlog/foodlogsml.h"
#include "windows/users/chooseuser.h"
#include "common/globals.h"
#include "platform/core/date.h"
#include "seam_recorder.h"

namespace TestSupport {

// Forgets every window reference the application object holds from earlier cases.
inline void forgetAppWindows(class App& app)
{
    app.foodListW = nullptr;
    app.foodLogW = nullptr;
    app.foodLogSmlW = nullptr;
    app.manageCatsW = nullptr;
    app.listFileW = nullptr;
    app.chooseUserW = nullptr;
    app.editCategories = nullptr;
    app.rearrangeCats = nullptr;
    app.chooseUserWOpen = false;
}

// Deletes every top-level window, then restores the seams, the clock and the
// globals. The shared menu no longer follows the window that was in front (a
// window that turns an item off while it is in front leaves it off when it is
// deleted without being closed).
inline void tearDownWindows()
{
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.emplace_back(w);
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    Menu().refreshEnabling();
    Seam::Reset();
    Date::SetClock(nullptr);
    Globals::resetToFirstValues();
}

}

/*
 * Helpers shared by both food log windows, each working on the month and day of
 * Globals::gCurrentDate in the store Globals::gCurrentData. They ask the store whether that month
 * was read, read or write it, and clear a day. chooseNewDate changes the current date through the
 * calendar window, and installPrintHandlers routes the two File print items to the window in
 * front. Without a store each helper gives nullptr, empty text, false or does nothing;
 * readUnreadDay depends on dayUnread being empty then.
 */
#include "windows/foodlog/foodlogcommon.h"

#include <QPointer>
#include "app/app.h"
#include "app/menu.h"
#include "app/unsavedguard.h"
#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "store/userdata.h"
#include "windows/calendar/calendarwindow.h"
#include "windows/main/main.h"

namespace FoodLogCommon {

// foodLog is indexed by month number, so month 3 needs a vector of at least 4. A month outside it,
// an empty slot or a month not read gives nullptr. Days are indexed by Day() as it stands: day 31
// needs at least 32 entries.
foodLogDayPtr dayShown()
{
    userData* data = Globals::gCurrentData.get();
    const int m = Globals::gCurrentDate.Month();
    const int d = Globals::gCurrentDate.Day();
    if (!data || m < 1 || m >= static_cast<int>(data->foodLog.size()) || !data->foodLog[m] ||
        data->foodMonthRead(m) == FileRead::NotRead)
        return nullptr;
    const auto& days = data->foodLog[m]->theDay;
    return d >= 0 && d < static_cast<int>(days.size()) ? days[d] : nullptr;
}

std::string dayUnread()
{
    const userData* data = Globals::gCurrentData.get();
    return data ? data->foodMonthUnread(Globals::gCurrentDate.Month()) : std::string();
}

bool mayChangeDay()
{
    userData* data = Globals::gCurrentData.get();
    return data && data->knowFoodMonth(Globals::gCurrentDate.Month());
}

// True means a read was tried, not that it worked; the caller refreshes and dayUnread tells the
// outcome.
bool readUnreadDay()
{
    if (dayUnread().empty())
        return false;
    // The store exists here, because dayUnread is empty without one.
    Globals::gCurrentData->readFoodLogMonth(Globals::gCurrentDate.Month());
    return true;
}

bool saveShownMonth()
{
    userData* data = Globals::gCurrentData.get();
    return data && data->saveFoodLogMonth(Globals::gCurrentDate.Month());
}

void cancelChanges(const std::function<void()>& saveDay)
{
    userData* data = Globals::gCurrentData.get();
    if (!data)
        return;
    const int m = Globals::gCurrentDate.Month();
    // A month not read holds nothing to drop: it is read, or said why not.
    if (data->foodMonthRead(m) == FileRead::NotRead) {
        data->knowFoodMonth(m);
        return;
    }
    // Only a file found missing, by a read that could look, leaves a day to clear.
    if (!data->readFoodLogMonth(m) || data->foodMonthRead(m) != FileRead::Missing)
        return;
    // saveDay runs only when clearFoodLogDay returns true, so a day left unchanged does not write
    // the month.
    if (data->clearFoodLogDay(Globals::gCurrentDate.Day(), m))
        saveDay();
}

bool chooseNewDate(std::shared_ptr<Date>& newDate)
{
    userData* data = Globals::gCurrentData.get();
    if (!data)
        return false;
    // The guard comes before the calendar, so with unsaved changes the calendar never shows.
    if (!UnsavedGuard::mayGoOn("Please Save or Cancel before Continuing.", UnsavedGuard::Way::NewDate))
        return false;
    class App& app = App();
    CalendarWindow* calendar = Window::MakeInto<CalendarWindow>(app.calW);
    newDate = calendar->init();
    calendar->ShowModal();
    // A null result, or the same moment as the current date, returns false and leaves the date,
    // year and store untouched.
    if (!newDate || newDate->TotalSeconds() == Globals::gCurrentDate.TotalSeconds())
        return false;
    if (newDate->Year() != Globals::gCurrentDate.Year())
        data->changeYear(newDate->Year());
    Globals::gCurrentDate.SetTotalSeconds(newDate->TotalSeconds());
    data->readFoodLogMonth(Globals::gCurrentDate.Month());
    if (auto* main = dynamic_cast<Main*>(app.myMainW.data()))
        main->stDate_Open();
    return true;
}

void enablePrintItems()
{
    Menu().Enable("FilePrintDayLog");
    Menu().Enable("FilePageSetup");
}

void installPrintHandlers(Window* w, std::function<void()> print, std::function<void()> pageSetup)
{
    // The QPointer turns null once w is destroyed, so a handler that outlives the window does
    // nothing. The raw w still ties the menu item to that window.
    const QPointer<Window> alive = w;
    const auto install = [w, alive](const char* item, std::function<void()> handler) {
        Menu().installHandler(w, item, [alive, handler] {
            if (alive)
                handler();
        });
    };
    install("FilePrintDayLog", std::move(print));
    install("FilePageSetup", std::move(pageSetup));
}

}

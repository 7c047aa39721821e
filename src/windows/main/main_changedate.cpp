/*
 * Handles the date button. It first closes the other windows, then shows the calendar modally if
 * no food-log changes are unsaved. When a different date is picked, it moves the shared current
 * date in place, switches the user's year if the year changed, rereads that month's food log and
 * relabels the date.
 */
#include "windows/main/main.h"

#include <QLabel>
#include "app/app.h"
#include "common/globals.h"
#include "platform/gui/labeltext.h"
#include "store/userdata.h"
#include "ui_main.h"
#include "windows/calendar/calendarwindow.h"

void Main::PBDate_Action()
{
    // Always first: a food log window with unsaved changes refuses here, with its message.
    const bool refused = closeOthers("app.calW");
    if (Globals::gCurrentData && !Globals::gCurrentData->dataHasChanged) {
        class App& app = App();
        CalendarWindow* calendar = Window::MakeInto<CalendarWindow>(app.calW);
        const std::shared_ptr<Date> chosen = calendar->init();
        calendar->ShowModal();
        newDate = *chosen;
        Date& current = Globals::gCurrentDate;   // changed in place: others hold it
        // Equal seconds mean the same date was picked, so nothing is reread.
        if (newDate.TotalSeconds() != current.TotalSeconds()) {
            userData& data = *Globals::gCurrentData;
            if (newDate.Year() != current.Year())
                data.changeYear(newDate.Year());
            current.SetTotalSeconds(newDate.TotalSeconds());
            data.readFoodLogMonth(current.Month());
            SetLabelText(ui->stDate, current.AbbreviatedDate());
        }
    }
    // A refused close or changes still unsaved both end in recallLog, whether or not the calendar
    // was shown.
    if (refused || (Globals::gCurrentData && Globals::gCurrentData->dataHasChanged))
        recallLog();
}

// Printing the day and the two File menu items the daily food log window serves.
#include <QLabel>
#include <QPointer>
#include "app/menu.h"
#include "common/globals.h"
#include "ui/pagesetup.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "store/userdata.h"
#include "windows/foodlog/daylogprint.h"
#include "windows/foodlog/foodlog.h"
#include "windows/foodlog/foodlogcommon.h"

namespace {
// The labels of the nutrient block, found by their control names.
const char* const kPrintedLabels[] = {
    "StaticText9", "StaticText6", "StaticText14",
    "fatLabelST", "fiberLabelST", "proteinLabelST", "sugarLabelST", "CarbsLabelST",
    "totFatST", "totFiberST", "totProteinST", "totSugarST", "totCarbsST",
    "perFatCalST", "perProtCalST", "perCarbCalST",
    "StaticText17", "StaticText20", "StaticText23", "StaticText26",
};
}

// Collects the date, user, day record, calorie total and the nutrient label texts into a
// DayLogContent for printDayLog.
void foodLog::HandlefilePrintDayLog()
{
    // A day not read would print as a day without food.
    if (const std::string unread = FoodLogCommon::dayUnread(); !unread.empty()) {
        // The reason from dayUnread follows on a line of its own, after a carriage return.
        MsgBox("This day's food log could not be read, so it was not printed." + Chr(13) + unread);
        return;
    }
    DayLogContent content;
    content.dateText = Globals::gCurrentDate.LongDate();
    content.userName = Globals::gWhichUser;
    content.day = FoodLogCommon::dayShown();
    content.totCals = totCals;
    // A label not found on the form is skipped, so content.labels holds only the controls present,
    // each keyed by its control name.
    for (const char* name : kPrintedLabels)
        if (const QLabel* label = findChild<QLabel*>(QString::fromLatin1(name)))
            content.labels[name] = LabelText(label);
    printDayLog(content);
}

void foodLog::AddMenuHandlers(Window* w)
{
    // For any window that is not a foodLog the cast fails and no handler is installed.
    foodLog* self = dynamic_cast<foodLog*>(w);
    if (!self)
        return;
    // The lambdas hold a raw pointer; installPrintHandlers calls them only while the window still
    // exists.
    FoodLogCommon::installPrintHandlers(
        w, [self] { self->_FilePrintDayLog_Action(); }, [self] { self->_FilePageSetup_Action(); });
}

void foodLog::Event_EnableMenuItems() { FoodLogCommon::enablePrintItems(); }

bool foodLog::_FilePrintDayLog_Action()
{
    HandlefilePrintDayLog();
    return false;
}

bool foodLog::_FilePageSetup_Action()
{
    // The same global page setup serves the compact window's item.
    Globals::pageSetUp();
    return false;
}

#pragma once
// The compact daily food log window, in its first, small form: the date, the
// day's calorie total, Save, Cancel Changes, New Date, printing, and "more
// details" back to the daily food log window. Its meal and food lists come later.
//
// Only the daily food log window's "fewer details" makes it, into
// App().foodLogSmlW (Window::MakeInto), then init(callingW).
// The close guard refuses while the store holds unsaved changes, unless
// goingToLargeW is set by the switch back.
#include <memory>
#include <QPointer>
#include "platform/core/date.h"
#include "platform/gui/window.h"

class QFrame;
class QLabel;
class QPushButton;
namespace Ui { class foodLogSml; }

class foodLogSml final : public Window {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::foodLogSml> ui;

    foodLogSml();
    ~foodLogSml() override;

    // Fills the window for the current date.
    void init(Window* callingW);
    // Shows the day's calorie total.
    void rePopulateDayLists();
    // Writes the month, then reads all twelve months again.
    void SaveDayData();
    void chooseNewDate();
    void AddMenuHandlers();

    // Control and menu handlers
    void openLargerW_Action();
    void savePB_Action();
    void cancelPB_Action();
    void newDatePB_Action();
    bool _FilePrintDayLog_Action();
    bool _FilePageSetup_Action();

    // The window that asked for the daily food log window (always the main
    // window); only handed on.
    QPointer<Window> callingW;
    bool goingToLargeW = false;   // true only while the switch back closes it
    double totCals = 0;
    // The calendar's date object of the last date change.
    std::shared_ptr<Date> newDate;

protected:
    void Event_Open() override;
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;
    void Event_EnableMenuItems() override;
};

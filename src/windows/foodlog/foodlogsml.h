#pragma once
// The compact daily food log window: the same day as the daily food log window,
// with the same source lists, meal lists and editing (a "Miscellaneous
// Calories" food keeps its list name), but only the day's calorie total. Save,
// Cancel Changes, Clear Day, New Date, printing through a hidden daily food log
// window, and "more details" back to the daily food log window.
//
// Only the daily food log window's "fewer details" makes it, into
// App().foodLogSmlW (Window::MakeInto), then init(callingW).
// The close guard refuses while the store holds unsaved changes, unless
// goingToLargeW is set by the switch back.
#include "windows/foodlog/daylogwindow.h"

class foodLogSml final : public DayLogWindow<Ui::foodLogSml> {
public:
    foodLogSml();
    ~foodLogSml() override;

    // Fills the window for the current date.
    void init(Window* callingW);
    // Rebuilds the four meal lists and shows the day's calorie total.
    void rePopulateDayLists() override;
    // Writes the month, then reads all twelve months again.
    void SaveDayData() override;
    void AddMenuHandlers();

    // Control and menu handlers of this window alone; the others are DayLogWindow's.
    void openLargerW_Action();
    void savePB_Action();
    void CloseBP_Action();
    bool _FilePrintDayLog_Action();
    bool _FilePageSetup_Action();

    bool goingToLargeW = false;   // true only while the switch back closes it
    double totCals = 0;

protected:
    void Event_Open() override;
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;
    void Event_EnableMenuItems() override;
};

#pragma once
// The daily food log window: one day of the current user's food log (the day of
// Globals::gCurrentDate), its four meals, the favorites and base foods of one
// category as sources, and the day's nutrient totals with the shares of calories
// rated against the recommended ranges.
//
// Made with Window::MakeInto<foodLog>(App().foodLogW), then init(callingW).
// The close guard refuses while the store holds unsaved changes, unless
// goingToSmallW is set (the switch to the compact view, or the compact window
// closing the hidden window it printed through).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <QPointer>
#include "common/daytotals.h"
#include "common/records.h"
#include "platform/core/date.h"
#include "windows/foodlog/daylogwindow.h"

namespace Ui { class foodLog; }

class foodLog final : public DayLogWindow<Ui::foodLog> {
public:
    // A window made invisible is filled and printed without being shown.
    explicit foodLog(bool visibleWhenMade = true);
    ~foodLog() override;

    // Day totals of the day shown, rewritten by rePopulateDayLists.
    double totCals = 0;
    double totCarbs = 0;
    double totProtein = 0;
    double totSugar = 0;
    double totFat = 0;
    double totFiber = 0;

    // Lets the window close without the unsaved-changes test. Set by the switch to
    // the compact view and by the compact window before it closes the hidden
    // window it printed through; init clears it.
    bool goingToSmallW = false;

    // The copy being added (also the new meal entry) and the name dialog of the
    // last "Miscellaneous Calories" add (Window::MakeInto<editFoodNameW>(setNameW)).
    foodItemPtr tempFoodItem;
    QPointer<Window> setNameW;

    // Fills the window for the current date and user.
    void init(Window* callingW);
    // Rebuilds the four meal lists, the meal calories, the day totals and shares.
    void rePopulateDayLists() override;
    // A day whose month was not read: no meals, no totals, the note saying why.
    void showDayNotRead();
    void SaveDayData() override;
    // The compact window's print action: prints the day through a new, hidden
    // daily food log window, which is always closed afterwards.
    static void printThroughHiddenWindow(Window* callingW);

    // Printing (daylogprint).
    void HandlefilePrintDayLog();
    void AddMenuHandlers(Window* w);
    bool _FilePrintDayLog_Action();
    bool _FilePageSetup_Action();

    // Control handlers of this window alone; the others are DayLogWindow's.
    void ClosePB_Action();
    void SavePB_Action();
    void openSmallW_Action();

    // Colours of a rated value: below, within (bounds included) and above its range.
    static constexpr uint32_t kBelowColor = 0x000072;
    static constexpr uint32_t kWithinColor = 0x005340;
    static constexpr uint32_t kAboveColor = 0x9B0000;
    struct Rated {
        std::string text;
        uint32_t color;
    };
    // The one-decimal text of a value and its colour against [low, high]; the
    // rating reads the shown text back, so it follows what the user sees.
    static Rated rate(double value, double low, double high);
    // A share of the day's calories rated against [low, high] ("0" in black
    // without calories).
    static Rated shareRated(const DayTotals& totals, CalorieSource source, double low, double high);

protected:
    // A food of "Miscellaneous Calories" is logged under the name the user gives it.
    void nameNewEntry(const foodItemPtr& entry) override;
    void Event_Open() override;
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;
    void Event_EnableMenuItems() override;
};

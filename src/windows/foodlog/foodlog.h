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
#include "common/records.h"
#include "platform/core/date.h"
#include "platform/gui/window.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class PopupMenu;
class selOne;
class editFoodNameW;
namespace Ui { class foodLog; }

class foodLog final : public Window {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::foodLog> ui;

    // A window made invisible is filled and printed without being shown.
    explicit foodLog(bool visibleWhenMade = true);
    ~foodLog() override;

    // The window that asked for this one (always the main window); only handed on
    // to the compact window.
    QPointer<Window> callingW;

    // Day totals of the day shown, rewritten by rePopulateDayLists.
    double totCals = 0;
    double totCarbs = 0;
    double totProtein = 0;
    double totSugar = 0;
    double totFat = 0;
    double totFiber = 0;

    // Source list rows and their maps: entry k (1..count) of an index map is the
    // food list position of the row whose key column holds k. Entry 0 is unused.
    int32_t favTypCnt = 0;
    int32_t basTypCnt = 0;
    std::vector<int32_t> favIndexRef = std::vector<int32_t>(1, 0);
    std::vector<int32_t> basIndexRef = std::vector<int32_t>(1, 0);

    // Lets the window close without the unsaved-changes test. Set by the switch to
    // the compact view and by the compact window before it closes the hidden
    // window it printed through; init clears it.
    bool goingToSmallW = false;

    // The copy being added (also the new meal entry) and the name dialog of the
    // last "Miscellaneous Calories" add (Window::MakeInto<editFoodNameW>(setNameW)).
    foodItemPtr tempFoodItem;
    QPointer<Window> setNameW;

    // The calendar's date object of the last date change.
    std::shared_ptr<Date> newDate;

    // Fills the window for the current date and user.
    void init(Window* callingW);
    // Rebuilds the four meal lists, the meal calories, the day totals and shares.
    void rePopulateDayLists();
    // Rebuilds the two source lists and their maps for the category shown.
    void rePopMainLists();
    void clearDayData();
    void removeItem();
    void chooseNewDate();
    void SaveDayData();
    // The compact window's print action: prints the day through a new, hidden
    // daily food log window, which is always closed afterwards.
    static void printThroughHiddenWindow(Window* callingW);

    // Adding, servings and printing (foodlog_add.cpp, daylogprint).
    void addAFavFood();
    void addABaseFood();
    void changeServing();
    void editServing(int32_t index, const std::string& meal);
    void selectNewestItem(const std::string& meal);
    void HandlefilePrintDayLog();
    void AddMenuHandlers(Window* w);
    bool _FilePrintDayLog_Action();
    bool _FilePageSetup_Action();

    // Control handlers
    void addFromFavsPB_Action();
    void removePB_Action();
    void cancelPB_Action();
    void sel1Morning_GotFocus();
    void sel1Midday_GotFocus();
    void sel1Evening_GotFocus();
    void sel1Snack_GotFocus();
    bool favListSelOne_HeaderPressed(int32_t column);
    bool baseListSelOne_HeaderPressed(int32_t column);
    void addFromBasePB_Action();
    void ClosePB_Action();
    void newDatePB_Action();
    void typToShow_Change();
    void changeServingPB_Action();
    void SavePB_Action();
    void clearDayPB_Action();
    void openSmallW_Action();

    // The meal key of the first meal button that is on ("" when none) and its list.
    std::string currentMeal() const;
    selOne* mealList(const std::string& meal) const;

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
    // The three shares of calories from the day's totals ("0" in black without calories).
    static Rated carbShare(double cals, double fat, double protein);
    static Rated fatShare(double cals, double fat);
    static Rated protShare(double cals, double protein);

protected:
    void Event_Open() override;
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;
    void Event_EnableMenuItems() override;
};

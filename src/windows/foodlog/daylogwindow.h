#pragma once
// What both food log windows, the daily food log and its compact view, do alike
// with the day of Globals::gCurrentDate: the favorites and base lists of the
// category shown as sources, the four meal lists with their radio buttons, and
// logging, changing and removing the day's entries. Both forms give these
// controls the same names, so one implementation serves both; it is built for
// each form in daylogwindow.cpp.
//
// The window's form is `ui`. A subclass constructor sets up `ui`, then calls
// connectDayControls(); its init calls setUpDayLists() before filling them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <QPointer>
#include "common/records.h"
#include "platform/core/date.h"
#include "platform/gui/window.h"
#include "ui/sourcelists.h"

class QLabel;
class selOne;

template <class Form>
class DayLogWindow : public Window {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Form> ui;
    // The note over the meal lists of a day whose month was not read, saying
    // so and why; hidden otherwise.
    QLabel* notReadNote = nullptr;
    // The notes over the source lists, or the categories, not read.
    SourceLists::Notes sourceNotes;

    // The window that asked for the daily food log window (always the main
    // window); only handed on between the two views and to printing.
    QPointer<Window> callingW;

    // Source list rows and their maps: entry k (1..count) of an index map is the
    // food list position of the row whose key column holds k. Entry 0 is unused.
    int32_t favTypCnt = 0;
    int32_t basTypCnt = 0;
    std::vector<int32_t> favIndexRef = std::vector<int32_t>(1, 0);
    std::vector<int32_t> basIndexRef = std::vector<int32_t>(1, 0);

    // The calendar's date object of the last date change.
    std::shared_ptr<Date> newDate;

    ~DayLogWindow() override;

    // Rebuilds the four meal lists and what the window shows of the day's totals.
    virtual void rePopulateDayLists() = 0;
    // Writes the month of the day shown (the compact view also reads it back).
    virtual void SaveDayData() = 0;

    // Rebuilds the two source lists and their maps for the category shown.
    void rePopMainLists();
    // A window opening: the day's month, the source lists and the categories
    // that were not read are read again, and shown anew where they were.
    void readUnread();
    void clearDayData();
    void removeItem();
    void chooseNewDate();
    // Logs the chosen food of a source list in the chosen meal and lets the
    // servings dialog confirm it or take it back.
    void addAFavFood();
    void addABaseFood();
    // The servings dialog on the chosen entry of the chosen meal.
    void changeServing();
    void editServing(int32_t index, const std::string& meal);
    // The meal's last entry becomes its list's chosen and checked row.
    void selectNewestItem(const std::string& meal);

    // The meal key of the first meal button that is on ("" when none) and its list.
    std::string currentMeal() const;
    selOne* mealList(const std::string& meal) const;

    // Control handlers
    void addFromFavsPB_Action();
    void addFromBasePB_Action();
    void removePB_Action();
    void cancelPB_Action();
    void changeServingPB_Action();
    void clearDayPB_Action();
    void newDatePB_Action();
    void typToShow_Change();
    void sel1Morning_GotFocus();
    void sel1Midday_GotFocus();
    void sel1Evening_GotFocus();
    void sel1Snack_GotFocus();
    bool favListSelOne_HeaderPressed(int32_t column);
    bool baseListSelOne_HeaderPressed(int32_t column);

protected:
    explicit DayLogWindow(std::unique_ptr<Form> form);
    // Connects the shared controls to their handlers.
    void connectDayControls();
    // Headings, widths and check-box columns of the six lists; the category
    // pop-up filled in display order with its first row chosen, which fills
    // the source lists (SourceLists::ShowCategories).
    void setUpDayLists();
    // Fills the meal lists: keys 1..count, nothing chosen. A day whose month
    // was not read has none, and a note over them says so and why.
    void fillMealLists();
    // The food about to be logged, a copy of the list's item: the daily food
    // log asks a new name for a "Miscellaneous Calories" food here.
    virtual void nameNewEntry(const foodItemPtr& /*entry*/) {}

private:
    // A day whose month was not read: its read is tried again and the lists
    // refilled, and the change goes no further (refused with a message where
    // it still cannot be read; a day now shown is chosen from anew).
    bool mayChangeShownDay();
    void addFood(selOne& source, const std::vector<int32_t>& indexRef, const std::string& whichDB);
};

namespace Ui {
class foodLog;
class foodLogSml;
}
extern template class DayLogWindow<Ui::foodLog>;
extern template class DayLogWindow<Ui::foodLogSml>;

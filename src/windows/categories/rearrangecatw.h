#pragma once
// The category reorder window: the current user's categories in display order,
// one row each, which the user drags into a new order. "Save" makes the rows'
// order the display order and writes the category file; ids never change, so
// no food changes its category. A list that no longer holds exactly the
// categories in memory (they were reset, imported or another user's since it
// was filled) is filled anew instead of saved; so is one left from a user who
// is no longer current (the manager says so). Closing the window asks the
// manager that opened it to refresh its preview. Categories not read are
// shown as not read: no row, and a note that says why; "Save" then reads
// them again and saves nothing.
//
// The class also lists the food-log month files of the current user's year
// folders and reads or rewrites one of them through a store of its own; no
// control uses these.
#include <memory>
#include <QPointer>
#include "common/logfilefolderdata.h"
#include "platform/gui/window.h"

class QLabel;
class manageCats;
class userData;
namespace Ui { class rearrangeCatW; }

class rearrangeCatW final : public Window {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::rearrangeCatW> ui;

    rearrangeCatW();
    ~rearrangeCatW() override;

    // Fills the list anew from the display order; unsaved drags are dropped.
    void init(manageCats* parent);
    void PBClose_Action();
    void PBSave_Action();
    // True when some row differs from the name at its display position, or the
    // list holds another number of rows than there are categories.
    bool orderChanged() const;
    // Makes the rows' order the display order. False, with the order as it
    // was, when the rows are not exactly the category names.
    bool makeNewCatOrder();

    // The food-log month files of Globals::gUserFolder's year folders, into theData.
    bool findUserLogs();
    // Entry n (1..theData->logFileCount) read into, or written from, tempData's
    // month of that entry. Each says whether it did its work; none shows a message.
    bool readLogF(int32_t n);
    bool saveLogF(int32_t n);

    std::shared_ptr<logFileFolderData> theData;
    std::shared_ptr<userData> tempData;
    QPointer<manageCats> parentW;   // null once a closed manager has been freed
    QLabel* notReadNote = nullptr;  // over the list, categories not read

protected:
    void Event_Close() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillList();
    void placeControls();
};

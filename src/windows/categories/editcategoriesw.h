#pragma once
// The category rename window: gives the category chosen in the pop-up a new
// name under the same id, so every food filed under it shows the new name.
// A name that some category already bears is refused, and nothing is saved for
// a user other than the one the manager shows. The category file is
// written at once; when that fails the old name is put back in memory. Closing
// the window asks the manager that opened it to refresh its preview.
// Categories not read are shown as not read: no row, and a note that says why;
// "Save Change" then reads them again and saves nothing.
#include <memory>
#include <QPointer>
#include "platform/gui/window.h"

class QLabel;
class manageCats;
namespace Ui { class editCategoriesW; }

class editCategoriesW final : public Window {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::editCategoriesW> ui;

    editCategoriesW();
    ~editCategoriesW() override;

    // Fills the pop-up anew (first row chosen); a name typed but not saved stays.
    void init(manageCats* parent);
    void PBCancelChange_Action();
    void PBaccept_Action();
    void PopupMenu1_Change();
    void PBClose_Action();

    QPointer<manageCats> parentW;   // null once a closed manager has been freed
    QLabel* notReadNote = nullptr;  // over the controls, categories not read

protected:
    void Event_Close() override;

private:
    void fillPopup();
    // The id at the chosen display position, -1 when no row is chosen.
    int32_t chosenId() const;
};

#pragma once
// The weight entry window: enters, changes or removes (0) the weight of the
// weight entry date. "Accept" takes the typed weight as a pending entry; "Save
// New Weight" stores it and writes the month's weight file at once, then sets
// the open charts up again. The field takes digits only, at most three of them
// whichever way they arrive, so a weight is always 0 to 999.
#include <cstdint>
#include <memory>
#include <string>
#include <QPointer>
#include "platform/core/date.h"
#include "platform/gui/window.h"

class Wt_BMI_Main;
class message;
namespace Ui { class Wt_Entry_Edit; }

class Wt_Entry_Edit final : public Window {
    Q_OBJECT
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::Wt_Entry_Edit> ui;

    Wt_Entry_Edit();
    ~Wt_Entry_Edit() override;

    int32_t myKeyCount = 0;          // the digits in enterWt
    bool data_has_changed = false;   // an accepted weight waits to be saved
    int32_t tempWeight = 0;          // the last accepted weight
    QPointer<Wt_BMI_Main> myParentW;
    QPointer<Window> messageW;   // the "save your entry" question, freed when replaced

    void init(Wt_BMI_Main* parent, const Date& date);
    // Stores and saves the pending weight. False when nothing was saved (no
    // pending entry, or the save failed and the entry stays pending).
    bool saveData();

    // The key filter: true swallows the key.
    bool enterWt_KeyDown(const std::string& key);
    void enterWt_GotFocus();
    void acceptEnrtyButton_Action();
    void save_change_button_Action();
    void cancel_change_button_Action();

protected:
    void Event_Close() override;

    Date myWeightDate;

private:
    int32_t storedWeight() const;
    void showStoredWeight(int32_t weight);
    void clearEntry();
};

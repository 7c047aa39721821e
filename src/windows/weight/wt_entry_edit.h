#pragma once
// The weight entry window: enters, changes or removes (0) the weight of the
// weight entry date. "Accept" takes the typed weight as a pending entry; "Save
// New Weight" stores it and writes the month's weight file at once, then sets
// the open charts up again. The field takes digits only, at most three of them
// whichever way they arrive, so a weight is always 0 to 999. Where the day
// shows no weight as it opens, the date's month is read again (not read yet,
// or mended since), and no other month: what it says is about that month.
//
// Closing with a pending entry asks "Do you wish to save your entry ?", from
// the window's Close button and from the window manager's close box (or
// Alt+F4) alike: "Save" saves and closes (a failed save keeps the window open
// with the entry pending), "Do Not Save" drops the entry and closes. A close
// made by the program (the weight window's Finished or new date, a change of
// user, quitting) drops a pending entry without asking.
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
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;
    void closeEvent(QCloseEvent* event) override;

    Date myWeightDate;

private:
    int32_t storedWeight() const;
    void showStoredWeight(int32_t weight);
    void clearEntry();
    // Asks whether to save the pending entry; true when the window may close
    // (saved, or dropped).
    bool settlePendingEntry();

    bool closingFromOutside_ = false;   // the window manager's close is in its guard
};

#pragma once
// The preferences window: the start-up user, the personal quote and the remark
// shown at start-up. Edits stay in the window until "Save All Selections &
// Close" (app/usermanager.h savePreferences); Cancel and the close box keep
// everything as it was. Not modal; the list is not refreshed while it is open.
#include <memory>
#include "platform/gui/window.h"

namespace Ui { class preferences; }

class preferences final : public Window {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::preferences> ui;

    preferences();
    ~preferences() override;
    // Fills the form from the settings and places it beside the main window.
    void Init();
    void listUsers();

    void cancelClosePB_Action();
    void acceptSavePB_Action();
    void personal_Action();
    void omitRemarks_Action();
    void random_Action();
    void clearQuote_Action();

protected:
    void Event_Open() override;
    void Event_Close() override;

private:
    // The remark settings as the radio buttons set them, stored only on Save.
    bool tempRandomFlag = true;
    bool tempUserQuoteFlag = false;
    bool tempAnyQuoteFlag = true;
    void setFlags(bool any, bool personal, bool random);
};

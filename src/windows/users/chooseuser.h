#pragma once
// The user manager: chooses the current user and adds, renames, deletes and
// recovers users. Five radio buttons set its mode; the list shows the users on
// the user list, or in recover mode the users whose folders a delete left
// behind. Every change is saved at once (app/usermanager.h), so closing undoes
// nothing. An untitled dialog: while it is open the other windows take no
// input, but the main window that makes it goes on at once.
// At a start whose diary was refused it is handed what the start found can
// work there, and offers only that: choosing and adding, each where it can
// work; it opens in add mode where choosing cannot, with no user ticked that
// the person did not choose, and says what Finished does. A user added there
// is made current at once, the user the start goes on with.
// The list takes the focus when the pointer moves into it, never from a
// pointer that rested where the window opened (Window::PointerMovedIn), so
// that a name typed after the window opens goes into the name field.
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "platform/gui/window.h"
#include "store/diaryrights.h"

namespace Ui { class chooseUser; }

class chooseUser final : public Window {
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::chooseUser> ui;

    chooseUser();
    ~chooseUser() override;
    // Keeps the main window and marks the user manager open; given
    // `refusedStart`, offers only what it allows.
    void init(Window* callingW, const DiaryRights::StartOffer* refusedStart = nullptr);

    // Fill the list with the users on the list, or with the recoverable users
    // (setting recoverableFiles); the first row is checked, except at a
    // refused start, where the person ticks one.
    void listUsers();
    void listDeletedUsers();

    void EF_UserName_TextChange();
    void pbClose_Action();
    void pbSave_Action();
    void chooseRB_Action();
    void addNewUserRB_Action();
    void editUserRB_Action();
    void deleteUserRB_Action();
    void findDeletedDataRB_Action();
    void userListbox_MouseEnter();
    void pbAcceptSel_Action();
    void pbNo_Action();

    Window* callingW = nullptr;
    std::string tempUser;       // the name a two-step operation waits on
    std::string originalName;   // rename mode: the name being changed
    bool recoverableFiles = false;

    // The modes: exactly one is set once the window is open. (The choose flag
    // cannot bear the class's own name.)
    bool chooseMode = false;
    bool addUser = false;
    bool editUser = false;
    bool deleteUser = false;
    bool findDeletedUsers = false;

protected:
    void Event_Open() override;
    void Event_Close() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Mode { Choose, Add, Rename, Delete, Recover };
    void enterMode(Mode mode);
    // The prompt: an instruction in black, or in dark red a text that names a
    // user (shortened in the middle where the whole prompt would not fit).
    void setPrompt(const std::string& text);
    void setNamingPrompt(const std::string& before, const std::string& name, const std::string& after);
    void showSelection(const std::string& name);
    void fillList(const std::vector<std::string>& names);
    void followCheck();
    // Checks the first row of `name` alone, or none where it is not listed.
    void checkUser(const std::string& name);
    void ask(const std::string& before, const std::string& name, const std::string& after);
    // Back to the first step of rename or recover mode: the name field and both
    // answers hidden, "Accept Selection" shown.
    void endSecondStep(const std::string& prompt);
    void capName();
    // At a refused start: what Finished does now.
    void sayWhatFinishedDoes();
    std::optional<DiaryRights::StartOffer> refusedStart_;
    std::string goesOnWith_;   // the user made current here at a refused start
};

/*
 * Drives the user manager dialog through five modes set by the radio buttons. enterMode recomputes
 * the mode flags, refills the list, and sets the prompt and which buttons show. pbAcceptSel_Action
 * reads the checked name from the selection label and either acts at once (choose) or asks a
 * question; pbSave_Action carries the answer out through UserManager, and pbNo_Action drops it.
 * tempUser and originalName carry the name between the two steps. At a refused start,
 * refusedStart_ limits the modes, stops the first row being ticked and drives the Finished line.
 */
#include "windows/users/chooseuser.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include "app/app.h"
#include "app/menu.h"
#include "app/usermanager.h"
#include "common/globals.h"
#include "ui/designfonts.h"
#include "platform/core/text.h"
#include "platform/gui/fieldcap.h"
#include "platform/gui/labeltext.h"
#include "store/userswitch.h"
#include "ui_chooseuser.h"

namespace {
// The selection label shows this when no row is checked. namesNoUser treats it like an empty name,
// and a typed name equal to it cannot be saved.
const char* const kNoSelection = "No Selection";
// Column 0 gets a 0% width in fillList, so only the check box column and the name column show.
constexpr int kCheckColumn = 1;
constexpr int kNameColumn = 2;

// Shown means visible and enabled; hidden, neither.
void showControl(QWidget* control, bool shown)
{
    control->setVisible(shown);
    control->setEnabled(shown);
}

std::string twoLines(const std::string& first, const std::string& second) { return first + Chr(13) + second; }

bool namesNoUser(const std::string& s) { return s.empty() || s == kNoSelection; }

const std::string kChoosePrompt = twoLines("Select a Name", "From the User List Box");
const std::string kDeletePrompt = twoLines("Choose a Name", "From the User List Box");
const std::string kEditPrompt = "Select the User Name to Edit";
const std::string kRecoverPrompt = twoLines("Choose a Name From the", "Recoverable Users List Box");
const std::string kNothingToRecover = twoLines("So Sorry", "There are no Recoverable Users");
}

chooseUser::chooseUser() : ui(std::make_unique<Ui::chooseUser>())
{
    SetFrame(Frame::Dialog);
    setMenuBar(Menu().newMenuBar());
    ui->setupUi(Content());
    SetTitle("");
    applyDesignFontSizes(Content());

    connect(ui->chooseRB, &QRadioButton::clicked, this, [this] { chooseRB_Action(); });
    connect(ui->addNewUserRB, &QRadioButton::clicked, this, [this] { addNewUserRB_Action(); });
    connect(ui->editUserRB, &QRadioButton::clicked, this, [this] { editUserRB_Action(); });
    connect(ui->deleteUserRB, &QRadioButton::clicked, this, [this] { deleteUserRB_Action(); });
    connect(ui->findDeletedDataRB, &QRadioButton::clicked, this, [this] { findDeletedDataRB_Action(); });
    connect(ui->pbSave, &QPushButton::clicked, this, [this] { pbSave_Action(); });
    connect(ui->pbNo, &QPushButton::clicked, this, [this] { pbNo_Action(); });
    connect(ui->pbAcceptSel, &QPushButton::clicked, this, [this] { pbAcceptSel_Action(); });
    connect(ui->pbClose, &QPushButton::clicked, this, [this] { pbClose_Action(); });
    connect(ui->EF_UserName, &QLineEdit::textChanged, this, [this] {
        // The name is capped at UserSwitch::kMaxUserNameBytes before EF_UserName_TextChange judges
        // it, so Save's state reflects the capped text.
        CapLineEdit(*ui->EF_UserName, UserSwitch::kMaxUserNameBytes);
        EF_UserName_TextChange();
    });
    // The selection label follows the check mark however it moves, so that
    // "Accept Selection" acts on the user the person checked.
    ui->userListbox->CellClick = [this](int, int) {
        followCheck();
        return true;
    };
    ui->userListbox->Change = [this] { followCheck(); };
    // The filter lets eventFilter see the pointer entering the list.
    ui->userListbox->installEventFilter(this);
}

chooseUser::~chooseUser() = default;

bool chooseUser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->userListbox && event->type() == QEvent::Enter && PointerMovedIn(*event))
        userListbox_MouseEnter();
    // Every event is still passed on; the filter only adds the focus change.
    return Window::eventFilter(watched, event);
}

void chooseUser::Event_Open()
{
    // setChecked does not emit clicked, so choose mode is entered by hand.
    ui->chooseRB->setChecked(true);
    chooseRB_Action();
}

void chooseUser::init(Window* caller, const DiaryRights::StartOffer* refusedStart)
{
    callingW = caller;
    App().chooseUserWOpen = true;
    if (!refusedStart)
        return;
    // At a start whose diary was refused only what can be done there is
    // offered: changing the list otherwise would write what a start that
    // ends must not.
    refusedStart_ = *refusedStart;
    // Choose and add are enabled as the offer says, and the other three modes are always off. For
    // example, an offer with choose false and add true leaves only Add enabled and opens in add
    // mode.
    ui->chooseRB->setEnabled(refusedStart->choose);
    ui->addNewUserRB->setEnabled(refusedStart->add);
    for (QRadioButton* other : {ui->editUserRB, ui->deleteUserRB, ui->findDeletedDataRB})
        other->setEnabled(false);
    // The list is filled again without the first user ticked.
    QRadioButton* mode = refusedStart->choose ? ui->chooseRB : ui->addNewUserRB;
    mode->setChecked(true);
    enterMode(refusedStart->choose ? Mode::Choose : Mode::Add);
    sayWhatFinishedDoes();
}

void chooseUser::sayWhatFinishedDoes()
{
    showControl(ui->ST_Finished, true);
    if (!goesOnWith_.empty()) {
        ShowFittedName(ui->ST_Finished, "Finished goes on with ", Quoted(goesOnWith_), ".");
        return;
    }
    // Reached only once refusedStart_ holds a value, which this dereference needs. For example,
    // choose true and add false gives "Until a user is accepted, Finished quits Kavora."
    const std::string until = refusedStart_->choose && refusedStart_->add ? "accepted or added"
                              : refusedStart_->choose                      ? "accepted"
                                                                           : "added";
    ShowFittedName(ui->ST_Finished, "Until a user is " + until + ", Finished quits Kavora.", {});
}

void chooseUser::Event_Close()
{
    App().chooseUserWOpen = false;
}

void chooseUser::pbClose_Action()
{
    Close();
}

void chooseUser::chooseRB_Action() { enterMode(Mode::Choose); }
void chooseUser::addNewUserRB_Action() { enterMode(Mode::Add); }
void chooseUser::editUserRB_Action() { enterMode(Mode::Rename); }
void chooseUser::deleteUserRB_Action() { enterMode(Mode::Delete); }
void chooseUser::findDeletedDataRB_Action() { enterMode(Mode::Recover); }

void chooseUser::enterMode(Mode mode)
{
    // Every flag is recomputed, so exactly one is true after any mode change.
    chooseMode = mode == Mode::Choose;
    addUser = mode == Mode::Add;
    editUser = mode == Mode::Rename;
    deleteUser = mode == Mode::Delete;
    findDeletedUsers = mode == Mode::Recover;
    ui->userListbox->setEnabled(true);
    SetLabelText(ui->StaticText2, findDeletedUsers ? "Recoverable Users" : "User List");
    // The list is filled before the prompt is chosen: listDeletedUsers sets recoverableFiles,
    // which the recover prompt below reads.
    if (findDeletedUsers)
        listDeletedUsers();
    else
        listUsers();
    // Changing mode drops any name a question was waiting on.
    tempUser.clear();
    if (addUser)
        ui->EF_UserName->clear();
    switch (mode) {
    case Mode::Choose: setPrompt(kChoosePrompt); break;
    case Mode::Add: setPrompt("Please Enter the New User Name"); break;
    case Mode::Rename: setPrompt(kEditPrompt); break;
    case Mode::Delete: setPrompt(kDeletePrompt); break;
    case Mode::Recover: setPrompt(recoverableFiles ? kRecoverPrompt : kNothingToRecover); break;
    }
    showControl(ui->EF_UserName, addUser);
    if (addUser)
        ui->EF_UserName->setFocus();
    // Both answers start hidden. Since showControl also disabled Save, add mode restores only its
    // visibility below.
    showControl(ui->pbNo, false);
    showControl(ui->pbSave, false);
    if (addUser) {
        SetButtonCaption(ui->pbSave, "Save");
        ui->pbSave->setVisible(true);   // enabled once a name is typed
    }
    // Accept Selection serves every mode but add, where Save acts on the typed name instead.
    showControl(ui->pbAcceptSel, !addUser);
}

void chooseUser::setPrompt(const std::string& text)
{
    SetLabelColor(ui->EF_message, QColor(0, 0, 0));
    ShowFittedName(ui->EF_message, text, {});
}

void chooseUser::setNamingPrompt(const std::string& before, const std::string& name, const std::string& after)
{
    SetLabelColor(ui->EF_message, QColor(155, 0, 0));
    ShowFittedName(ui->EF_message, before, name, after);
}

// The label keeps the whole name for "Accept Selection", however it is shown.
void chooseUser::showSelection(const std::string& name)
{
    ShowFittedName(ui->ST_Selection, {}, name);
}

void chooseUser::fillList(const std::vector<std::string>& names)
{
    selOne* list = ui->userListbox;
    list->SetColumnCount(3);
    list->SetHeading(kCheckColumn, "No.");
    list->SetHeading(kNameColumn, "UserName");
    list->SetColumnWidths("0%,20%,80%");
    list->SetColumnType(kCheckColumn, Listbox::TypeCheckbox);
    list->DeleteAllRows();
    Listbox::Rows rows = list->NewRows(static_cast<int>(names.size()));
    // The first two columns get the same 1-based number; names {"a","b"} give rows {1,1,a} and
    // {2,2,b}.
    for (size_t k = 0; k < names.size(); ++k) {
        const std::string number = Str(static_cast<int32_t>(k + 1));
        rows.Add({number, number, names[k]});
    }
    list->AddRows(rows);
    // With three users and no refused start, row 0 is ticked and its name shown. At a refused
    // start nothing is ticked and the label reads No Selection. An empty list outside one leaves
    // the label empty.
    const bool tickFirst = !names.empty() && !refusedStart_;
    list->prevSelection = list->mySelection = tickFirst ? 0 : -1;
    if (tickFirst) {
        list->SetCellCheck(0, kCheckColumn, true);
        list->SetSelected(0, true);
    }
    showSelection(tickFirst ? names.front() : refusedStart_ ? std::string(kNoSelection) : std::string());
}

void chooseUser::checkUser(const std::string& name)
{
    selOne* list = ui->userListbox;
    // Scanning from the last row back leaves row at the first match, so for a duplicated name only
    // its first row is checked.
    int row = -1;
    for (int r = list->ListCount() - 1; r >= 0; --r)
        if (list->Cell(r, kNameColumn) == name)
            row = r;
    // Every other row is unchecked and unselected; with no match, all of them are.
    for (int r = 0; r < list->ListCount(); ++r) {
        list->SetCellCheck(r, kCheckColumn, r == row);
        list->SetSelected(r, r == row);
    }
    list->prevSelection = list->mySelection = row;
    showSelection(row >= 0 ? name : std::string(kNoSelection));
}

void chooseUser::listUsers()
{
    using namespace Globals;
    // Names start at index 1 of gUserName. The clamp keeps the count within the entries past index
    // 0: a gUserCount of 5 with 4 entries lists entries 1 to 3.
    const int32_t count = std::clamp<int32_t>(gUserCount, 0, static_cast<int32_t>(gUserName.size()) - 1);
    fillList(std::vector<std::string>(gUserName.begin() + 1, gUserName.begin() + 1 + count));
}

void chooseUser::listDeletedUsers()
{
    const std::vector<std::string> names = UserManager::recoverableUsers();
    // recoverableFiles follows the list just filled; the prompts use it to choose between asking
    // and apologising.
    recoverableFiles = !names.empty();
    fillList(names);
}

void chooseUser::followCheck()
{
    const selOne* list = ui->userListbox;
    const int row = list->mySelection;
    // A selection out of range, including -1, reads as No Selection.
    showSelection(row > -1 && row < list->ListCount() ? list->Cell(row, kNameColumn) : std::string(kNoSelection));
}

void chooseUser::userListbox_MouseEnter()
{
    ui->userListbox->setFocus();
}

void chooseUser::EF_UserName_TextChange()
{
    const QString text = ui->EF_UserName->text();
    // Any non-empty name enables Save except the No Selection text, which would read as no user.
    ui->pbSave->setEnabled(!text.isEmpty() && text != kNoSelection);
}

void chooseUser::pbAcceptSel_Action()
{
    // The label, not the list, is read here: followCheck and checkUser keep it on the checked
    // row's name.
    const std::string s = LabelText(ui->ST_Selection);
    if (chooseMode) {
        if (namesNoUser(s)) {
            setPrompt(kChoosePrompt);
            return;
        }
        tempUser = s;
        // On success the prompt names the new current user in dark red. At a refused start that
        // user also becomes the one Finished goes on with.
        if (UserManager::makeCurrent(s)) {
            setNamingPrompt("User:   ", s, {});
            if (refusedStart_) {
                goesOnWith_ = s;
                sayWhatFinishedDoes();
            }
        } else {
            // Refused: the list shows the user who is still current.
            checkUser(Globals::gWhichUser);
            setPrompt(kChoosePrompt);
        }
    } else if (editUser) {
        originalName = s;
        ui->EF_UserName->setText(ToDisplay(s));
        // end(false) puts the cursor after the name without selecting it.
        ui->EF_UserName->end(false);
        setPrompt(twoLines("Please Enter the Amended", "User Name"));
        showControl(ui->EF_UserName, true);
        ui->EF_UserName->setFocus();
        SetButtonCaption(ui->pbNo, "Cancel");
        showControl(ui->pbNo, true);
        SetButtonCaption(ui->pbSave, "Save");
        showControl(ui->pbSave, true);
        // Accept Selection stays hidden until Save or Cancel ends the second step.
        showControl(ui->pbAcceptSel, false);
    } else if (deleteUser) {
        if (namesNoUser(s)) {
            setPrompt(kDeletePrompt);
            return;
        }
        tempUser = s;
        // The question waits on tempUser. Yes reaches pbSave_Action and No reaches pbNo_Action,
        // each choosing its branch from the mode flags.
        ask(twoLines("Do you wish to Delete", {}), s, " ?");
    } else if (findDeletedUsers) {
        if (namesNoUser(s)) {
            setPrompt(recoverableFiles ? kRecoverPrompt : kNothingToRecover);
            return;
        }
        tempUser = s;
        ask(twoLines("Do you wish to add", {}), s, twoLines({}, "to the User list ? "));
    }
}

void chooseUser::ask(const std::string& before, const std::string& name, const std::string& after)
{
    setNamingPrompt(before, name, after);
    SetButtonCaption(ui->pbNo, "No");
    SetButtonCaption(ui->pbSave, "Yes");
    showControl(ui->pbNo, true);
    showControl(ui->pbSave, true);
}

void chooseUser::pbSave_Action()
{
    if (deleteUser) {
        const UserManager::DeleteResult done = UserManager::deleteUser(tempUser);
        // NotDone leaves the question up with tempUser kept. Any other result ends it, and the
        // list is refilled only when the user was actually deleted.
        if (done == UserManager::DeleteResult::NotDone)
            return;
        if (done == UserManager::DeleteResult::Deleted)
            listUsers();
        tempUser.clear();
        setPrompt(kDeletePrompt);
        showControl(ui->pbNo, false);
        showControl(ui->pbSave, false);
        Refresh();
    } else if (addUser) {
        const std::string name = FromTyped(ui->EF_UserName->text());
        // At a refused start the user added is the one the start goes on with.
        const bool opens = refusedStart_.has_value();
        if (!(opens ? UserManager::addAndOpen(name) : UserManager::addUser(name)))
            return;   // the typed name stays, to be put right
        // The list is refilled before the new current user is ticked; at a refused start the
        // refill itself ticks no row.
        tempUser = name;
        ui->EF_UserName->clear();
        listUsers();
        if (opens) {
            checkUser(Globals::gWhichUser);
            setNamingPrompt("User:   ", Globals::gWhichUser, {});
            goesOnWith_ = Globals::gWhichUser;
            sayWhatFinishedDoes();
        }
    } else if (editUser) {
        tempUser = FromTyped(ui->EF_UserName->text());
        // A refused rename keeps the field and both answers up, so the name can be corrected.
        if (!UserManager::renameUser(originalName, tempUser))
            return;
        listUsers();
        endSecondStep(kEditPrompt);
    } else if (findDeletedUsers) {
        // Done or refused, the question ends over the users recoverable now:
        // a refusal may mean the listed folder is gone.
        UserManager::recoverUser(tempUser);
        listDeletedUsers();
        endSecondStep(recoverableFiles ? kRecoverPrompt : kNothingToRecover);
    }
}

void chooseUser::pbNo_Action()
{
    // Only delete, rename and recover ever show No. Delete returns to its prompt with the list
    // untouched.
    if (deleteUser) {
        tempUser.clear();
        setPrompt(kDeletePrompt);
        showControl(ui->pbNo, false);
        showControl(ui->pbSave, false);
    } else if (editUser) {
        endSecondStep(kEditPrompt);
    } else if (findDeletedUsers) {
        // The list is not refilled here, so it still holds the name just asked about, and the
        // asking prompt applies.
        endSecondStep(kRecoverPrompt);
    }
}

void chooseUser::endSecondStep(const std::string& prompt)
{
    // Both names are cleared so that a later Save in this mode does not act on a stale one.
    tempUser.clear();
    originalName.clear();
    setPrompt(prompt);
    showControl(ui->EF_UserName, false);
    showControl(ui->pbNo, false);
    showControl(ui->pbSave, false);
    showControl(ui->pbAcceptSel, true);
}

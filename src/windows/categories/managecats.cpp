/*
 * Runs the category manager. showCurrentUser sets both the user shown (saveTheUser) and the user
 * previewed (importUser) to the current user. refreshCategories redraws the preview from memory
 * for the loaded user, or through a visit for anyone else. Reset and import first check, through
 * showsCurrentUser and categoriesRead, that the current user is still the one shown and that the
 * categories were read. They then write through gCurrentData->changeCategories and refresh. The
 * rename and reorder children open one at a time and are initialised again whenever the user shown
 * changes.
 */
#include "windows/categories/managecats.h"

#include <QLabel>
#include <QPushButton>
#include "app/app.h"
#include "app/menu.h"
#include "common/categories.h"
#include "common/globals.h"
#include "ui/designfonts.h"
#include "ui/message.h"
#include "ui/notreadnote.h"
#include "ui/shownuser.h"
#include "ui/sourcelists.h"
#include "platform/core/dialogs.h"
#include "platform/core/scopedflag.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "platform/gui/popupmenu.h"
#include "store/userdata.h"
#include "store/uservisit.h"
#include "ui_managecats.h"
#include "windows/categories/editcategoriesw.h"
#include "windows/categories/rearrangecatw.h"

using namespace Globals;

void ShowCategoriesNotRead(QLabel* note, const std::string& unread)
{
    ShowNotRead(note, "Your categories could not be read, so they are not shown.", unread,
                "Opening this window again, or your next change of them, reads them again");
}

manageCats::manageCats() : ui(std::make_unique<Ui::manageCats>())
{
    ui->setupUi(Content());
    SetTitle("Manage Categories");
    SetFrame(Frame::Document, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setMenuBar(Menu().newMenuBar());
    applyDesignFontSizes(Content());
    connect(ui->finishedPB, &QPushButton::clicked, this, [this] { finishedPB_Action(); });
    connect(ui->rearrangeCatsB, &QPushButton::clicked, this, [this] { rearrangeCatsB_Action(); });
    connect(ui->renameCatsB, &QPushButton::clicked, this, [this] { renameCatsB_Action(); });
    connect(ui->resetCategories, &QPushButton::clicked, this, [this] { resetCategories_Action(); });
    connect(ui->importCats, &QPushButton::clicked, this, [this] { importCats_Action(); });
    ui->CategoriesPopUp->Change = [this] { CategoriesPopUp_Change(); };
    ui->UserNamesPopUp->Change = [this] { UserNamesPopUp_Change(); };
    // The whole part below the buttons: the note needs the room.
    notReadNote = MakeNotReadNote(Content(), QRect(20, 178, 433, 137), "notReadNote");
}

manageCats::~manageCats() = default;

void manageCats::init(Window* caller)
{
    // callingW is a QPointer, so it becomes null once the caller is freed.
    callingW = caller;
    windowOpenFlags::gManageCatsWOpen = true;
    showCurrentUser();
    // Filled first: a message of the read shows over the note.
    categoriesRead();
}

bool ReadCategoriesAgain(manageCats* manager)
{
    // Already read: the caller goes on.
    if (SourceLists::Unread("categories").empty())
        return false;
    // Through the manager, a successful read also refreshes its preview; without a manager, the
    // categories are only read.
    if (manager)
        manager->categoriesRead();
    else
        SourceLists::ReadAgain("categories");
    return true;
}

bool manageCats::categoriesRead()
{
    // When ReadAgain reports false, nothing is refreshed and the caller goes on.
    if (!SourceLists::ReadAgain("categories"))
        return true;
    refreshCategories();
    // The read may still leave them unread: the refresh has shown the note, and false stops the
    // caller.
    return SourceLists::Unread("categories").empty();
}

void manageCats::showCurrentUser()
{
    saveTheUser = gWhichUser;
    // Both follow the current user: the preview and an import start from them.
    importUser = gWhichUser;
    ShowFittedName(ui->currentUserName, {}, gWhichUser);
    fillOwnPreview();
    firstRun = true;   // choosing the row in code previews nothing
    ui->UserNamesPopUp->DeleteAllRows();
    int current = 0;
    // Names are 1-based: gUserName[3] is row 2. With no match, current stays 0 and the row set is
    // -1.
    for (int32_t i = 1; i <= gUserCount; ++i) {
        ui->UserNamesPopUp->AddRow(gUserName[static_cast<size_t>(i)]);
        if (gUserName[static_cast<size_t>(i)] == gWhichUser)
            current = i;   // the last entry of that name
    }
    ui->UserNamesPopUp->SetListIndex(current - 1);
    firstRun = false;
    // An open child shows the same user's categories.
    using namespace windowOpenFlags;
    // Each open child is initialised for this user, which refills its list.
    if (auto* rename = gEditCategoriesOpen ? dynamic_cast<editCategoriesW*>(App().editCategories.data()) : nullptr)
        rename->init(this);
    if (auto* reorder = gRearrangeCatsOpen ? dynamic_cast<rearrangeCatW*>(App().rearrangeCats.data()) : nullptr)
        reorder->init(this);
}

bool manageCats::showsCurrentUser()
{
    return ShowsCurrentUser(saveTheUser, [this] { showCurrentUser(); });
}

void manageCats::finishedPB_Action()
{
    Close();
}

void manageCats::fillPreview(const Categories::Snapshot& shown)
{
    // An empty unread hides the note.
    ShowCategoriesNotRead(notReadNote, {});
    ui->CategoriesPopUp->setEnabled(true);
    ui->CategoriesPopUp->DeleteAllRows();
    for (int32_t p = 0; p < shown.count; ++p)
        ui->CategoriesPopUp->AddRow(shown.names[static_cast<size_t>(shown.order[static_cast<size_t>(p)])]);
    ui->CategoriesPopUp->SetListIndex(0);
}

void manageCats::fillOwnPreview()
{
    const std::string unread = SourceLists::Unread("categories");
    if (unread.empty()) {
        // Take copies the categories in memory, which are the user's own once read.
        fillPreview(Categories::Snapshot::Take());
    } else {
        // What memory holds of them now is the built-in categories, not theirs.
        ui->CategoriesPopUp->DeleteAllRows();
        ui->CategoriesPopUp->setEnabled(false);
        ShowCategoriesNotRead(notReadNote, unread);
    }
    using namespace windowOpenFlags;
    auto* rename = gEditCategoriesOpen ? dynamic_cast<editCategoriesW*>(App().editCategories.data()) : nullptr;
    // Only a child whose note is showing needs filling again; one that lists the categories keeps
    // its state.
    if (rename && !rename->notReadNote->isHidden())
        rename->init(this);
    auto* reorder = gRearrangeCatsOpen ? dynamic_cast<rearrangeCatW*>(App().rearrangeCats.data()) : nullptr;
    if (reorder && !reorder->notReadNote->isHidden())
        reorder->init(this);
}

bool manageCats::visit(const std::string& user, const std::function<void(const Categories::Snapshot&)>& look)
{
    // visiting_ stays set until the visit returns, so a refreshCategories asked for meanwhile,
    // such as by the rename window's Close event, does nothing.
    ScopedFlag busy(visiting_);
    const std::optional<Categories::Snapshot> theirs = UserVisit::readCategories(user);
    // A failed read closes nothing and runs nothing.
    if (!theirs)
        return false;
    // The rename window lists the categories as they stood when it filled; it
    // closes, so that it never lists names an import has just replaced.
    if (windowOpenFlags::gEditCategoriesOpen && App().editCategories)
        App().editCategories->Close();
    look(*theirs);
    return true;
}

void manageCats::refreshCategories()
{
    if (visiting_)
        return;
    // Another window made someone else current (closing a child may be part of
    // that switch): show that user.
    if (gWhichUser != saveTheUser) {
        showCurrentUser();
        return;
    }
    // The loaded user's categories are in memory as their file holds them (a
    // failed save puts them back): no need to read them again.
    if (importUser == App().loadedUser()) {
        fillOwnPreview();
        return;
    }
    // Any other previewed user is read again with a visit.
    visit(importUser, [this](const Categories::Snapshot& theirs) { fillPreview(theirs); });
}

void manageCats::UserNamesPopUp_Change()
{
    const int row = ui->UserNamesPopUp->ListIndex();
    // firstRun skips choices made in code; showsCurrentUser may switch to the current user and
    // stop here.
    if (firstRun || row < 0 || row >= gUserCount || !showsCurrentUser())
        return;
    // Row 0 is gUserName[1].
    const std::string chosen = gUserName[static_cast<size_t>(row) + 1];
    if (visit(chosen, [this](const Categories::Snapshot& theirs) { fillPreview(theirs); })) {
        importUser = chosen;
        return;
    }
    // Not read: the choice goes back to the user whose categories are shown.
    int back = -1;
    // The last match wins; with none, back stays -1 and no row is chosen.
    for (int32_t i = 1; i <= gUserCount; ++i)
        if (gUserName[static_cast<size_t>(i)] == importUser)
            back = i - 1;
    firstRun = true;   // no preview for this choice made by code
    ui->UserNamesPopUp->SetListIndex(back);
    firstRun = false;
}

void manageCats::resetCategories_Action()
{
    // Nothing is asked until the user shown is current and the categories are read.
    if (!showsCurrentUser() || !categoriesRead())
        return;
    auto* ask = Window::Make<message>();
    const bool cancelled = ask->init(
        "Do you wish to set all category names and their order to the program default values?" + Chr(13) +
        Chr(13) + "This action cannot be undone !");
    if (cancelled)
        return;
    gCurrentData->changeCategories([] {
        // The built-in names and order are set inside the change.
        gSetCategories();
        return true;
    });
    refreshCategories();
}

void manageCats::importCats_Action()
{
    if (!showsCurrentUser() || !categoriesRead())
        return;
    auto* ask = Window::Make<message>();
    const bool cancelled = ask->init("Do you wish to import all category names and their order from :" + Chr(13) +
                                     Chr(13) + "User:  " + Escaped(importUser) + Chr(13) + Chr(13) +
                                     "This action cannot be undone !");
    if (cancelled)
        return;
    Categories::Snapshot theirs;
    // Read again at the moment of import rather than taken from the preview, so a rename window
    // open on the old names is closed first by the visit.
    if (!visit(importUser, [&](const Categories::Snapshot& read) { theirs = read; })) {
        MsgBox("The categories of " + Quoted(importUser) + " could not be read." + Chr(13) + "Nothing was imported.");
        return;
    }
    // A user with no categories imports nothing, and a message says so.
    if (theirs.count <= 0) {
        MsgBox(Quoted(importUser) + " has no categories." + Chr(13) + "Nothing was imported.");
        return;
    }
    gCurrentData->changeCategories([&] {
        // Restore runs inside changeCategories, as the reset does.
        theirs.Restore();
        return true;
    });
    refreshCategories();
}

namespace {
// Opens child T in `ref`, the other child closed first (its Close event refreshes
// the preview); an open T is filled again and brought to the front.
template <class T>
void openOnlyChild(manageCats* manager, bool tOpen, QPointer<Window>& ref, bool otherOpen, QPointer<Window>& otherRef)
{
    if (otherOpen && otherRef)
        otherRef->Close();
    if (auto* open = tOpen ? dynamic_cast<T*>(ref.data()) : nullptr) {
        open->init(manager);
        open->Show();
        return;
    }
    Window::MakeInto<T>(ref)->init(manager);
}
}

void manageCats::renameCatsB_Action()
{
    // Unread categories are read first; a child opens only once they are.
    if (!categoriesRead())
        return;
    using namespace windowOpenFlags;
    openOnlyChild<editCategoriesW>(this, gEditCategoriesOpen, App().editCategories, gRearrangeCatsOpen, App().rearrangeCats);
}

void manageCats::rearrangeCatsB_Action()
{
    if (!categoriesRead())
        return;
    using namespace windowOpenFlags;
    openOnlyChild<rearrangeCatW>(this, gRearrangeCatsOpen, App().rearrangeCats, gEditCategoriesOpen, App().editCategories);
}

void manageCats::Event_Close()
{
    using namespace windowOpenFlags;
    // Cleared first; then any open child is closed along with the manager.
    gManageCatsWOpen = false;
    if (gEditCategoriesOpen && App().editCategories)
        App().editCategories->Close();
    if (gRearrangeCatsOpen && App().rearrangeCats)
        App().rearrangeCats->Close();
}

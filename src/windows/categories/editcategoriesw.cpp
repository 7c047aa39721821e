/*
 * Renames one category while keeping its id. The pop-up lists names in gCatOrder's display order,
 * chosenId maps the chosen row back to an id, and PBaccept_Action confirms the change, checks that
 * the name is unique and writes it through gCurrentData->changeCategories. fillPopup rebuilds the
 * list after every save and whenever the manager calls init again. Where the categories were not
 * read, it leaves the list empty and disabled under the note.
 */
#include "windows/categories/editcategoriesw.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "app/menu.h"
#include "common/globals.h"
#include "ui/designfonts.h"
#include "ui/message.h"
#include "ui/notreadnote.h"
#include "ui/sourcelists.h"
#include "ui/storedtextfield.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "platform/gui/popupmenu.h"
#include "store/userdata.h"
#include "ui_editcategoriesw.h"
#include "windows/categories/managecats.h"

using namespace Globals;

editCategoriesW::editCategoriesW() : ui(std::make_unique<Ui::editCategoriesW>())
{
    ui->setupUi(Content());
    setMenuBar(Menu().newMenuBar());
    applyDesignFontSizes(Content());
    SetTitle("Rename Categories");
    connect(ui->PBCancelChange, &QPushButton::clicked, this, [this] { PBCancelChange_Action(); });
    connect(ui->PBaccept, &QPushButton::clicked, this, [this] { PBaccept_Action(); });
    connect(ui->PBClose, &QPushButton::clicked, this, [this] { PBClose_Action(); });
    ui->PopupMenu1->Change = [this] { PopupMenu1_Change(); };
    // Typing stops at kMaxStoredText bytes; the save caps the name again.
    KeepStorable(ui->EFNewName);
    notReadNote = MakeNotReadNote(Content(), QRect(14, 18, 498, 126), "notReadNote");
}

editCategoriesW::~editCategoriesW() = default;

void editCategoriesW::init(manageCats* parent)
{
    parentW = parent;
    // The manager reads this flag to find an open rename window.
    windowOpenFlags::gEditCategoriesOpen = true;
    fillPopup();
    ui->EFNewName->setStyleSheet("color: #9B0000;");
}

void editCategoriesW::fillPopup()
{
    ui->PopupMenu1->DeleteAllRows();
    // Not read, the variables hold the built-in categories, not the user's.
    const std::string unread = SourceLists::Unread("categories");
    ShowCategoriesNotRead(notReadNote, unread);
    for (QWidget* control : std::initializer_list<QWidget*>{ui->PopupMenu1, ui->EFNewName})
        control->setEnabled(unread.empty());
    if (!unread.empty()) {
        SetLabelText(ui->originalName, "");
        return;
    }
    for (int32_t p = 0; p < gCategoryCount; ++p)
        ui->PopupMenu1->AddRow(gCategory[static_cast<size_t>(gCatOrder[static_cast<size_t>(p)])]);
    ui->PopupMenu1->SetListIndex(0);
}

int32_t editCategoriesW::chosenId() const
{
    const int p = ui->PopupMenu1->ListIndex();
    // Row p maps to id gCatOrder[p]: with gCatOrder {2, 0, 1}, row 0 is category 2.
    if (p < 0 || p >= gCategoryCount)
        return -1;
    return gCatOrder[static_cast<size_t>(p)];
}

void editCategoriesW::PopupMenu1_Change()
{
    const int32_t id = chosenId();
    if (id >= 0)
        ShowFittedName(ui->originalName, {}, gCategory[static_cast<size_t>(id)]);
}

void editCategoriesW::PBaccept_Action()
{
    // With no manager left, the user check is skipped.
    if (parentW && !parentW->showsCurrentUser())
        return;
    if (ReadCategoriesAgain(parentW)) {
        fillPopup();
        return;
    }
    const int32_t id = chosenId();
    if (id < 0)
        return;
    const std::string oldName = gCategory[static_cast<size_t>(id)];
    const std::string newName = CapBytes(FromTyped(ui->EFNewName->text()), kMaxStoredText);
    bool renamed = false;
    if (!newName.empty()) {
        auto* ask = Window::Make<messageW2>();
        // The rename goes on only when init returns false.
        if (!ask->init("Do you want to change the Category Name: ", "To the new name:  ", oldName, newName)) {
            bool exists = false;
            for (int32_t i = 0; i < gCategoryCount; ++i)
                exists = exists || gCategory[static_cast<size_t>(i)] == newName;
            if (exists) {
                MsgBox("That Category Already Exists" + Chr(13) + "Please use a Unique Category Name");
            } else {
                renamed = true;
            }
        }
    }
    ui->EFNewName->clear();
    // Runs even when nothing was renamed; the lambda then changes no name.
    gCurrentData->changeCategories([&] {
        if (renamed)
            gCategory[static_cast<size_t>(id)] = newName;
        return true;
    });
    // Refilled so the new name shows; the first row is chosen again.
    fillPopup();
}

void editCategoriesW::PBCancelChange_Action()
{
    ui->EFNewName->clear();
}

void editCategoriesW::PBClose_Action()
{
    Close();
}

void editCategoriesW::Event_Close()
{
    windowOpenFlags::gEditCategoriesOpen = false;
    // Lets the manager refresh its preview with the new name.
    if (parentW)
        parentW->refreshCategories();
}

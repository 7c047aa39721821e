/*
 * Drives the Preferences window. Init copies the three quote flags into temporaries and the radio
 * buttons, places the window near the main window, fills the quote field, and lists the users with
 * the start-up user checked. The radio buttons rewrite only the temporaries; nothing reaches the
 * globals until Accept. Accept gathers the checked user, the make-current box, the quote text and
 * the flags into one PrefsChoice for UserManager::savePreferences, and closes the window only if
 * that succeeds. Cancel closes with nothing saved.
 */
#include "windows/users/preferences.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include "app/app.h"
#include "app/menu.h"
#include "app/usermanager.h"
#include "common/globals.h"
#include "ui/designfonts.h"
#include "platform/core/text.h"
#include "platform/gui/fieldcap.h"
#include "platform/gui/textarea.h"
#include "ui_preferences.h"

namespace {
constexpr int kCheckColumn = 1;
constexpr int kNameColumn = 2;
}

preferences::preferences() : ui(std::make_unique<Ui::preferences>())
{
    setMenuBar(Menu().newMenuBar());
    ui->setupUi(Content());
    SetTitle("Preferences");
    SetFrame(Frame::Document, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    applyDesignFontSizes(Content());

    connect(ui->cancelClosePB, &QPushButton::clicked, this, [this] { cancelClosePB_Action(); });
    connect(ui->acceptSavePB, &QPushButton::clicked, this, [this] { acceptSavePB_Action(); });
    connect(ui->personal, &QRadioButton::clicked, this, [this] { personal_Action(); });
    connect(ui->omitRemarks, &QRadioButton::clicked, this, [this] { omitRemarks_Action(); });
    connect(ui->random, &QRadioButton::clicked, this, [this] { random_Action(); });
    connect(ui->clearQuote, &QPushButton::clicked, this, [this] { clearQuote_Action(); });
    TabsMoveTheFocus(*ui->personalQuoteEF);
    connect(ui->personalQuoteEF, &QPlainTextEdit::textChanged, this,
            [this] { CapTextArea(*ui->personalQuoteEF, kMaxStoredText); });
}

preferences::~preferences() = default;

void preferences::Event_Open()
{
    windowOpenFlags::gPreferencesOpen = true;
}

void preferences::Event_Close()
{
    windowOpenFlags::gPreferencesOpen = false;
}

void preferences::Init()
{
    using namespace Globals;
    tempAnyQuoteFlag = gWisdom;
    // Only the buttons matching set flags are checked; gWisdom false checks omitRemarks. With
    // gWisdom true but neither personal nor random set, no button is checked and the temporaries
    // simply keep the globals.
    if (!gWisdom)
        ui->omitRemarks->setChecked(true);
    tempUserQuoteFlag = gPersonalWisdom;
    if (gPersonalWisdom)
        ui->personal->setChecked(true);
    tempRandomFlag = gRandomWisdom;
    if (gRandomWisdom)
        ui->random->setChecked(true);
    // Without a main window, this window keeps its own position.
    if (Window* main = App().myMainW) {
        SetTop(main->Top() + 25);
        SetLeft(main->Left() + 25);
    }
    ui->personalQuoteEF->setPlainText(ToDisplay(gUserQuoteStr));
    listUsers();
}

void preferences::listUsers()
{
    using namespace Globals;
    selOne* list = ui->selOne1;
    list->SetColumnCount(3);
    list->SetHeading(kCheckColumn, "Rec. No.");
    list->SetHeading(kNameColumn, "UserName");
    list->SetColumnWidths("0%,20%,80%");
    list->SetColumnType(kCheckColumn, Listbox::TypeCheckbox);
    list->DeleteAllRows();
    // Only the start-up user starts checked: with none on the list, no row is,
    // and Save keeps the start-up user.
    list->prevSelection = -1;
    // The same clamp as in the user manager: names start at index 1, so a gUserCount of 5 with 4
    // entries lists entries 1 to 3.
    const int32_t count = std::clamp<int32_t>(gUserCount, 0, static_cast<int32_t>(gUserName.size()) - 1);
    Listbox::Rows rows = list->NewRows(count);
    for (int32_t i = 0; i < count; ++i) {
        const std::string number = Str(i + 1);
        const std::string& name = gUserName[static_cast<size_t>(i + 1)];
        rows.Add({number, number, name});
        // The loop keeps overwriting prevSelection, so if the start-up user appears twice, the
        // later row is the one checked.
        if (name == gStartUser)
            list->prevSelection = i;
    }
    list->AddRows(rows);
    // Both selections start equal, on the start-up user's row or -1.
    list->mySelection = list->prevSelection;
    if (list->mySelection >= 0) {
        list->SetCellCheck(list->mySelection, kCheckColumn, true);
        list->SetSelected(list->mySelection, true);
    }
}

void preferences::setFlags(bool any, bool personal, bool random)
{
    tempAnyQuoteFlag = any;
    tempUserQuoteFlag = personal;
    tempRandomFlag = random;
}

// Each button sets all three flags: random and personal both keep the any-quote flag on, while
// omitRemarks turns all three off.
void preferences::random_Action() { setFlags(true, false, true); }
void preferences::personal_Action() { setFlags(true, true, false); }
void preferences::omitRemarks_Action() { setFlags(false, false, false); }

void preferences::clearQuote_Action()
{
    // Clearing the field changes nothing stored until Accept saves the empty quote.
    ui->personalQuoteEF->clear();
}

void preferences::cancelClosePB_Action()
{
    Close();
}

void preferences::acceptSavePB_Action()
{
    const selOne* list = ui->selOne1;
    UserManager::PrefsChoice choice;
    // With no valid checked row, chosen keeps the PrefsChoice default, and per the note below Save
    // then keeps the start-up user.
    if (list->mySelection >= 0 && list->mySelection < list->ListCount())
        choice.chosen = list->Cell(list->mySelection, kNameColumn);
    choice.makeCurrent = ui->defaultTOCurrent->isChecked();
    choice.quote = FromTyped(ui->personalQuoteEF->toPlainText());
    choice.wisdom = tempAnyQuoteFlag;
    choice.personalWisdom = tempUserQuoteFlag;
    choice.randomWisdom = tempRandomFlag;
    // Refused (a user no longer on the list, unsaved food-log changes, a file
    // that could not be written): the window stays open with the choices as they are.
    if (UserManager::savePreferences(choice))
        Close();
}

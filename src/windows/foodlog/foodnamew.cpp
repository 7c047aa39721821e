/*
 * Modal dialog for a new name of a logged food. init shows the present name fitted into its label,
 * blocks in ShowModal until a button or the close box ends it, then returns newText. Cancel clears
 * newText, and closing without a button leaves it empty, since the dialog is new each time.
 */
#include "windows/foodlog/foodnamew.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "ui/designfonts.h"
#include "ui/storedtextfield.h"
#include "ui_foodnamew.h"

editFoodNameW::editFoodNameW() : ui(std::make_unique<Ui::editFoodNameW>())
{
    ui->setupUi(Content());
    SetTitle("");
    SetFrame(Frame::Modal, true);
    applyDesignFontSizes(Content());

    connect(ui->PBCancelChange, &QPushButton::clicked, this, [this] { PBCancelChange_Action(); });
    connect(ui->PBaccept, &QPushButton::clicked, this, [this] { PBaccept_Action(); });
    KeepStorable(ui->EFNewName);
    // Whoever types the name at once types it into the field, not into a button.
    ui->EFNewName->setFocus();
}

editFoodNameW::~editFoodNameW() = default;

std::string editFoodNameW::init(const std::string& name)
{
    ShowFittedName(ui->originalName, {}, name);
    ShowModal();
    return newText;
}

void editFoodNameW::PBCancelChange_Action()
{
    newText.clear();
    Close();
}

void editFoodNameW::PBaccept_Action()
{
    // FromTyped converts the field's text and CapBytes cuts it to kMaxStoredText bytes. An empty
    // field gives empty newText, so the food keeps its name.
    newText = CapBytes(FromTyped(ui->EFNewName->text()), kMaxStoredText);
    Close();
}

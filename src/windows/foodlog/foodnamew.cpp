#include "windows/foodlog/foodnamew.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "common/ui/designfonts.h"
#include "ui_foodnamew.h"

editFoodNameW::editFoodNameW() : ui(std::make_unique<Ui::editFoodNameW>())
{
    ui->setupUi(Content());
    SetTitle("");
    SetFrame(Frame::Modal, true);
    applyDesignFontSizes(Content());

    connect(ui->PBCancelChange, &QPushButton::clicked, this, [this] { PBCancelChange_Action(); });
    connect(ui->PBaccept, &QPushButton::clicked, this, [this] { PBaccept_Action(); });
    connect(ui->EFNewName, &QLineEdit::textChanged, this, [this] { capNewName(); });
    // Whoever types the name at once types it into the field, not into a button.
    ui->EFNewName->setFocus();
}

editFoodNameW::~editFoodNameW() = default;

std::string editFoodNameW::init(const std::string& name)
{
    SetLabelText(ui->originalName, name);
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
    newText = CapBytes(FromTyped(ui->EFNewName->text()), kMaxStoredText);
    Close();
}

void editFoodNameW::capNewName()
{
    const QString text = ui->EFNewName->text();
    if (FromTyped(text).size() <= kMaxStoredText)
        return;
    // What was just typed or pasted ends at the cursor: cut it back there and keep
    // the text after the cursor whole.
    const int cursor = ui->EFNewName->cursorPosition();
    std::string tail = FromTyped(text.mid(cursor));
    if (tail.size() > kMaxStoredText)
        tail = CapBytes(tail, kMaxStoredText);
    const std::string head = CapBytes(FromTyped(text.left(cursor)), kMaxStoredText - tail.size());
    const QString kept = ToDisplay(head);
    ui->EFNewName->setText(kept + ToDisplay(tail));
    ui->EFNewName->setCursorPosition(static_cast<int>(kept.size()));
}

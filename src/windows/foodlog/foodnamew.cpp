#include "windows/foodlog/foodnamew.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "ui_foodnamew.h"

editFoodNameW::editFoodNameW() : ui_(std::make_unique<Ui::editFoodNameW>())
{
    ui_->setupUi(Content());
    SetTitle("");
    SetFrame(Frame::Modal, true);
    PBCancelChange = ui_->PBCancelChange;
    PBaccept = ui_->PBaccept;
    StaticText2 = ui_->StaticText2;
    StaticText3 = ui_->StaticText3;
    originalName = ui_->originalName;
    EFNewName = ui_->EFNewName;

    // Design sizes are 72-dpi points: one point per pixel.
    for (QLabel* label : {StaticText2, StaticText3}) {
        QFont f = label->font();
        f.setPixelSize(10);
        label->setFont(f);
    }

    connect(PBCancelChange, &QPushButton::clicked, this, [this] { PBCancelChange_Action(); });
    connect(PBaccept, &QPushButton::clicked, this, [this] { PBaccept_Action(); });
    connect(EFNewName, &QLineEdit::textChanged, this, [this] { capNewName(); });
    finishMaking();
}

editFoodNameW::~editFoodNameW() = default;

std::string editFoodNameW::init(const std::string& name)
{
    SetLabelText(originalName, name);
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
    newText = CapBytes(FromTyped(EFNewName->text()), kMaxStoredText);
    Close();
}

void editFoodNameW::capNewName()
{
    const QString text = EFNewName->text();
    if (FromTyped(text).size() <= kMaxStoredText)
        return;
    // What was just typed or pasted ends at the cursor: cut it back there and keep
    // the text after the cursor whole.
    const int cursor = EFNewName->cursorPosition();
    std::string tail = FromTyped(text.mid(cursor));
    if (tail.size() > kMaxStoredText)
        tail = CapBytes(tail, kMaxStoredText);
    const std::string head = CapBytes(FromTyped(text.left(cursor)), kMaxStoredText - tail.size());
    const QString kept = ToDisplay(head);
    EFNewName->setText(kept + ToDisplay(tail));
    EFNewName->setCursorPosition(static_cast<int>(kept.size()));
}

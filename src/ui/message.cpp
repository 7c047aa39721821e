#include "message.h"

#include <QPushButton>
#include "platform/gui/labeltext.h"
#include "ui_message.h"
#include "ui_messageW2.h"

message::message() : ui(std::make_unique<Ui::message>())
{
    ui->setupUi(Content());
    SetFrame(Frame::Sheet);
    connect(ui->OKPB, &QPushButton::clicked, this, [this] { OKPB_Action(); });
    connect(ui->cancelPB, &QPushButton::clicked, this, [this] { cancelPB_Action(); });
}

message::~message() = default;

QPushButton* message::OKPB() const { return ui->OKPB; }

QPushButton* message::cancelPB() const { return ui->cancelPB; }

bool message::init(const std::string& text)
{
    SetLabelText(ui->theMessageST, text);
    cancelFlag = true;
    ShowModal();
    Close();
    return cancelFlag;
}

void message::OKPB_Action()
{
    cancelFlag = false;
    Close();
}

void message::cancelPB_Action()
{
    cancelFlag = true;
    Close();
}

messageW2::messageW2() : ui(std::make_unique<Ui::messageW2>())
{
    ui->setupUi(Content());
    SetFrame(Frame::Modal);
    connect(ui->OKPB, &QPushButton::clicked, this, [this] { OKPB_Action(); });
    connect(ui->cancelPB, &QPushButton::clicked, this, [this] { cancelPB_Action(); });
}

messageW2::~messageW2() = default;

bool messageW2::init(const std::string& line1, const std::string& line2, const std::string& value1,
                     const std::string& value2)
{
    SetLabelText(ui->messageString1, line1);
    SetLabelText(ui->messageString2, line2);
    SetLabelText(ui->originalValue, value1);
    SetLabelText(ui->newValue, value2);
    cancelFlag = true;
    ShowModal();
    Close();
    return cancelFlag;
}

void messageW2::OKPB_Action()
{
    cancelFlag = false;
    Close();
}

void messageW2::cancelPB_Action()
{
    cancelFlag = true;
    Close();
}

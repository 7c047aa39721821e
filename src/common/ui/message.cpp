/*
 * Builds the two confirmation windows from their forms, copies the form's widgets into the public
 * members and connects each button to an action that records the choice and closes the window.
 * init fills the labels, presets cancelFlag to true, runs the modal loop and returns the flag, so
 * any way out other than "OK" reads as cancel.
 */
#include "message.h"

#include <QPushButton>
#include "platform/gui/labeltext.h"
#include "ui_message.h"
#include "ui_messageW2.h"

message::message() : ui_(std::make_unique<Ui::message>())
{
    // The widget members stay null until the form is set up here.
    ui_->setupUi(Content());
    SetFrame(Frame::Sheet);
    OKPB = ui_->OKPB;
    cancelPB = ui_->cancelPB;
    theMessageST = ui_->theMessageST;
    connect(OKPB, &QPushButton::clicked, this, [this] { OKPB_Action(); });
    connect(cancelPB, &QPushButton::clicked, this, [this] { cancelPB_Action(); });
}

message::~message() = default;

bool message::init(const std::string& text)
{
    SetLabelText(theMessageST, text);
    // Set before ShowModal: the button actions change it during the modal loop, and the close box
    // leaves it true.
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

messageW2::messageW2() : ui_(std::make_unique<Ui::messageW2>())
{
    ui_->setupUi(Content());
    SetFrame(Frame::Modal);
    OKPB = ui_->OKPB;
    cancelPB = ui_->cancelPB;
    messageString1 = ui_->messageString1;
    messageString2 = ui_->messageString2;
    originalValue = ui_->originalValue;
    newValue = ui_->newValue;
    connect(OKPB, &QPushButton::clicked, this, [this] { OKPB_Action(); });
    connect(cancelPB, &QPushButton::clicked, this, [this] { cancelPB_Action(); });
}

messageW2::~messageW2() = default;

bool messageW2::init(const std::string& line1, const std::string& line2, const std::string& value1,
                     const std::string& value2)
{
    SetLabelText(messageString1, line1);
    SetLabelText(messageString2, line2);
    SetLabelText(originalValue, value1);
    SetLabelText(newValue, value2);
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

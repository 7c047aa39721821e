#include "message.h"

#include <algorithm>
#include <utility>
#include <vector>
#include <QLabel>
#include <QPushButton>
#include "platform/gui/labeltext.h"
#include "ui_message.h"
#include "ui_messageW2.h"

namespace {
using Texts = std::vector<std::pair<QLabel*, std::string>>;

// Grows a message window around its texts (labels top to bottom) and its
// buttons' captions: each label shows its text whole, keeping its margin to
// the right edge; whatever lies below a label that grew moves down by as much.
// Each button grows to its caption; "Cancel" keeps its place, "OK" the right
// edge, and the window widens rather than let them come closer than "Cancel"
// is to the left edge. Texts and captions that fit leave the window as designed.
void fitToTexts(Window& w, const Texts& texts, QPushButton* ok, QPushButton* cancel)
{
    const int designedWidth = w.Width();
    const int okMargin = designedWidth - ok->geometry().right() - 1;
    const int widest = w.LargestContentSize().width();
    FitButtonToCaption(cancel);
    FitButtonToCaption(ok);
    int width = std::max(designedWidth, cancel->geometry().right() + 1 + cancel->x() + ok->width() + okMargin);
    int down = 0;
    for (const auto& [label, text] : texts) {
        const QRect designed = label->geometry();
        const int rightMargin = designedWidth - designed.right() - 1;
        label->move(designed.left(), designed.top() + down);
        ShowWholeText(label, text, std::max(1, widest - designed.left() - rightMargin));
        width = std::max(width, label->geometry().right() + 1 + rightMargin);
        down += label->height() - designed.height();
    }
    cancel->move(cancel->x(), cancel->y() + down);
    ok->move(width - okMargin - ok->width(), ok->y() + down);
    w.SetWidth(width);
    w.SetHeight(w.Height() + down);
}

// No button has the focus at first: Return presses the default button where
// there is one, and otherwise nothing until the user puts the focus on a button.
void startWithNoButtonFocused(Window& w) { w.Content()->setFocus(); }
}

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
    fitToTexts(*this, {{ui->theMessageST, text}}, ui->OKPB, ui->cancelPB);
    startWithNoButtonFocused(*this);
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
    fitToTexts(*this,
               {{ui->messageString1, line1},
                {ui->originalValue, value1},
                {ui->messageString2, line2},
                {ui->newValue, value2}},
               ui->OKPB, ui->cancelPB);
    startWithNoButtonFocused(*this);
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

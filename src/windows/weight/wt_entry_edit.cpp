#include "windows/weight/wt_entry_edit.h"

#include <QPushButton>
#include "common/globals.h"
#include "ui/designfonts.h"
#include "ui/message.h"
#include "platform/core/dialogs.h"
#include "platform/core/scopedflag.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "platform/gui/textfield.h"
#include "store/userdata.h"
#include "store/weightedits.h"
#include "ui_wt_entry_edit.h"
#include "windows/weight/weightchart.h"
#include "windows/weight/wt_bmi_main.h"

namespace {
constexpr int kMaxDigits = 3;
}

Wt_Entry_Edit::Wt_Entry_Edit() : ui(std::make_unique<Ui::Wt_Entry_Edit>())
{
    ui->setupUi(Content());
    SetTitle("");
    SetFrame(Frame::Document, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    applyDesignFontSizes(Content());
    ui->enterWt->setMaxLength(kMaxDigits);
    ui->enterWt->KeyDown = [this](const std::string& key) { return enterWt_KeyDown(key); };
    ui->enterWt->TextChange = [this] { myKeyCount = static_cast<int32_t>(ui->enterWt->text().size()); };
    ui->enterWt->GotFocus = [this] { enterWt_GotFocus(); };
    connect(ui->acceptEnrtyButton, &QPushButton::clicked, this, [this] { acceptEnrtyButton_Action(); });
    connect(ui->save_change_button, &QPushButton::clicked, this, [this] { save_change_button_Action(); });
    connect(ui->cancel_change_button, &QPushButton::clicked, this, [this] { cancel_change_button_Action(); });
}

Wt_Entry_Edit::~Wt_Entry_Edit() { delete messageW.data(); }

int32_t Wt_Entry_Edit::storedWeight() const
{
    const auto& store = Globals::gCurrentData;
    const int32_t month = myWeightDate.Month(), day = myWeightDate.Day();
    if (!store || !store->WtLog[static_cast<size_t>(month)])
        return 0;
    return store->WtLog[static_cast<size_t>(month)]->theDay[static_cast<size_t>(day)];
}

void Wt_Entry_Edit::showStoredWeight(int32_t weight)
{
    // A month not read holds no weights: none is shown as a number, nor as missing.
    const auto& store = Globals::gCurrentData;
    if (store && !store->weightMonthUnread(myWeightDate.Month()).empty())
        SetLabelText(ui->showWeight, "This weight could not be read");
    else
        SetLabelText(ui->showWeight, weight > 0 ? Str(weight) : "Enter a weight for this day");
}

void Wt_Entry_Edit::clearEntry()
{
    ui->enterWt->SetText("");
    myKeyCount = 0;
}

void Wt_Entry_Edit::init(Wt_BMI_Main* parent, const Date& date)
{
    myParentW = parent;
    myWeightDate = date;
    windowOpenFlags::gWt_enterEditOpen = true;
    SetLabelText(ui->showTheDate, myWeightDate.AbbreviatedDate());
    WidenToText(ui->showTheDate);   // the designed width was made for another font
    int32_t weight = storedWeight();
    // A day without a weight may be a month not read, or one mended since:
    // its own month is read again, and no other, whose file has nothing to
    // say about this day.
    if (weight <= 0 && Globals::gCurrentData) {
        Globals::gCurrentData->readWtLogMonth(myWeightDate.Month());
        weight = storedWeight();
    }
    showStoredWeight(weight);
    data_has_changed = false;
}

bool Wt_Entry_Edit::enterWt_KeyDown(const std::string& key)
{
    const int c = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    TextField& field = *ui->enterWt;
    if (c == 27) {
        clearEntry();
        return false;
    }
    if (c >= '0' && c <= '9') {
        // Count what the field will hold: its digits, less a selection the digit replaces.
        const auto kept = static_cast<int32_t>(field.text().size() - field.selectedText().size());
        if (kept >= kMaxDigits)
            return true;
        myKeyCount = kept + 1;
        return false;
    }
    if (c == 8 || c == 28 || c == 29)
        return false;
    if ((c == 13 || c == 3) && !field.text().isEmpty())
        ui->acceptEnrtyButton->click();
    return true;
}

void Wt_Entry_Edit::enterWt_GotFocus()
{
    clearEntry();
    SetLabelText(ui->show_new_weight, "");
}

void Wt_Entry_Edit::acceptEnrtyButton_Action()
{
    const std::optional<int32_t> typed = WeightEdits::weightOfText(ui->enterWt->Text());
    if (!typed) {
        // Only a whole number of pounds from 0 to 999 is ever taken.
        Beep();
        return;
    }
    data_has_changed = *typed != storedWeight();
    tempWeight = *typed;
    SetLabelText(ui->show_new_weight, Str(tempWeight));
    clearEntry();
}

void Wt_Entry_Edit::save_change_button_Action() { saveData(); }

bool Wt_Entry_Edit::saveData()
{
    if (!data_has_changed) {
        MsgBox("No Change was Entered");
        return false;
    }
    if (!Globals::gCurrentData ||
        !WeightEdits::saveDayWeight(*Globals::gCurrentData, myWeightDate.Month(), myWeightDate.Day(), tempWeight))
        return false;
    SetLabelText(ui->showWeight, Str(tempWeight));
    data_has_changed = false;
    if (myParentW) {
        if (windowOpenFlags::gWtChart1Open)
            myParentW->setUpChartAgain(WeightChart::kOneMonth);
        if (windowOpenFlags::gWtChart3Open)
            myParentW->setUpChartAgain(WeightChart::kThreeMonths);
    }
    return true;
}

void Wt_Entry_Edit::cancel_change_button_Action()
{
    if (data_has_changed && !settlePendingEntry())
        return;
    Close();
}

bool Wt_Entry_Edit::settlePendingEntry()
{
    message* question = Window::MakeInto<message>(messageW);
    QPushButton* dontSave = question->cancelPB();
    dontSave->resize(93, dontSave->height());
    SetButtonCaption(dontSave, "Do Not Save");
    SetButtonCaption(question->OKPB(), "Save");
    const std::string cr = Chr(13);
    const bool dropIt = question->init(cr + cr + cr + " Do you wish to save your entry ?");
    // A save that failed keeps the window open with its entry pending.
    return dropIt || saveData();
}

void Wt_Entry_Edit::closeEvent(QCloseEvent* event)
{
    // The program's own closes arrive here too (Close() hides the window
    // through QWidget::close), after their guard ran: Window::closeEvent
    // accepts those without asking again, so only the window manager's close
    // reaches Event_CancelClose with the flag set.
    ScopedFlag outside(closingFromOutside_);
    Window::closeEvent(event);
}

bool Wt_Entry_Edit::Event_CancelClose(bool)
{
    // Only the window manager's close asks: the Close button has asked before
    // it closes, and the program's closes drop the entry.
    if (!closingFromOutside_ || !data_has_changed)
        return false;
    return !settlePendingEntry();
}

void Wt_Entry_Edit::Event_Close() { windowOpenFlags::gWt_enterEditOpen = false; }

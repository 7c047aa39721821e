/*
 * The weight and BMI main window keeps the weight entry date and reads that date's year of weights
 * on opening and after a date change. It opens or brings forward the entry window and both chart
 * windows, each counted open only while its flag is set and its pointer is kept.
 */
#include "windows/weight/wt_bmi_main.h"

#include <QPushButton>
#include "app/app.h"
#include "ui/designfonts.h"
#include "common/globals.h"
#include "platform/gui/labeltext.h"
#include "store/userdata.h"
#include "ui_wt_bmi_main.h"
#include "windows/calendar/calendarwindow.h"
#include "windows/weight/weightchart.h"
#include "windows/weight/wt_entry_edit.h"
#include "windows/weight/wt_graph.h"

// Both dates start at the main date, which the window takes again on opening:
// reading the system clock for them would only cost time.
Wt_BMI_Main::Wt_BMI_Main()
    : ui(std::make_unique<Ui::Wt_BMI_Main>()), weightDate(Globals::gCurrentDate), newDate(Globals::gCurrentDate)
{
    ui->setupUi(Content());
    SetTitle("");
    SetFrame(Frame::Document, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    applyDesignFontSizes(Content());
    connect(ui->Done_button, &QPushButton::clicked, this, [this] { Done_button_Action(); });
    connect(ui->enter_edit_wt_button, &QPushButton::clicked, this, [this] { enter_edit_wt_button_Action(); });
    connect(ui->wtDateChange_button, &QPushButton::clicked, this, [this] { wtDateChange_button_Action(); });
    connect(ui->showWtChartButton, &QPushButton::clicked, this, [this] { showWtChartButton_Action(); });
    connect(ui->showWtChart3Month_Button, &QPushButton::clicked, this,
            [this] { showWtChart3Month_Button_Action(); });
}

Wt_BMI_Main::~Wt_BMI_Main()
{
    // The child windows go with the window that keeps them.
    delete weightW.data();
    delete wtChartW1.data();
    delete wtChartW3.data();
}

void Wt_BMI_Main::readWeightYear()
{
    // Without a store there is nothing to read; otherwise all twelve months of the store's weight
    // year are read.
    if (!Globals::gCurrentData)
        return;
    for (int32_t m = 1; m <= 12; ++m)
        Globals::gCurrentData->readWtLogMonth(m);
}

void Wt_BMI_Main::Event_Open()
{
    using namespace windowOpenFlags;
    // The children's flags are cleared on opening, so none from an earlier opening is taken as
    // still open.
    gWtBMI_MainOpen = true;
    gWtChart1Open = false;
    gWtChart3Open = false;
    gWt_enterEditOpen = false;
    weightDate = Globals::gCurrentDate;
    // The store switches to the date's year before the twelve months are read, so they are that
    // year's.
    if (Globals::gCurrentData)
        Globals::gCurrentData->changeWeightYear(weightDate.Year());
    readWeightYear();
    showWeightDate();
}

void Wt_BMI_Main::showWeightDate()
{
    SetLabelText(ui->showWeightDate, weightDate.AbbreviatedDate());
    // The designed width was made for another font: a date is never cut off.
    WidenToText(ui->showWeightDate);
}

void Wt_BMI_Main::Event_Close()
{
    windowOpenFlags::gWtBMI_MainOpen = false;
    closeChildren();
}

void Wt_BMI_Main::closeChildren()
{
    using namespace windowOpenFlags;
    // A flag alone is not enough: the window it names must still exist.
    if (gWtChart1Open && wtChartW1)
        wtChartW1->Close();
    if (gWtChart3Open && wtChartW3)
        wtChartW3->Close();
    if (gWt_enterEditOpen && weightW)
        weightW->Close();
}

void Wt_BMI_Main::Done_button_Action() { Close(); }

void Wt_BMI_Main::enter_edit_wt_button_Action()
{
    // An open entry window is brought forward rather than made twice.
    if (windowOpenFlags::gWt_enterEditOpen && weightW) {
        weightW->Show();
        return;
    }
    Window::MakeInto<Wt_Entry_Edit>(weightW)->init(this, weightDate);
}

void Wt_BMI_Main::showWtChartButton_Action() { showChart(WeightChart::kOneMonth); }

void Wt_BMI_Main::showWtChart3Month_Button_Action() { showChart(WeightChart::kThreeMonths); }

void Wt_BMI_Main::showChart(int32_t code)
{
    if (Wt_Graph* open = openChart(code)) {
        // As a chart made anew: a month not read is read again.
        setUpChartAgain(code);
        // The window is shown only if it still counts as open once it has been set up again.
        if (openChart(code))
            open->Show();
        return;
    }
    Wt_Graph* chart = Window::MakeInto<Wt_Graph>(code == WeightChart::kOneMonth ? wtChartW1 : wtChartW3);
    // Clearing a month in the one-month chart sets up the three-month chart again; that does
    // nothing unless the three-month chart is open.
    if (code == WeightChart::kOneMonth)
        chart->monthCleared = [this] { setUpChartAgain(WeightChart::kThreeMonths); };
    // init takes the code and date before the canvas is set up for that code.
    chart->init(code, weightDate);
    chart->setUpCanvas1(code);
}

Wt_Graph* Wt_BMI_Main::openChart(int32_t code) const
{
    using namespace windowOpenFlags;
    if (code == WeightChart::kOneMonth)
        return gWtChart1Open ? qobject_cast<Wt_Graph*>(wtChartW1.data()) : nullptr;
    return gWtChart3Open ? qobject_cast<Wt_Graph*>(wtChartW3.data()) : nullptr;
}

void Wt_BMI_Main::setUpChartAgain(int32_t code)
{
    Wt_Graph* chart = openChart(code);
    if (!chart)
        return;
    chart->setChartData();
    chart->setUpCanvas1(code);
    chart->Refresh();
}

void Wt_BMI_Main::wtDateChange_button_Action()
{
    Date& current = Globals::gCurrentDate;   // changed in place: others hold it
    const double mainDate = current.TotalSeconds();
    // The children show the old date, so they close before the calendar opens.
    closeChildren();
    // The calendar starts at the weight entry date; the main date comes back after.
    current.SetTotalSeconds(weightDate.TotalSeconds());
    class App& app = App();
    auto* calendar = Window::MakeInto<CalendarWindow>(app.calW);
    const std::shared_ptr<Date> chosen = calendar->init();
    calendar->ShowModal();
    // The chosen date is read only after the modal calendar returns.
    newDate = *chosen;
    // current was set to the weight date above, so this compares the choice with it; a new year
    // switches the store before its months are read.
    if (newDate.TotalSeconds() != current.TotalSeconds() && Globals::gCurrentData) {
        if (newDate.Year() != weightDate.Year())
            Globals::gCurrentData->changeWeightYear(newDate.Year());
        weightDate.SetTotalSeconds(newDate.TotalSeconds());
        readWeightYear();
        showWeightDate();
    }
    // The main date goes back to what it was, in place.
    current.SetTotalSeconds(mainDate);
}

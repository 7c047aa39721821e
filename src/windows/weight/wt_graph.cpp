#include "windows/weight/wt_graph.h"

#include <QPushButton>
#include "common/globals.h"
#include "ui/designfonts.h"
#include "ui/message.h"
#include "platform/core/dialogs.h"
#include "store/userdata.h"
#include "store/weightedits.h"
#include "ui_wt_graph.h"
#include "windows/weight/chart1class.h"
#include "windows/weight/weightchart.h"

Wt_Graph::Wt_Graph() : ui(std::make_unique<Ui::Wt_Graph>())
{
    ui->setupUi(Content());
    SetTitle("");
    SetFrame(Frame::Document, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    applyDesignFontSizes(Content());
    connect(ui->closeChartWButton, &QPushButton::clicked, this, [this] { closeChartWButton_Action(); });
    connect(ui->ClearWeightDataButton, &QPushButton::clicked, this, [this] { ClearWeightDataButton_Action(); });
}

Wt_Graph::~Wt_Graph() = default;

void Wt_Graph::init(int32_t code, const Date& date)
{
    myWeightDate = date;
    chartCode = code;
    if (code == WeightChart::kOneMonth) {
        windowOpenFlags::gWtChart1Open = true;
        ui->ClearWeightDataButton->setEnabled(true);
    } else if (code == WeightChart::kThreeMonths) {
        windowOpenFlags::gWtChart3Open = true;
        ui->ClearWeightDataButton->setEnabled(false);
    }
}

void Wt_Graph::setUpCanvas1(int32_t code)
{
    chart1Class& chart = *ui->Canvas1;
    WeightChart::layOut(chart, code, myWeightDate);
    // Shown as laid out, with what is known, before any read speaks: never
    // the design's sample behind its message.
    if (Globals::gCurrentData)
        WeightChart::collectKnown(chart, *Globals::gCurrentData, myWeightDate);
    chart.update();
    setChartData();
    const GridChart::CheckResult result = WeightChart::check(chart);
    if (WeightChart::fits(result)) {
        // The window may have been painted while it was made, before this.
        chart.update();
        return;
    }
    MsgBox(WeightChart::rangeMessage(chart, result));
    Close();
}

void Wt_Graph::setChartData()
{
    if (Globals::gCurrentData)
        WeightChart::collect(*ui->Canvas1, *Globals::gCurrentData, myWeightDate);
}

std::string Wt_Graph::findMonth(int32_t n) { return Date::MonthName(n); }

void Wt_Graph::closeChartWButton_Action() { Close(); }

void Wt_Graph::ClearWeightDataButton_Action()
{
    chart1Class& chart = *ui->Canvas1;
    const int32_t month = myWeightDate.Month();
    userData* store = Globals::gCurrentData.get();
    // A month not read is read first, and refused before the question where
    // it still cannot be; the chart then shows what was read.
    if (store && store->weightMonthRead(month) == FileRead::NotRead) {
        const bool known = store->knowWeightMonth(month);
        WeightChart::collectKnown(chart, *store, myWeightDate);
        chart.update();
        if (!known)
            return;
    }
    chart.setInteger2Month(month);
    std::unique_ptr<message> question(Window::Make<message>());
    // Return must never delete a month: it presses "Cancel".
    question->cancelPB()->setDefault(true);
    if (question->init(WeightChart::clearQuestion(chart.monthString, myWeightDate.Year())))
        return;
    // A month that could not be saved keeps its weights, in memory and on the chart.
    if (!store || !WeightEdits::clearMonth(*store, month))
        return;
    chart.clearTheChart();
    if (monthCleared)
        monthCleared();
}

void Wt_Graph::Event_Close()
{
    if (chartCode == WeightChart::kOneMonth)
        windowOpenFlags::gWtChart1Open = false;
    else if (chartCode == WeightChart::kThreeMonths)
        windowOpenFlags::gWtChart3Open = false;
}

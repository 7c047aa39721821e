#pragma once
// The weight chart window: the weights of the weight entry date's month (chart
// code 1), or of that month and the two before it (chart code 3), on a grid
// chart. The weight window makes it, calls init(code, date) and then
// setUpCanvas1(code); weights that do not fit the grid close it with a message.
// Only the one-month chart can clear its month.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include "platform/core/date.h"
#include "platform/gui/window.h"

namespace Ui { class Wt_Graph; }

class Wt_Graph final : public Window {
    Q_OBJECT
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::Wt_Graph> ui;

    Wt_Graph();
    ~Wt_Graph() override;

    int32_t chartCode = 0;
    // Runs after the month's weights were cleared and saved (the weight window
    // sets up its three-month chart again).
    std::function<void()> monthCleared;

    // Keeps a copy of the date and sets the chart code's open flag.
    void init(int32_t code, const Date& date);
    // Lays the chart out, collects its weights and checks their range; when they
    // do not fit, shows which and closes the window.
    void setUpCanvas1(int32_t code);
    // Copies the weights of the chart's month or months from the store.
    void setChartData();
    static std::string findMonth(int32_t n);

    void closeChartWButton_Action();
    void ClearWeightDataButton_Action();

protected:
    void Event_Close() override;

    Date myWeightDate;
};

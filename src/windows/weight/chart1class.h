#pragma once
// The grid chart control of the weight chart window: the chart model drawn on a
// canvas. Its Open event sets the chart's defaults and draws once; every Paint
// draws the whole chart anew from the model. The chart takes no input.
#include "platform/gui/canvas.h"
#include "windows/weight/gridchart.h"

class chart1Class : public Canvas, public GridChart {
    Q_OBJECT
public:
    explicit chart1Class(QWidget* parent = nullptr);

    void Event_Open() override;

protected:
    void Event_Paint(Graphics& g) override;
    void drawNow() override;
};

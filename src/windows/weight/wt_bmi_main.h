#pragma once
// The weight window: holds the weight entry date (a copy of the main date when
// it opens, changed only through its own calendar button) and opens the weight
// entry window and the two weight charts for it. While it is open the store's
// weight months are those of the weight entry date's year. It closes its child
// windows when it closes and before it takes another date. It has no init:
// making it opens it.
#include <cstdint>
#include <memory>
#include <QPointer>
#include "platform/core/date.h"
#include "platform/gui/window.h"

class Wt_Graph;
namespace Ui { class Wt_BMI_Main; }

class Wt_BMI_Main final : public Window {
    Q_OBJECT
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::Wt_BMI_Main> ui;

    Wt_BMI_Main();
    ~Wt_BMI_Main() override;

    // Child windows made last; each counts only while its open flag is set.
    QPointer<Window> weightW;     // a Wt_Entry_Edit
    QPointer<Window> wtChartW1;   // a Wt_Graph, chart code 1
    QPointer<Window> wtChartW3;   // a Wt_Graph, chart code 3

    // Collects the weights of the open chart of that code again, sets it up and
    // redraws it (after a saved weight or a cleared month).
    void setUpChartAgain(int32_t code);

    void Done_button_Action();
    void enter_edit_wt_button_Action();
    void wtDateChange_button_Action();
    void showWtChartButton_Action();
    void showWtChart3Month_Button_Action();

    const Date& weightEntryDate() const { return weightDate; }

protected:
    void Event_Open() override;
    void Event_Close() override;

    Date weightDate;
    Date newDate;

private:
    void showChart(int32_t code);
    void closeChildren();
    void readWeightYear();
    void showWeightDate();
    Wt_Graph* openChart(int32_t code) const;
};

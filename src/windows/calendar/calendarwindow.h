#pragma once
// The modal month calendar. It starts on Globals::gCurrentDate and hands back the
// chosen date through the object that init returns:
//
//   CalendarWindow* calendar = Window::MakeInto<CalendarWindow>(App().calW);
//   std::shared_ptr<Date> chosen = calendar->init();
//   calendar->ShowModal();
//   // equal TotalSeconds to gCurrentDate: no other day was chosen
//
// OK and the close box keep the choice; Cancel puts back the instant of
// gCurrentDate. Return and Escape press none of its buttons.
#include <memory>
#include <QList>
#include "platform/core/date.h"
#include "platform/gui/window.h"
#include "windows/calendar/calendarmodel.h"

class QLabel;
class QPushButton;
class QToolButton;
namespace Ui { class CalendarWindow; }

class CalendarWindow : public Window {
    Q_OBJECT
public:
    // The Designer form: every control, by its design name.
    std::unique_ptr<Ui::CalendarWindow> ui;

    CalendarWindow();
    ~CalendarWindow() override;

    // The calendar's own date object, not a copy: it holds the choice once the
    // window has closed, and outlives the window.
    std::shared_ptr<Date> init() const { return model_.returnDate(); }

    // Handlers; the month and day buttons share one each and pass their Index.
    void MonthButton_Action(int index);
    void TodayButton_Action();
    void CancelButton_Action();
    void DayButton_Action(int index);
    void YearRight_Action();
    void YearLeft_Action();
    void OKButton_Action();

    // Controls made in code, indexed from 0.
    QList<QToolButton*> MonthButton;   // 12, January first
    QList<QToolButton*> DayButton;     // 42, six rows of seven, Sunday first
    QList<QLabel*> Header;             // 7, Sunday first

    const CalendarModel& model() const { return model_; }

protected:
    void Event_Open() override;

private:
    // Brings every control in line with the model: year, pressed month, the day
    // grid with its pressed day, and the chosen date.
    void showState();
    CalendarModel model_;
};

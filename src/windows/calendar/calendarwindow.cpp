/*
 * Builds the calendar window from the Designer form, gathers its numbered month, day and header
 * controls into lists, and ties each click to a CalendarModel call followed by showState, which
 * repaints every control from the model. Event_Open starts the model on Globals::gCurrentDate. The
 * model writes each choice into its shared return date at once, so OK only closes, while Cancel
 * first puts back the instant of the current date.
 */
#include "windows/calendar/calendarwindow.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include "common/globals.h"
#include "ui/designfonts.h"
#include "ui/pictures.h"
#include "platform/core/text.h"
#include "platform/gui/picture.h"
#include "ui_calendarwindow.h"

namespace {
template <class T>
QList<T*> controlArray(QWidget* root, const QString& name, int count)
{
    // Expects children named name_0 to name_{count-1}; the Index property is what the shared click
    // handlers read back.
    QList<T*> list;
    for (int i = 0; i < count; ++i) {
        T* element = root->findChild<T*>(name + "_" + QString::number(i));
        element->setProperty("Index", i);
        list.append(element);
    }
    return list;
}

void setArrow(QToolButton* button, const PicturePtr& picture)
{
    // Without its picture the button stays blank and still steps the year.
    if (picture) {
        button->setIcon(picture->Icon());
        button->setIconSize(QSize(12, 12));
    }
}
}

CalendarWindow::CalendarWindow() : ui(std::make_unique<Ui::CalendarWindow>())
{
    SetFrame(Frame::Modal);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    ui->setupUi(Content());
    // The design's text sizes are pixels: its tight geometry was laid out at 72 dpi.
    applyDesignFontSizes(Content());
    // The chosen month and day must stand out at a glance.
    Content()->setStyleSheet("QToolButton:checked { background: #5b7fbf; color: white;"
                             " border: 1px solid #34558f; border-radius: 3px; }");
    MonthButton = controlArray<QToolButton>(Content(), "MonthButton", 12);
    DayButton = controlArray<QToolButton>(Content(), "DayButton", CalendarModel::kDayCells);
    Header = controlArray<QLabel>(Content(), "Header", 7);
    setArrow(ui->YearRight, rightArrow());
    setArrow(ui->YearLeft, leftArrow());

    for (QToolButton* b : MonthButton)
        connect(b, &QToolButton::clicked, this, [this, b] { MonthButton_Action(b->property("Index").toInt()); });
    for (QToolButton* b : DayButton)
        connect(b, &QToolButton::clicked, this, [this, b] { DayButton_Action(b->property("Index").toInt()); });
    connect(ui->TodayButton, &QPushButton::clicked, this, &CalendarWindow::TodayButton_Action);
    connect(ui->CancelButton, &QPushButton::clicked, this, &CalendarWindow::CancelButton_Action);
    connect(ui->YearRight, &QToolButton::clicked, this, &CalendarWindow::YearRight_Action);
    connect(ui->YearLeft, &QToolButton::clicked, this, &CalendarWindow::YearLeft_Action);
    connect(ui->OKButton, &QPushButton::clicked, this, &CalendarWindow::OKButton_Action);
}

CalendarWindow::~CalendarWindow() = default;

void CalendarWindow::Event_Open()
{
    model_.open(Globals::gCurrentDate);
    showState();
}

void CalendarWindow::showState()
{
    ui->YearStatic->setText(QString::number(model_.year()));
    // Set every time: a click on the month already shown must not leave it released.
    for (int i = 0; i < MonthButton.size(); ++i)
        MonthButton[i]->setChecked(i == model_.pressedMonthButton());
    for (int i = 0; i < DayButton.size(); ++i) {
        QToolButton* b = DayButton[i];
        const int d = model_.dayAt(i);
        b->setCheckable(true);
        b->setText(d ? QString::number(d) : QString());
        // Cells outside the month are hidden, so the six-row grid shows only that month's days.
        b->setVisible(d != 0);
        b->setChecked(d != 0 && d == model_.day());
    }
    // Shows the model's return date, the value that OK or the close box keeps.
    ui->chosenDateST->setText(ToDisplay(model_.returnDate()->ShortDate()));
}

void CalendarWindow::MonthButton_Action(int index)
{
    model_.pressMonth(index);
    showState();
}

void CalendarWindow::TodayButton_Action()
{
    model_.today();
    showState();
}

void CalendarWindow::CancelButton_Action()
{
    model_.leave(CalendarModel::Leave::Cancel, Globals::gCurrentDate);
    // Puts the instant of gCurrentDate back into the shared date before closing, so the caller
    // sees no change.
    Close();
}

void CalendarWindow::DayButton_Action(int index)
{
    model_.pressDay(index);
    showState();
}

void CalendarWindow::YearRight_Action()
{
    model_.yearRight();
    showState();
}

void CalendarWindow::YearLeft_Action()
{
    model_.yearLeft();
    showState();
}

void CalendarWindow::OKButton_Action()
{
    // There is nothing to save here: each choice was written into the return date as it was made.
    Close();
}

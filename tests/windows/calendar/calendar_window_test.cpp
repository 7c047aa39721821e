// The calendar window run modally through the dialog seam, its buttons pressed in code.
#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include "common/globals.h"
#include "label_checks.h"
#include "seam_recorder.h"
#include "platform/core/folderitem.h"
#include "modal_script.h"
#include "time_of_day.h"
#include "windows/calendar/calendarwindow.h"
#include "ui_calendarwindow.h"

namespace {

// Each test opens one calendar through pick; the script answers its modal run, and any dialog the
// script did not expect becomes a test failure through the lambda given here, so the test goes on
// and shows the message.
struct CalendarWindowTest : ::testing::Test {
    ModalScript script{[](const std::string& m) { ADD_FAILURE() << m; }};
    Seam::Recorder* rec = nullptr;
    CalendarWindow* w = nullptr;

    void SetUp() override { rec = &Seam::Record(); }
    // Deletes the window and puts back the seam, the clock, the current date and the resources
    // folder, so the next test starts from the defaults whatever this one changed.
    void TearDown() override
    {
        delete w;
        Seam::Reset();
        Date::SetClock(nullptr);
        Globals::gCurrentDate = Date();
        SpecialFolder::SetResources(QString());
    }
    // Opens a calendar on `current`, runs `answer` inside its modal run and
    // returns the date it handed back.
    Date pick(const Date& current, std::function<void(CalendarWindow&)> answer)
    {
        // The window opens on this global, as OpensOnTheCurrentDateWithItsDesign checks.
        Globals::gCurrentDate = current;
        w = Window::Make<CalendarWindow>();
        // The pointer is taken before the modal run; init hands back the same object after close,
        // which the check below proves, so reading it afterwards gives what the window left there.
        const std::shared_ptr<Date> chosen = w->init();
        // The script hands over a plain Window&; the cast relies on the only modal window here
        // being this calendar.
        script.Answer([answer](Window& win) { answer(static_cast<CalendarWindow&>(win)); });
        w->ShowModal();
        // Every answer closes the window, so ShowModal must have returned with the window closed.
        EXPECT_FALSE(w->IsOpen());
        EXPECT_EQ(chosen.get(), w->init().get());
        return *chosen;
    }
    // Each checked button adds 1 through the bool conversion; a count of 1 shows the choice is
    // exclusive.
    static int checkedCount(const QList<QToolButton*>& buttons)
    {
        int n = 0;
        for (auto* b : buttons) n += b->isChecked();
        return n;
    }
};

TEST_F(CalendarWindowTest, OpensOnTheCurrentDateWithItsDesign)
{
    pick(Date(2010, 5, 17, 14, 30, 0), [](CalendarWindow& c) {
        ASSERT_EQ(c.MonthButton.size(), 12);
        ASSERT_EQ(c.DayButton.size(), 42);
        ASSERT_EQ(c.Header.size(), 7);
        EXPECT_EQ(c.ui->YearStatic->text(), "2010");
        EXPECT_EQ(c.ui->chosenDateST->text(), "5/17/2010");
        // May 2010 starts on a Saturday: days 1..31 on cells 6..36.
        for (int i = 0; i < 42; ++i) {
            const bool shown = i >= 6 && i <= 36;
            EXPECT_EQ(c.DayButton[i]->isVisible(), shown) << i;
            EXPECT_EQ(c.DayButton[i]->text(), shown ? QString::number(i - 5) : QString()) << i;
            EXPECT_EQ(c.DayButton[i]->property("Index").toInt(), i);
        }
        // Day 17 sits in cell 6 + 16 = 22.
        EXPECT_TRUE(c.DayButton[6 + 16]->isChecked());
        EXPECT_EQ(checkedCount(c.DayButton), 1);
        // Month buttons count from 0, so index 4 is May.
        EXPECT_TRUE(c.MonthButton[4]->isChecked());
        EXPECT_EQ(checkedCount(c.MonthButton), 1);
        EXPECT_EQ(c.MonthButton[0]->text(), "Jan");
        EXPECT_EQ(c.MonthButton[11]->text(), "Dec");
        EXPECT_EQ(c.Header[0]->text(), "S");
        EXPECT_EQ(c.Header[6]->text(), "S");
        EXPECT_EQ(c.MonthButton[0]->font().pixelSize(), 10);
        EXPECT_EQ(c.DayButton[41]->font().pixelSize(), 9);
        EXPECT_TRUE(c.Header[3]->font().bold());
        EXPECT_EQ(c.ui->StaticText2->text(), "Opt. = X10");
        EXPECT_EQ(c.ui->StaticText3->text(), "Date Chosen: ");
        EXPECT_EQ(c.Content()->size(), QSize(208, 246));
        EXPECT_TRUE(c.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(c.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(c.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(c.windowTitle().isEmpty());
        // Day cells are 25 by 16 from (12, 80), seven to a row: cell 36 is row 5, column 1, so x =
        // 37 and y = 160.
        EXPECT_EQ(c.DayButton[36]->geometry(), QRect(12 + 25 * 1, 80 + 16 * 5, 25, 16));
        EXPECT_EQ(c.MonthButton[7]->geometry(), QRect(40, 43, 30, 18));
        c.ui->OKButton->click();
    });
}

TEST_F(CalendarWindowTest, OkAndCloseBoxKeepTheChoiceCancelGivesTheCurrentDateBack)
{
    const Date current(2009, 1, 31, 14, 30, 5);
    struct Case {
        const char* name;
        std::function<void(CalendarWindow&)> leave;
        const char* expected;   // ShortDate, or nullptr for exactly the current instant
    };
    const Case cases[] = {
        {"OK", [](CalendarWindow& c) { c.ui->OKButton->click(); }, "2/28/2009"},
        {"close box", [](CalendarWindow& c) { c.close(); }, "2/28/2009"},
        {"Cancel", [](CalendarWindow& c) { c.ui->CancelButton->click(); }, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Date got = pick(current, [&](CalendarWindow& c) {
            // Going from 31 January to February 2009, which has 28 days, brings the day down to
            // the 28th.
            c.MonthButton[1]->click();   // February: the 31st comes down to the 28th
            EXPECT_EQ(c.ui->chosenDateST->text(), "2/28/2009");
            k.leave(c);
        });
        if (k.expected) {
            EXPECT_EQ(got.ShortDate(), k.expected);
            const TimeOfDay t = timeOfDay(got);
            // Only the date moves: the time stays 14:30:05, that is 52205 seconds into the day.
            EXPECT_EQ(t.hour * 3600 + t.minute * 60 + t.second, 14 * 3600 + 30 * 60 + 5);
        } else {
            // Cancel hands back the exact instant it opened on, seconds included.
            EXPECT_EQ(got.TotalSeconds(), current.TotalSeconds());
        }
        EXPECT_EQ(Globals::gCurrentDate.TotalSeconds(), current.TotalSeconds());   // never written
        // pick stores each new window in w, so each case deletes its own; TearDown then deletes
        // only null.
        delete w;
        w = nullptr;
    }
}

TEST_F(CalendarWindowTest, ClickingTheMonthShownLeavesItPressed)
{
    const Date got = pick(Date(2009, 3, 10, 8, 0, 0), [](CalendarWindow& c) {
        c.MonthButton[2]->click();
        EXPECT_TRUE(c.MonthButton[2]->isChecked());
        EXPECT_EQ(checkedCount(c.MonthButton), 1);
        c.MonthButton[5]->click();
        EXPECT_TRUE(c.MonthButton[5]->isChecked());
        EXPECT_EQ(checkedCount(c.MonthButton), 1);
        // cellOf turns a day of the shown month into its cell index.
        c.DayButton[c.model().cellOf(10)]->click();   // the day already chosen stays pressed
        EXPECT_TRUE(c.DayButton[c.model().cellOf(10)]->isChecked());
        EXPECT_EQ(checkedCount(c.DayButton), 1);
        c.ui->OKButton->click();
    });
    // The month moved from March to June and the day 10 was kept.
    EXPECT_EQ(got.ShortDate(), "6/10/2009");
}

TEST_F(CalendarWindowTest, YearArrowsStepByTenWithAltAndBeepAtTheLimit)
{
    // From 2395 a step of ten would pass 2399, so the year stops at 2399 with one beep; a step of
    // ten down gives 2389, a single step 2388, and no further beep.
    const Date got = pick(Date(2395, 7, 4), [this](CalendarWindow& c) {
        // With rec->option set the arrows step by ten years; cleared, by one.
        rec->option = true;
        c.ui->YearRight->click();
        EXPECT_EQ(c.ui->YearStatic->text(), "2399");
        EXPECT_EQ(rec->beeps, 1);
        c.ui->YearLeft->click();
        EXPECT_EQ(c.ui->YearStatic->text(), "2389");
        rec->option = false;
        c.ui->YearLeft->click();
        EXPECT_EQ(c.ui->YearStatic->text(), "2388");
        EXPECT_EQ(rec->beeps, 1);
        c.ui->OKButton->click();
    });
    EXPECT_EQ(got.ShortDate(), "7/4/2388");
}

TEST_F(CalendarWindowTest, TodayMovesGridYearAndMonthAndKeepsTheTimeOfDay)
{
    // The clock reads 30 April 2010, 06:00; Today takes its date but not its time.
    Date::SetClock([] { return Date::Fields{2010, 4, 30, 6, 0, 0}; });
    const Date got = pick(Date(2009, 2, 28, 21, 10, 0), [](CalendarWindow& c) {
        c.ui->TodayButton->click();
        EXPECT_EQ(c.ui->YearStatic->text(), "2010");
        EXPECT_TRUE(c.MonthButton[3]->isChecked());
        EXPECT_EQ(checkedCount(c.MonthButton), 1);
        EXPECT_TRUE(c.DayButton[c.model().cellOf(30)]->isChecked());
        EXPECT_EQ(c.ui->chosenDateST->text(), "4/30/2010");
        c.ui->OKButton->click();
    });
    EXPECT_EQ(got.ShortDate(), "4/30/2010");
    // The time of day comes from the date the calendar opened on, 21:10, not from the clock's
    // 06:00.
    EXPECT_EQ(timeOfDay(got).hour, 21);
    EXPECT_EQ(timeOfDay(got).minute, 10);
}

TEST_F(CalendarWindowTest, YearArrowsShowTheirPicturesAndNoCaption)
{
    // Points the resources at the source tree's pictures so the arrows find their icons; TearDown
    // clears it again.
    SpecialFolder::SetResources(QStringLiteral(KAVORA_SOURCE_DIR "/resources/pictures"));
    pick(Date(2010, 5, 17), [](CalendarWindow& c) {
        for (QToolButton* arrow : {c.ui->YearRight, c.ui->YearLeft}) {
            SCOPED_TRACE(arrow->objectName().toStdString());
            EXPECT_FALSE(arrow->icon().isNull());
            EXPECT_FALSE(arrow->icon().pixmap(16, 16).isNull());
            EXPECT_TRUE(arrow->text().isEmpty());
            EXPECT_EQ(arrow->size(), QSize(16, 16));
        }
        // Two different pictures: one points each way.
        EXPECT_NE(c.ui->YearRight->icon().pixmap(16, 16).toImage(), c.ui->YearLeft->icon().pixmap(16, 16).toImage());
        c.ui->OKButton->click();
    });
}

TEST_F(CalendarWindowTest, ReturnAndEscapePressNothing)
{
    const Date current(2010, 5, 17, 14, 30, 0);
    const Date got = pick(current, [](CalendarWindow& c) {
        c.DayButton[c.model().cellOf(3)]->click();
        for (QPushButton* b : {c.ui->OKButton, c.ui->CancelButton, c.ui->TodayButton}) {
            b->setFocus();
            for (auto key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                QTest::keyClick(b, key);
                // Each key goes both to the focused button and to the window, so neither a default
                // button nor an escape shortcut may react.
                QTest::keyClick(&c, key);
            }
        }
        EXPECT_TRUE(c.IsOpen());
        EXPECT_EQ(c.ui->chosenDateST->text(), "5/3/2010");   // neither Cancel nor Today ran
        c.ui->OKButton->click();
    });
    EXPECT_EQ(got.ShortDate(), "5/3/2010");
}

TEST_F(CalendarWindowTest, LabelsShowTheirWholeText)
{
    pick(Date(2010, 5, 3), [](CalendarWindow& c) {
        // Every label in the window's content is checked to show its text without cutting it.
        TestSupport::expectLabelsShowWholeText(c.Content(), "CalendarWindow");
        c.ui->CancelButton->click();
    });
}

}  // namespace

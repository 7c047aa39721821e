// The weight window with its entry and chart windows, on a real user folder.
#include "window_test_support.h"
#include "keyboard.h"
#include "label_checks.h"
#include "message_checks.h"
#include "fresh_store.h"
#include "fixed_clock.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QImage>
#include <QScreen>
#include <sys/stat.h>
#include "drive_away.h"
#include "common/globals.h"
#include "platform/core/folderlock.h"
#include "platform/core/dialogs.h"
#include "platform/gui/application.h"
#include "platform/gui/labeltext.h"
#include "modal_script.h"
#include "platform/gui/textfield.h"
#include "store/userdata.h"
#include "ui_calendarwindow.h"
#include "ui_wt_bmi_main.h"
#include "ui_wt_entry_edit.h"
#include "ui_wt_graph.h"
#include "windows/calendar/calendarwindow.h"
#include "windows/weight/chart1class.h"
#include "windows/weight/wt_bmi_main.h"
#include "windows/weight/wt_entry_edit.h"
#include "windows/weight/wt_graph.h"

namespace {

class WeightWindowTest : public TestSupport::FreshStoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FreshStoreTest::SetUp());
        TestSupport::setClockToMarch15();
    }
    void TearDown() override { TestSupport::tearDownWindows(); }

    Wt_BMI_Main* openWeightWindow()
    {
        weight = Window::Make<Wt_BMI_Main>();
        return weight;
    }
    Wt_Entry_Edit* entry()
    {
        weight->ui->enter_edit_wt_button->click();
        return qobject_cast<Wt_Entry_Edit*>(weight->weightW.data());
    }
    Wt_Graph* chart(int code)
    {
        (code == 1 ? weight->ui->showWtChartButton : weight->ui->showWtChart3Month_Button)->click();
        return qobject_cast<Wt_Graph*>((code == 1 ? weight->wtChartW1 : weight->wtChartW3).data());
    }
    // Types into the weight field as a user does, then presses Accept.
    static void accept(Wt_Entry_Edit* w, const char* typed)
    {
        w->ui->enterWt->setFocus();
        QTest::keyClicks(w->ui->enterWt, typed);
        w->ui->acceptEnrtyButton->click();
    }

    // "Change Date" with the calendar's year back and day 20 chosen.
    void toTheTwentiethAYearBack()
    {
        script.Answer([](Window& win) {
            auto& c = static_cast<CalendarWindow&>(win);
            c.ui->YearLeft->click();
            c.DayButton[c.model().cellOf(20)]->click();
            c.ui->OKButton->click();
        });
        weight->ui->wtDateChange_button->click();
    }

    // Writes a month file of the given year through a store of its own.
    void writeMonth(int year, int month, std::vector<std::pair<int, int>> dayWeights)
    {
        QDir().mkpath(tmp.yearPath(year));
        std::string bytes(64, '\0');
        for (auto [day, w] : dayWeights) {
            bytes[static_cast<size_t>(2 * day)] = static_cast<char>(w >> 8);
            bytes[static_cast<size_t>(2 * day + 1)] = static_cast<char>(w & 0xFF);
        }
        QFile f(tmp.yearPath(year) + "/wtLog" + QString::number(month));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), 64);
    }
    QByteArray monthFile(int year, int month) const
    {
        QFile f(tmp.yearPath(year) + "/wtLog" + QString::number(month));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    ModalScript script{[](const std::string& m) { ADD_FAILURE() << m; }};
    Wt_BMI_Main* weight = nullptr;
};

TEST_F(WeightWindowTest, SavedWeightReachesTheMonthFileAndTheOpenCharts)
{
    writeMonth(2010, 3, {{2, 170}});
    openWeightWindow();
    EXPECT_EQ(LabelText(weight->ui->showWeightDate), "Mon, Mar 15, 2010");
    EXPECT_GE(weight->ui->showWeightDate->width(), weight->ui->showWeightDate->sizeHint().width());   // not cut off
    EXPECT_TRUE(windowOpenFlags::gWtBMI_MainOpen);
    Wt_Graph* one = chart(1);
    Wt_Graph* three = chart(3);
    ASSERT_TRUE(one && three);
    EXPECT_EQ(one->ui->Canvas1->xAxisTitle, "March");
    EXPECT_EQ(one->ui->Canvas1->weightData[0][2], 170);
    EXPECT_TRUE(one->ui->ClearWeightDataButton->isEnabled());
    EXPECT_FALSE(three->ui->ClearWeightDataButton->isEnabled());

    Wt_Entry_Edit* w = entry();
    ASSERT_TRUE(w);
    EXPECT_EQ(LabelText(w->ui->showWeight), "Enter a weight for this day");
    accept(w, "163");
    EXPECT_EQ(LabelText(w->ui->show_new_weight), "163");
    EXPECT_TRUE(w->data_has_changed);
    EXPECT_EQ(monthFile(2010, 3).size(), 64);   // nothing saved yet
    EXPECT_EQ(monthFile(2010, 3).at(31), '\0');
    w->ui->save_change_button->click();

    QByteArray expected(64, '\0');
    expected[4] = 0;
    expected[5] = static_cast<char>(170);
    expected[30] = 0;
    expected[31] = static_cast<char>(163);
    EXPECT_EQ(monthFile(2010, 3), expected);
    EXPECT_EQ(LabelText(w->ui->showWeight), "163");
    EXPECT_EQ(one->ui->Canvas1->weightData[0][15], 163);
    EXPECT_EQ(three->ui->Canvas1->weightData[3][15], 163);

    w->ui->save_change_button->click();
    EXPECT_EQ(rec->messages, std::vector<std::string>{"No Change was Entered"});

    // A second press of each button brings the same window back.
    EXPECT_EQ(entry(), w);
    EXPECT_EQ(chart(1), one);

    // Finished closes the charts and the entry window, flags down.
    weight->ui->Done_button->click();
    for (Window* child : {static_cast<Window*>(one), static_cast<Window*>(three), static_cast<Window*>(w)})
        EXPECT_FALSE(child->IsOpen());
    using namespace windowOpenFlags;
    EXPECT_FALSE(gWtBMI_MainOpen || gWtChart1Open || gWtChart3Open || gWt_enterEditOpen);
}

TEST_F(WeightWindowTest, FieldHoldsAtMostThreeDigitsHoweverTheyArrive)
{
    openWeightWindow();
    Wt_Entry_Edit* w = entry();
    TextField* field = w->ui->enterWt;
    field->setFocus();
    const struct {
        const char* name;
        std::function<void()> steps;
        const char* text;
    } cases[] = {
        {"four typed", [&] { QTest::keyClicks(field, "1234"); }, "123"},
        {"letters and signs", [&] { QTest::keyClicks(field, "1a-.5e"); }, "15"},
        {"selection replaced",
         [&] {
             QTest::keyClicks(field, "123");
             field->setSelection(1, 2);
             QTest::keyClicks(field, "45");
         },
         "145"},
        {"backspace at the start",
         [&] {
             QTest::keyClicks(field, "123");
             field->setCursorPosition(0);
             QTest::keyClick(field, Qt::Key_Backspace);
             QTest::keyClick(field, Qt::Key_Backspace);
             QTest::keyClicks(field, "9");
         },
         "123"},
        {"paste", [&] { field->Paste("98 765"); }, "987"},
        {"paste after two", [&] { QTest::keyClicks(field, "12"); field->Paste("345"); }, "123"},
        {"escape empties", [&] { QTest::keyClicks(field, "12"); QTest::keyClick(field, Qt::Key_Escape); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field->SetText("");
        w->myKeyCount = 0;
        c.steps();
        EXPECT_EQ(field->Text(), c.text);
    }

    // Return accepts only a field that holds something.
    field->SetText("");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(LabelText(w->ui->show_new_weight), "");
    EXPECT_FALSE(w->data_has_changed);
    QTest::keyClicks(field, "201");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(LabelText(w->ui->show_new_weight), "201");
    EXPECT_EQ(field->Text(), "");
    EXPECT_TRUE(w->data_has_changed);
    EXPECT_EQ(w->tempWeight, 201);
}

TEST_F(WeightWindowTest, FailedSaveKeepsTheEntryPendingAndTheOldWeight)
{
    writeMonth(2010, 3, {{15, 150}});
    openWeightWindow();
    Wt_Graph* one = chart(1);
    Wt_Entry_Edit* w = entry();
    EXPECT_EQ(LabelText(w->ui->showWeight), "150");
    accept(w, "155");
    const QString file = tmp.yearPath(2010) + "/wtLog3";
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));   // a folder in the file's place: saves fail

    w->ui->save_change_button->click();
    ASSERT_EQ(rec->messages.size(), 1u);
    EXPECT_NE(rec->messages[0].find("wtLog3"), std::string::npos) << rec->messages[0];
    EXPECT_EQ(store->WtLog[3]->theDay[15], 150);
    EXPECT_TRUE(w->data_has_changed);
    EXPECT_EQ(LabelText(w->ui->showWeight), "150");
    EXPECT_EQ(one->ui->Canvas1->weightData[0][15], 150);

    // Close, then Save: the save fails again and the window stays with its entry.
    script.Answer([](Window& m) { m.findChild<QPushButton*>("OKPB")->click(); });
    w->ui->cancel_change_button->click();
    EXPECT_TRUE(w->IsOpen());
    EXPECT_TRUE(w->data_has_changed);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].texts.at(0), "\r\r\r Do you wish to save your entry ?");

    // Once saving works again, Close and Save write it and close.
    ASSERT_TRUE(QDir(file).removeRecursively());
    script.Answer([](Window& m) { m.findChild<QPushButton*>("OKPB")->click(); });
    w->ui->cancel_change_button->click();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(static_cast<unsigned char>(monthFile(2010, 3).at(31)), 155);
    EXPECT_EQ(one->ui->Canvas1->weightData[0][15], 155);
}

TEST_F(WeightWindowTest, JanuaryThreeMonthsReachTheYearBefore)
{
    Globals::gCurrentDate.setYMD(2010, 1, 20);
    writeMonth(2009, 11, {{30, 161}});
    writeMonth(2009, 12, {{1, 162}});
    writeMonth(2010, 1, {{20, 164}});
    openWeightWindow();
    Wt_Graph* three = chart(3);
    chart1Class& c = *three->ui->Canvas1;
    EXPECT_EQ(c.xAxisTitle, "November" + std::string(26, ' ') + "December" + std::string(31, ' ') + "January");
    EXPECT_EQ(c.weightData[1][30], 161);
    EXPECT_EQ(c.weightData[2][1], 162);
    EXPECT_EQ(c.weightData[3][20], 164);
    EXPECT_EQ(Globals::gUserMonthlyWtLog[12]->NativePath(), tmp.yearPath(2010) + "/wtLog12");
    EXPECT_EQ(store->WtLog[1]->theDay[20], 164);
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(WeightWindowTest, WeightsOffTheGridCloseTheChartWithTheirDaysAndMonths)
{
    writeMonth(2010, 3, {{6, 100}, {7, 200}});
    openWeightWindow();
    Wt_Graph* one = chart(1);
    EXPECT_FALSE(one->IsOpen());
    EXPECT_FALSE(windowOpenFlags::gWtChart1Open);
    const std::string cr = "\r";
    EXPECT_EQ(rec->messages, std::vector<std::string>{"Data Range is Too Large" + cr + "Please Check for Input Errors" +
                                                      cr + cr + "Min Data Point found on Day: 6" + cr +
                                                      "  Month:  March" + cr + "Max Data Point found on Day: 7" + cr +
                                                      "  Month:  March"});
    // The next press makes a new chart.
    rec->messages.clear();
    store->WtLog[3]->theDay[7] = 150;
    Wt_Graph* again = chart(1);
    EXPECT_NE(again, one);
    EXPECT_TRUE(again->IsOpen());
}

TEST_F(WeightWindowTest, ClearingAMonthAsksThenEmptiesFileChartAndThreeMonths)
{
    writeMonth(2010, 3, {{4, 150}, {9, 152}});
    writeMonth(2010, 2, {{4, 140}});
    openWeightWindow();
    Wt_Graph* one = chart(1);
    Wt_Graph* three = chart(3);
    const std::string question = "This action will DELETE all WEIGHT data for \r"
                                 "the MONTH of March,  2010 from your Data File.\r\rDo you wish to continue ?\r\r"
                                 "NOTE: To delete individual days; change to that data and enter a zero.";

    // Return presses Cancel, also with the focus on OK; so does Escape: nothing changes.
    const QByteArray march = monthFile(2010, 3);
    const std::pair<const char*, std::vector<Qt::Key>> declines[] = {
        {"Return", {Qt::Key_Return}}, {"Escape", {Qt::Key_Escape}}, {"Tab to OK, Return", {Qt::Key_Tab, Qt::Key_Return}}};
    for (const auto& decline : declines) {
        SCOPED_TRACE(decline.first);
        script.Answer([&decline](Window& m) {
            TestSupport::typeKeys(&m, decline.second);
            EXPECT_FALSE(m.IsOpen());
        });
        one->ui->ClearWeightDataButton->click();
        EXPECT_EQ(script.Shown().back().texts.at(0), question);
        EXPECT_EQ(monthFile(2010, 3), march);
        EXPECT_EQ(store->WtLog[3]->theDay[4], 150);
        EXPECT_EQ(one->ui->Canvas1->weightData[0][4], 150);
    }

    // A save that fails keeps the weights and the chart.
    const QString file = tmp.yearPath(2010) + "/wtLog3";
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    script.Answer([](Window& m) { m.findChild<QPushButton*>("OKPB")->click(); });
    one->ui->ClearWeightDataButton->click();
    EXPECT_EQ(rec->messages.size(), 1u);
    EXPECT_EQ(store->WtLog[3]->theDay[9], 152);
    EXPECT_EQ(one->ui->Canvas1->weightData[0][9], 152);
    EXPECT_EQ(three->ui->Canvas1->weightData[3][9], 152);
    ASSERT_TRUE(QDir(file).removeRecursively());

    script.Answer([](Window& m) { m.findChild<QPushButton*>("OKPB")->click(); });
    one->ui->ClearWeightDataButton->click();
    EXPECT_EQ(monthFile(2010, 3), QByteArray(64, '\0'));
    EXPECT_EQ(one->ui->Canvas1->weightData[0][9], 0);
    EXPECT_TRUE(one->IsOpen());
    EXPECT_EQ(three->ui->Canvas1->weightData[3][9], 0);   // set up again
    EXPECT_EQ(three->ui->Canvas1->weightData[2][4], 140);
    EXPECT_EQ(store->WtLog[2]->theDay[4], 140);
}

TEST_F(WeightWindowTest, AnotherYearMovesOnlyTheWeightFiles)
{
    writeMonth(2009, 3, {{20, 175}});
    openWeightWindow();
    Wt_Entry_Edit* w = entry();
    accept(w, "160");   // pending, dropped by the date change
    Wt_Graph* one = chart(1);
    const auto foodFiles = Globals::gUserMonthlyLog;

    toTheTwentiethAYearBack();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(one->IsOpen());
    EXPECT_EQ(LabelText(weight->ui->showWeightDate), "Fri, Mar 20, 2009");
    EXPECT_EQ(Globals::gCurrentDate.ShortDate(), "3/15/2010");
    EXPECT_EQ(Globals::gUserMonthlyLog, foodFiles);
    EXPECT_EQ(Globals::gUserMonthlyWtLog[3]->NativePath(), tmp.yearPath(2009) + "/wtLog3");
    EXPECT_EQ(store->WtLog[3]->theDay[20], 175);
    EXPECT_FALSE(QFileInfo::exists(tmp.yearPath(2010) + "/wtLog3"));

    Wt_Entry_Edit* again = entry();
    EXPECT_NE(again, w);
    EXPECT_EQ(LabelText(again->ui->showTheDate), "Fri, Mar 20, 2009");
    EXPECT_EQ(LabelText(again->ui->showWeight), "175");

    // Cancel in the calendar: children closed, nothing else changes.
    script.Answer([](Window& win) { static_cast<CalendarWindow&>(win).ui->CancelButton->click(); });
    weight->ui->wtDateChange_button->click();
    EXPECT_FALSE(again->IsOpen());
    EXPECT_EQ(LabelText(weight->ui->showWeightDate), "Fri, Mar 20, 2009");
    EXPECT_EQ(Globals::gCurrentDate.ShortDate(), "3/15/2010");
}

// A year folder that is a link is never entered. Moving the weight date into
// that year names the folder and says why, once; so does each save or clear
// there, and nothing reaches where the link leads.
TEST_F(WeightWindowTest, AYearFolderThatIsALinkIsNamedOnceByEachAction)
{
    QTemporaryDir elsewhere;
    const QString year = tmp.yearPath(2009);
    ASSERT_TRUE(QFile::link(elsewhere.path(), year));
    const std::string said = "The folder \"" + year.toStdString() +
                             "\" is a link to another place, and links are never followed.\r"
                             "Nothing can be saved for the year 2009.";
    const auto once = [&](const char* step) {
        EXPECT_EQ(rec->messages, std::vector<std::string>{said}) << step;
        rec->messages.clear();
        PersonsAction::Begin();   // the next click is another action of the person
    };
    openWeightWindow();
    toTheTwentiethAYearBack();
    once("new weight date");

    Wt_Entry_Edit* w = entry();
    accept(w, "160");
    w->ui->save_change_button->click();
    once("save");
    EXPECT_TRUE(w->data_has_changed);
    EXPECT_EQ(store->WtLog[3]->theDay[20], 0);

    Wt_Graph* one = chart(1);
    EXPECT_TRUE(rec->messages.empty());
    // A month not read is refused before the question is asked.
    one->ui->ClearWeightDataButton->click();
    once("clear");
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

// Under a window system a chart can be painted once while it is being made,
// before its set-up: the set-up must have it drawn again.
TEST_F(WeightWindowTest, ChartPaintedBeforeItsSetUpIsPaintedAgain)
{
    writeMonth(2010, 3, {{2, 170}});
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    Wt_Graph* chart = Window::Make<Wt_Graph>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
    QApplication::processEvents();
    chart->ui->Canvas1->installEventFilter(&counter);
    chart->init(1, Globals::gCurrentDate);
    chart->setUpCanvas1(1);
    QApplication::processEvents();
    EXPECT_EQ(chart->ui->Canvas1->xAxisTitle, "March");
    EXPECT_GT(counter.paints, 0);
    chart->Close();
}

// The clear question names the month: September is the longest name.
TEST_F(WeightWindowTest, QuestionsShowWholeInTheLongestMonth)
{
    Date::SetClock([] { return Date::Fields{2010, 9, 30, 9, 30, 0}; });
    Globals::gCurrentDate = Date();
    openWeightWindow();
    script.Answer(TestSupport::readWholeThenPress("cancelPB"));
    chart(1)->ui->ClearWeightDataButton->click();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_NE(script.Shown()[0].texts.at(0).find("September,  2010"), std::string::npos);

    Wt_Entry_Edit* w = entry();
    accept(w, "155");
    script.Answer(TestSupport::readWholeThenPress("cancelPB"));
    w->ui->cancel_change_button->click();
    EXPECT_EQ(script.Shown().size(), 2u);
    EXPECT_FALSE(w->IsOpen());
}

// Close with an unsaved entry asks "Do you wish to save your entry ?" with
// "Do Not Save" and "Save", each whole on its button.
TEST_F(WeightWindowTest, TheCloseQuestionShowsItsCaptionsWhole)
{
    openWeightWindow();
    Wt_Entry_Edit* w = entry();
    accept(w, "155");
    script.Answer([](Window& q) {
        const auto* no = q.findChild<QPushButton*>("cancelPB");
        const auto* yes = q.findChild<QPushButton*>("OKPB");
        EXPECT_EQ(no->text(), "Do Not Save");
        EXPECT_EQ(yes->text(), "Save");
        TestSupport::expectCaptionWhole(no);
        TestSupport::expectCaptionWhole(yes);
        EXPECT_GE(no->width(), 93);   // never below its design
        TestSupport::readWholeThenPress("cancelPB")(q);
    });
    w->ui->cancel_change_button->click();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_NE(script.Shown()[0].texts.at(0).find("Do you wish to save your entry ?"), std::string::npos);
    EXPECT_FALSE(w->IsOpen());
}

// A desktop may draw a close box on the entry window (and offer Alt+F4) though
// its design has none. Such a close arrives as a close event, never through
// Close(), and asks what the window's Close button asks.
TEST_F(WeightWindowTest, TheWindowManagersCloseAsksWhatTheCloseButtonAsks)
{
    const QString file = tmp.yearPath(2010) + "/wtLog3";
    const std::string question = "\r\r\r Do you wish to save your entry ?";
    const struct {
        const char* name;
        const char* typed;    // accepted before the close; nullptr: none
        const char* press;    // the question's button; nullptr: no question
        bool saveFails;
        int weightAfter;      // day 15 in memory and in the month file
    } cases[] = {
        {"no pending weight", nullptr, nullptr, false, 150},
        {"the stored weight accepted again", "150", nullptr, false, 150},
        {"Save", "155", "OKPB", false, 155},
        {"Do Not Save", "155", "cancelPB", false, 150},
        {"Save that fails", "155", "OKPB", true, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeMonth(2010, 3, {{15, 150}});
        openWeightWindow();
        Wt_Graph* one = chart(1);
        Wt_Entry_Edit* w = entry();
        if (c.typed)
            accept(w, c.typed);
        if (c.saveFails) {
            ASSERT_TRUE(QFile::remove(file));
            ASSERT_TRUE(QDir().mkpath(file));   // a folder in the file's place: saves fail
        }
        const size_t shownBefore = script.Shown().size();
        if (c.press)
            script.Answer([press = c.press](Window& q) { q.findChild<QPushButton*>(press)->click(); });

        w->close();   // a close event, as the window manager sends it

        ASSERT_EQ(script.Shown().size() - shownBefore, c.press ? 1u : 0u);
        if (c.press) {
            EXPECT_EQ(script.Shown().back().texts.at(0), question);
        }
        EXPECT_EQ(w->IsOpen(), c.saveFails);
        EXPECT_EQ(w->isVisible(), c.saveFails);
        EXPECT_EQ(windowOpenFlags::gWt_enterEditOpen, c.saveFails);
        EXPECT_EQ(store->WtLog[3]->theDay[15], c.weightAfter);
        EXPECT_EQ(one->ui->Canvas1->weightData[0][15], c.weightAfter);
        if (c.saveFails) {
            // The entry waits; once saving works again, the same close saves it.
            EXPECT_TRUE(w->data_has_changed);
            ASSERT_EQ(rec->messages.size(), 1u);
            EXPECT_NE(rec->messages[0].find("wtLog3"), std::string::npos) << rec->messages[0];
            rec->messages.clear();
            ASSERT_TRUE(QDir(file).removeRecursively());
            script.Answer([](Window& q) { q.findChild<QPushButton*>("OKPB")->click(); });
            w->close();
            EXPECT_FALSE(w->IsOpen());
            EXPECT_EQ(static_cast<unsigned char>(monthFile(2010, 3).at(31)), 155);
        } else {
            EXPECT_EQ(static_cast<unsigned char>(monthFile(2010, 3).at(31)), c.weightAfter);
            EXPECT_TRUE(rec->messages.empty());
        }
        weight->Close();
    }
}

// The program's closes drop a pending weight without a question: the weight
// window's Finished, its close on a change of user, and quitting.
TEST_F(WeightWindowTest, TheProgramsClosesDropAPendingWeightWithoutAsking)
{
    const std::pair<const char*, std::function<void(Wt_BMI_Main&, Wt_Entry_Edit&)>> closes[] = {
        {"Finished", [](Wt_BMI_Main& m, Wt_Entry_Edit&) { m.ui->Done_button->click(); }},
        {"the weight window closed by a change of user", [](Wt_BMI_Main& m, Wt_Entry_Edit&) { m.Close(); }},
        {"quitting", [](Wt_BMI_Main&, Wt_Entry_Edit& e) { e.Close(true); }},
    };
    for (const auto& [name, close] : closes) {
        SCOPED_TRACE(name);
        writeMonth(2010, 3, {{15, 150}});
        openWeightWindow();
        Wt_Entry_Edit* w = entry();
        accept(w, "155");
        close(*weight, *w);
        EXPECT_TRUE(script.Shown().empty());
        EXPECT_FALSE(w->IsOpen());
        EXPECT_FALSE(windowOpenFlags::gWt_enterEditOpen);
        EXPECT_EQ(store->WtLog[3]->theDay[15], 150);
        EXPECT_EQ(static_cast<unsigned char>(monthFile(2010, 3).at(31)), 150);
        weight->Close();
    }
}

// Fixed windows: no minimize or zoom box; a close box where designed.
TEST_F(WeightWindowTest, WindowsHaveOnlyTheBoxesDesigned)
{
    openWeightWindow();
    const std::pair<Window*, bool> windows[] = {{weight, true}, {entry(), false}, {chart(1), true}, {chart(3), true}};
    for (auto [w, closeBox] : windows) {
        SCOPED_TRACE(w->metaObject()->className());
        const Qt::WindowFlags f = w->windowFlags();
        EXPECT_EQ(bool(f & Qt::WindowCloseButtonHint), closeBox);
        EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(w->minimumSize(), w->maximumSize());
    }
}

TEST_F(WeightWindowTest, LabelsShowTheirWholeText)
{
    writeMonth(2010, 3, {{2, 170}});
    openWeightWindow();
    TestSupport::expectLabelsShowWholeText(weight->Content(), "Wt_BMI_Main");
    TestSupport::expectLabelsShowWholeText(entry()->Content(), "Wt_Entry_Edit");
    TestSupport::expectLabelsShowWholeText(chart(1)->Content(), "Wt_Graph");
}

// The weight window opened while the data folder's drive is away (moved
// away, or the tests' FUSE drive killed and unmounted): the year's weights
// are not read, the entry says so instead of asking for a weight, and a save
// or a month's clear is refused with the reason and keeps the entry. Once the
// drive is back the same window's save finds the year folder again, reads the
// month and saves the entry beside the weights the file held.
TEST_F(WeightWindowTest, TheWeightLogGoesOnOnceTheDriveIsBack)
{
    using TestSupport::DriveAway;
    const QString data = tmp.root() + "/kavora Data";
    DriveAway away(tmp.root(), data);
    writeMonth(2010, 3, {{1, 170}});
    for (const DriveAway::Way way : {DriveAway::Way::Moved, DriveAway::Way::Killed}) {
        SCOPED_TRACE(way == DriveAway::Way::Killed ? "killed" : "moved");
        if (!away.start(way)) {
            TestSupport::FuseMount::excuseSkipWhereItCannotBe();
            GTEST_SKIP() << away.whyNot();
        }
        auto lock = std::make_unique<FolderLock>(FolderItem(data));
        ASSERT_EQ(lock->outcome(), FolderLock::Outcome::Taken);
        away.goAway();
        const std::string gone = away.yearRefused(2010);

        openWeightWindow();
        EXPECT_EQ(TestSupport::saidInAction(rec->messages), std::vector<std::string>{gone});
        Wt_Entry_Edit* w = entry();
        EXPECT_EQ(LabelText(w->ui->showWeight), "This weight could not be read");
        accept(w, "160");
        w->ui->save_change_button->click();
        EXPECT_EQ(TestSupport::saidInAction(rec->messages), std::vector<std::string>{gone});
        EXPECT_TRUE(w->data_has_changed);
        Wt_Graph* one = chart(1);
        EXPECT_EQ(TestSupport::saidInAction(rec->messages), std::vector<std::string>{});
        // Refused before the question is asked.
        one->ui->ClearWeightDataButton->click();
        EXPECT_EQ(TestSupport::saidInAction(rec->messages), std::vector<std::string>{gone});

        away.comeBack();
        EXPECT_EQ(monthFile(2010, 3).size(), 64);
        w->ui->save_change_button->click();
        EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();
        EXPECT_FALSE(w->data_has_changed);
        EXPECT_EQ(LabelText(w->ui->showWeight), "160");
        const QByteArray saved = monthFile(2010, 3);
        EXPECT_EQ(static_cast<unsigned char>(saved.at(3)), 170) << "day 1 as the file held it";
        EXPECT_EQ(static_cast<unsigned char>(saved.at(31)), 160);
        EXPECT_EQ(one->ui->Canvas1->weightData[0][1], 170);

        weight->Close();
        lock.reset();
        away.end();
        writeMonth(2010, 3, {{1, 170}});
    }
}

// A month file that cannot be read: a FIFO in its place, refused unread.
void unreadable(const QString& file)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
}

// The refusal of such a month, which says what to move away.
std::string fifoRefusal(const QString& file)
{
    return "The file \"" + file.toStdString() + "\" could not be read: it is not a regular file.\rMove the named pipe "
           "(FIFO) \"" + file.toStdString() + "\" away, or rename it: Kavora then takes the file as one not made yet.";
}

std::string refusedFifo(const QString& file)
{
    return fifoRefusal(file) + "\rNothing was changed.";
}

// A chart opening over a month not read reads it again, and its message is
// said over the chart as laid out (its months, what is known of them, the
// month not read named in its title), never over the design's sample; on
// screen too, as the window shows it. One action, one box: a January's
// chart visits the year before once.
TEST_F(WeightWindowTest, AChartSaysItsReadOverItsOwnMonthsNotTheDesignsSample)
{
    const std::string gap26(26, ' '), gap31(31, ' ');
    const struct {
        const char* name;
        int code, month, day;
        int fifoYear, fifoMonth;
        std::string title, axis;
        std::string titleBehind;   // the year before is not known before it is read
    } cases[] = {
        {"one month", 1, 3, 15, 2010, 3, "The weights of March 2010 could not be read", "March",
         "The weights of March 2010 could not be read"},
        {"three months", 3, 3, 15, 2010, 1, "The weights of January 2010 could not be read",
         "January" + gap26 + "February" + gap31 + "March", "The weights of January 2010 could not be read"},
        {"three months from a January", 3, 1, 20, 2010, 1, "The weights of January 2010 could not be read",
         "November" + gap26 + "December" + gap31 + "January", "The weights of January 2010 could not be read"},
        {"three months, the year before", 3, 1, 20, 2009, 12, "The weights of December 2009 could not be read",
         "November" + gap26 + "December" + gap31 + "January", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(tmp.yearPath(2009));
        const QString fifo = tmp.yearPath(c.fifoYear) + "/wtLog" + QString::number(c.fifoMonth);
        unreadable(fifo);
        Globals::gCurrentDate.setYMD(2010, c.month, c.day);
        openWeightWindow();
        rec->messages.clear();
        PersonsAction::Begin();   // the chart's button, pressed

        // Made as the weight window makes it; a window system paints it as
        // it shows it, with the design's sample, before its set-up.
        Wt_Graph* graph = Window::Make<Wt_Graph>();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(graph));
        QApplication::processEvents();
        struct Behind {
            std::string title, axis;
            bool sample;
            bool shownAsModelled;
        };
        std::vector<Behind> behind;
        Seam::SetMsgBoxHandler([&](const std::string& message) {
            rec->messages.push_back(message);
            QApplication::processEvents();   // the box's own loop paints what is due
            chart1Class* canvas = graph->ui->Canvas1;
            // What the window shows, against the chart drawn from its model now.
            const QPoint at = canvas->mapTo(graph, QPoint(0, 0));
            const QImage shown = graph->screen()
                                     ->grabWindow(graph->winId(), at.x(), at.y(), canvas->width(), canvas->height())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            const QImage modelled = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const bool sample = canvas->chartTitle == "Weight in pounds VS Day of the Month" ||
                                canvas->xAxisTitle == "My Month Name Goes Here" ||
                                (canvas->weightData[0][0] != GridChart::kThreeMonthMarker &&
                                 canvas->weightData[0][25] == 150);
            behind.push_back({canvas->chartTitle, canvas->xAxisTitle, sample, shown == modelled});
        });
        graph->init(c.code, weight->weightEntryDate());
        graph->setUpCanvas1(c.code);
        Seam::SetMsgBoxHandler([this](const std::string& message) { rec->messages.push_back(message); });
        EXPECT_EQ(TestSupport::saidInAction(rec->messages), std::vector<std::string>{refusedFifo(fifo)})
            << "one action, one box";
        ASSERT_EQ(behind.size(), 1u);
        EXPECT_EQ(behind[0].title, c.titleBehind);
        EXPECT_EQ(behind[0].axis, c.axis);
        EXPECT_FALSE(behind[0].sample);
        EXPECT_TRUE(behind[0].shownAsModelled);
        EXPECT_EQ(graph->ui->Canvas1->chartTitle, c.title);
        graph->Close();
        delete graph;
        weight->Close();
        ASSERT_TRUE(QFile::remove(fifo));
    }
}

// A month mended while the weight window stays open: a chart opened again,
// or its button pressed again while it is open, reads the month again, as
// the weight entry does, and no longer names it.
TEST_F(WeightWindowTest, AChartReadsAMendedMonthAgain)
{
    const QString march = tmp.yearPath(2010) + "/wtLog3";
    for (const bool closedFirst : {true, false}) {
        SCOPED_TRACE(closedFirst ? "opened again" : "pressed again while open");
        unreadable(march);
        openWeightWindow();
        for (const int code : {1, 3}) {
            Wt_Graph* graph = chart(code);
            EXPECT_EQ(graph->ui->Canvas1->chartTitle, "The weights of March 2010 could not be read");
            if (closedFirst)
                graph->Close();
        }
        ASSERT_TRUE(QFile::remove(march));
        writeMonth(2010, 3, {{4, 150}});
        rec->messages.clear();
        for (const int code : {1, 3}) {
            Wt_Graph* graph = chart(code);
            ASSERT_TRUE(graph && graph->IsOpen());
            EXPECT_EQ(graph->ui->Canvas1->chartTitle, "");
            EXPECT_EQ(graph->ui->Canvas1->weightData[code == 1 ? 0 : 3][4], 150);
        }
        EXPECT_TRUE(rec->messages.empty());
        weight->Close();
        ASSERT_TRUE(QFile::remove(march));
    }
}

// "Clear Weight Data" on a month not read reads it first: where it still
// cannot be read, the refusal comes before the question, which is never
// asked; once it can, the question is asked over the chart of what was read.
TEST_F(WeightWindowTest, ClearingAMonthNotReadIsRefusedBeforeTheQuestion)
{
    const QString march = tmp.yearPath(2010) + "/wtLog3";
    unreadable(march);
    openWeightWindow();
    Wt_Graph* one = chart(1);
    rec->messages.clear();
    one->ui->ClearWeightDataButton->click();   // no question: none is answered
    EXPECT_EQ(TestSupport::saidInAction(rec->messages),
              std::vector<std::string>{fifoRefusal(march) + "\rNothing was changed or saved in that month. It is "
                                                                   "read again at your next change or save of it."});
    EXPECT_EQ(one->ui->Canvas1->chartTitle, "The weights of March 2010 could not be read");

    ASSERT_TRUE(QFile::remove(march));
    writeMonth(2010, 3, {{4, 150}});
    int asked = 0;
    script.Answer([&](Window& m) {
        ++asked;
        EXPECT_EQ(one->ui->Canvas1->weightData[0][4], 150);
        EXPECT_EQ(one->ui->Canvas1->chartTitle, "");
        m.findChild<QPushButton*>("cancelPB")->click();
    });
    one->ui->ClearWeightDataButton->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(rec->messages.empty());
    EXPECT_EQ(static_cast<unsigned char>(monthFile(2010, 3).at(9)), 150);
}

// The message of a read said as the entry window opens belongs to it, not to
// the weight window the action began in: the entry is in front once the
// message is closed, and the first click reaches it.
TEST_F(WeightWindowTest, TheEntryWindowOwnsTheMessageOfItsRead)
{
    const QString march = tmp.yearPath(2010) + "/wtLog3";
    unreadable(march);
    openWeightWindow();
    QApplication::processEvents();
    rec->messages.clear();
    PersonsAction::Begin();   // the entry's button, pressed
    std::vector<QWidget*> owners;
    Seam::SetMsgBoxHandler([&](const std::string& message) {
        rec->messages.push_back(message);
        owners.push_back(MessageParent());
    });
    Wt_Entry_Edit* w = entry();
    Seam::SetMsgBoxHandler([this](const std::string& message) { rec->messages.push_back(message); });
    EXPECT_EQ(rec->messages, std::vector<std::string>{refusedFifo(march)});
    EXPECT_EQ(owners, std::vector<QWidget*>{w});
}


// The entry window reads its own month and no other: for December 16, a
// November whose file cannot be read (a FIFO in its place) says nothing
// there, while a December that cannot be read is said once, as its weight.
TEST_F(WeightWindowTest, TheEntryWindowSaysOnlyWhatItsOwnMonthNeeds)
{
    const QString november = tmp.yearPath(2010) + "/wtLog11", december = tmp.yearPath(2010) + "/wtLog12";
    const struct {
        const char* name;
        std::vector<QString> unread;
        std::vector<std::string> said;
        std::string shown;
    } cases[] = {
        {"November not read", {november}, {}, "Enter a weight for this day"},
        {"November and December not read", {november, december}, {refusedFifo(december)},
         "This weight could not be read"},
    };
    Globals::gCurrentDate.setYMD(2010, 12, 16);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& file : c.unread)
            unreadable(file);
        openWeightWindow();
        rec->messages.clear();
        PersonsAction::Begin();   // the entry's button, pressed
        Wt_Entry_Edit* w = entry();
        EXPECT_EQ(TestSupport::saidInAction(rec->messages), c.said);
        EXPECT_EQ(LabelText(w->ui->showTheDate), "Thu, Dec 16, 2010");
        EXPECT_EQ(LabelText(w->ui->showWeight), c.shown);
        weight->Close();
        for (const QString& file : c.unread)
            ASSERT_TRUE(QFile::remove(file));
    }
}

}

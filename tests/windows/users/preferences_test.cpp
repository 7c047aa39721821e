// The preferences window: the form filled from the settings, Save with its
// refusals and a file that cannot be written, Cancel, the quote limit, and the
// settings in force after a restart.
#include "users_fixture.h"
#include "label_checks.h"
#include "save_blockers.h"
#include "folder_rights.h"
#include "root_bound.h"
#include "listbox_checks.h"
#include "message_checks.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include "app/menu.h"
#include "platform/core/text.h"
#include "windows/foodlog/foodlog.h"
#include "windows/users/preferences.h"
#include "ui_preferences.h"
#include "keyboard.h"
#include "window_refs.h"

namespace {
const std::string kT = "\x04true", kF = "\x05" "false";
}

class PreferencesTest : public UsersWindowTest {
protected:
    preferences* w = nullptr;
    Ui::preferences* f = nullptr;

    void open()
    {
        _ApplicationAddMenuHandlers();
        Menu().trigger("preferences");
        w = windowAs<preferences>(App().prefW);
        ASSERT_NE(w, nullptr);
        f = w->ui.get();
    }
    std::vector<int> checkedRows() const
    {
        std::vector<int> rows;
        for (int r = 0; r < f->selOne1->ListCount(); ++r)
            if (f->selOne1->CellCheck(r, 1))
                rows.push_back(r);
        return rows;
    }
    void clickRow(int row)
    {
        selOne* list = f->selOne1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
    }
};

TEST_F(PreferencesTest, OpensBesideTheMainWindowWithTheSettingsTicked)
{
    struct Case {
        bool wisdom, personal, random;
        QRadioButton* Ui::preferences::*ticked;
    } cases[] = {
        {true, false, true, &Ui::preferences::random},
        {true, true, false, &Ui::preferences::personal},
        {false, false, false, &Ui::preferences::omitRemarks},
    };
    for (const Case& c : cases) {
        Globals::gWisdom = c.wisdom;
        Globals::gPersonalWisdom = c.personal;
        Globals::gRandomWisdom = c.random;
        Globals::gUserQuoteStr = "Eat \xA5 well\rtoday";   // Mac Roman bullet, two lines
        open();
        EXPECT_TRUE(windowOpenFlags::gPreferencesOpen);
        for (QRadioButton* rb : {f->random, f->personal, f->omitRemarks})
            EXPECT_EQ(rb->isChecked(), rb == f->*c.ticked) << rb->objectName().toStdString();
        EXPECT_EQ(f->personalQuoteEF->toPlainText(), QString::fromUtf8("Eat \u2022 well\ntoday"));
        EXPECT_EQ(w->Left(), main->Left() + 25);
        EXPECT_EQ(w->Top(), main->Top() + 25);
        EXPECT_EQ(TestSupport::heading(*f->selOne1, 1), "Rec. No.");
        EXPECT_EQ(checkedRows(), std::vector<int>{0});   // Ann, the start-up user
        EXPECT_EQ(f->selOne1->mySelection, 0);
        f->cancelClosePB->click();
        EXPECT_FALSE(windowOpenFlags::gPreferencesOpen);
    }
}

TEST_F(PreferencesTest, SavedSettingsAreInForceAfterARestart)
{
    open();
    // Menu again while open: the same window to the front.
    Menu().trigger("preferences");
    EXPECT_EQ(windowAs<preferences>(App().prefW), w);

    clickRow(1);   // Bob
    QTest::mouseClick(f->personal, Qt::LeftButton);
    f->personalQuoteEF->setPlainText("Walk\nevery day");
    f->acceptSavePB->click();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(bytes(prefsFile()), pstr("Bob") + pstr("Walk\revery day") + kF + kT + kT);
    EXPECT_EQ(App().loadedUser(), "Ann");   // not made current

    // A restart reads them back and opens on Bob.
    delete &App();
    Globals::resetToFirstValues();
    InstallMainWindowMaker();
    App().Event_Open();
    EXPECT_EQ(Globals::gStartUser, "Bob");
    EXPECT_EQ(Globals::gWhichUser, "Bob");
    EXPECT_EQ(App().loadedUser(), "Bob");
    EXPECT_EQ(Globals::gUserQuoteStr, "Walk\revery day");
    EXPECT_TRUE(Globals::gWisdom && Globals::gPersonalWisdom && !Globals::gRandomWisdom);
    EXPECT_EQ(bytes(prefsFile()), pstr("Bob") + pstr("Walk\revery day") + kF + kT + kT);
}

TEST_F(PreferencesTest, MakeCurrentSwitchesAtOnceOrStopsWithNothingWritten)
{
    const std::string before = bytes(prefsFile());
    open();
    clickRow(1);
    // Ticked by a click on the second line of its caption.
    QTest::mouseClick(f->defaultTOCurrent, Qt::LeftButton, {}, QPoint(40, f->defaultTOCurrent->height() - 8));
    ASSERT_TRUE(f->defaultTOCurrent->isChecked());

    // A food log window holds unsaved changes: its refusal stops the save.
    auto* log = Window::MakeInto<foodLog>(App().foodLogW);
    log->init(nullptr);
    Globals::gCurrentData->dataHasChanged = true;
    f->acceptSavePB->click();
    EXPECT_EQ(rec->messages,
              std::vector<std::string>{"Changes have been made\rPlease save or cancel changes before changing users."});
    EXPECT_TRUE(w->IsOpen());
    EXPECT_TRUE(log->IsOpen());
    EXPECT_EQ(bytes(prefsFile()), before);
    EXPECT_EQ(Globals::gStartUser, "Ann");
    EXPECT_EQ(App().loadedUser(), "Ann");

    Globals::gCurrentData->dataHasChanged = false;
    f->acceptSavePB->click();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(App().loadedUser(), "Bob");
    EXPECT_EQ(shownUser(), "Bob");
    EXPECT_EQ(bytes(prefsFile()), pstr("Bob") + pstr("") + kT + kF + kT);
}

TEST_F(PreferencesTest, AStartUpUserOffTheListIsNeverSaved)
{
    Globals::gStartUser = "Zed";   // deleted since it was saved
    open();
    EXPECT_TRUE(checkedRows().empty());
    EXPECT_EQ(f->selOne1->mySelection, -1);
    // No row checked keeps the start-up user as it is.
    f->acceptSavePB->click();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(Globals::gStartUser, "Zed");

    // A row whose user was deleted while the window was open.
    open();
    clickRow(1);
    setUsers({"Ann"});
    const std::string before = bytes(prefsFile());
    f->acceptSavePB->click();
    EXPECT_EQ(rec->messages.back(), "\"Bob\" is no longer on the user list.\rPlease choose the startup user again.");
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(bytes(prefsFile()), before);
}

// A start-up user whose diary cannot be opened (Bob's folder read-only) is
// refused with the switch's own refusal and what was not changed (the start-up
// user): the window stays open, nothing is written, and no later start meets a
// diary it cannot open.
TEST_F(PreferencesTest, AStartUpUserWhoseDiaryCannotBeOpenedIsRefused)
{
    switchTo("Bob");
    switchTo("Ann");
    const std::string before = bytes(prefsFile());
    open();
    clickRow(1);
    {
        ModeWhile readOnly(folder("Bob"), 0555);
        ASSERT_TRUE(readOnly.changed());
        RootBoundByPermissions bound;
        ASSERT_TRUE(bound.binds()) << bound.why();
        f->acceptSavePB->click();
    }
    EXPECT_EQ(rec->messages, std::vector<std::string>{"The folder \"" + folder("Bob").toStdString() +
                                                      "\" cannot be written (Permission denied).\r" + yourDiary("Bob") +
                                                      "\rThe startup user was not changed."});
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(bytes(prefsFile()), before);
    EXPECT_EQ(Globals::gStartUser, "Ann");
    EXPECT_EQ(App().loadedUser(), "Ann");

    // Once it can be written, the same choice is saved.
    rec->messages.clear();
    f->acceptSavePB->click();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(Globals::gStartUser, "Bob");
    EXPECT_EQ(App().loadedUser(), "Ann");
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(PreferencesTest, CancelKeepsEverythingAndTheQuoteStopsAt255Bytes)
{
    Globals::gUserQuoteStr = "old";
    const std::string before = bytes(prefsFile());
    open();
    QTest::mouseClick(f->omitRemarks, Qt::LeftButton);
    clickRow(1);
    f->clearQuote->click();
    EXPECT_EQ(f->personalQuoteEF->toPlainText(), "");
    QTest::keyClicks(f->personalQuoteEF, "new");
    w->close();   // the close box
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(bytes(prefsFile()), before);
    EXPECT_EQ(Globals::gUserQuoteStr, "old");
    EXPECT_TRUE(Globals::gWisdom);

    // Typing and pasting stop at 255 bytes, on a character boundary.
    open();
    f->personalQuoteEF->clear();
    f->personalQuoteEF->insertPlainText(QString(200, 'a'));
    f->personalQuoteEF->insertPlainText(QString(40, QChar(0xE9)));   // 80 bytes more
    EXPECT_EQ(FromTyped(f->personalQuoteEF->toPlainText()).size(), 254u);
    QTest::keyClicks(f->personalQuoteEF, "xyz");
    std::string expected(200, 'a');
    for (int i = 0; i < 27; ++i)
        expected += "\xC3\xA9";
    EXPECT_EQ(FromTyped(f->personalQuoteEF->toPlainText()), expected + "x");
    // An empty quote after "Clear Personal Quote" is saved as empty.
    f->clearQuote->click();
    f->acceptSavePB->click();
    EXPECT_EQ(bytes(prefsFile()), pstr("Ann") + pstr("") + kT + kF + kT);
}

// A person moving through the window with Tab leaves the quote: Tab goes on
// to "Clear Personal Quote", Shift+Tab back to the remark choice, and no tab
// is saved in the quote, however many were pressed or pasted.
TEST_F(PreferencesTest, TabLeavesTheQuoteAndNoTabIsSaved)
{
    Globals::gUserQuoteStr = "";
    open();
    TestSupport::bringToFront(w);
    QTest::mouseClick(f->personalQuoteEF->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), f->personalQuoteEF);
    QTest::keyClicks(f->personalQuoteEF, "Walk");
    TestSupport::typeKey(w, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f->clearQuote);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), f->personalQuoteEF);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(QApplication::focusWidget()));
    // Round the window and back into the quote: five Tabs.
    QTest::mouseClick(f->personalQuoteEF->viewport(), Qt::LeftButton);
    for (int i = 0; i < 5; ++i)
        TestSupport::typeKey(w, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), f->personalQuoteEF);
    EXPECT_EQ(f->personalQuoteEF->toPlainText(), "Walk");

    QTest::mouseClick(f->personalQuoteEF->viewport(), Qt::LeftButton);
    f->personalQuoteEF->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText("\tdaily\tin\nthe park");
    QTest::keySequence(f->personalQuoteEF, QKeySequence::Paste);
    f->acceptSavePB->click();
    EXPECT_EQ(Globals::gUserQuoteStr, "Walk daily in\rthe park");
    EXPECT_EQ(bytes(prefsFile()).substr(4, 23), pstr("Walk daily in\rthe park"));
}

// The preferences file cannot be written: Save says so once, naming the file,
// the window stays open with what was typed, memory keeps the settings the
// file holds, and Save works once the cause is gone.
TEST_F(PreferencesTest, AFailedSaveKeepsTheWindowAndTheSettingsOnDisk)
{
    for (SaveBlock block : {SaveBlock::FullDisk, SaveBlock::ReadOnlyFolder}) {
        SCOPED_TRACE(saveBlockName(block));
        std::unique_ptr<SmallDisk> disk;
        if (isDiskBlock(block))
            disk = std::make_unique<SmallDisk>(prefsDir);
        Globals::gStartUser = "Ann";
        Globals::gUserQuoteStr = "old";
        Globals::gWisdom = Globals::gRandomWisdom = true;
        Globals::gPersonalWisdom = false;
        ASSERT_TRUE(App().writePrefs());
        const std::string before = bytes(prefsFile());
        open();
        clickRow(1);   // Bob
        QTest::mouseClick(f->personal, Qt::LeftButton);
        f->personalQuoteEF->setPlainText("Walk");
        {
            SaveBlocker blocker(block, prefsFile(), disk.get(), 0);
            const std::string why = blocker.apply();
            if (!why.empty())
                GTEST_SKIP() << why;
            rec->messages.clear();
            f->acceptSavePB->click();
        }
        ASSERT_EQ(rec->messages.size(), 1u);
        EXPECT_NE(rec->messages[0].find(prefsFile().toStdString()), std::string::npos) << rec->messages[0];
        EXPECT_TRUE(bytes(prefsFile()) == before);
        EXPECT_EQ(Globals::gStartUser, "Ann");
        EXPECT_EQ(Globals::gUserQuoteStr, "old");
        EXPECT_TRUE(Globals::gWisdom && Globals::gRandomWisdom && !Globals::gPersonalWisdom);
        ASSERT_TRUE(w->IsOpen());
        EXPECT_EQ(checkedRows(), std::vector<int>{1});
        EXPECT_TRUE(f->personal->isChecked());
        EXPECT_EQ(f->personalQuoteEF->toPlainText(), "Walk");

        rec->messages.clear();
        f->acceptSavePB->click();
        EXPECT_TRUE(rec->messages.empty());
        EXPECT_FALSE(w->IsOpen());
        EXPECT_EQ(bytes(prefsFile()), pstr("Bob") + pstr("Walk") + kF + kT + kT);
    }
}

// The user list is the only place the window shows the names: one too long
// for its row shows cut short with "…" and whole as the row's tooltip.
TEST_F(PreferencesTest, LongNamesReadWholeInTheUserList)
{
    const std::string long80 = TestSupport::longestName(80), long248 = TestSupport::longestName(248);
    setUsers({"Ann", long80, "Bob", long248});
    open();
    ASSERT_EQ(f->selOne1->ListCount(), 4);
    EXPECT_EQ(f->selOne1->Cell(3, 2), long248);
    EXPECT_EQ(TestSupport::expectRowsReadWhole(*f->selOne1, 2), 2);
}

TEST_F(PreferencesTest, LabelsShowTheirWholeText)
{
    open();
    TestSupport::expectLabelsShowWholeText(w->Content(), "preferences");
    EXPECT_EQ(f->defaultTOCurrent->text(), "Make the Selected Startup User also the Current User");
}

TEST_F(PreferencesTest, FixedWindowWithACloseBoxOnly)
{
    open();
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
}

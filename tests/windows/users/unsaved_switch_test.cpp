// A change of users made from the user manager or the preferences while the
// food log holds changes that neither Save nor Cancel Changes can take (Ann's
// year folder cannot be entered): the question names that action, never a
// close of the window the person is in; waiting changes nothing, going on
// drops the changes and changes users.
#include "users_fixture.h"
#include "modal_script.h"
#include "root_bound.h"

#include <functional>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <sys/stat.h>
#include "app/menu.h"
#include "app/usermanager.h"
#include "platform/core/text.h"
#include "ui/selone.h"
#include "ui_chooseuser.h"
#include "ui_preferences.h"
#include "window_refs.h"
#include "windows/foodlog/foodlog.h"
#include "windows/users/chooseuser.h"
#include "windows/users/preferences.h"

namespace {

// Checks a row unless it is checked already (a click would clear it).
void checkRow(selOne* list, int row)
{
    if (!list->CellCheck(row, 1))
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
}

QPushButton* button(QDialog& box, const char* name) { return box.findChild<QPushButton*>(name); }

class UnsavedSwitchTest : public UsersWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UsersWindowTest::SetUp());
        _ApplicationAddMenuHandlers();
    }
    void TearDown() override
    {
        open(true);
        UsersWindowTest::TearDown();
    }

    QString year() const { return folder("Ann") + "/2010"; }
    // Ann's year folder closed (0) or open again; permissions bind root too.
    void open(bool openAgain)
    {
        if (openAgain) {
            bound.reset();
            ::chmod(QFile::encodeName(year()).constData(), 0755);
            return;
        }
        ASSERT_EQ(::chmod(QFile::encodeName(year()).constData(), 0), 0);
        bound = std::make_unique<RootBoundByPermissions>();
        ASSERT_TRUE(bound->binds()) << bound->why();
    }
    // The daily food log over changes of Ann's not saved.
    foodLog* logWithChanges()
    {
        auto* log = Window::MakeInto<foodLog>(App().foodLogW);
        log->init(nullptr);
        Globals::gCurrentData->dataHasChanged = true;
        rec->messages.clear();
        return log;
    }
    // Why the changes wait, as the question says it.
    std::string why() const
    {
        return "The folder \"" + year().toStdString() +
               "\" cannot be entered (Permission denied).\rIt is your own, and its rights keep you out; this gives "
               "them back:" +
               CommandLine("chmod u+rwx " + ShellWord(year().toStdString()));
    }

    // "Make the Selected Startup User also the Current User" with Bob chosen, saved.
    void preferencesMakeBobCurrent()
    {
        Menu().trigger("preferences");
        auto* prefs = windowAs<preferences>(App().prefW);
        ASSERT_NE(prefs, nullptr);
        checkRow(prefs->ui->selOne1, 1);
        prefs->ui->defaultTOCurrent->setChecked(true);
        prefs->ui->acceptSavePB->click();
    }
    // The user manager's Accept Selection with Bob chosen.
    void userManagerChooseBob()
    {
        auto* w = windowAs<chooseUser>(App().chooseUserW);
        if (!w || !w->IsOpen()) {
            w = Window::MakeInto<chooseUser>(App().chooseUserW);
            w->init(main);
        }
        QTest::mouseClick(w->ui->chooseRB, Qt::LeftButton);
        checkRow(w->ui->userListbox, 1);
        w->ui->pbAcceptSel->click();
    }

    std::unique_ptr<RootBoundByPermissions> bound;
    ModalScript script{[](const std::string& m) { ADD_FAILURE() << m; }};
};

// Each way to change users asks about that action: "Change Users Without
// Changes", never "Close", which in the preferences reads as closing them.
// Waiting changes nothing; going on drops the changes and changes users,
// the preferences then saved with Bob as the start-up user.
TEST_F(UnsavedSwitchTest, EachChangeOfUsersAsksAboutChangingUsers)
{
    const struct {
        const char* name;
        std::function<void()> act;
        bool savesPrefs;
    } ways[] = {
        {"the preferences' Save with Make Current", [this] { preferencesMakeBobCurrent(); }, true},
        {"the user manager's Accept Selection", [this] { userManagerChooseBob(); }, false},
    };
    const std::string question = "Changes have been made\rThey can be neither saved nor cancelled now:\r" + why() +
                                 "\rSave and Cancel Changes work again once that folder can be used. Or change users "
                                 "without them: what was changed in the food log of Monday, March 15, 2010 is then "
                                 "lost.";
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        const std::string prefs = bytes(prefsFile());
        foodLog* log = logWithChanges();
        ASSERT_NO_FATAL_FAILURE(open(false));
        for (const bool goOn : {false, true}) {
            SCOPED_TRACE(goOn ? "going on" : "waiting");
            script.AnswerQuestion([goOn](QDialog& box) {
                EXPECT_EQ(button(box, "stay")->text(), "Wait");
                EXPECT_EQ(button(box, "goOn")->text(), "Change Users Without Changes");
                button(box, goOn ? "goOn" : "stay")->click();
            });
            w.act();
            ASSERT_FALSE(script.Shown().empty());
            EXPECT_EQ(script.Shown().back().texts, std::vector<std::string>{question});
            EXPECT_EQ(rec->messages, std::vector<std::string>{});
            EXPECT_EQ(App().loadedUser(), goOn ? "Bob" : "Ann");
            EXPECT_EQ(shownUser(), goOn ? "Bob" : "Ann");
            EXPECT_EQ(log->IsOpen(), !goOn);
            EXPECT_EQ(Globals::gCurrentData->dataHasChanged, !goOn);
            EXPECT_EQ(bytes(prefsFile()), goOn && w.savesPrefs ? pstr("Bob") + pstr("") + "\x04true\x05" "false\x04true"
                                                              : prefs);
        }
        open(true);
        for (Window* left : {App().prefW.data(), App().chooseUserW.data()})
            if (left && left->IsOpen())
                left->Close();
        Globals::gStartUser = "Ann";
        ASSERT_TRUE(App().writePrefs());
        switchTo("Ann");
    }
}

// Where Save or Cancel Changes can take the changes, each is asked for in the
// words of the action: a change of users, or a rename of the current user.
TEST_F(UnsavedSwitchTest, WhereSaveOrCancelWorkTheRefusalNamesTheAction)
{
    const std::string users = "Changes have been made\rPlease save or cancel changes before changing users.";
    foodLog* log = logWithChanges();
    preferencesMakeBobCurrent();
    EXPECT_EQ(rec->messages, std::vector<std::string>{users});
    rec->messages.clear();
    userManagerChooseBob();
    EXPECT_EQ(rec->messages, std::vector<std::string>{users});
    rec->messages.clear();
    EXPECT_FALSE(UserManager::renameUser("Ann", "Anna"));
    EXPECT_EQ(rec->messages, std::vector<std::string>{
                                 "Changes have been made\rPlease save or cancel changes before renaming the current "
                                 "user."});
    EXPECT_EQ(App().loadedUser(), "Ann");
    EXPECT_TRUE(log->IsOpen());
    EXPECT_TRUE(Globals::gCurrentData->dataHasChanged);
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bob"}));
}

}

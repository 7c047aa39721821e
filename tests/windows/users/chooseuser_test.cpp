// The user manager: its modes, the two steps of each operation, the selection
// label following the check mark, and the user list file after every step.
#include "users_fixture.h"
#include "keyboard.h"
#include "label_checks.h"
#include "listbox_checks.h"
#include "message_checks.h"
#include "app/menu.h"
#include "folder_rights.h"
#include "root_bound.h"

#include <QCursor>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"
#include "windows/users/chooseuser.h"
#include "ui_chooseuser.h"

namespace {
const char* const kChoosePrompt = "Select a Name\rFrom the User List Box";
const char* const kDeletePrompt = "Choose a Name\rFrom the User List Box";

// A name of `length` characters (bytes for ASCII) made of `words`.
std::string nameOf(const std::string& words, size_t length)
{
    std::string name;
    while (name.size() < length)
        name += words;
    return CapBytes(name, length);
}

QString withoutBlanks(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// The label shows before + name + after: every line within its width, no more
// lines than its height holds, the name shortened in the middle only when the
// whole text would need more room, and then the whole name as its tooltip.
void expectFitted(const QLabel* label, const std::string& before, const std::string& name, const std::string& after)
{
    SCOPED_TRACE(label->objectName().toStdString());
    const QFontMetrics fm(label->font());
    const QRect box = label->contentsRect();
    const QString shown = label->text();
    const QStringList lines = shown.split('\n');
    for (QString line : lines) {
        while (line.endsWith(' '))
            line.chop(1);
        EXPECT_LE(fm.horizontalAdvance(line), box.width()) << line.toStdString();
    }
    const int maxLines = std::max(1, 1 + (box.height() - fm.height()) / fm.lineSpacing());
    EXPECT_LE(lines.size(), maxLines) << shown.toStdString();
    EXPECT_EQ(LabelText(label), before + name + after);   // what the window acts on

    const QString head = ToDisplay(before), whole = ToDisplay(name), tail = ToDisplay(after);
    const bool needed = BreakToWidth(head + whole + tail, label->font(), box.width()).count('\n') >= maxLines;
    const QString ellipsis(QChar(0x2026));
    EXPECT_EQ(shown.count(ellipsis), needed ? 1 : 0) << shown.toStdString();
    if (!needed) {
        EXPECT_EQ(withoutBlanks(shown), withoutBlanks(head + whole + tail));
        EXPECT_EQ(label->toolTip(), "");
        return;
    }
    // The rest of the text whole, the name's start and end kept, and no more
    // of the name left out than must be.
    TestSupport::expectNameShortenedToFit(label, head, whole, tail);
    QTextDocument tip;
    tip.setHtml(label->toolTip());
    EXPECT_EQ(Qt::mightBeRichText(label->toolTip()) ? tip.toPlainText() : label->toolTip(), whole);
}
}

class ChooseUserTest : public UsersWindowTest {
protected:
    chooseUser* w = nullptr;
    Ui::chooseUser* f = nullptr;

    void open()
    {
        w = Window::MakeInto<chooseUser>(App().chooseUserW);
        w->init(main);
        f = w->ui.get();
    }

    std::string prompt() const { return LabelText(f->EF_message); }
    bool promptIsRed() const { return f->EF_message->palette().color(QPalette::WindowText) == QColor(155, 0, 0); }
    std::string selection() const { return LabelText(f->ST_Selection); }
    std::vector<std::string> rows() const
    {
        std::vector<std::string> names;
        for (int r = 0; r < f->userListbox->ListCount(); ++r)
            names.push_back(f->userListbox->Cell(r, 2));
        return names;
    }
    // Which of Save/Yes, No/Cancel, Accept Selection and the name field are shown.
    std::string shown() const
    {
        std::string s;
        for (QWidget* c : {static_cast<QWidget*>(f->pbSave), static_cast<QWidget*>(f->pbNo),
                           static_cast<QWidget*>(f->pbAcceptSel), static_cast<QWidget*>(f->EF_UserName)})
            s += c->isVisibleTo(w) ? (c->isEnabled() ? "S" : "d") : "-";
        return s;
    }
    void clickRow(int row)
    {
        selOne* list = f->userListbox;
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Checks a row unless it is checked already (a click would clear it).
    void checkRow(int row)
    {
        if (!f->userListbox->CellCheck(row, 1))
            clickRow(row);
    }
    void mode(QRadioButton* rb) { QTest::mouseClick(rb, Qt::LeftButton); }
    void typeName(const QString& text)
    {
        f->EF_UserName->selectAll();
        QTest::keyClicks(f->EF_UserName, text);
    }
    void accept() { f->pbAcceptSel->click(); }
    void save() { f->pbSave->click(); }
};

TEST_F(ChooseUserTest, OpensInChooseModeWithTheFirstUserChecked)
{
    switchTo("Bob");
    open();
    EXPECT_TRUE(App().chooseUserWOpen);
    EXPECT_TRUE(w->IsOpen() && w->isVisible());
    EXPECT_TRUE(f->chooseRB->isChecked());
    EXPECT_TRUE(w->chooseMode && !w->addUser && !w->editUser && !w->deleteUser && !w->findDeletedUsers);
    EXPECT_EQ(prompt(), kChoosePrompt);
    EXPECT_FALSE(promptIsRed());
    EXPECT_EQ(LabelText(f->StaticText2), "User List");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(f->userListbox->Cell(1, 1), "2");
    EXPECT_TRUE(f->userListbox->CellCheck(0, 1) && f->userListbox->Selected(0));
    EXPECT_EQ(selection(), "Ann");   // whoever is current
    EXPECT_EQ(shown(), "--S-");
    EXPECT_EQ(w->windowTitle(), "");
    EXPECT_TRUE(w->windowModality() == Qt::ApplicationModal);

    // "Accept Selection" at once makes the first user current.
    accept();
    EXPECT_EQ(App().loadedUser(), "Ann");
    EXPECT_EQ(shownUser(), "Ann");
    EXPECT_EQ(prompt(), "User:   Ann");
    EXPECT_TRUE(promptIsRed());

    f->pbClose->click();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(App().chooseUserWOpen);
}

TEST_F(ChooseUserTest, AddChooseRenameDeleteAndRecoverThroughTheWindow)
{
    open();
    mode(f->addNewUserRB);
    EXPECT_EQ(prompt(), "Please Enter the New User Name");
    EXPECT_EQ(shown(), "d--S");
    EXPECT_TRUE(f->EF_UserName->hasFocus() || !QApplication::focusWindow());
    typeName("Cy");
    save();
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bob", "Cy"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
    EXPECT_EQ(f->EF_UserName->text(), "");
    EXPECT_FALSE(QFileInfo::exists(folder("Cy")));

    // Choose Cy: the switch makes the folder and the main window shows the name.
    mode(f->chooseRB);
    checkRow(2);
    EXPECT_EQ(selection(), "Cy");
    accept();
    EXPECT_EQ(shownUser(), "Cy");
    EXPECT_TRUE(QFileInfo(folder("Cy") + "/2010").isDir());

    // Rename Cy: the field holds the old name; the folder goes along.
    mode(f->editUserRB);
    checkRow(2);
    accept();
    EXPECT_EQ(f->EF_UserName->text(), "Cy");
    EXPECT_EQ(f->EF_UserName->cursorPosition(), 2);
    EXPECT_EQ(prompt(), "Please Enter the Amended\rUser Name");
    EXPECT_EQ(f->pbSave->text(), "Save");
    EXPECT_EQ(f->pbNo->text(), "Cancel");
    EXPECT_EQ(shown(), "SS-S");
    typeName("Cyril");
    save();
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bob", "Cyril"}));
    EXPECT_TRUE(QFileInfo(folder("Cyril") + "/2010").isDir());
    EXPECT_FALSE(QFileInfo::exists(folder("Cy")));
    EXPECT_EQ(shownUser(), "Cyril");
    EXPECT_EQ(prompt(), "Select the User Name to Edit");
    EXPECT_EQ(shown(), "--S-");

    // Back to Ann, then delete Cyril; Escape answers "No", never "Yes".
    mode(f->chooseRB);
    accept();
    EXPECT_EQ(shownUser(), "Ann");
    mode(f->deleteUserRB);
    checkRow(2);
    accept();
    EXPECT_EQ(prompt(), "Do you wish to Delete\rCyril ?");
    EXPECT_TRUE(promptIsRed());
    EXPECT_EQ(f->pbSave->text(), "Yes");
    EXPECT_EQ(f->pbNo->text(), "No");
    EXPECT_EQ(shown(), "SSS-");
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(prompt(), kDeletePrompt);
    EXPECT_EQ(shown(), "--S-");
    EXPECT_EQ(selection(), "Cyril");   // the check mark stays where it was
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bob", "Cyril"}));
    accept();
    save();
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bob"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(prompt(), kDeletePrompt);
    EXPECT_TRUE(QFileInfo(folder("Cyril")).isDir());   // kept for recovery

    // The current and the start-up user are refused.
    for (const auto& [row, message] : {std::pair{0, "Please do not delete the current User Name"},
                                       std::pair{1, "Please do not delete the startup (preference) user"}}) {
        Globals::gStartUser = "Bob";
        checkRow(row);
        accept();
        save();
        EXPECT_EQ(rec->messages.back(), message);
        EXPECT_EQ(prompt(), kDeletePrompt);
        EXPECT_EQ(shown(), "--S-");
        EXPECT_TRUE(w->tempUser.empty());
    }
    Globals::gStartUser = "Ann";
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bob"}));

    // Recover Cyril.
    mode(f->findDeletedDataRB);
    EXPECT_EQ(LabelText(f->StaticText2), "Recoverable Users");
    EXPECT_EQ(rows(), std::vector<std::string>{"Cyril"});
    EXPECT_EQ(prompt(), "Choose a Name From the\rRecoverable Users List Box");
    accept();
    EXPECT_EQ(prompt(), "Do you wish to add\rCyril\rto the User list ? ");
    save();
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bob", "Cyril"}));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(prompt(), "So Sorry\rThere are no Recoverable Users");
    EXPECT_EQ(shown(), "--S-");
    EXPECT_EQ(selection(), "");
    EXPECT_EQ(rec->messages.size(), 2u);
}

// A choice the switch refuses (Bob's folder cannot be written) leaves the
// list on the user who is still current: her row alone checked and
// "Selection : Ann", so that "Accept Selection" acts on her.
TEST_F(ChooseUserTest, ARefusedChoiceShowsTheUserWhoIsStillCurrent)
{
    switchTo("Bob");
    switchTo("Ann");
    open();
    checkRow(1);
    ASSERT_EQ(selection(), "Bob");
    {
        ModeWhile readOnly(folder("Bob"), 0555);
        ASSERT_TRUE(readOnly.changed());
        RootBoundByPermissions bound;
        ASSERT_TRUE(bound.binds()) << bound.why();
        accept();
    }
    EXPECT_EQ(rec->messages, std::vector<std::string>{"The folder \"" + folder("Bob").toStdString() +
                                                      "\" cannot be written (Permission denied).\r" + yourDiary("Bob") +
                                                      "\rThe user was not changed."});
    EXPECT_EQ(App().loadedUser(), "Ann");
    EXPECT_EQ(shownUser(), "Ann");
    EXPECT_EQ(selection(), "Ann");
    EXPECT_TRUE(f->userListbox->CellCheck(0, 1) && f->userListbox->Selected(0));
    EXPECT_FALSE(f->userListbox->CellCheck(1, 1) || f->userListbox->Selected(1));
    EXPECT_EQ(f->userListbox->prevSelection, 0);
    EXPECT_EQ(f->userListbox->mySelection, 0);
    EXPECT_EQ(prompt(), kChoosePrompt);
    EXPECT_FALSE(promptIsRed());

    rec->messages.clear();
    accept();
    EXPECT_EQ(prompt(), "User:   Ann");
    EXPECT_TRUE(rec->messages.empty());
}

TEST_F(ChooseUserTest, TheSelectionLabelFollowsEveryMoveOfTheCheckMark)
{
    setUsers({"Ann", "Bob", "Cy"});
    open();
    EXPECT_EQ(selection(), "Ann");
    clickRow(0);   // unchecks
    EXPECT_EQ(selection(), "No Selection");
    accept();
    EXPECT_EQ(prompt(), kChoosePrompt);
    EXPECT_EQ(App().loadedUser(), "Ann");

    clickRow(1);
    EXPECT_EQ(selection(), "Bob");
    f->userListbox->setFocus();
    struct Step {
        Qt::Key key;
        const char* label;
    } steps[] = {{Qt::Key_Down, "Cy"}, {Qt::Key_Down, "Ann"}, {Qt::Key_Up, "Cy"}};
    for (const Step& s : steps) {
        QTest::keyClick(f->userListbox, s.key);
        EXPECT_EQ(selection(), s.label);
    }
    // Accept acts on the user checked by the keys.
    accept();
    EXPECT_EQ(App().loadedUser(), "Cy");
    EXPECT_EQ(shownUser(), "Cy");
}

TEST_F(ChooseUserTest, SaveIsEnabledOnlyForATypedName)
{
    open();
    mode(f->addNewUserRB);
    struct Case {
        QString text;
        bool enabled;
    } cases[] = {{"B", true}, {"", false}, {"No Selection", false}, {"No Selectio", true}};
    for (const Case& c : cases) {
        f->EF_UserName->setText(c.text);
        EXPECT_EQ(f->pbSave->isEnabled(), c.enabled) << c.text.toStdString();
        EXPECT_TRUE(f->pbSave->isVisible());
    }
    // Typing or pasting stops at the longest user name.
    f->EF_UserName->clear();
    f->EF_UserName->insert(QString(130, QChar(0xE9)));
    EXPECT_EQ(FromTyped(f->EF_UserName->text()).size(), 248u);

    // A refused name stays in the field to be put right.
    typeName("Ann");
    save();
    EXPECT_EQ(rec->messages.back(), "\"Ann\" is already on the user list.");
    EXPECT_EQ(f->EF_UserName->text(), "Ann");
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bob"}));
}

TEST_F(ChooseUserTest, StepsBackAndModeChangesDropThePendingName)
{
    open();
    // Rename: Cancel hides the field and shows "Accept Selection" again.
    mode(f->editUserRB);
    checkRow(1);
    accept();
    EXPECT_EQ(w->originalName, "Bob");
    f->pbNo->click();
    EXPECT_EQ(w->originalName, "");
    EXPECT_EQ(prompt(), "Select the User Name to Edit");
    EXPECT_EQ(shown(), "--S-");
    EXPECT_EQ(selection(), "Bob");

    // A pending delete is dropped by another mode, whose list starts at row 0.
    mode(f->deleteUserRB);
    checkRow(1);
    accept();
    EXPECT_EQ(w->tempUser, "Bob");
    mode(f->chooseRB);
    EXPECT_EQ(w->tempUser, "");
    EXPECT_EQ(shown(), "--S-");
    EXPECT_EQ(selection(), "Ann");
    EXPECT_TRUE(f->userListbox->CellCheck(0, 1));
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bob"}));

    // Nothing checked: each mode only repeats its instruction.
    for (QRadioButton* rb : {f->chooseRB, f->deleteUserRB, f->findDeletedDataRB}) {
        mode(rb);
        if (f->userListbox->ListCount() > 0)
            clickRow(0);
        accept();
        EXPECT_FALSE(promptIsRed());
        EXPECT_TRUE(w->tempUser.empty());
    }
    EXPECT_EQ(prompt(), "So Sorry\rThere are no Recoverable Users");
    EXPECT_EQ(App().loadedUser(), "Ann");
    EXPECT_TRUE(rec->messages.empty());
}

// A refused recover goes back to the first step over the users recoverable now.
TEST_F(ChooseUserTest, ARefusedRecoverRefillsTheList)
{
    ASSERT_TRUE(QDir().mkpath(folder("Cy")));
    ASSERT_TRUE(QDir().mkpath(folder("Zed")));
    open();
    mode(f->findDeletedDataRB);
    ASSERT_EQ(rows(), (std::vector<std::string>{"Cy", "Zed"}));

    // The folder went away after the list was filled.
    accept();
    ASSERT_TRUE(QDir().rmdir(folder("Cy")));
    save();
    EXPECT_EQ(rec->messages.size(), 1u);
    EXPECT_EQ(rows(), std::vector<std::string>{"Zed"});
    EXPECT_EQ(selection(), "Zed");
    EXPECT_EQ(prompt(), "Choose a Name From the\rRecoverable Users List Box");
    EXPECT_FALSE(promptIsRed());
    EXPECT_EQ(shown(), "--S-");
    EXPECT_TRUE(w->tempUser.empty());

    // The user list cannot be written: the user stays recoverable.
    ASSERT_TRUE(QFile::remove(userListFile()));
    ASSERT_TRUE(QDir().mkdir(userListFile()));
    accept();
    save();
    ASSERT_TRUE(QDir().rmdir(userListFile()));
    EXPECT_EQ(rec->messages.size(), 2u);
    EXPECT_EQ(rows(), std::vector<std::string>{"Zed"});
    EXPECT_EQ(prompt(), "Choose a Name From the\rRecoverable Users List Box");
    EXPECT_EQ(shown(), "--S-");
    EXPECT_EQ(Globals::gUserCount, 2);

    // The last one gone too: nothing left to recover.
    accept();
    ASSERT_TRUE(QDir().rmdir(folder("Zed")));
    save();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(prompt(), "So Sorry\rThere are no Recoverable Users");
}

// Each step's two buttons answer from the keyboard: Return presses the one
// that has the focus and nothing while neither has it; Escape says "No"/"Cancel".
TEST_F(ChooseUserTest, StepsAnswerFromTheKeyboard)
{
    ASSERT_TRUE(QDir().mkpath(folder("Bob")));   // so that Bob can be recovered
    open();
    TestSupport::bringToFront(w);
    const auto returnOn = [this](QWidget* focus) {
        TestSupport::expectCaptionWhole(f->pbSave);
        TestSupport::expectCaptionWhole(f->pbNo);
        focus->setFocus(Qt::TabFocusReason);
        TestSupport::typeKey(w, Qt::Key_Return);
    };

    mode(f->deleteUserRB);
    checkRow(1);
    accept();
    returnOn(f->userListbox);
    EXPECT_EQ(prompt(), "Do you wish to Delete\rBob ?");
    returnOn(f->pbNo);
    EXPECT_EQ(prompt(), kDeletePrompt);
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bob"}));
    accept();
    returnOn(f->pbSave);
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann"}));

    mode(f->findDeletedDataRB);
    accept();
    returnOn(f->pbSave);
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bob"}));

    mode(f->editUserRB);
    checkRow(1);
    accept();
    f->pbSave->setFocus(Qt::TabFocusReason);
    TestSupport::typeKey(w, Qt::Key_Escape);
    EXPECT_EQ(prompt(), "Select the User Name to Edit");
    accept();
    typeName("Bobby");
    returnOn(f->pbSave);
    EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bobby"}));
    EXPECT_TRUE(rec->messages.empty());
}

// A name too long for its place is shortened in the middle wherever the window
// shows it; the list, the file and what the window acts on keep it whole.
TEST_F(ChooseUserTest, LongNamesFitEveryLabelThatShowsThem)
{
    const std::string words = "Bartholomew Maximilian Featherstonehaugh-Worthington the Third ";
    const std::string accented = "\xC3\x89milie Zo\xC3\xAB B\xC3\xA9n\xC3\xA9" "dicte H\xC3\xA9l\xC3\xA8ne ";
    const std::string names[] = {
        "Bo",
        nameOf(words, 40),
        nameOf(words, 80),
        nameOf(words, 248),
        nameOf(accented, 247),                  // two-byte letters, near the limit
        std::string(248, 'W'),                  // no place to break a line
        "<b>" + nameOf(words, 60),              // looks like markup
    };
    ASSERT_EQ(names[3].size(), 248u);
    ASSERT_GE(names[4].size(), 246u);
    open();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Added through the field: the list, memory and the file keep it whole.
        mode(f->addNewUserRB);
        f->EF_UserName->setText(ToDisplay(name));
        save();
        ASSERT_EQ(rec->messages, std::vector<std::string>{});
        EXPECT_EQ(rows(), (std::vector<std::string>{"Ann", "Bob", name}));
        EXPECT_EQ(Globals::gUserName.back(), name);
        EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bob", name}));

        mode(f->chooseRB);
        checkRow(2);
        expectFitted(f->ST_Selection, "", name, "");
        accept();
        EXPECT_EQ(Globals::gWhichUser, name);
        EXPECT_EQ(App().loadedUser(), name);
        expectFitted(f->EF_message, "User:   ", name, "");

        // Back to Ann, so that the name can be deleted and recovered.
        checkRow(0);
        expectFitted(f->ST_Selection, "", "Ann", "");
        accept();
        mode(f->deleteUserRB);
        checkRow(2);
        accept();
        expectFitted(f->EF_message, "Do you wish to Delete\r", name, " ?");
        save();
        EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bob"}));
        EXPECT_EQ(f->EF_message->toolTip(), "");

        mode(f->findDeletedDataRB);
        ASSERT_EQ(rows(), std::vector<std::string>{name});
        expectFitted(f->ST_Selection, "", name, "");
        accept();
        expectFitted(f->EF_message, "Do you wish to add\r", name, "\rto the User list ? ");
        save();
        EXPECT_EQ(bytes(userListFile()), listBytes({"Ann", "Bob", name}));

        // Rename takes the whole name into the field.
        mode(f->editUserRB);
        checkRow(2);
        accept();
        EXPECT_EQ(FromTyped(f->EF_UserName->text()), name);
        f->pbNo->click();
        // Off the list and its folder gone, for the next name.
        Globals::gUserName.pop_back();
        Globals::gUserCount = 2;
        ASSERT_TRUE(App().saveUserList());
        ASSERT_TRUE(QDir(folder(name)).removeRecursively());
    }
    // A selection that fits drops the tooltip of a shortened one.
    mode(f->chooseRB);
    EXPECT_EQ(f->ST_Selection->toolTip(), "");
    EXPECT_TRUE(rec->messages.empty());
}

// A name too long for its row shows cut short with "…" and whole as the row's
// tooltip, in the user list and in the list of recoverable users alike.
TEST_F(ChooseUserTest, LongNamesReadWholeInBothLists)
{
    const std::string names[] = {TestSupport::longestName(80), TestSupport::longestName(248)};
    setUsers({"Ann", "Bob", names[0], names[1]});
    open();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Ann", "Bob", names[0], names[1]}));
    EXPECT_EQ(TestSupport::expectRowsReadWhole(*f->userListbox, 2), 2);

    setUsers({"Ann", "Bob"});
    for (const std::string& name : names)
        ASSERT_TRUE(QDir().mkpath(folder(name)));
    ASSERT_TRUE(QDir().mkpath(folder("Cy")));
    mode(f->findDeletedDataRB);
    ASSERT_EQ(rows().size(), 3u);
    EXPECT_EQ(TestSupport::expectRowsReadWhole(*f->userListbox, 2), 2);
}

TEST_F(ChooseUserTest, LabelsShowTheirWholeText)
{
    open();
    TestSupport::expectLabelsShowWholeText(w->Content(), "chooseUser");
}

// Preferences opened from the manager's menu would sit behind it taking no input.
TEST_F(ChooseUserTest, PreferencesIsOffWhileTheManagerIsUp)
{
    QAction* prefs = Menu().Child("preferences");
    ASSERT_NE(prefs, nullptr);
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_FALSE(prefs->isEnabled());
    w->Close();
    QApplication::processEvents();
    main->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    EXPECT_TRUE(prefs->isEnabled());
}

// At a start whose diary was refused the manager is handed what can work
// there. No user is ticked that the person did not tick, and it says what
// Finished does: quits until a user is opened here, then goes on with them.
TEST_F(ChooseUserTest, AtARefusedStartNothingIsTickedAndFinishedSaysWhatItDoes)
{
    const struct {
        DiaryRights::StartOffer offer;
        const char* finished;
        bool addMode;
    } cases[] = {
        {{true, true, {}, {}}, "Until a user is accepted or added, Finished quits Kavora.", false},
        {{true, false, "No user can be added here: why.", {}}, "Until a user is accepted, Finished quits Kavora.", false},
        {{false, true, {}, {"\"Bob\" cannot be chosen either."}}, "Until a user is added, Finished quits Kavora.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finished);
        w = Window::MakeInto<chooseUser>(App().chooseUserW);
        w->init(main, &c.offer);
        f = w->ui.get();
        EXPECT_EQ(w->addUser, c.addMode);
        EXPECT_EQ(rows(), (std::vector<std::string>{"Ann", "Bob"}));
        for (int r = 0; r < f->userListbox->ListCount(); ++r)
            EXPECT_FALSE(f->userListbox->CellCheck(r, 1) || f->userListbox->Selected(r)) << r;
        EXPECT_EQ(selection(), "No Selection");
        EXPECT_TRUE(f->ST_Finished->isVisibleTo(w));
        EXPECT_EQ(LabelText(f->ST_Finished), c.finished);
        // Another mode fills the list again, still with nothing ticked.
        if (c.offer.choose && c.offer.add) {
            mode(f->addNewUserRB);
            mode(f->chooseRB);
            EXPECT_EQ(selection(), "No Selection");
            EXPECT_FALSE(f->userListbox->CellCheck(0, 1));
            // Accept with nothing ticked opens no one.
            accept();
            EXPECT_EQ(LabelText(f->ST_Finished), c.finished);
            checkRow(1);
            accept();
            EXPECT_EQ(LabelText(f->ST_Finished), "Finished goes on with \"Bob\".");
        }
        w->Close();
    }
    // Elsewhere the manager says nothing of Finished.
    open();
    EXPECT_FALSE(f->ST_Finished->isVisibleTo(w));
    EXPECT_TRUE(f->userListbox->CellCheck(0, 1));
}

// The manager opens to add a user at a refused start with the pointer resting
// in the middle of the screen, over its list: the name typed then goes into
// the name field, which shows its caret; the list takes the focus only when
// the pointer moves into it.
TEST_F(ChooseUserTest, ANameTypedAsTheManagerOpensUnderTheRestingPointerGoesIntoTheField)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCursor::setPos(screen.center());
    QApplication::processEvents();
    const DiaryRights::StartOffer addOnly{false, true, {}, {}};
    w = Window::MakeInto<chooseUser>(App().chooseUserW);
    w->init(main, &addOnly);
    f = w->ui.get();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    selOne* list = f->userListbox;
    ASSERT_TRUE(list->rect().contains(list->mapFromGlobal(QCursor::pos())))
        << "the list is not under the middle of the screen";
    // What the window system sends where a window appears under the pointer.
    for (QWidget* entered : {static_cast<QWidget*>(w), static_cast<QWidget*>(list)}) {
        const QPointF at = QCursor::pos();
        QEnterEvent enter(entered->mapFromGlobal(at), entered->mapFromGlobal(at), at);
        QApplication::sendEvent(entered, &enter);
    }
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), f->EF_UserName);
    EXPECT_TRUE(f->EF_UserName->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "Cora");
    EXPECT_EQ(f->EF_UserName->text(), "Cora");
    EXPECT_TRUE(f->pbSave->isEnabled());

    // Moved into the list, the pointer gives it the focus.
    const QPointF moved = QCursor::pos() + QPoint(20, 10);
    QEnterEvent enter(list->mapFromGlobal(moved), list->mapFromGlobal(moved), moved);
    QApplication::sendEvent(list, &enter);
    EXPECT_EQ(QApplication::focusWidget(), list);
    w->Close();
}

#include "app/app.h"

#include "common/globals.h"
#include "platform/core/checkedfolder.h"
#include "platform/core/dialogs.h"
#include "platform/core/folderitem.h"
#include "platform/core/folderlock.h"
#include "platform/core/standarderror.h"
#include "platform/core/text.h"
#include "platform/gui/application.h"
#include "platform/gui/labeltext.h"
#include "store/installation.h"
#include "store/userdata.h"
#include "store/userswitch.h"
#include "ui/message.h"

#include <QPushButton>

namespace {
class App* gApp = nullptr;
const char* const kNewUser = "New User";
// The lock file earlier builds kept in the data folder; it means nothing to
// the lock now taken, and is removed where it is found.
const char* const kFormerDataLockName = ".kavora.lock";
const char* const kAlreadyRunning = "Kavora is already running for this data folder.\r"
                                    "Only one copy can use a diary at a time; this one will quit.";
std::function<Window*()>& mainWindowMaker()
{
    static std::function<Window*()> maker;
    return maker;
}

std::string dataFolderError(const FolderItemPtr& data, const std::string& problem)
{
    // With no folder named, the problem says what is at fault.
    std::string text = "Error in reading program data folder";
    if (data) {
        text += '\r';
        text += Quoted(data->NativePath().toStdString());
    }
    return text + ": " + problem + ".";
}

void setRandomSayingSettings()
{
    Globals::gWisdom = true;
    Globals::gPersonalWisdom = false;
    Globals::gRandomWisdom = true;
}
}

App::App() : quit_([](int status) { Quit(status); }), previous_(gApp)
{
    gApp = this;
}

App::~App()
{
    // The windows go with the application object that refers to them.
    // Copied first: deleting one window may free another.
    const QPointer<Window> windows[] = {foodListW, chooseUserW, foodLogW, calW, prefW, foodLogSmlW,
                                        editCategories, rearrangeCats, listFileW, manageCatsW, myMainW,
                                        myAboutW};
    for (const QPointer<Window>& w : windows)
        delete w.data();
    if (gApp == this)
        gApp = previous_;
}

class App& App()
{
    if (!gApp)
        new class App;   // registers itself and lives until the program ends
    return *gApp;
}

// The data folder, made when missing, followed once when the person put a link
// in its place, then locked: each copy of the program holds the whole diary in
// memory and saves whole files from it, so a second copy would silently undo
// the first one's saves. A folder that cannot be used, or that a running copy
// holds, ends the program with one message and nothing written.
bool App::openDataFolder()
{
    if (dataLock_ && (dataLock_->outcome() == FolderLock::Outcome::Taken ||
                      dataLock_->outcome() == FolderLock::Outcome::TakenOnThisComputer))
        return true;
    std::string problem;
    const FolderItemPtr data = Installation::namedDataFolder(&problem);
    dataFolder_ = data && Installation::makeFoldersAbove(*data, problem) ? data->UsableFolder(problem) : nullptr;
    if (!dataFolder_) {
        cannotStart(dataFolderError(data, problem), 1);
        return false;
    }
    dataLock_ = std::make_unique<FolderLock>(*dataFolder_, kFormerDataLockName);
    if (dataLock_->outcome() != FolderLock::Outcome::HeldElsewhere)
        return true;
    const std::string folder = dataFolder_->NativePath().toStdString();
    const std::string unsure = dataLock_->WhyKeptOut(folder), until = dataLock_->WhatLetsItIn();
    dataLock_.reset();
    cannotStart(unsure.empty() ? kAlreadyRunning
                               : "Kavora cannot tell whether another copy of it is running for the data folder " +
                                     Quoted(folder) + ": " + unsure + ".\rStart Kavora again once " + until +
                                     "; this one will quit.",
                1);
    return false;
}

// Without a lock that keeps every other copy out, the program works as it
// would without one, and the person is told what that means once it goes on:
// where the lock file could not be opened for writing or locked, which file
// and why; where its lock holds on this mount or computer only, why.
void App::sayWhatTheLockMisses() const
{
    for (const std::string& line : dataLock_->WhatItMisses(dataFolder_->NativePath().toStdString()))
        sayOnStandardError(line);
}

// Which user this start opens, and what it writes once that user is open: the
// first user on the list, else "New User" on a first run, and the preferences
// and user list that name them.
App::StartPlan App::planStart(bool userListMadeFromStartUser) const
{
    using namespace Globals;
    StartPlan plan;
    plan.user = gWhichUser;
    plan.savesUserList = userListMadeFromStartUser;
    if (plan.user == kNewUser && gUserCount > 0) {
        plan.user = gUserName[1];
        plan.choosesStartUser = true;
        plan.writesPrefs = !prefsRefused_;
    } else if (plan.user == kNewUser && gUserCount == 0) {
        plan.choosesStartUser = true;
        plan.firstRun = true;
        plan.writesPrefs = !prefsRefused_;
        plan.savesUserList = !userListRefused_;
    }
    return plan;
}

// A start that makes the user list or its user's folder in the data folder
// needs to write there; one that finds them made only reads it. (Whether the
// user's own folder can take their saves is asked when the user is opened.)
// Checked before anything is written.
bool App::dataFolderTakesTheStart(const StartPlan& plan)
{
    const FolderItemPtr userFolder = UserSwitch::isValidUserName(plan.user)
                                         ? dataFolder_->Child(plan.user + UserSwitch::kUserFolderSuffix)
                                         : nullptr;
    const bool makesUserFolder = userFolder && !userFolder->Exists();
    std::string problem;
    if ((!plan.savesUserList && !makesUserFolder) || dataFolder_->CanMakeFilesIn(problem))
        return true;
    cannotStart(dataFolderError(Installation::namedDataFolder(), problem), 1);
    return false;
}

// A start refused the diary of `user`: one message says why, whose the folder
// at fault is and what helps, then the user manager offers what can be done
// there. Where nothing can, the message also says why for each way, and the
// start ends with it, as it does where the person takes none of what was
// offered. True where the start goes on with a user chosen or added there.
bool App::startOnAnotherUser(const std::string& user, const UserSwitch::Refusal& refusal)
{
    std::string message = refusal.said();
    MainWindowHooks* main = mainHooks();
    const DiaryRights::StartOffer offer =
        main ? DiaryRights::offerAtRefusedStart(*dataFolder_, user, !userListRefused_) : DiaryRights::StartOffer{};
    for (const std::string& why : offer.whyNotChosen)
        message += "\r" + why;
    if (!offer.whyNoAdd.empty())
        message += "\r" + offer.whyNoAdd;
    if (!offer.choose && !offer.add) {
        cannotStart(message + "\rKavora cannot open the diary of " + Quoted(user) + " and will quit.", 1);
        return false;
    }
    message += offer.choose && offer.add ? "\rChoose or add another user in the window that follows; closing it "
                                           "without choosing a user quits Kavora."
               : offer.choose ? "\rChoose another user in the window that follows; closing it without choosing a "
                                "user quits Kavora."
                              : "\rAdd another user in the window that follows; closing it without adding a user "
                                "quits Kavora.";
    sayOnStandardError(message);
    MsgBox(message);
    main->chooseAnotherUser(offer);
    if (!loadedUser_.empty())
        return true;
    // Only what was offered can have been left undone.
    const std::string none = offer.choose && offer.add ? "chosen or added" : offer.choose ? "chosen" : "added";
    cannotStart("No user was " + none + ", and the diary of " + Quoted(user) + " cannot be opened: Kavora will quit.", 1);
    return false;
}

// The start-up user of the preferences (`refused`) could not be opened and
// the person went on with another: whether that one opens at start from now
// on, asked once; Return and Escape keep the preferences as they are.
bool App::keepsChosenUserAtStart(const std::string& refused) const
{
    std::unique_ptr<message> ask(Window::Make<message>());
    SetButtonCaption(ask->OKPB(), "Yes");
    SetButtonCaption(ask->cancelPB(), "No");
    ask->cancelPB()->setDefault(true);   // Return keeps the preferences as they are
    return !ask->init("Should " + Quoted(loadedUser_) + " open when Kavora starts, from now on?\r" + Quoted(refused) +
                      ", the startup user of your preferences, could not be opened.\r"
                      "Preferences can change the startup user at any time.");
}

// Why the program cannot go on, said once: in a message, and on standard error
// for a start from a terminal.
void App::cannotStart(const std::string& message, int status)
{
    sayOnStandardError(message);
    MsgBox(message);
    quit_(status);
}

void App::Event_Open()
{
    using namespace Globals;
    if (!openDataFolder())
        return;
    gCurrentDate = Date();
    gColWidths1.clear();
    gPageSettings.clear();
    chooseUserWOpen = false;
    calWOpen = false;
    gWhichUser = kNewUser;
    gStartUser.clear();
    gUserCount = 0;
    gAppFolder = SpecialFolder::ApplicationFolder();

    // Only read until the user is open: a start that cannot go on writes nothing.
    readPrefs();
    if (!gStartUser.empty())
        gWhichUser = gStartUser;
    gDataFolder = dataFolder_;
    gProgramDataFolder = Installation::programDataFolder(*gDataFolder);
    bool userListMadeFromStartUser = false;
    loadUserList(userListMadeFromStartUser);
    const StartPlan plan = planStart(userListMadeFromStartUser);
    if (!dataFolderTakesTheStart(plan))
        return;

    // First run, or no start-up user: the first user on the list, else "New User".
    // A file that could not be read stays on disk as it was.
    gWhichUser = plan.user;
    if (plan.choosesStartUser) {
        gStartUser = plan.user;
        setRandomSayingSettings();
    }
    if (plan.firstRun) {
        gUserCount = 1;
        Redim(gUserName, 1);
        gUserName[1] = kNewUser;
    }

    // The main window places itself so that it ends on the screen after these
    // moves; only where it ends is held to the screen, so that it ends exactly
    // 180 pixels left of its first place.
    if (!mainWindowMaker())
        throw NilObjectException();
    {
        const Window::HoldMoves moves;
        myMainW = mainWindowMaker()();
        myMainW->SetLeft(myMainW->Left() + 20);
    }
    mainTop = myMainW->Top();
    mainLeft = myMainW->Left();
    mainWidth = myMainW->Width();

    // Without a user's store no window can work.
    UserSwitch::Refusal refusal;
    bool writesPrefs = plan.writesPrefs;
    if (!setCurrentUser(&refusal)) {
        myMainW->hide();   // a window without a user: nothing in it would work
        if (!startOnAnotherUser(plan.user, refusal))
            return;
        // The start goes on with the user chosen, who becomes the start-up
        // user where the start was to choose one, or where the person says so.
        myMainW->Show();
        if (plan.choosesStartUser) {
            gStartUser = loadedUser_;
        } else if (keepsChosenUserAtStart(plan.user)) {
            gStartUser = loadedUser_;
            writesPrefs = true;
        }
    }
    // Said once the copy goes on with a diary open: a start that is refused
    // says the refusal alone.
    sayWhatTheLockMisses();
    if (!gProgramDataFolder->Exists())
        gProgramDataFolder->CreateAsFolder();
    if (writesPrefs && !writePrefs() && !plan.choosesStartUser)
        gStartUser = plan.user;   // memory keeps what the file holds
    if (plan.savesUserList)
        saveUserList();
}

bool App::Event_UnhandledException(const std::exception_ptr& error)
{
    Application::HandleUnhandled(error);
    return false;
}

void App::setMainWindowMaker(std::function<Window*()> maker)
{
    mainWindowMaker() = std::move(maker);
}

MainWindowHooks* App::mainHooks() const
{
    return dynamic_cast<MainWindowHooks*>(myMainW.data());
}

bool App::quitRequested()
{
    if (MainWindowHooks* main = mainHooks(); main && !main->mayQuit())
        return false;
    quit_(0);
    return true;
}

void App::setQuitHandler(std::function<void(int)> handler)
{
    quit_ = handler ? std::move(handler) : [](int status) { Quit(status); };
}

bool App::closeFoodLogs()
{
    using namespace windowOpenFlags;
    // Each window's own guard speaks when it refuses.
    if (gFoodLogWOpen && foodLogW && !foodLogW->Close())
        return false;
    if (gFoodLogSmlWOpen && foodLogSmlW && !foodLogSmlW->Close())
        return false;
    return true;
}

void App::closePreviousUsersWindows()
{
    using namespace windowOpenFlags;
    if (gFoodListWOpen && foodListW)
        foodListW->Close();
    if (gFoodLogWOpen && foodLogW)
        foodLogW->Close();
    if (gFoodLogSmlWOpen && foodLogSmlW)
        foodLogSmlW->Close();
    if (gEditCategoriesOpen && editCategories)
        editCategories->Close();
}

void App::showUserName()
{
    if (MainWindowHooks* main = mainHooks())
        main->showUserName(Globals::gWhichUser);
}

bool App::setCurrentUser(UserSwitch::Refusal* refusal)
{
    using namespace Globals;
    const CheckedFolder::OneAction once;   // the diary's folders checked once for the whole switch
    const std::string wanted = gWhichUser;
    const auto refuse = [this] {
        gWhichUser = loadedUser_;
        return false;
    };
    // A diary that cannot be opened leaves every window as it was; nothing is
    // made for it yet, so that a food log that will not close leaves nothing.
    if (!UserSwitch::mayOpen(wanted, refusal, UserSwitch::Folders::AsTheyAre))
        return refuse();
    // Unsaved food-log changes are never dropped: the food log windows close
    // through their guard before the store is replaced, or the switch stops.
    if (!closeFoodLogs())
        return refuse();
    if (MainWindowHooks* main = mainHooks())
        main->closeWeightWindows();
    if (!UserSwitch::loadUser(wanted, refusal))
        return refuse();
    loadedUser_ = wanted;
    showUserName();

    // A window's Close event may switch users itself (the category rename window
    // refreshes its manager that way). Whatever it loads, the user asked for here
    // is the one current at the end.
    for (int round = 0; round < 3; ++round) {
        closePreviousUsersWindows();
        if (loadedUser_ == wanted)
            break;
        gWhichUser = wanted;
        if (!UserSwitch::loadUser(wanted, refusal))
            return refuse();
        loadedUser_ = wanted;
        showUserName();
    }
    gWhichUser = wanted;
    return true;
}

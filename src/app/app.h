#pragma once
// The application object: references to the windows that exist at most once,
// the preferences and user list files, and the switch of the current user.
// Every window reaches it through the accessor App().
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <QPointer>

#include "platform/gui/window.h"
#include "store/diaryrights.h"
#include "store/userswitch.h"

class FolderItem;
class FolderLock;

// What the application object asks of the main window, which implements it.
// The application knows its windows only as Window: their classes sit above it.
class MainWindowHooks {
public:
    virtual ~MainWindowHooks() = default;
    // The unsaved-changes guard of quitting; false (after its message) refuses.
    virtual bool mayQuit() = 0;
    virtual void showUserName(const std::string& name) = 0;
    // Closes the weight window with its entry and chart windows: they work on
    // one user's weight year, so no user switch may leave them open.
    virtual void closeWeightWindows() = 0;
    // Shows the user manager modally, offering what `offer` allows, and
    // returns once it has closed: a start that cannot open its diary lets the
    // person choose or add another user.
    virtual void chooseAnotherUser(const DiaryRights::StartOffer& offer) = 0;
};

// The application object in the program's sense. The Qt application is the
// platform's Application (see startup.h): it hands its Open event here and
// catches every error that nothing else handles. Keeping the two apart lets
// every test program, which has its own QApplication, use App() too.
class App {
public:
    App();
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Window references: null until the code that makes the window stores it,
    // replaced (Window::MakeInto) when a new window of that kind is made. Windows
    // are not deleted on close, so a reference stays valid until it is replaced;
    // the application object frees the windows it still refers to.
    QPointer<Window> myMainW;
    QPointer<Window> foodListW;
    QPointer<Window> chooseUserW;
    bool chooseUserWOpen = false;
    QPointer<Window> foodLogW;
    QPointer<Window> calW;      // the calendar made last
    bool calWOpen = false;              // never set True
protected:
    // Scratch texts of readPrefs: fields 3 to 5 as read.
    std::string tempPersonal;
    std::string tempRandom;
    std::string tempWisdom;
public:
    QPointer<Window> myAboutW;
    QPointer<Window> prefW;
    QPointer<Window> foodLogSmlW;
    int32_t mainTop = 0;                // the main window's place after start-up;
    int32_t mainLeft = 0;               // the food log windows open at mainLeft + 50
    int32_t mainWidth = 0;
    QPointer<Window> editCategories;
    QPointer<Window> rearrangeCats;
    QPointer<Window> listFileW;
    QPointer<Window> manageCatsW;

    // Start-up: date, preferences, data folder, user list, first-run user,
    // main window, switch to the current user. First of all the data folder is
    // found (a link in its place followed once) and locked for this copy of the
    // program, until the application object goes; when it cannot be used, or
    // another running copy holds it, a message, then quitting, with no file
    // read or written and nothing in memory changed. Until the user is open,
    // files are only read: a start that cannot go on (a data folder it would
    // have to write and cannot, a user it cannot open) writes nothing before it
    // says so; the preferences and user list of a first run follow the user.
    // Where the diary the start would open is refused, the message says whose
    // the folder at fault is and what helps, and the user manager is then
    // handed what can be done there (DiaryRights::StartOffer): choosing
    // another user on the list whose diary can be opened, adding one (the
    // user list can be saved and a diary made in the data folder). A user
    // chosen or added there is the one the start goes on with; where the
    // refused user was the start-up user of the preferences, the person is
    // asked once whether the one chosen opens at start from now on ("No", the
    // answer that changes nothing, is the default). Where nothing can be done
    // the message says why for each way (each other listed user, adding),
    // and what helps (who may change which rights); there, and where the
    // person chooses none, the start ends as one that cannot go on (status 1)
    // with a message, having written nothing. The line on what the data
    // folder's lock misses is said once a diary is open, never at a start
    // that is refused.
    virtual void Event_Open();

    // An error that nothing else caught: its message, then the program ends
    // with a non-zero status (the platform's catch does the same).
    virtual bool Event_UnhandledException(const std::exception_ptr& error);
    // How the Open event makes the main window (made, menu bar, init). Set once
    // by the start-up code, which knows the window classes; kept across
    // application objects.
    static void setMainWindowMaker(std::function<Window*()> maker);
    // "Quit" from the menu and the main window's close box: through the main
    // window's unsaved-changes guard. True when the program is quitting.
    bool quitRequested();
    // How quitting ends the program (default: the platform's Quit(0)); tests
    // replace it.
    void setQuitHandler(std::function<void(int status)> handler);

    // Preferences file "kavora2010_Prefs". Both return false on failure, after
    // a message naming the file; a failed write keeps the old file, a refused
    // read leaves the variables as they were.
    bool writePrefs();
    bool readPrefs();
    // User list file "userList" in the data folder; same failure rules.
    bool readUserList();
    bool saveUserList();

    // Makes Globals::gWhichUser the current user: asks whether the user's
    // diary can be opened, closes the food log windows through their close
    // guard, loads the user's store, shows the name in the main window and
    // closes the windows of the previous user. Returns false, with gWhichUser
    // back on the loaded user, when the diary cannot be opened (the name is
    // not a valid user name, or one of its folders cannot take saves: a
    // message says which, whose it is and what helps) or a food log window
    // refused to close (its guard said so). The diary is asked about before
    // any window closes: a refused switch leaves the previous user's windows
    // as they were. Given `refusal`, why the user's diary could not be opened
    // is put there instead of in a message.
    bool setCurrentUser(UserSwitch::Refusal* refusal = nullptr);

    // The user whose store is loaded in Globals::gCurrentData ("" before the first switch).
    const std::string& loadedUser() const { return loadedUser_; }

    // Tests read the scratch texts of readPrefs.
    const std::string& scratchRandom() const { return tempRandom; }
    const std::string& scratchPersonal() const { return tempPersonal; }
    const std::string& scratchWisdom() const { return tempWisdom; }

private:
    struct StartPlan {
        std::string user;                 // the user this start opens
        bool choosesStartUser = false;    // none was set: this user becomes it
        bool firstRun = false;            // no user at all: "New User" is made
        bool writesPrefs = false;
        bool savesUserList = false;
    };
    bool openDataFolder();
    void sayWhatTheLockMisses() const;
    bool loadUserList(bool& madeFromStartUser);
    StartPlan planStart(bool userListMadeFromStartUser) const;
    bool dataFolderTakesTheStart(const StartPlan& plan);
    bool startOnAnotherUser(const std::string& user, const UserSwitch::Refusal& refusal);
    bool keepsChosenUserAtStart(const std::string& refused) const;
    void cannotStart(const std::string& message, int status);
    bool closeFoodLogs();
    void closePreviousUsersWindows();
    MainWindowHooks* mainHooks() const;
    void showUserName();
    std::function<void(int)> quit_;
    std::string loadedUser_;
    bool prefsRefused_ = false;      // the preferences file exists but was not read
    bool userListRefused_ = false;   // the user list file exists but was not read
    std::shared_ptr<FolderItem> dataFolder_;   // where the diary is, a link in its place followed
    std::unique_ptr<FolderLock> dataLock_;
    class App* previous_ = nullptr;   // current before this one was made
};

// The application object registered at start-up (made on first use when none was).
// One made while another is current (a test's second copy) is current until it
// goes; then the one before it is again.
class App& App();

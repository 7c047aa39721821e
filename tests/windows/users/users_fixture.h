/*
 * Sets up a temporary data folder, preferences folder and main window for the user windows, with
 * every message recorded. SetUp builds the folders under a temporary directory, points the special
 * folders and the folder globals at them, and writes the shared food lists, the user list (Ann and
 * Bob, Ann the start-up user) and the preferences. Only then does it make the main window and
 * switch to Ann. Any message raised by a switch fails it. The static helpers give the exact bytes
 * the user list file and the refusal messages are expected to hold.
 */
#pragma once
// The user windows over a real data folder: an application folder and a
// preferences folder in a temporary directory, users Ann and Bob on the user
// list, Ann current and the start-up user, the main window made, and every
// message recorded.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <string>
#include <pwd.h>
#include <unistd.h>
#include <vector>
#include "app/app.h"
#include "file_bytes.h"
#include "fixed_clock.h"
#include "common/globals.h"
#include "platform/core/date.h"
#include "seam_recorder.h"
#include "platform/core/folderitem.h"
#include "startup/startup.h"
#include "store/userdata.h"
#include "food_builder.h"
#include "window_test_support.h"
#include "windows/main/main.h"
#include "ui_main.h"

class UsersWindowTest : public ::testing::Test {
protected:
    // Holds every folder and file this fixture makes; QTemporaryDir removes it when the fixture is
    // destroyed.
    QTemporaryDir root;
    QString dataDir, prefsDir;
    Seam::Recorder* rec = nullptr;
    Main* main = nullptr;

    void SetUp() override
    {
        // A failed ASSERT in SetUp returns at once, so nothing below runs without the temporary
        // directory.
        ASSERT_TRUE(root.isValid());
        const QString appDir = root.path() + "/Kavora";
        dataDir = appDir + "/kavora Data";
        prefsDir = root.path() + "/config";
        QDir().mkpath(dataDir + "/programData");
        QDir().mkpath(prefsDir);
        SpecialFolder::SetApplicationFolder(appDir);
        SpecialFolder::SetPreferences(prefsDir);
        TestSupport::setClockToMarch15();
        Globals::resetToFirstValues();
        // Destroys the object App() returned, so no state from an earlier test carries into this
        // one; TearDown does the same.
        delete &App();
        InstallMainWindowMaker();
        rec = &Seam::Record();
        // These globals must name the same folders just made on disk: appDir, then "kavora Data",
        // then "programData".
        Globals::gAppFolder = SpecialFolder::ApplicationFolder();
        Globals::gDataFolder = Globals::gAppFolder->Child("kavora Data");
        Globals::gProgramDataFolder = Globals::gDataFolder->Child("programData");
        // Small default lists, copied to every new user.
        const std::vector<foodItemPtr> foods{nullptr, TestSupport::Food("Rice").kcal(200).measure("cup").size(1, 0, "0")};
        ASSERT_TRUE(saveFoodListFile(*Globals::gProgramDataFolder->Child("baseList"), foods, 1));
        ASSERT_TRUE(saveFoodListFile(*Globals::gProgramDataFolder->Child("favoritesList"), foods, 1));
        setUsers({"Ann", "Bob"});
        Globals::gStartUser = "Ann";
        ASSERT_TRUE(App().saveUserList());
        ASSERT_TRUE(App().writePrefs());
        // The main window is made only after the user list and preferences are on disk.
        main = Window::Make<Main>();
        App().myMainW = main;
        switchTo("Ann");
    }

    void TearDown() override
    {
        TestSupport::tearDownWindows();
        delete &App();
    }

    // Slot 0 of gUserName is an empty string and the names start at index 1, while gUserCount
    // counts only the names; {"Ann", "Bob"} gives {"", "Ann", "Bob"} and a count of 2.
    static void setUsers(const std::vector<std::string>& names)
    {
        Globals::gUserName.assign(1, std::string());
        Globals::gUserName.insert(Globals::gUserName.end(), names.begin(), names.end());
        Globals::gUserCount = static_cast<int32_t>(names.size());
    }

    void switchTo(const std::string& name)
    {
        Globals::gWhichUser = name;
        // ASSERT in a helper returns only from the helper, so a caller goes on after a failed
        // switch.
        ASSERT_TRUE(App().setCurrentUser());
        ASSERT_EQ(rec->messages, std::vector<std::string>{});
    }

    std::string shownUser() const { return main->ui->userNameST->text().toStdString(); }
    // For "Ann" this gives dataDir + "/Ann's Data".
    QString folder(const std::string& name) const { return dataDir + "/" + QString::fromStdString(name) + "'s Data"; }
    QString userListFile() const { return dataDir + "/userList"; }
    QString prefsFile() const { return prefsDir + "/kavora2010_Prefs"; }

    static std::string bytes(const QString& path) { return TestSupport::fileBytes(path); }
    // Whose a refused diary of the person's own is, as every refusal says it.
    static std::string yourDiary(const std::string& user)
    {
        // getpwuid can return null, and then the account is named by its number instead.
        const passwd* account = ::getpwuid(::geteuid());
        return "The diary of \"" + user + "\" is your own (" +
               (account ? "the account \"" + std::string(account->pw_name) + "\""
                        : "the account with number " + std::to_string(::geteuid())) +
               ").";
    }
    // A one-byte length, then the characters: "Ann" gives 0x03 'A' 'n' 'n'. Only lengths up to 255
    // fit in that byte.
    static std::string pstr(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }
    // The user list file for these names.
    static std::string listBytes(const std::vector<std::string>& names)
    {
        // A zero byte, then the count in one byte, then each name with its length first; {"Ann",
        // "Bob"} gives 00 02 03 Ann 03 Bob.
        std::string b{'\0', static_cast<char>(names.size())};
        for (const std::string& n : names)
            b += pstr(n);
        return b;
    }
};

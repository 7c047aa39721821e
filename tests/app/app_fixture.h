#pragma once
// A fresh application object over temporary application and preferences
// folders, a fixed clock (15 March 2010) and recorded message boxes.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/app.h"
#include "file_bytes.h"
#include "common/globals.h"
#include "platform/core/date.h"
#include "platform/core/dialogs.h"
#include "seam_recorder.h"
#include "platform/core/folderitem.h"
#include "startup/startup.h"
#include "store/userdata.h"
#include "file_bytes.h"
#include "food_builder.h"

class AppFixture : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString appDir, prefsDir, dataDir;
    Seam::Recorder* rec = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        appDir = root.path() + "/Kavora";
        prefsDir = root.path() + "/config";
        dataDir = appDir + "/kavora Data";
        QDir().mkpath(appDir);
        QDir().mkpath(prefsDir);
        SpecialFolder::SetApplicationFolder(appDir);
        SpecialFolder::SetPreferences(prefsDir);
        Date::SetClock([] { return Date::Fields{2010, 3, 15, 10, 30, 0}; });
        Globals::resetToFirstValues();
        delete &App();   // the next call of App() makes a fresh one
        InstallMainWindowMaker();
        App().setQuitHandler([this](int status) { quits.push_back(status); });
        rec = &Seam::Record();
    }

    void TearDown() override
    {
        delete &App();
        Globals::resetToFirstValues();
        Seam::Reset();
        Date::SetClock(nullptr);
    }

    // The data folder and program data folder, as the Open event leaves them.
    void makeDataFolder()
    {
        QDir().mkpath(dataDir + "/programData");
        Globals::gAppFolder = SpecialFolder::ApplicationFolder();
        Globals::gDataFolder = Globals::gAppFolder->Child("kavora Data");
        Globals::gProgramDataFolder = Globals::gDataFolder->Child("programData");
    }

    // Small default food lists in programData.
    void makeDefaults()
    {
        std::vector<foodItemPtr> base(1), favorites(1);
        for (int i = 1; i <= 3; ++i) {
            const foodItemPtr f = TestSupport::Food("food " + std::to_string(i)).measure("cup").size(0, 0, "0")
                                      .kcal(100 * i).category(i);
            base.push_back(f);
            if (i == 2)
                favorites.push_back(f);
        }
        ASSERT_TRUE(saveFoodListFile(*Globals::gProgramDataFolder->Child("baseList"), base, 3));
        ASSERT_TRUE(saveFoodListFile(*Globals::gProgramDataFolder->Child("favoritesList"), favorites, 1));
    }

    // Loads `name` as the current user.
    void switchTo(const std::string& name)
    {
        Globals::gWhichUser = name;
        ASSERT_TRUE(App().setCurrentUser());
        ASSERT_EQ(Globals::gWhichUser, name);
    }

    static std::string bytes(const QString& path) { return TestSupport::fileBytes(path); }
    static void writeBytes(const QString& path, const std::string& data) { TestSupport::writeFileBytes(path, data); }
    static ino_t inode(const QString& path) { return TestSupport::fileInode(path); }

    static bool exists(const QString& path) { return QFileInfo::exists(path); }

    // Every path below `dir`, relative to it.
    static std::set<std::string> tree(const QString& dir)
    {
        std::set<std::string> paths;
        QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.insert(QDir(dir).relativeFilePath(it.next()).toStdString());
        return paths;
    }

    // Every path below `dir` with its content (folders empty), and each file's inode.
    static std::map<std::string, std::pair<std::string, ino_t>> snapshot(const QString& dir)
    {
        std::map<std::string, std::pair<std::string, ino_t>> all;
        QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const bool file = QFileInfo(path).isFile();
            all[QDir(dir).relativeFilePath(path).toStdString()] = {file ? TestSupport::fileBytes(path) : std::string(),
                                                                    TestSupport::fileInode(path)};
        }
        return all;
    }

    // A second application object started while the current one runs, over
    // `appFolder` when given: whether it made its main window, and the statuses
    // it quit with. What it prints on standard error is not kept. Once it has
    // gone, the first is the application object again.
    struct SecondCopy {
        bool ran = false;
        std::vector<int> quits;
    };
    SecondCopy startSecondCopy(const QString& appFolder = {})
    {
        if (!appFolder.isEmpty())
            SpecialFolder::SetApplicationFolder(appFolder);
        SecondCopy result;
        const class App* first = &App();
        auto* second = new class App;   // App() now answers for it
        second->setQuitHandler([&result](int status) { result.quits.push_back(status); });
        ::testing::internal::CaptureStderr();
        second->Event_Open();
        ::testing::internal::GetCapturedStderr();
        result.ran = static_cast<bool>(second->myMainW);
        delete second;
        EXPECT_EQ(&App(), first);
        return result;
    }

    // Starts the program, which must end as a start that cannot open its user
    // does: `message` once, in a box and as one line on standard error (after
    // `saidFirst`, what the data folder's lock misses), status 1, and no main
    // window shown.
    void expectStartEndsSaying(const std::string& message, const std::string& saidFirst = {})
    {
        ::testing::internal::CaptureStderr();
        App().Event_Open();
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(rec->messages, std::vector<std::string>{message});
        std::string line = message;
        std::replace(line.begin(), line.end(), '\r', ' ');
        EXPECT_EQ(printed, saidFirst + "kavora: " + line + "\n");
        EXPECT_EQ(quits, std::vector<int>{1});
        ASSERT_TRUE(App().myMainW);
        EXPECT_FALSE(App().myMainW->isVisible());
    }

    static constexpr char kAlreadyRunning[] = "Kavora is already running for this data folder.\r"
                                              "Only one copy can use a diary at a time; this one will quit.";

    static std::string pstr(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

    std::string prefsPath() const { return (prefsDir + "/kavora2010_Prefs").toStdString(); }
    QString prefsFile() const { return prefsDir + "/kavora2010_Prefs"; }
    QString userListFile() const { return dataDir + "/userList"; }

    std::vector<int> quits;
};

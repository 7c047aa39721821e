#pragma once
// kavora-export run as a person runs it: the built program copied into an
// application folder of the suite's own (it reads the "kavora Data" beside
// itself), a diary made there by the store's own code, the preferences in a
// configuration folder of the test's own, and the table read back by a real
// CSV reader (Python's csv module). Every run checks that the application
// folder and the preferences are afterwards exactly as before: the program
// never writes the diary.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/globals.h"
#include "command_run.h"
#include "common/records.h"
#include "food_builder.h"
#include "leftovers.h"
#include "platform/core/folderitem.h"
#include "platform/core/text.h"
#include "seam_recorder.h"
#include "store/installation.h"
#include "store/userdata.h"

namespace ExportTesting {

using Rows = std::vector<std::vector<std::string>>;

using TestSupport::Ending;

// Each entry below a folder with what tells a change: its kind and rights,
// size and the times of its last change (reading changes neither).
using TreeState = std::map<std::string, std::string>;

inline TreeState treeState(const QString& root)
{
    TreeState state;
    TestSupport::walkTree(root.toStdString(), {}, [&](const std::string& entry) {
        struct stat st {};
        const std::string path = root.toStdString() + "/" + entry;
        if (::lstat(path.c_str(), &st) != 0)
            return false;
        state[entry] = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                       std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
                       std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
        return true;
    });
    return state;
}

class ExportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        appDir = new QTemporaryDir;
        ASSERT_TRUE(appDir->isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(KAVORA_EXPORT_EXECUTABLE), program()));
    }
    static void TearDownTestSuite()
    {
        delete appDir;
        appDir = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(prefsDir.isValid());
        Globals::resetToFirstValues();
        SpecialFolder::SetPreferences(prefsDir.path());
        rec = &Seam::Record();
        ASSERT_TRUE(QDir().mkpath(dataPath()));
    }

    void TearDown() override
    {
        // A link in its place goes, never what it leads to.
        if (QFileInfo(dataPath()).isSymLink())
            QFile::remove(dataPath());
        else
            QDir(dataPath()).removeRecursively();
        SpecialFolder::SetPreferences(QString());
        Seam::Reset();
        Globals::resetToFirstValues();
    }

    static QString program() { return appDir->path() + "/kavora-export"; }
    static QString dataPath() { return appDir->path() + "/kavora Data"; }
    static QString userPath(const std::string& user) { return dataPath() + "/" + DecodeBytes(user) + "'s Data"; }

    // The users of the user list, as the program saves it.
    static void listUsers(const std::vector<std::string>& names)
    {
        std::vector<std::string> list{""};
        list.insert(list.end(), names.begin(), names.end());
        ASSERT_TRUE(Installation::saveUserList(*FolderItem(dataPath()).Child("userList"), list,
                                               static_cast<int32_t>(names.size())));
    }
    // The start-up user in the preferences, as the program saves them.
    void setStartUser(const std::string& name)
    {
        ASSERT_TRUE(Installation::writePrefs(*Installation::prefsFile(true), {name, "", "true", "false", "true"}));
    }

    // A store of `user`'s `year`, empty, with the Globals pointed at its
    // folders (made when missing) as a user switch points them.
    static userData& openYear(const std::string& user, int year)
    {
        using namespace Globals;
        gDataFolder = FolderItem::FromPath(dataPath());
        EXPECT_TRUE(QDir().mkpath(userPath(user) + "/" + QString::number(year)));
        gUserFolder = gDataFolder->Child(user + "'s Data");
        gUserCategoriesF = gUserFolder->Child("categoryNames");
        if (!gCurrentData)
            gCurrentData = std::make_shared<userData>();
        gCurrentData->init();
        gCurrentData->changeYear(year);
        gCurrentData->changeWeightYear(year);
        return *gCurrentData;
    }
    // Logs `food` on a day of the store's year.
    static void log(int month, int day, const std::string& meal, const foodItemPtr& food)
    {
        Globals::gCurrentData->addFoodLogItem(food, meal, day, month);
    }
    static void weigh(int month, int day, int32_t pounds)
    {
        Globals::gCurrentData->WtLog[static_cast<size_t>(month)]->theDay[static_cast<size_t>(day)] = pounds;
    }
    // Saves these months of both logs of the store's year.
    static void saveMonths(std::initializer_list<int> months)
    {
        for (int m : months) {
            EXPECT_TRUE(Globals::gCurrentData->saveFoodLogMonth(m));
            EXPECT_TRUE(Globals::gCurrentData->saveWtLogMonth(m));
        }
    }
    // The user's own categories, by id, shown in id order.
    static void saveCategories(const std::vector<std::string>& names)
    {
        Globals::gCategoryCount = static_cast<int32_t>(names.size());
        Globals::gCategory = names;
        Globals::gCategory.emplace_back();
        Globals::gCatOrder.clear();
        for (int32_t i = 0; i < Globals::gCategoryCount; ++i)
            Globals::gCatOrder.push_back(i);
        ASSERT_TRUE(Globals::gCurrentData->saveCategories());
    }

    // Runs the copied program with these arguments, the test's preferences
    // and no display at all; the folders it reads must be unchanged after it.
    // `inChild`, when given, runs in the new process before the program
    // (a limit of its own).
    Ending run(const QStringList& args, const QProcessEnvironment& extra = {}, const QString& outputFile = {},
               const std::function<void()>& inChild = {})
    {
        const TreeState before = treeState(appDir->path()), prefsBefore = treeState(prefsDir.path());
        // It needs no display: none is given, and a platform that needs one is asked for.
        QProcessEnvironment env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const QString& key : extra.keys())
            env.insert(key, extra.value(key));
        const Ending r = TestSupport::runCommand(program(), args, prefsDir.path(), env, outputFile, inChild);
        if (r.status < 0)   // it did not end
            return r;
        EXPECT_EQ(treeState(appDir->path()), before) << "the application folder changed";
        EXPECT_EQ(treeState(prefsDir.path()), prefsBefore) << "the preferences changed";
        return r;
    }

    // The table as Python's csv module reads it (strict: a quoting fault
    // fails), every row a list of fields. Skips without python3.
    static Rows readCsv(const std::string& bytes)
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            ADD_FAILURE() << "python3 is not installed (scripts/deps.sh installs it)";
            return {};
        }
        QProcess p;
        p.start(python, {QStringLiteral("-c"),
                         QStringLiteral("import csv, io, json, sys\n"
                                        "text = sys.stdin.buffer.read().decode('utf-8')\n"
                                        "print(json.dumps(list(csv.reader(io.StringIO(text, newline=''), "
                                        "strict=True))))\n")});
        p.write(bytes.data(), static_cast<qint64>(bytes.size()));
        p.closeWriteChannel();
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        Rows rows;
        for (const QJsonValue& row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
            rows.emplace_back();
            for (const QJsonValue& field : row.toArray())
                rows.back().push_back(field.toString().toStdString());
        }
        return rows;
    }

    static QTemporaryDir* appDir;
    QTemporaryDir prefsDir;
    Seam::Recorder* rec = nullptr;
};

inline QTemporaryDir* ExportTest::appDir = nullptr;

}

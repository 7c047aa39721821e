// People keep copies of their files beside them, under names of their own. No
// save of the program ever touches one of them; a save clears only the hidden,
// marked temporary files that an interrupted save of the same file left.
#include "app_fixture.h"

#include <functional>
#include <map>

namespace {

struct SavedFile {
    const char* name;
    const char* path;   // below the application folder's parent
    std::function<bool()> save;
};

userData& store() { return *Globals::gCurrentData; }

const SavedFile kSavedFiles[] = {
    {"base list", "Kavora/kavora Data/New User's Data/baseList", [] { return store().saveDB("base"); }},
    {"favorites list", "Kavora/kavora Data/New User's Data/favoritesList",
     [] { return store().saveDB("favorites"); }},
    {"category file", "Kavora/kavora Data/New User's Data/categoryNames", [] { return store().saveCategories(); }},
    {"food log month", "Kavora/kavora Data/New User's Data/2010/foodLog3",
     [] { return store().saveFoodLogMonth(3); }},
    {"weight month", "Kavora/kavora Data/New User's Data/2010/wtLog3", [] {
         store().WtLog[3]->theDay[15] = 150;
         return store().saveWtLogMonth(3);
     }},
    {"user list", "Kavora/kavora Data/userList", [] { return App().saveUserList(); }},
    {"preferences", "config/kavora2010_Prefs", [] { return App().writePrefs(); }},
};

// The person's own files beside `file`; the older form of the program's
// temporary name is among them, as it is a name a person may give too.
QStringList ownFilesBeside(const QString& file)
{
    const QString dir = QFileInfo(file).absolutePath() + "/", name = QFileInfo(file).fileName();
    return {dir + name + ".backup", dir + name + ".BACKUP", dir + name + ".before", dir + name + ".orig",
            dir + "." + name + ".backup", dir + name + ".QwErTy"};
}

QString leftoverOf(const QString& file)
{
    return QFileInfo(file).absolutePath() + "/." + QFileInfo(file).fileName() + ".QwErTy.kavora-save";
}

}

// Every kind of data file, saved as the program saves it, the first save of
// the run included, beside a person's backups: all of them stay byte for
// byte, and only a real leftover of an interrupted save goes.
TEST_F(AppFixture, SavesKeepThePersonsOwnFilesAndClearOnlyTheirLeftovers)
{
    makeDataFolder();
    makeDefaults();
    QDir().mkpath(dataDir + "/New User's Data/2010");
    std::map<QString, std::string> own;
    for (const SavedFile& f : kSavedFiles) {
        const QString file = root.path() + "/" + f.path;
        for (const QString& copy : ownFilesBeside(file)) {
            own[copy] = "kept by hand: " + copy.toStdString();
            writeBytes(copy, own[copy]);
        }
        writeBytes(leftoverOf(file), "cut short by a kill");
    }

    App().Event_Open();   // the first run saves the preferences and the user list
    ASSERT_TRUE(App().myMainW);
    ASSERT_EQ(App().loadedUser(), "New User");
    for (const SavedFile& f : kSavedFiles) {
        const QString file = root.path() + "/" + f.path;
        EXPECT_TRUE(f.save()) << f.name;
        EXPECT_TRUE(QFileInfo(file).isFile()) << f.name;
        EXPECT_FALSE(exists(leftoverOf(file))) << f.name;
    }
    for (const auto& [copy, content] : own)
        EXPECT_EQ(bytes(copy), content) << copy.toStdString();
    EXPECT_TRUE(rec->messages.empty());
}

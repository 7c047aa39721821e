// What kavora-export refuses and how: a question it cannot answer writes
// nothing and says what is wrong in one line (status 2); a damaged or hostile
// file of the diary is said in one line naming it and left out, and the rest
// is written (status 1). Throughout, nothing of the diary changes.
#include "export_fixture.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include "platform/core/folderlock.h"

using namespace ExportTesting;
using TestSupport::Food;

namespace {

class ExportRefusals : public ExportTest {
protected:
    // Ann's diary of March 2010 and Bob's, and both on the list.
    void makeTwoDiaries()
    {
        for (const char* user : {"Ann", "Bob"}) {
            openYear(user, 2010);
            log(3, 15, "morning", Food("Toast").kcal(100));
            saveMonths({3});
        }
        listUsers({"Ann", "Bob"});
    }

    QString outputPath() const { return outDir.path() + "/diary.csv"; }
    QTemporaryDir outDir;
};

const char kOldTable[] = "an older table\r\n";

}

// Every question it cannot answer: one line on standard error that says what
// is wrong, nothing on standard output, status 2; a file named for the output
// keeps what it held, and nothing else appears beside it.
TEST_F(ExportRefusals, AWrongQuestionWritesNothing)
{
    makeTwoDiaries();
    setStartUser("Ann");
    {
        QFile old(outputPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(kOldTable);
    }
    const QString output = outputPath();
    const struct {
        QStringList args;
        const char* said;   // a part of the line
    } cases[] = {
        {{"--user", "Carl"}, "There is no user \"Carl\" in the data folder"},
        {{"--user", "Carl"}, "its users are \"Ann\", \"Bob\"."},
        {{"--user", "../Ann"}, "There is no user \"../Ann\""},
        {{"--from", "2010-02-30"}, "--from \"2010-02-30\" is not a date: write it as YYYY-MM-DD"},
        {{"--to", "2010-3-5"}, "--to \"2010-3-5\" is not a date"},
        {{"--from", "yesterday"}, "--from \"yesterday\" is not a date"},
        {{"--from", "2010-03-16", "--to", "2010-03-15"}, "--from 2010-03-16 is after --to 2010-03-15"},
        {{"--colour"}, "Unknown option 'colour'."},
        {{"--from"}, "Missing value after '--from'."},
        {{"diary.csv"}, "\"diary.csv\" is no option"},
        {{"--output", outDir.path() + "/no folder/diary.csv"}, "could not be written"},
        {{"--output", outDir.path()}, "could not be written"},
        {{"--output", dataPath() + "/Ann's Data/2010/foodLog3"}, "lies in the data folder, which kavora-export "
                                                                 "never writes"},
        {{"--output", dataPath() + "/copy.csv"}, "lies in the data folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const TreeState outBefore = treeState(outDir.path());
        // The case's own --output, given last, is the one taken.
        QStringList args{"--output", output};
        args += c.args;
        const Ending r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        const std::vector<std::string> lines = r.errLines();
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_EQ(lines[0].rfind("kavora-export: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
        EXPECT_EQ(treeState(outDir.path()), outBefore);
    }
    QFile old(outputPath());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll().toStdString(), kOldTable);
}

// Which diary, when it cannot be told: several users and no start-up user,
// none at all, no data folder, a data folder link that leads nowhere, a
// user's folder that is a link. Nothing is made where nothing was.
TEST_F(ExportRefusals, NoDiaryToTell)
{
    makeTwoDiaries();
    const Ending several = run({});
    EXPECT_EQ(several.status, 2);
    EXPECT_NE(several.err.find("Several users keep a diary in the data folder \"" + dataPath().toStdString() +
                               "\" and no start-up user is set: name one with --user (\"Ann\", \"Bob\")."),
              std::string::npos)
        << several.err;

    QFile::remove(dataPath() + "/userList");
    const Ending none = run({});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("There is no user in the data folder"), std::string::npos) << none.err;

    // A user's folder that is a link is never entered.
    listUsers({"Ann", "Bob"});
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().rename(userPath("Bob"), elsewhere.path() + "/Bob"));
    ASSERT_TRUE(QFile::link(elsewhere.path() + "/Bob", userPath("Bob")));
    const Ending linked = run({"--user", "Bob"});
    EXPECT_EQ(linked.status, 2);
    EXPECT_NE(linked.err.find("Bob's Data\" is a link to another place, and links are never followed."),
              std::string::npos)
        << linked.err;

    ASSERT_TRUE(QDir(dataPath()).removeRecursively());
    const Ending missing = run({"--user", "Ann"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "kavora-export: The data folder \"" + dataPath().toStdString() + "\" cannot be read: it does not exist.\n");
    EXPECT_FALSE(QFileInfo::exists(dataPath()));

    ASSERT_TRUE(QFile::link(appDir->path() + "/moved away", dataPath()));
    const Ending nowhere = run({"--user", "Ann"});
    EXPECT_EQ(nowhere.status, 2);
    EXPECT_NE(nowhere.err.find("cannot be read: it is a link that leads nowhere."), std::string::npos)
        << nowhere.err;
    EXPECT_FALSE(QFileInfo::exists(appDir->path() + "/moved away"));
    QFile::remove(dataPath());
}

// A diary moved to another disk, with a link in its place, is read where the
// link leads, as the program reads it; a user without a category file shows
// the built-in names, and nothing is written there either.
TEST_F(ExportRefusals, AMovedDiaryIsFollowed)
{
    makeTwoDiaries();
    QTemporaryDir disk;
    ASSERT_TRUE(QDir().rename(dataPath(), disk.path() + "/kavora Data"));
    ASSERT_TRUE(QFile::link(disk.path() + "/kavora Data", dataPath()));
    const TreeState before = treeState(disk.path());
    const Ending r = run({"--user", "Bob", "--foods"});
    EXPECT_EQ(r.status, 0) << r.err;
    // No category file: the built-in names, and none is saved.
    EXPECT_NE(r.out.find("2010-03-15,morning,Toast,Fruits / Fresh,1,"), std::string::npos) << r.out;
    EXPECT_EQ(treeState(disk.path()), before);
    QFile::remove(dataPath());
}

// Damaged and hostile files: each is said in one line that names it and why,
// with what is left out; every other month is written, to a file as to
// standard output, and the status is 1.
TEST_F(ExportRefusals, DamagedFilesAreSaidAndLeftOut)
{
    openYear("Ann", 2010);
    saveCategories({"Breads"});
    for (int m : {1, 2, 3, 4, 5, 6}) {
        log(m, 10, "midday", Food("Soup").kcal(100 + m).category(0));
        weigh(m, 11, 150 + m);
    }
    saveMonths({1, 2, 3, 4, 5, 6});
    openYear("Ann", 2011);
    log(1, 1, "snack", Food("Nuts").kcal(7));
    saveMonths({1});
    listUsers({"Ann"});
    const QString year = userPath("Ann") + "/2010";
    ASSERT_TRUE(QFile::resize(year + "/foodLog2", QFileInfo(year + "/foodLog2").size() - 1));   // cut short
    ASSERT_TRUE(QFile::resize(year + "/wtLog3", 10));                                            // cut short
    ASSERT_TRUE(QFile::remove(year + "/foodLog4"));
    ASSERT_EQ(::mkfifo((year + "/foodLog4").toLocal8Bit().constData(), 0600), 0);               // never waited on
    ASSERT_TRUE(QFile::rename(year + "/foodLog5", appDir->path() + "/foodLog5 elsewhere"));
    ASSERT_TRUE(QFile::link(appDir->path() + "/foodLog5 elsewhere", year + "/foodLog5"));       // never followed
    // A year that is no folder.
    QFile notAFolder(userPath("Ann") + "/2012");
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();

    const Ending days = run({});
    EXPECT_EQ(days.status, 1);
    const std::string y = year.toStdString();
    EXPECT_EQ(days.errLines(), (std::vector<std::string>{
        "kavora-export: The file \"" + y + "/foodLog2\" is damaged or incomplete and was not read. "
        "The food log of February 2010 is left out.",
        "kavora-export: The file \"" + y + "/wtLog3\" is damaged or incomplete and was not read. "
        "The weights of March 2010 are left out.",
        "kavora-export: The file \"" + y + "/foodLog4\" could not be read: it is not a regular file. "
        "The food log of April 2010 is left out.",
        "kavora-export: The file \"" + y + "/foodLog5\" could not be read: it is a link, and links are never "
        "followed. The food log of May 2010 is left out.",
        "kavora-export: The folder \"" + userPath("Ann").toStdString() + "/2012\" cannot be used: something that is "
        "not a folder has its name. The diary of 2012 is left out.",
    }));
    const Rows rows = readCsv(days.out);
    std::vector<std::string> shown;
    for (size_t i = 1; i < rows.size(); ++i)
        shown.push_back(rows[i][0] + " " + rows[i][1] + " " + rows[i][10]);
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "2010-01-10 101 ", "2010-01-11 0 151",
                         "2010-02-11 0 152",   // the weight stays
                         "2010-03-10 103 ",    // the food stays
                         "2010-04-11 0 154", "2010-05-11 0 155", "2010-06-10 106 ", "2010-06-11 0 156",
                         "2011-01-01 7 "}));

    // The foods to a file: written whole all the same, the same lines said;
    // a damaged category file leaves the built-in names.
    QFile categories(userPath("Ann") + "/categoryNames");
    ASSERT_TRUE(categories.open(QIODevice::WriteOnly));
    categories.write("\x7F\xFF");
    categories.close();
    const QString output = outDir.path() + "/foods.csv";
    const Ending foods = run({"--foods", "--output", output});
    EXPECT_EQ(foods.status, 1);
    EXPECT_EQ(foods.out, "");
    const std::vector<std::string> lines = foods.errLines();
    ASSERT_EQ(lines.size(), 5u) << foods.err;   // the weights are not read for the foods
    EXPECT_EQ(lines[0], "kavora-export: The file \"" + userPath("Ann").toStdString() +
                            "/categoryNames\" is damaged or incomplete and was not read. "
                            "The built-in category names are used instead.");
    QFile written(output);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const Rows foodRows = readCsv(written.readAll().toStdString());
    ASSERT_EQ(foodRows.size(), 5u);
    EXPECT_EQ(foodRows[1], (std::vector<std::string>{"2010-01-10", "midday", "Soup", "Fruits / Fresh", "1", "0", "",
                                                     "101", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(foodRows[2][0], "2010-03-10");
    EXPECT_EQ(foodRows[4][0], "2011-01-01");
    QFile::remove(appDir->path() + "/foodLog5 elsewhere");
}

// A damaged user list or preferences file is said and passed over, as the
// program passes over it: a diary on disk is still found by its user's name,
// and the status says that something was left out.
TEST_F(ExportRefusals, ADamagedUserListOrPreferencesFileIsSaid)
{
    makeTwoDiaries();
    QFile list(dataPath() + "/userList");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("\x00\x05\x03Ann");
    list.close();
    QFile prefs(prefsDir.path() + "/kavora2010_Prefs");
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write("\x03Bob");
    prefs.close();

    const Ending r = run({"--user", "Bob"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errLines(), (std::vector<std::string>{
        "kavora-export: The file \"" + prefs.fileName().toStdString() + "\" is damaged or incomplete and was not read.",
        "kavora-export: The file \"" + list.fileName().toStdString() + "\" is damaged or incomplete and was not read.",
    }));
    EXPECT_NE(r.out.find("\r\n2010-03-15,100,"), std::string::npos) << r.out;

    const Ending unknown = run({"--user", "Carl"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.errLines().size(), 3u) << unknown.err;
    EXPECT_NE(unknown.err.find("There is no user \"Carl\""), std::string::npos) << unknown.err;
}

// It runs beside the program: the data folder's lock, held as a running copy
// holds it, stops nothing, and the tables are written all the same.
TEST_F(ExportRefusals, RunsWhileTheProgramRuns)
{
    makeTwoDiaries();
    const FolderLock lock{FolderItem(dataPath())};
    ASSERT_NE(lock.outcome(), FolderLock::Outcome::HeldElsewhere);
    const Ending r = run({"--user", "Ann"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\r\n2010-03-15,100,"), std::string::npos) << r.out;
}

// Standard output that cannot take the table: said with the system's reason,
// status 2.
TEST_F(ExportRefusals, StandardOutputThatCannotBeWritten)
{
    if (!QFileInfo(QStringLiteral("/dev/full")).exists())
        GTEST_SKIP() << "this system has no /dev/full";
    makeTwoDiaries();
    const Ending r = run({"--user", "Ann"}, {}, QStringLiteral("/dev/full"));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("kavora-export: The standard output could not be written: ") + std::strerror(ENOSPC) +
                         ".\n");
}

// --help and --version answer on standard output and read nothing.
TEST_F(ExportRefusals, HelpAndVersion)
{
    const Ending help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--user <NAME>", "--from <YYYY-MM-DD>", "--to <YYYY-MM-DD>", "--foods",
                               "--output <FILE>", "--version", "Exit status: 0"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option << "\n" << help.out;
    const Ending version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "kavora-export 1.0\n");
}

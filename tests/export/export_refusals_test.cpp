// What kavora-export refuses and how: a question it cannot answer writes
// nothing and says what is wrong in one line (status 2); a damaged or hostile
// file of the diary is said in one line naming it and left out, and the rest
// is written (status 1). Throughout, nothing of the diary changes.
#include "export_fixture.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include "platform/core/folderlock.h"
#include "shell_paste.h"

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
        {{"--user", ""}, "--user \"\" names no user: give a user's name, or leave --user out for the start-up user."},
        // A name is shown on the one line, its control characters escaped.
        {{"--user", "Ca\nrl\x1B[2J\t\xC2\x9B"}, "There is no user \"Ca\\nrl\\x1B[2J\\t\\u009B\" in"},
        {{"--from", "2010-02-30"}, "--from \"2010-02-30\" is not a date: February 2010 has no day 30."},
        {{"--to", "2010-13-01"}, "--to \"2010-13-01\" is not a date: a year has no month 13."},
        {{"--to", "0000-01-01"}, "--to \"0000-01-01\" is not a date: the years begin with 1."},
        {{"--to", "2010-3-5"}, "--to \"2010-3-5\" is not a date: write it as YYYY-MM-DD, as in 2010-03-15."},
        {{"--from", "yesterday"}, "--from \"yesterday\" is not a date"},
        {{"--from", "2010-03-16", "--to", "2010-03-15"}, "--from 2010-03-16 is after --to 2010-03-15"},
        {{"--colour"}, "Unknown option 'colour'."},
        {{"--from"}, "Missing value after '--from'."},
        {{"diary.csv"}, "\"diary.csv\" is no option"},
        {{"--output", outDir.path() + "/no folder/diary.csv"}, "could not be saved: it could not be created ("},
        {{"--output", outDir.path()}, "could not be saved"},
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
// with what it costs the table; every other month is written, to a file as to
// standard output, and the status is 1. In the daily table every day of a
// month not read whole is written, what was not read left empty and said in
// the row's note.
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

    const Ending days = run({"--to", "2012-01-03"});
    EXPECT_EQ(days.status, 1);
    const std::string y = year.toStdString();
    EXPECT_EQ(days.errLines(), (std::vector<std::string>{
        "kavora-export: The file \"" + y + "/foodLog2\" is damaged or incomplete and was not read. "
        "The days of February 2010 are written without their food.",
        "kavora-export: The file \"" + y + "/wtLog3\" is damaged or incomplete and was not read. "
        "The days of March 2010 are written without their weights.",
        "kavora-export: The file \"" + y + "/foodLog4\" could not be read: it is not a regular file. "
        "The days of April 2010 are written without their food.",
        "kavora-export: The file \"" + y + "/foodLog5\" could not be read: it is a link, and links are never "
        "followed. The days of May 2010 are written without their food.",
        "kavora-export: The folder \"" + userPath("Ann").toStdString() + "/2012\" cannot be used: something that is "
        "not a folder has its name. The days of 2012 are written without their food and weights.",
    }));
    const Rows rows = readCsv(days.out);
    // The days read whole, as they were.
    std::vector<std::string> shown;
    // The days of each month not read whole: all of them, each with the month's note.
    std::map<std::string, std::pair<int, std::string>> unread;
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 12u);
        if (rows[i][11].empty())
            shown.push_back(rows[i][0] + " " + rows[i][1] + " " + rows[i][10]);
        auto& [count, note] = unread[rows[i][0].substr(0, 7)];
        ++count;
        note = rows[i][11];
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"2010-01-10 101 ", "2010-01-11 0 151", "2010-06-10 106 ",
                                               "2010-06-11 0 156", "2011-01-01 7 "}));
    const std::map<std::string, std::pair<int, std::string>> expected = {
        {"2010-01", {2, ""}},
        {"2010-02", {28, "The food log of February 2010 could not be read."}},
        {"2010-03", {31, "The weights of March 2010 could not be read."}},
        {"2010-04", {30, "The food log of April 2010 could not be read."}},
        {"2010-05", {31, "The food log of May 2010 could not be read."}},
        {"2010-06", {2, ""}},
        {"2011-01", {1, ""}},
        {"2012-01", {3, "The food log and the weights of January 2012 could not be read."}},
    };
    EXPECT_EQ(unread, expected);
    const auto row = [&rows](const std::string& date) {
        for (const auto& r : rows)
            if (r[0] == date)
                return r;
        return std::vector<std::string>{};
    };
    // The weight, read from its own file, stays; no figure of the food log is written.
    EXPECT_EQ(row("2010-02-11"), (std::vector<std::string>{"2010-02-11", "", "", "", "", "", "", "", "", "", "152",
                                                          "The food log of February 2010 could not be read."}));
    EXPECT_EQ(row("2010-02-10"), (std::vector<std::string>{"2010-02-10", "", "", "", "", "", "", "", "", "", "",
                                                          "The food log of February 2010 could not be read."}));
    // The food stays, the weight is not written.
    EXPECT_EQ(row("2010-03-10"), (std::vector<std::string>{"2010-03-10", "103", "0", "0", "0", "0", "0", "0", "0",
                                                          "100", "", "The weights of March 2010 could not be read."}));
    EXPECT_EQ(row("2012-01-02"), (std::vector<std::string>{"2012-01-02", "", "", "", "", "", "", "", "", "", "",
                                                          "The food log and the weights of January 2012 could not be "
                                                          "read."}));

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

// The issue's own case: May cut three bytes short. Its day with a weight keeps
// the weight and no food figure; its day with food alone is not dropped.
TEST_F(ExportRefusals, ARefusedMonthIsNeverDaysOfZero)
{
    openYear("Ann", 2010);
    log(5, 9, "morning", Food("Toast").kcal(100));
    weigh(5, 9, 170);
    log(5, 10, "morning", Food("Jam").kcal(50));
    log(6, 1, "morning", Food("Tea").kcal(2));
    saveMonths({5, 6});
    listUsers({"Ann"});
    const QString may = userPath("Ann") + "/2010/foodLog5";
    ASSERT_TRUE(QFile::resize(may, QFileInfo(may).size() - 3));

    const Ending r = run({"--from", "2010-05-09", "--to", "2010-06-01"});
    EXPECT_EQ(r.status, 1);
    const Rows rows = readCsv(r.out);
    ASSERT_EQ(rows.size(), 1u + 23 + 1) << r.out;
    const std::string note = "The food log of May 2010 could not be read.";
    EXPECT_EQ(rows[1], (std::vector<std::string>{"2010-05-09", "", "", "", "", "", "", "", "", "", "170", note}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"2010-05-10", "", "", "", "", "", "", "", "", "", "", note}));
    EXPECT_EQ(rows[24], (std::vector<std::string>{"2010-06-01", "2", "0", "0", "0", "0", "0", "0", "0", "100", "", ""}));
    EXPECT_EQ(r.out.find("2010-05-09,0"), std::string::npos) << r.out;
}

// A refusal that gives a command gives it on standard error too, on a line
// of its own: copied from there and pasted into a shell, it lets the person
// through, and the next run reads the month. Root reads any folder: its run
// is bound by the folders' rights here, as every other person's is.
TEST_F(ExportRefusals, TheCommandARefusalGivesLetsThePersonThroughFromTheTerminal)
{
    openYear("Ann", 2010);
    log(3, 15, "morning", Food("Toast").kcal(100));
    saveMonths({3});
    listUsers({"Ann"});
    const QString year = userPath("Ann") + "/2010";
    ASSERT_TRUE(QFile::setPermissions(year, {}));
    const auto boundByRights = [] {
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    };
    const Ending refused = run({"--from", "2010-03-15", "--to", "2010-03-15"}, {}, {}, boundByRights);
    const std::vector<std::string> lines = refused.errLines();
    const std::string command = "    chmod u+rwx " + ShellWord(year.toStdString());
    const auto given = std::find(lines.begin(), lines.end(), command);
    ASSERT_NE(given, lines.end()) << refused.err;
    EXPECT_NE(lines.front().find("\"" + year.toStdString() + "\" cannot be entered (Permission denied)"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), command), 1) << refused.err;

    ASSERT_EQ(TestSupport::PasteIntoShell(*given, outDir.path()).status, 0);
    const Ending read = run({"--from", "2010-03-15", "--to", "2010-03-15"}, {}, {}, boundByRights);
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_NE(read.out.find("2010-03-15,100"), std::string::npos) << read.out;
}

// A user without a diary in this data folder, whoever chose them: said with
// who chose them, status 2, nothing written anywhere.
TEST_F(ExportRefusals, NoDiaryHereWritesNothing)
{
    makeTwoDiaries();
    listUsers({"Ann", "Bob", "Cora"});   // Cora was added but never saved a day
    const QString output = outputPath();
    const std::string data = dataPath().toStdString();
    setStartUser("Dan");   // of another copy of Kavora: the preferences are shared
    const struct {
        QStringList args;
        std::string said;
    } cases[] = {
        {{}, "kavora-export: \"Dan\" (the start-up user of the preferences \"" + prefsDir.path().toStdString() +
             "/kavora2010_Prefs\", which every copy of Kavora you install shares) has no diary in the data folder \"" +
             data + "\": nothing was written. --user NAME names another user.\n"},
        {{"--user", "Cora"}, "kavora-export: \"Cora\" (named with --user) has no diary in the data folder \"" + data +
                                 "\": nothing was written. --user NAME names another user.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        for (const QStringList& output : {QStringList{}, QStringList{"--output", outputPath()}}) {
            const Ending r = run(c.args + output);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, c.said);
            EXPECT_FALSE(QFileInfo::exists(outputPath()));
        }
    }
    // The only user of the list, without a folder.
    QFile::remove(prefsDir.path() + "/kavora2010_Prefs");
    listUsers({"Cora"});
    const Ending only = run({});
    EXPECT_EQ(only.status, 2);
    EXPECT_NE(only.err.find("\"Cora\" (the only user of its user list) has no diary"), std::string::npos) << only.err;
}

// "-" for the output is standard output, as for other programs.
TEST_F(ExportRefusals, AnOutputOfADashIsStandardOutput)
{
    makeTwoDiaries();
    const QString dash = QDir::currentPath() + "/-";
    ASSERT_FALSE(QFileInfo::exists(dash)) << "a file \"-\" is already in the folder the test runs in";
    const Ending r = run({"--user", "Ann", "--output", "-"});
    const bool made = QFileInfo::exists(dash);
    QFile::remove(dash);
    EXPECT_FALSE(made);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\r\n2010-03-15,100,"), std::string::npos) << r.out;
}

// An output that stops taking bytes (a full disk; here the file size limit):
// the reason said once, nothing written.
TEST_F(ExportRefusals, AnOutputThatFillsUpIsSaidOnce)
{
    makeTwoDiaries();
    const Ending r = run({"--user", "Ann", "--output", outputPath()}, {}, {}, [] {
        const rlimit small{100, 100};
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &small);
    });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kavora-export: The output \"" + outputPath().toStdString() +
                         "\" could not be saved: it could not be written (" + std::strerror(EFBIG) +
                         "); nothing was written.\n");
    EXPECT_EQ(QDir(outDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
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

    // Without a name, and without the start-up user the preferences lost.
    const Ending unnamed = run({});
    EXPECT_EQ(unnamed.status, 2);
    EXPECT_EQ(unnamed.errLines().back(), "kavora-export: The user list of the data folder \"" +
                                             dataPath().toStdString() + "\" could not be read and no start-up user is "
                                             "set: name the user with --user.");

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

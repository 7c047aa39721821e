// What kavora-foods refuses: a source that is not a FoodData Central table
// set, and a diary that Kavora has open. Each is one line naming the file
// and the row where there is one, status 2, and the list as it was.
#include "foods_fixture.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <functional>
#include "platform/core/folderlock.h"
#include "reader_locks.h"
#include "save_blockers.h"

using namespace FoodsTesting;
using TestSupport::Food;

namespace {

class FoodsRefusals : public FoodsTest {
protected:
    void SetUp() override
    {
        FoodsTest::SetUp();
        makeUser("Ann", {Food("Toast").kcal(80)});
        listBefore = bytesOf(listFile("Ann")->NativePath());
    }

    // A refusal: one line that holds `said`, nothing on standard output, and
    // nothing in the data folder but the lock file.
    void expectRefused(const Ending& r, const std::string& said)
    {
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("kavora-foods: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
        EXPECT_EQ(bytesOf(listFile("Ann")->NativePath()), listBefore);
        QStringList entries = QDir(dataPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        entries.removeAll(FolderLock::kLockFileName);
        EXPECT_EQ(entries, QStringList({"Ann's Data", "userList"}));
        EXPECT_EQ(QDir(userPath("Ann")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"baseList"}));
    }

    // SR Legacy's tables, changed by `change` where given, in a folder of their own.
    QString tablesFolder(const std::function<void(TableSet&)>& change)
    {
        TableSet set = srLegacy();
        if (change)
            change(set);
        const QString folder = work.path() + "/set" + QString::number(sets_++);
        set.writeTo(folder);
        return folder;
    }

    std::string listBefore;

private:
    int sets_ = 0;
};

void replace(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

}

// Each fault of a table set, in a folder: the line names the table and the row.
TEST_F(FoodsRefusals, NotATableSet)
{
    const std::string longRow = "\"1\",\"sr_legacy_food\",\"" + std::string(70000, 'a') + "\",\"1\",\"2019-04-01\"\n";
    const struct {
        const char* what;
        std::function<void(TableSet&)> change;
        std::function<void(const QString&)> after;   // on the folder written
        std::string said;
    } cases[] = {
        {"a table missing", [](TableSet& s) { s.files.erase("food_nutrient.csv"); }, nullptr,
         "food_nutrient.csv\" is missing: the source is not a FoodData Central table set. Nothing was added."},
        {"a column missing", [](TableSet& s) { replace(s.files["nutrient.csv"], "\"unit_name\"", "\"unit\""); }, nullptr,
         "nutrient.csv\", row 1: the header has no column \"unit_name\": it is not a FoodData Central table"},
        {"a number that is none", [](TableSet& s) { replace(s.files["food_nutrient.csv"], "\"3.25\"", "\"3,25\""); },
         nullptr, "food_nutrient.csv\", row 4: the amount \"3,25\" is not a number"},
        {"a field too few", [](TableSet& s) { s.files["food.csv"] += "\"1\",\"sr_legacy_food\",\"Tea\",\"14\"\n"; },
         nullptr, "food.csv\", row 9: 4 fields where the header has 5"},
        {"a line too long", [&](TableSet& s) { s.files["food.csv"] += longRow; }, nullptr,
         "food.csv\", row 9: a line longer than 65536 bytes"},
        {"a text not UTF-8",
         [](TableSet& s) { s.files["food.csv"] += "\"1\",\"sr_legacy_food\",\"Caf\xE9\",\"14\",\"2019-04-01\"\n"; },
         nullptr, "food.csv\", row 9: a text that is not UTF-8"},
        {"a stray quote",
         [](TableSet& s) { s.files["food_portion.csv"] += "\"89\",\"171705\",\"3\",\"1\",\"9999\",\"\",cup\"s,\"9\",\"\",\"\",\"\"\n"; },
         nullptr, "food_portion.csv\", row 10: a quote inside a field that does not begin with one"},
        {"a renumbered nutrient",
         [](TableSet& s) {
             replace(s.files["nutrient.csv"], "\"Total lipid (fat)\",\"G\"", "\"Vitamin C, total ascorbic acid\",\"MG\"");
         },
         nullptr, "nutrient.csv\", row 3: the nutrient 1004 is \"Vitamin C, total ascorbic acid\" in \"MG\""},
        {"a link", nullptr,
         [](const QString& folder) {
             ASSERT_TRUE(QFile::rename(folder + "/food.csv", folder + "/real.csv"));
             ASSERT_TRUE(QFile::link(folder + "/real.csv", folder + "/food.csv"));
         },
         "food.csv\" is a link: give the tables themselves"},
        {"a FIFO", nullptr,
         [](const QString& folder) {
             ASSERT_TRUE(QFile::remove(folder + "/food_portion.csv"));
             ASSERT_EQ(::mkfifo((folder + "/food_portion.csv").toLocal8Bit().constData(), 0600), 0);
         },
         "food_portion.csv\" is a FIFO, not a table"},
        {"no food.csv", [](TableSet& s) { s.files.erase("food.csv"); }, nullptr,
         "holds no food.csv, in itself or in a folder below: it is not a FoodData Central table set"},
        // Saved again by a spreadsheet that separates fields by ';', with
        // every text quoted and with none.
        {"fields separated by ';'",
         [](TableSet& s) {
             std::string& table = s.files["nutrient.csv"];
             for (size_t at; (at = table.find("\",\"")) != std::string::npos;)
                 table.replace(at, 3, "\";\"");
         },
         nullptr, "nutrient.csv\", row 1: the fields are separated by \";\", as a spreadsheet saves a table where the "
                  "comma is the decimal point, not by \",\" as the USDA gives them: use the table as downloaded, or "
                  "save it again with \",\" between the fields and \".\" as the decimal point. Nothing was added."},
        {"fields separated by ';', unquoted",
         [](TableSet& s) {
             std::string& table = s.files["food.csv"];
             std::string plain;
             for (const char c : table)
                 if (c != '"')
                     plain += c == ',' ? ';' : c;
             table = plain;
         },
         nullptr, "food.csv\", row 1: the fields are separated by \";\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = tablesFolder(c.change);
        if (c.after)
            c.after(folder);
        expectRefused(run({folder}), c.said);
    }
}

// A source that is no folder and no zip, and a zip whose entry would unpack
// to more than such a table can be (refused from its stated size).
TEST_F(FoodsRefusals, NeitherFolderNorZip)
{
    const QString text = work.path() + "/notes.txt", fifo = work.path() + "/fifo";
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("fdc_id,description\n");
    }
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    expectRefused(run({text}), "notes.txt\" is neither a folder nor a zip file");
    expectRefused(run({fifo}), "fifo\" is a FIFO, neither a folder nor a zip file");

    TableSet set = srLegacy();
    set.files["nutrient.csv"] += std::string(17 << 20, ' ');
    const QString zip = work.path() + "/big.zip";
    set.zipTo(zip, kSrPlace);
    expectRefused(run({zip}), std::string("\"") + kSrPlace + "/nutrient.csv\" in \"" + zip.toStdString() +
                                  "\" unpacks to more than 16777216 bytes");
}

// While Kavora (or another kavora-foods) holds the data folder's lock.
TEST_F(FoodsRefusals, WhileKavoraRuns)
{
    srLegacy().writeTo(work.path());
    const FolderLock held(*FolderItem::FromPath(dataPath()));
    ASSERT_EQ(held.outcome(), FolderLock::Outcome::Taken);
    const Ending r = run({work.path()});
    EXPECT_EQ(r.err, "kavora-foods: Kavora is running for this data folder: quit it first\n");
    expectRefused(r, "quit it first");
}

// Where the lock holds on this computer only (a folder in its file's place,
// which nobody can open for writing), a refused run says the refusal alone;
// a run that adds says the lock's line too.
TEST_F(FoodsRefusals, ARefusedRunSaysTheRefusalAlone)
{
    srLegacy().writeTo(work.path());
    const QString lockFile = dataPath() + "/" + FolderLock::kLockFileName;
    ASSERT_TRUE(QDir().mkdir(lockFile));
    expectRefused(run({work.path(), "--category", "Nothing of Ann's"}), "--category \"Nothing of Ann's\" is none of");
    const std::string line = "kavora-foods: the data folder \"" + dataPath().toStdString() +
                             "\" can be locked on this computer only, because its lock file \"" +
                             lockFile.toStdString() +
                             "\" cannot be opened for writing (Is a directory); make sure that no copy of Kavora "
                             "on another computer uses it at the same time.\n";
    const Ending added = run({work.path()});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_NE(added.err.find(line), std::string::npos) << added.err;
}

// Someone holds what reading lets them take while the run starts. One who may
// only read the data folder (as root, another person with the others'
// rights) cannot even open the lock file, and holds the folder's lock alone:
// the run adds and says nothing of locks. The owner's own program (a backup
// tool: without root, the reader is this person) may lock the file for
// reading: the run adds all the same, and says that its lock holds on this
// computer only.
TEST_F(FoodsRefusals, LocksThatAReaderTakesKeepNoRunOut)
{
    srLegacy().writeTo(work.path());
    const QString lockFile = dataPath() + "/" + FolderLock::kLockFileName;
    { const FolderLock earlierRun(*FolderItem::FromPath(dataPath())); }
    using Reader = TestSupport::ReaderLocks;
    const bool anotherPerson = ::geteuid() == 0;
    const Reader reader(dataPath(), anotherPerson ? Reader::Both : Reader::File, anotherPerson ? 4003 : 0, 4103);
    ASSERT_EQ(reader.whyNot(), anotherPerson ? "(f)" : "") << "whether the reader may open the file";
    const Ending r = run({work.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string line = "kavora-foods: the data folder \"" + dataPath().toStdString() +
                             "\" can be locked on this computer only, because its lock file \"" +
                             lockFile.toStdString() + "\" is locked for reading by another program";
    if (anotherPerson)
        EXPECT_EQ(r.err.find("can be locked"), std::string::npos) << r.err;
    else
        EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    EXPECT_NE(bytesOf(listFile("Ann")->NativePath()), listBefore) << "the foods were added";
}

// A save that fails says why, as the program's saves do, and the list stays
// as it was: here the user's folder is immutable (root only), so the list's
// new copy cannot be made beside it.
TEST_F(FoodsRefusals, AFailedSaveKeepsTheList)
{
    srLegacy().writeTo(work.path());
    const QString list = listFile("Ann")->NativePath();
    Ending r;
    {
        SaveBlocker blocker(SaveBlock::ImmutableFolder, list, nullptr, 0);
        if (const std::string why = blocker.apply(); !why.empty())
            GTEST_SKIP() << why;
        r = run({work.path()});
    }
    expectRefused(r, "The file \"" + list.toStdString() + "\" could not be saved: its new copy could not be made in "
                     "its folder (");
    EXPECT_NE(r.err.find("The file on disk was left as it was. Nothing was added."), std::string::npos) << r.err;
}

// What a table or a person gives reaches the terminal escaped, on the one
// line: an escape that would set its title or clear its screen is shown, not
// sent.
TEST_F(FoodsRefusals, TextsReachTheTerminalEscaped)
{
    const struct {
        std::function<void(TableSet&)> change;
        QStringList args;
        std::string said;
    } cases[] = {
        {nullptr, {"--user", "Ca\x1B]0;owned\x07rl"}, "There is no user \"Ca\\x1B]0;owned\\x07rl\" in"},
        {[](TableSet& s) { replace(s.files["food_nutrient.csv"], "\"3.25\"", "\"\x1B[2J\x1B[3J\""); },
         {},
         "food_nutrient.csv\", row 4: the amount \"\\x1B[2J\\x1B[3J\" is not a number"},
        {[](TableSet& s) {
             replace(s.files["nutrient.csv"], "\"Total lipid (fat)\",\"G\"", "\"Vitamin\xC2\x9B\",\"MG\"");
         },
         {},
         "nutrient.csv\", row 3: the nutrient 1004 is \"Vitamin\\u009B\" in \"MG\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const Ending r = run(QStringList(c.args) << tablesFolder(c.change));
        expectRefused(r, c.said);
        EXPECT_EQ(r.err.find('\x1B'), std::string::npos);
        EXPECT_EQ(r.err.find("\xC2\x9B"), std::string::npos);
    }
}

// Dry-run rows that standard output cannot take: said with the system's
// reason, status 2, as kavora-export says it.
TEST_F(FoodsRefusals, DryRunRowsThatCannotBeWritten)
{
    if (!QFileInfo(QStringLiteral("/dev/full")).exists())
        GTEST_SKIP() << "this system has no /dev/full";
    srLegacy().writeTo(work.path());
    const Ending r = TestSupport::runCommand(program(), {"--dry-run", work.path()}, prefsDir.path(), {},
                                             QStringLiteral("/dev/full"));
    expectRefused(r, std::string("The standard output could not be written: ") + std::strerror(ENOSPC) +
                         "; nothing was changed.");
}

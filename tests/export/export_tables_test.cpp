// What kavora-export writes: the daily table with the figures the daily log
// window shows, the foods with every name and value as stored, which user and
// which days, and the same bytes in every locale.
#include "export_fixture.h"

#include <QLabel>
#include <clocale>
#include <cmath>
#include <tuple>
#include "platform/core/date.h"
#include "platform/gui/labeltext.h"
#include "ui_foodlog.h"
#include "window_test_support.h"
#include "windows/foodlog/foodlog.h"

using namespace ExportTesting;
using TestSupport::Food;

namespace {

const std::vector<std::string> kDaysHeader = {
    "date", "calories", "fat (g)", "fiber (g)", "protein (g)", "sugar (g)", "carbohydrate (g)",
    "calories from fat (%)", "calories from protein (%)", "calories from carbohydrate (%)", "weight (lb)", "note"};
const std::vector<std::string> kFoodsHeader = {
    "date", "meal", "food", "category", "servings", "serving size", "measure",
    "calories", "fat (g)", "fiber (g)", "protein (g)", "sugar (g)", "carbohydrate (g)"};

foodItemPtr food(const std::string& name, double kcal, double fat, double fiber, double protein, double sugar,
                 double carbs)
{
    return Food(name).kcal(kcal).fat(fat).fiber(fiber).protein(protein).sugar(sugar).carbs(carbs);
}

std::vector<std::string> column(const Rows& rows, size_t c)
{
    std::vector<std::string> out;
    for (size_t r = 1; r < rows.size(); ++r)
        out.push_back(rows[r].at(c));
    return out;
}

class ExportTables : public ExportTest {
protected:
    void TearDown() override
    {
        TestSupport::tearDownWindows();
        ExportTest::TearDown();
    }

    // What the daily log window shows of Ann's day, read from the diary on
    // disk as the window's store reads it, in the daily table's columns.
    std::vector<std::string> shownByTheWindow(const std::string& date)
    {
        const int y = std::stoi(date.substr(0, 4)), m = std::stoi(date.substr(5, 2)), d = std::stoi(date.substr(8, 2));
        Globals::gCurrentDate = Date(y, m, d);
        auto store = std::make_shared<userData>();
        store->initForLoading();
        Globals::gCurrentData = store;
        store->pointAtYear(Globals::gUserFolder->Child(std::to_string(y)));
        EXPECT_TRUE(store->readFoodLogMonth(m));
        EXPECT_TRUE(store->readWtLogMonth(m));
        if (!window) {
            window = Window::MakeInto<foodLog>(App().foodLogW, false);
            window->init(nullptr);
        }
        window->rePopulateDayLists();
        const Ui::foodLog& ui = *window->ui;
        std::vector<std::string> shown{date};
        for (const QLabel* l : {ui.totCalST, ui.totFatST, ui.totFiberST, ui.totProteinST, ui.totSugarST, ui.totCarbsST,
                                ui.perFatCalST, ui.perProtCalST, ui.perCarbCalST})
            shown.push_back(LabelText(l));
        const int32_t weight = store->WtLog[static_cast<size_t>(m)] ? store->WtLog[static_cast<size_t>(m)]->theDay[d] : 0;
        shown.push_back(weight > 0 ? std::to_string(weight) : "");
        shown.push_back("");   // no note: the whole month was read
        return shown;
    }

    foodLog* window = nullptr;
};

}

// A month a save cut short left only as its new copy, written in full, is
// read where it lies, once said: kavora-export holds no lock on the diary, so
// it puts nothing back (the diary stays as it was, as every run checks).
TEST_F(ExportTables, AMonthLeftAsItsWholeCopyIsReadWhereItLies)
{
    listUsers({"Ann"});
    openYear("Ann", 2010);
    log(1, 2, "morning", food("Soup", 250, 1, 0, 0, 2, 30));
    saveMonths({1});
    const QString month = userPath("Ann") + "/2010/foodLog1";
    ASSERT_TRUE(QFile::rename(month, userPath("Ann") + "/2010/.foodLog1.AbCdEf.1.kavora-saved"));
    const Ending r = run({});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "kavora-export: The file \"" + month.toStdString() +
                         "\" is missing: its new copy \".foodLog1.AbCdEf.1.kavora-saved\", written in full by a save "
                         "that did not end, is read where it lies.\n");
    const Rows rows = readCsv(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "2010-01-02");
    EXPECT_EQ(rows[1][1], "250");
    EXPECT_FALSE(QFileInfo::exists(month));
}

// One row per day with food or a weight, in date order across months and
// years, each with exactly what the daily log window shows for that day.
TEST_F(ExportTables, DaysAreWhatTheDailyLogWindowShows)
{
    listUsers({"Ann"});
    openYear("Ann", 2009);
    log(12, 31, "snack", food("Cake", 412.35, 19.96, 1.25, 6, 30.04, 52.7));
    weigh(12, 30, 181);   // a weight alone
    saveMonths({12});
    openYear("Ann", 2010);
    // Figures cut and rounded to one decimal, shares on and beside their bounds.
    log(1, 2, "morning", food("Soup", 250.25, 0.1 + 0.2, 0, 0, 19.96, 0.27));
    log(1, 2, "evening", food("Bread", 80, 1, 2, 3, 4, 12.34));
    log(1, 2, "snack", food("Butter", 0.1 + 0.2, 0, 0, 0, 0.04, 0));
    weigh(1, 2, 180);
    log(1, 15, "midday", food("Fatty", 1000, 199.6 / 9, 24.95, 25, 0, 0));
    log(2, 28, "midday", food("Protein bar", 100, 10, 0, 5, 0, 0));   // negative carbohydrates
    log(3, 1, "morning", food("Water", 0, 0, 0, 0, 0, 0));           // food without calories
    log(3, 1, "snack", food("Refund", -50, 1, 30, 2, 0, 0));
    weigh(3, 31, 179);
    saveMonths({1, 2, 3});

    const Ending r = run({});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Rows rows = readCsv(r.out);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], kDaysHeader);
    EXPECT_EQ(column(rows, 0), (std::vector<std::string>{"2009-12-30", "2009-12-31", "2010-01-02", "2010-01-15",
                                                         "2010-02-28", "2010-03-01", "2010-03-31"}));
    for (size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i][0]);
        EXPECT_EQ(rows[i], shownByTheWindow(rows[i][0]));
    }
    // The window's own figures for one day, as a person reads them there.
    EXPECT_EQ(rows[3], (std::vector<std::string>{"2010-01-02", "330.5", "1.3", "2", "3", "24", "12.6", "3.5", "3.6",
                                                 "92.8", "180", ""}));
    // The table is RFC 4180's: each record ends with CR LF.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
              "date,calories,fat (g),fiber (g),protein (g),sugar (g),carbohydrate (g),calories from fat (%),"
              "calories from protein (%),calories from carbohydrate (%),weight (lb),note\r\n");
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
}

// Every food eaten: names with commas, quotes, line breaks, accents, Mac Roman
// bytes and the longest the program stores, each read back by a CSV reader as
// the program shows it; the user's category names; the values as stored.
TEST_F(ExportTables, FoodsKeepEveryNameAndValue)
{
    const std::string longUtf8 = std::string(253, 'x') + "\xC3\xA9";                 // 255 bytes, ends in é
    const std::string longQuoted = std::string(127, '"') + std::string(128, ',');     // 255 bytes to quote
    const std::string longMacRoman = std::string(254, '\x8E') + "!";                  // 255 Mac Roman é
    const struct {
        std::string stored, shown;
    } names[] = {
        {"Rice, brown", "Rice, brown"},
        {"The \"best\" bagel", "The \"best\" bagel"},
        {"Line one\rline two", "Line one\nline two"},
        {"Windows\r\nbreak", "Windows\nbreak"},
        {"Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e", "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e"},
        {"Caf\x8E au lait", "Caf\xC3\xA9 au lait"},   // Mac Roman é
        {" leading and trailing blanks ", " leading and trailing blanks "},
        {"", ""},
        {longUtf8, longUtf8},
        {longQuoted, longQuoted},
        {longMacRoman, DecodeBytes(longMacRoman).toStdString()},
    };
    listUsers({"Ann"});
    openYear("Ann", 2010);
    saveCategories({"Breads", "Fruits, fresh", "Caf\x8E \"menu\""});
    const char* meals[] = {"snack", "evening", "midday", "morning"};
    int k = 0;
    for (const auto& n : names) {
        log(4, 1 + k / 4, meals[k % 4],
            Food(n.stored).kcal(250.25).fat(0.1 + 0.2).fiber(1e-12).protein(-5).sugar(123456789.125).carbs(1.0 / 3)
                .servings(1.5 + k).size(k % 3, k % 2 ? 0.33 : 0, k % 2 ? "1/3" : "0").measure(k % 2 ? "cup" : "g, dry")
                .category(k % 5));   // ids 3 and 4 name no category
        ++k;
    }
    log(5, 9, "morning", Food("Plain").kcal(1).measure("item").servings(2));
    // Foods alike in every number, told apart by a name, a measure or a category.
    for (const auto& [name, measure, category] :
         {std::tuple{"Twin", "cup", 0}, {"Twin", "cup", 0}, {"Twins", "cup", 0}, {"Twin", "oz", 0}, {"Twin", "cup", 1},
          {"Twin", "cup", 0}})
        log(5, 10, "snack", Food(name).kcal(80).fat(2).measure(measure).category(category));
    saveMonths({4, 5});

    const Ending r = run({"--foods"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Rows rows = readCsv(r.out);
    ASSERT_EQ(rows.size(), 1 + std::size(names) + 1 + 6);
    EXPECT_EQ(rows[0], kFoodsHeader);
    const std::string categories[] = {"Breads", "Fruits, fresh", "Caf\xC3\xA9 \"menu\"", "", ""};
    // By day, then by meal in the day's order, then in the meal's order.
    std::vector<std::vector<std::string>> expected;
    for (int day = 1; day <= 3; ++day)
        for (const char* meal : {"morning", "midday", "evening", "snack"})
            for (k = 0; k < static_cast<int>(std::size(names)); ++k) {
                if (1 + k / 4 != day || meals[k % 4] != std::string(meal))
                    continue;
                const double size = k % 2 ? k % 3 + 0.33 : k % 3;
                expected.push_back({"2010-04-0" + std::to_string(day), meal, names[k].shown, categories[k % 5],
                                    Str(1.5 + k), Str(size), k % 2 ? "cup" : "g, dry", "250.25", "0.3", "0", "-5",
                                    "123456789.125", "0.333333333333333"});
            }
    expected.push_back({"2010-05-09", "morning", "Plain", "Breads", "2", "0", "item", "1", "0", "0", "0", "0", "0"});
    for (const auto& [name, measure, category] :
         {std::tuple{"Twin", "cup", "Breads"}, {"Twin", "cup", "Breads"}, {"Twins", "cup", "Breads"},
          {"Twin", "oz", "Breads"}, {"Twin", "cup", "Fruits, fresh"}, {"Twin", "cup", "Breads"}})
        expected.push_back({"2010-05-10", "snack", name, category, "1", "0", measure, "80", "2", "0", "0", "0", "0"});
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i + 1], expected[i]);
    }
    // Quoted where needed, quotes doubled, the stored line break kept inside.
    EXPECT_NE(r.out.find(",\"Rice, brown\","), std::string::npos);
    EXPECT_NE(r.out.find(",\"The \"\"best\"\" bagel\","), std::string::npos);
    EXPECT_NE(r.out.find(",\"Line one\nline two\","), std::string::npos);
    EXPECT_NE(r.out.find(",Plain,Breads,2,0,item,1,0,0,0,0,0\r\n"), std::string::npos);
}

// Each byte of a name decides how it is written, wherever it stands: a comma,
// a quote, a Mac Roman byte, a control character or a formula's '=' at each
// place of names of every length around the sizes that texts are looked at
// in; and numbers whose texts are long.
TEST_F(ExportTables, EveryByteOfANameIsLookedAt)
{
    listUsers({"Ann"});
    openYear("Ann", 2010);
    const int lengths[] = {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48};
    const struct {
        char stored;
        std::string shown;   // what the byte becomes
    } bytes[] = {{',', ","}, {'"', "\""}, {'\x8E', "\xC3\xA9"}, {'\x01', ""}, {'=', "="}};
    std::vector<std::string> expected;
    for (int b = 0; b < static_cast<int>(std::size(bytes)); ++b)
        for (int l = 0; l < static_cast<int>(std::size(lengths)); ++l)
            for (int at = 0; at < lengths[l]; ++at) {
                std::string name, shown;
                for (int i = 0; i < lengths[l]; ++i) {
                    const char filler = static_cast<char>('a' + (i * 7 + at) % 26);
                    name += i == at ? bytes[b].stored : filler;
                    shown += i == at ? bytes[b].shown : std::string(1, filler);
                }
                if (bytes[b].stored == '=' && at == 0)
                    shown = "'" + shown;
                log(b + 1, l + 1, "morning", Food(name).kcal(1));
                expected.push_back(shown);
            }
    // Texts of 17 to 22 bytes and longer ones, each as the program writes it.
    const double values[] = {1.0 / 3, 2.0 / 3 * 1e6, 1.23456789012345e-8, -9.87654321098765e-7, 123456789012345};
    for (const double v : values)
        log(6, 1, "snack", Food("Long").kcal(v).fat(v).servings(std::fabs(v)));
    saveMonths({1, 2, 3, 4, 5, 6});

    const Ending r = run({"--foods"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Rows rows = readCsv(r.out);
    ASSERT_EQ(rows.size(), 1 + expected.size() + std::size(values));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(rows[i + 1].size(), kFoodsHeader.size());
        EXPECT_EQ(rows[i + 1][2], expected[i]);
    }
    for (size_t i = 0; i < std::size(values); ++i) {
        const std::vector<std::string>& row = rows[1 + expected.size() + i];
        EXPECT_EQ(row[4], Str(std::fabs(values[i])));
        EXPECT_EQ(row[7], Str(values[i]));
        EXPECT_EQ(row[8], Str(values[i]));
    }
    EXPECT_EQ(r.out.find('\x01'), std::string::npos);
    EXPECT_EQ(r.out.find('\x8E'), std::string::npos);
}

// The start-up user, else the only user; another by name, also when the list
// spells it in Mac Roman; the days between two dates, both included, across
// the years; the weights of a user without food.
TEST_F(ExportTables, TheUserAndTheDaysAsked)
{
    for (const auto& [user, pounds] : {std::pair{std::string("Ann"), 120}, {std::string("Bob"), 200},
                                        {std::string("Ren\x8E"), 150}}) {
        for (int year : {2009, 2010, 2011}) {
            openYear(user, year);
            for (int m : {1, 12}) {
                weigh(m, 31, pounds + m);
                saveMonths({m});
            }
        }
    }
    const struct {
        const char* name;
        std::vector<std::string> users;   // on the list
        std::string startUser;
        QStringList args;
        std::vector<std::string> dates;
        int32_t pounds;   // of the user written, in January
    } cases[] = {
        {"the only user", {"Bob"}, "", {}, {"2009-01-31", "2009-12-31", "2010-01-31", "2010-12-31", "2011-01-31",
                                            "2011-12-31"}, 201},
        {"the start-up user", {"Ann", "Bob"}, "Bob", {"--from", "2010-12-31"}, {"2010-12-31", "2011-01-31",
                                                                                 "2011-12-31"}, 201},
        {"no list: the start-up user", {}, "Bob", {"--to", "2009-12-30"}, {"2009-01-31"}, 201},
        {"a user by name", {"Ann", "Bob"}, "Bob", {"--user", "Ann", "--from", "2009-12-31", "--to", "2010-12-31"},
         {"2009-12-31", "2010-01-31", "2010-12-31"}, 121},
        {"a Mac Roman name as it is shown", {"Ann", "Ren\x8E"}, "", {"--user", "Ren\xC3\xA9", "--from", "2011-01-31",
                                                                      "--to", "2011-01-31"}, {"2011-01-31"}, 151},
        {"one day", {"Ann"}, "", {"--from", "2010-06-01", "--to", "2010-06-01"}, {}, 121},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dataPath() + "/userList");
        if (!c.users.empty())
            listUsers(c.users);
        QFile::remove(prefsDir.path() + "/kavora2010_Prefs");
        if (!c.startUser.empty())
            setStartUser(c.startUser);
        const Ending r = run(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        const Rows rows = readCsv(r.out);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(column(rows, 0), c.dates);
        for (size_t i = 1; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i][1], "0");   // weights alone
            if (rows[i][0].substr(5, 2) == "01") {
                EXPECT_EQ(rows[i][10], std::to_string(c.pounds));
            }
        }
    }
}

// Numbers are written with a point whatever the locale: the same bytes under
// a decimal-comma locale as under C.
TEST_F(ExportTables, TheSameBytesInEveryLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    std::setlocale(LC_ALL, saved.c_str());
    if (!german)
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/deps.sh generates it)";
    listUsers({"Ann"});
    openYear("Ann", 2010);
    log(3, 15, "morning", Food("Porridge").kcal(250.25).fat(3.5).fiber(4.75).protein(1.0 / 3).servings(1.5));
    weigh(3, 15, 160);
    saveMonths({3});
    for (const QStringList& args : {QStringList{}, QStringList{"--foods"}}) {
        QProcessEnvironment c, german;
        c.insert("LC_ALL", "C.UTF-8");
        german.insert("LC_ALL", "de_DE.UTF-8");
        const Ending inC = run(args, c), inGerman = run(args, german);
        EXPECT_EQ(inC.status, 0) << inC.err;
        EXPECT_EQ(inGerman.status, 0) << inGerman.err;
        EXPECT_EQ(inGerman.out, inC.out);
        EXPECT_NE(inC.out.find(args.isEmpty() ? "2010-03-15,250.2,3.5,4.7,0.3," : ",1.5,0,,250.25,3.5,4.75,"),
                  std::string::npos)
            << inC.out;
    }
}

// Every year the calendar offers is written, from 1582 to 2399, and a day of
// 1850 is found by its date; a folder named by a year beyond them is no year
// of the diary.
TEST_F(ExportTables, EveryYearOfTheCalendar)
{
    listUsers({"Ann"});
    for (const int year : {1581, 1582, 1850, 1900, 2399, 2400}) {
        openYear("Ann", year);
        log(6, 15, "morning", Food("Bread").kcal(year));
        weigh(6, 16, 150);
        saveMonths({6});
    }
    const Ending all = run({});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(column(readCsv(all.out), 0),
              (std::vector<std::string>{"1582-06-15", "1582-06-16", "1850-06-15", "1850-06-16", "1900-06-15",
                                        "1900-06-16", "2399-06-15", "2399-06-16"}));
    const Ending one = run({"--foods", "--from", "1850-06-15", "--to", "1850-06-15"});
    ASSERT_EQ(one.status, 0) << one.err;
    const Rows rows = readCsv(one.out);
    ASSERT_EQ(rows.size(), 2u) << one.out;
    EXPECT_EQ(rows[1][0], "1850-06-15");
    EXPECT_EQ(rows[1][7], "1850");
}

// Texts a spreadsheet would run as formulas are written as text, with a
// leading ' (names, categories and measures may come from another person's
// lists); a number cell never is; control characters of stored names are
// dropped, their printable text kept.
TEST_F(ExportTables, TextsAreNeverFormulas)
{
    listUsers({"Ann"});
    openYear("Ann", 2010);
    saveCategories({"=HYPERLINK(\"http://x.invalid\")", "Plain", "@risk"});
    const struct {
        std::string stored, shown;
    } names[] = {
        {"=1+2", "'=1+2"},
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+1", "'+1"},
        {"-5 kcal", "'-5 kcal"},
        {"@SUM(1)", "'@SUM(1)"},
        {"\tTab", "'\tTab"},
        {"a=b, -c", "a=b, -c"},
        {std::string("Nu\0ll\x1B[31mRed\x7F\xC2\x9B!\x01", 18), "Null[31mRed!"},
        {std::string("\x1B=2", 3), "'=2"},   // what begins it once the escape is dropped
    };
    for (size_t i = 0; i < std::size(names); ++i)
        log(3, static_cast<int>(i) + 1, "morning",
            Food(names[i].stored).kcal(-50).protein(-5).measure(i % 2 ? "-1 cup" : "cup")
                .category(static_cast<int>(i % 3)));
    saveMonths({3});

    const Ending r = run({"--foods"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Rows rows = readCsv(r.out);
    ASSERT_EQ(rows.size(), 1 + std::size(names));
    const std::string categories[] = {"'=HYPERLINK(\"http://x.invalid\")", "Plain", "'@risk"};
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i + 1][2], names[i].shown);
        EXPECT_EQ(rows[i + 1][3], categories[i % 3]);
        EXPECT_EQ(rows[i + 1][6], i % 2 ? "'-1 cup" : "cup");
        EXPECT_EQ(rows[i + 1][7], "-50");   // numbers as they are
        EXPECT_EQ(rows[i + 1][10], "-5");
    }
    for (const char c : {'\0', '\x1B', '\x7F', '\x01'})
        EXPECT_EQ(r.out.find(c), std::string::npos) << int(c);
    EXPECT_EQ(r.out.find("\xC2\x9B"), std::string::npos);
}

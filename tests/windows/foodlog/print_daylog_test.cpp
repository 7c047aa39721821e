// The day log printout: the page's texts and positions on a recording surface,
// the spill onto further pages, shortened names, the page set-up and print
// dialogs, and one real page through PDF.
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QTemporaryDir>
#include <algorithm>
#include "common/globals.h"
#include "food_builder.h"
#include "message_checks.h"
#include "platform/core/text.h"
#include "platform/gui/graphics.h"
#include "platform/gui/printing.h"
#include "recording_graphics.h"
#include "shortened_checks.h"
#include "modal_script.h"
#include "windows/foodlog/daylogprint.h"

namespace {

// Builds a logged food with the given calories and servings. Any fraction text whose Val is above
// zero gets the numeric half, so "3/4" is also stored as 0.5. The ServingsColumnText cases show
// that the printed fraction comes from the text alone.
foodItemPtr food(const std::string& name, double kcal, double servings = 1.0, int whole = 1,
                 const std::string& part = "0", const std::string& measure = "cup")
{
    return TestSupport::Food(name).kcal(kcal).servings(servings).size(whole, Val(part) > 0 ? 0.5 : 0, part)
        .measure(measure);
}

void add(foodLogDay& day, const std::string& meal, foodItemPtr f)
{
    // Each entry goes on the end of the meal's list and the count rises with it, so callers add
    // entries in the order they should print.
    Meal m = day.meal(meal).value();
    m.entries.push_back(std::move(f));
    ++m.count;
}

// The window's design texts and a plausible set of totals.
DayLogContent content(foodLogDayPtr day, double totCals)
{
    // The date and user name are fixed so that the tests can find the header texts by their exact
    // wording. Chr(13) splits a label into lines, which gives the two-line and three-line labels
    // whose placement the line table checks.
    DayLogContent c;
    c.dateText = "Monday, March 15, 2010";
    c.userName = "Ann";
    c.day = std::move(day);
    c.totCals = totCals;
    c.labels = {
        {"StaticText9", "Daily Totals     (g) :"},
        {"StaticText6", "Approx. % " + Chr(13) + "of Calories"},
        {"StaticText14", "Recommended daily ranges" + Chr(13) + "from the dietary guidelines" + Chr(13) + "for adults"},
        {"fatLabelST", "Fat :"}, {"fiberLabelST", "Fiber :"}, {"proteinLabelST", "Protein :"},
        {"sugarLabelST", "Sugar :"}, {"CarbsLabelST", "Carbs :"},
        {"totFatST", "50.2"}, {"totFiberST", "20"}, {"totProteinST", "60.5"},
        {"totSugarST", "30"}, {"totCarbsST", "250.7"},
        {"perFatCalST", "25.3"}, {"perProtCalST", "13.4"}, {"perCarbCalST", "55.6"},
        {"StaticText17", "20-35%  of calories"}, {"StaticText20", "10-35%  of calories"},
        {"StaticText23", "45-65%  of calories"}, {"StaticText26", "25 - 38"},
    };
    return c;
}

const Graphics::Op* find(const RecordingGraphics& g, const std::string& text)
{
    // Returns the first string drawn with exactly this text, or nullptr. Tests that look up a text
    // drawn twice, such as "0" in EmptyDay, depend on that first match.
    for (const Graphics::Op& op : g.Ops())
        if (op.kind == Graphics::Op::String && op.text == text)
            return &op;
    return nullptr;
}

// Letter paper with quarter-inch margins, as a printer setup gives it.
DayLogPage letter()
{
    DayLogPage p;
    // A margin of 18 points on each side leaves 576 by 756 of the 612 by 792 letter page. That is
    // the size of every recording surface below, and it is why positions are worked out as 36 - 18
    // plus an offset.
    p.pageLeft = -18;
    p.pageTop = -18;
    return p;
}

struct Metrics {
    int th;       // line height, regular
    int thBold;   // line height, bold
};
Metrics metrics()
{
    // Line heights of the size-10 text on a fresh recording surface, once regular and once bold.
    // The tests compute each row's y from these.
    RecordingGraphics g;
    g.SetTextSize(10);
    Metrics m{g.TextHeight(), 0};
    g.SetBold(true);
    m.thBold = g.TextHeight();
    return m;
}

}

TEST(DayLogPrint, ServingsColumnText)
{
    // The column reads "servings]  whole & part measure". A whole of 1 with no fraction drops the
    // number ("1]  cup"), and a whole of 0 prints only the fraction.
    struct Case { double servings; int whole; const char* part; const char* text; };
    const Case cases[] = {
        {1.0, 2, "0", "1]  2 cup"},
        {2.5, 1, "1/2", "2 & 1/2]  1 & 1/2 cup"},
        {1.0, 1, "0", "1]  cup"},
        {0.75, 0, "3/4", "3/4]  3/4 cup"},
        {3.0, 3, "1/4", "3]  3 & 1/4 cup"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dayLogServingsText(*food("x", 1, c.servings, c.whole, c.part)), c.text);
}

TEST(DayLogPrint, PageFollowsTheLineTable)
{
    const Metrics m = metrics();
    ASSERT_EQ(m.th, m.thBold) << "the line table assumes one line height";
    const int th = m.th;

    auto day = std::make_shared<foodLogDay>();
    add(*day, "morning", food("Oatmeal", 150.25, 1.0, 1, "0", "cup"));
    add(*day, "evening", food("Rice", 200.3, 2.0, 2, "0", "cup"));
    add(*day, "evening", food("Beans", 50.25, 1.0, 1, "1/2", "cup"));
    RecordingGraphics g(576, 756);
    drawDayLog(g, letter(), content(day, 400.81));
    EXPECT_EQ(g.Pages(), 1);

    // x1 = 19, x2 = 204 + 65 = 269 and x3 = 394 are the name, servings and calories columns. y1 is
    // the first baseline, one line below the top margin.
    const double x1 = 36 - 18 + 1;
    const double x2 = 612 / 3.0 + 65;
    const int x3 = 269 + 125;
    const int y1 = 36 - 18 + th;
    // N = 3 entries, E = 2 meals with entries.
    struct Line { std::string text; double x; int line; bool bold; };
    // Each meal takes a heading, its entries, a totals row when it has entries, and a blank line.
    // With N = 3 and E = 2, Daily Totals lands on 11 + N + E = 16 and the nutrient heading on 23.
    // Calories print with one decimal, cut rather than rounded: 150.25 gives "150.2" and 400.81
    // gives "400.8".
    const Line lines[] = {
        {"Monday, March 15, 2010", x1, 0, false},
        {"Serving(s)", x2, 2, true},
        {"Calories", x3, 2, true},
        {"Morning Foods", x1, 3, true},
        {"Oatmeal", x1, 4, false},
        {"1]  cup", x2, 4, false},
        {"150.2", x3, 4, false},
        {"Morning Totals", x2, 5, true},
        {"Midday Foods", x1, 7, true},
        {"Evening Foods", x1, 9, true},
        {"Rice", x1, 10, false},
        {"2]  2 cup", x2, 10, false},
        {"200.3", x3, 10, false},
        {"Beans", x1, 11, false},
        {"1]  1 & 1/2 cup", x2, 11, false},
        {"250.5", x3, 12, true},   // 250.55: one decimal, cut
        {"Evening Totals", x2, 12, true},
        {"Snack Foods", x1, 14, true},
        {"Daily Totals", x2, 16, true},
        {"400.8", x3, 16, true},
        {"Daily Totals     (g) :", x1, 23, true},
        {"Fat :", x1, 25, false},
        {"Fiber :", x1, 26, false},
        {"25 - 38 g ", x2, 26, false},
        {"Protein :", x1, 27, false},
        {"10-35%  of calories", x2, 27, false},
        {"Sugar :", x1, 28, false},
        {"Carbs :", x1, 29, false},
        {"45-65%  of calories", x2, 29, false},
    };
    for (const Line& l : lines) {
        const Graphics::Op* op = find(g, l.text);
        ASSERT_NE(op, nullptr) << l.text;
        EXPECT_EQ(op->x, static_cast<int>(l.x)) << l.text;
        EXPECT_EQ(op->y, y1 + l.line * th) << l.text;
        EXPECT_EQ(op->state.bold, l.bold) << l.text;
        EXPECT_EQ(op->state.size, 10) << l.text;
        EXPECT_EQ(op->state.font, "System") << l.text;
    }
    // The user follows the date, ten units after its width.
    const Graphics::Op* user = find(g, "for Ann");
    ASSERT_NE(user, nullptr);
    RecordingGraphics measure;
    measure.SetTextSize(10);
    EXPECT_EQ(user->x, static_cast<int>(x1 + measure.StringWidth("Monday, March 15, 2010")) + 10);
    EXPECT_EQ(user->y, y1);

    // The shares stand after the bold heading; the grams column ends where "(g) :" starts.
    measure.SetBold(true);
    // Percent shares start 25 units after the bold heading's width. Grams are placed so that their
    // column ends where "(g) :" begins in the regular face.
    const double xP = x1 + measure.StringWidth("Daily Totals     (g) :") + 25;
    measure.SetBold(false);
    const double xG = x1 + measure.StringWidth("Daily Totals     (g) :") - measure.StringWidth("(g) :");
    const Graphics::Op* fatShare = find(g, "25.3 %");
    ASSERT_NE(fatShare, nullptr);
    EXPECT_EQ(fatShare->x, static_cast<int>(xP));
    EXPECT_EQ(fatShare->y, y1 + 25 * th);
    const Graphics::Op* carbs = find(g, "250.7");
    ASSERT_NE(carbs, nullptr);
    EXPECT_EQ(carbs->x, static_cast<int>(xG));
    EXPECT_EQ(carbs->y, y1 + 29 * th);
    // Two-line and three-line labels end on the heading's line.
    const Graphics::Op* shares = find(g, "Approx. % " + Chr(13) + "of Calories");
    ASSERT_NE(shares, nullptr);
    EXPECT_EQ(shares->x, static_cast<int>(xP));
    EXPECT_EQ(shares->y, y1 + 22 * th);
    const Graphics::Op* source = find(g, content(day, 0).labels.at("StaticText14"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->y, y1 + 21 * th);
    // Nothing printed for the sugar share, no totals for empty meals, no colours.
    EXPECT_EQ(find(g, "Midday Totals"), nullptr);
    EXPECT_EQ(find(g, "Snack Totals"), nullptr);
    for (const Graphics::Op& op : g.Ops())
        EXPECT_EQ(op.state.color, QColor(Qt::black)) << op.text;
}

TEST(DayLogPrint, EmptyDay)
{
    const int th = metrics().th;
    RecordingGraphics g(576, 756);
    drawDayLog(g, letter(), content(nullptr, 0));
    // With no entries, each meal prints only its heading and a blank line. Daily Totals falls on 3
    // + 4 × 2 = 11 with a total of "0", and the nutrient rows move up by N + E = 5 compared with
    // the three-entry day.
    const int y1 = 18 + th;
    struct Line { const char* text; int line; };
    const Line lines[] = {
        {"Morning Foods", 3}, {"Midday Foods", 5}, {"Evening Foods", 7}, {"Snack Foods", 9},
        {"Daily Totals", 11}, {"0", 11}, {"Fat :", 20}, {"Carbs :", 24},
    };
    for (const Line& l : lines) {
        const Graphics::Op* op = find(g, l.text);
        ASSERT_NE(op, nullptr) << l.text;
        EXPECT_EQ(op->y, y1 + l.line * th) << l.text;
    }
    for (const char* totals : {"Morning Totals", "Midday Totals", "Evening Totals", "Snack Totals"})
        EXPECT_EQ(find(g, totals), nullptr);
}

TEST(DayLogPrint, LongDayGoesOnToMorePages)
{
    auto day = std::make_shared<foodLogDay>();
    // Sixty entries in a single meal are more than one 756-unit page can hold, so the printout
    // must spill onto further pages.
    for (int i = 1; i <= 60; ++i)
        add(*day, "snack", food("Food " + std::to_string(i), 10));
    RecordingGraphics g(576, 756);
    drawDayLog(g, letter(), content(day, 600));

    ASSERT_GE(g.Pages(), 2);
    const int th = metrics().th;
    const int y1 = 18 + th;
    // 738 is the lowest baseline on the paper: the page's top offset, plus the paper height, less
    // the bottom margin.
    const int bottom = -18 + 792 - 36;
    int pageStarts = 0;
    double lastY = 0;
    for (const Graphics::Op& op : g.Ops()) {
        // Multi-line labels start above their baseline; every line must still fit.
        const int lines = 1 + static_cast<int>(std::count(op.text.begin(), op.text.end(), '\r'));
        EXPECT_LE(op.y + (lines - 1) * th, bottom) << op.text;
        EXPECT_GE(op.y, y1 - 2 * th) << op.text;
        // A y that jumps up by more than two lines marks a new page, so the number of jumps plus
        // one must equal the recorded page count.
        if (op.y < lastY - 2 * th)
            ++pageStarts;
        lastY = op.y;
    }
    EXPECT_EQ(pageStarts + 1, g.Pages());
    for (int i = 1; i <= 60; ++i)
        EXPECT_NE(find(g, "Food " + std::to_string(i)), nullptr) << i;
    EXPECT_NE(find(g, "600"), nullptr);

    // The nutrient block stays together on one page.
    const Graphics::Op* heading = find(g, "Daily Totals     (g) :");
    const Graphics::Op* carbs = find(g, "Carbs :");
    ASSERT_TRUE(heading && carbs);
    // The heading and Carbs stay six lines apart on whichever page they land, so the block is
    // never split.
    EXPECT_EQ(carbs->y - heading->y, 6 * th);
}

TEST(DayLogPrint, OneFullPageStaysOnePage)
{
    // With N entries in one meal the last row lies 24 + N + 1 lines below the
    // first baseline: as many entries as a page holds print on one page, one
    // more moves the nutrient block to a second page.
    const int th = metrics().th;
    const int y1 = 18 + th;
    const int bottom = -18 + 792 - 36;
    // Carbs of a one-meal day sits at y1 + (25 + N) × th, and integer division gives the largest N
    // that still fits. As an example, with th = 12: (738 - 30) / 12 = 59, so fit would be 34.
    const int fit = (bottom - y1) / th - 25;   // entries that still fit on one page
    ASSERT_GT(fit, 0);
    auto day = std::make_shared<foodLogDay>();
    for (int i = 1; i <= fit; ++i)
        add(*day, "morning", food("F" + std::to_string(i), 1));
    RecordingGraphics g(576, 756);
    drawDayLog(g, letter(), content(day, fit));
    EXPECT_EQ(g.Pages(), 1);
    EXPECT_EQ(find(g, "Carbs :")->y, y1 + (24 + fit + 1) * th);

    add(*day, "morning", food("one more", 1));
    RecordingGraphics g2(576, 756);
    drawDayLog(g2, letter(), content(day, fit + 1));
    EXPECT_EQ(g2.Pages(), 2);
}

TEST(DayLogPrint, WideNamesEndInAnEllipsis)
{
    const std::string longName =
        "Grandmother's slow-cooked vegetable and barley soup with extra carrots and herbs";
    auto day = std::make_shared<foodLogDay>();
    add(*day, "morning", food(longName, 100, 2.5, 12, "3/4", "tbs"));
    add(*day, "morning", food("Tea", 2));
    RecordingGraphics g(576, 756);
    drawDayLog(g, letter(), content(day, 102));

    // The name column is 250 units wide (269 - 19) and the servings column 125 (394 - 269).
    // Shortened names must fit within these widths.
    const double x1 = 19, x2 = 612 / 3.0 + 65;
    const int x3 = 269 + 125;
    RecordingGraphics measure;
    measure.SetTextSize(10);
    bool sawName = false;
    for (const Graphics::Op& op : g.Ops()) {
        if (op.x == static_cast<int>(x1) && op.text.rfind("Grandmother", 0) == 0) {
            sawName = true;
            EXPECT_NE(op.text, longName);
            EXPECT_EQ(ToDisplay(op.text).back(), QChar(0x2026));
            EXPECT_LT(measure.StringWidth(op.text), x2 - x1);
            // Once the trailing ellipsis is dropped, the shown name must be the start of the full
            // name, so the cut only removes characters from the end.
            EXPECT_EQ(longName.rfind(FromTyped(ToDisplay(op.text).chopped(1)), 0), 0u);
        }
    }
    EXPECT_TRUE(sawName);
    EXPECT_NE(find(g, "Tea"), nullptr);   // names that fit are left alone
    for (const Graphics::Op& op : g.Ops()) {
        if (op.x == static_cast<int>(x2) && !op.state.bold) {
            EXPECT_LT(measure.StringWidth(op.text), x3 - x2) << op.text;
        }
    }
}

// A cut falls between letters: accents written after their letter and
// characters of two UTF-16 units stay whole, at the end and in the middle.
TEST(DayLogPrint, ShortenedTextsKeepWholeLetters)
{
    RecordingGraphics g;
    g.SetTextSize(10);
    const QString ellipsis(QChar(0x2026));
    const std::string texts[] = {
        "Cre\xCC\x81me bru\xCC\x82le\xCC\x81\xCC\xA3 " + std::string(40, 'x') + " a\xCC\x81\xCC\xA3\xCC\x8A",
        "Pie \xF0\x9F\xA5\xA7\xF0\x9F\xA5\xA7\xF0\x9F\xA5\xA7\xF0\x9F\xA5\xA7\xF0\x9F\xA5\xA7 with cream "
        "\xF0\x9F\x8D\xA6\xF0\x9F\x8D\xA6\xF0\x9F\x8D\xA6\xF0\x9F\x8D\xA6 and more",
    };
    for (const std::string& text : texts) {
        const QString whole = ToDisplay(text);
        for (Shorten where : {Shorten::AtEnd, Shorten::InMiddle}) {
            // Widths step by 3 from 40 up to just below the full text width, so that each step
            // forces a cut at a different place.
            for (double width = 40; width < g.StringWidth(text); width += 3) {
                SCOPED_TRACE(whole.toStdString() + " in " + std::to_string(width));
                const QString shown = ToDisplay(fitToWidth(g, text, width, where));
                EXPECT_LE(g.StringWidth(FromTyped(shown)), width);
                ASSERT_EQ(shown.count(ellipsis), 1) << shown.toStdString();
                // The text before the ellipsis must begin the original and the text after it must
                // end it. A cut at the end leaves no tail, while a cut in the middle leaves one.
                const QString head = shown.section(ellipsis, 0, 0), tail = shown.section(ellipsis, 1);
                EXPECT_TRUE(whole.startsWith(head));
                EXPECT_TRUE(whole.endsWith(tail));
                EXPECT_EQ(tail.isEmpty(), where == Shorten::AtEnd) << shown.toStdString();
                // Both cut points must fall on grapheme boundaries of the whole text, so that no
                // accent is parted from its letter and no surrogate pair is split.
                QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, whole);
                letters.setPosition(head.size());
                EXPECT_TRUE(letters.isAtBoundary()) << shown.toStdString();
                letters.setPosition(whole.size() - tail.size());
                EXPECT_TRUE(letters.isAtBoundary()) << shown.toStdString();
            }
        }
    }
}

// A text shortened in its middle keeps as many letters at each end as fit.
TEST(DayLogPrint, ShortenedInTheMiddleKeepsAllThatFits)
{
    RecordingGraphics g;
    g.SetTextSize(10);
    const std::string texts[] = {
        TestSupport::longestName(248),
        "Cre\xCC\x81me bru\xCC\x82le\xCC\x81\xCC\xA3 " + std::string(40, 'x') + " a\xCC\x81\xCC\xA3\xCC\x8A",
        "Instant oatmeal, maple and brown sugar, packet",
    };
    // Widths are measured after converting back to the stored form, the same way fitToWidth
    // measures them.
    const auto width = [&g](const QString& s) { return g.StringWidth(FromTyped(s)); };
    for (const std::string& text : texts)
        for (double room = 40; room < g.StringWidth(text); room += 5)
            TestSupport::expectShortenedNoMoreThanNeeded(ToDisplay(fitToWidth(g, text, room, Shorten::InMiddle)),
                                                        ToDisplay(text), width, room);
}

class PrintDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing before and after each test means that every test begins with no stored page
        // setup, so the first print always asks for one.
        Globals::gPageSettings.clear();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { Globals::gPageSettings.clear(); }
    QString pdf(const char* name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    // Any dialog or message the script was not told to expect fails the test.
    ModalScript script{[](const std::string& m) { ADD_FAILURE() << m; }};
};

TEST_F(PrintDialogs, PageSetupOnlyOnTheFirstPrint)
{
    // The print dialog's answer writes to this PDF, so the file's size shows whether a page was
    // actually produced.
    script.PrintTo(pdf("first.pdf"));
    script.AnswerPageSetup(true).AnswerPrint(true);
    EXPECT_TRUE(printDayLog(content(nullptr, 0)));
    EXPECT_FALSE(Globals::gPageSettings.empty());
    EXPECT_TRUE(QFileInfo(pdf("first.pdf")).size() > 0);

    script.PrintTo(pdf("second.pdf"));
    script.AnswerPrint(true);
    EXPECT_TRUE(printDayLog(content(nullptr, 0)));
    EXPECT_TRUE(QFileInfo(pdf("second.pdf")).size() > 0);

    std::vector<std::string> shown;
    for (const auto& r : script.Shown())
        shown.push_back(r.what);
    // The second print reuses the stored setup: only the first print asks for page setup.
    EXPECT_EQ(shown, (std::vector<std::string>{"PageSetup", "Print", "Print"}));
}

TEST_F(PrintDialogs, CancelledDialogsPrintNothing)
{
    script.PrintTo(pdf("never.pdf"));
    // When page setup is declined, printing returns false at once, stores no settings and writes
    // no file.
    script.AnswerPageSetup(false);   // no print dialog may follow
    EXPECT_FALSE(printDayLog(content(nullptr, 0)));
    EXPECT_TRUE(Globals::gPageSettings.empty());

    // The setup that was accepted is kept even though the print dialog is then cancelled. The
    // three dialogs recorded are PageSetup, PageSetup and Print.
    script.AnswerPageSetup(true).AnswerPrint(false);   // asked again, then cancelled
    EXPECT_FALSE(printDayLog(content(nullptr, 0)));
    EXPECT_FALSE(Globals::gPageSettings.empty());      // the accepted setup stays
    EXPECT_FALSE(QFileInfo::exists(pdf("never.pdf")));
    ASSERT_EQ(script.Shown().size(), 3u);
    EXPECT_EQ(script.Shown()[2].what, "Print");
}

TEST_F(PrintDialogs, RealPageAsPicture)
{
    auto day = std::make_shared<foodLogDay>();
    add(*day, "morning", food("Oatmeal with raisins", 150.25, 1.0, 1, "0", "cup"));
    add(*day, "morning", food("Orange juice", 110, 1.0, 1, "0", "cup"));
    add(*day, "midday", food("Turkey sandwich on whole wheat bread with lettuce and tomato", 320, 1.0, 1, "0", "item"));
    add(*day, "midday", food("Apple", 95, 1.0, 1, "0", "item"));
    add(*day, "evening", food("Brown rice", 216, 1.5, 1, "0", "cup"));
    add(*day, "evening", food("Salmon", 412.6, 2.0, 4, "0", "oz"));
    add(*day, "evening", food("Steamed broccoli", 55, 1.0, 1, "1/2", "cup"));
    add(*day, "snack", food("Almonds", 164, 1.0, 1, "0", "oz"));
    // The total passed in matches the sum of the entries, so the Daily Totals row agrees with the
    // meals above it.
    const double total = 150.25 + 110 + 320 + 95 + 216 + 412.6 + 55 + 164;

    script.PrintTo(pdf("day.pdf"));
    script.AnswerPageSetup(true).AnswerPrint(true);
    ASSERT_TRUE(printDayLog(content(day, total)));
    ASSERT_GT(QFileInfo(pdf("day.pdf")).size(), 0);

    // The page as a picture, as a viewer draws it; with KAVORA_KEEP_PAGE set it
    // is kept where that names, for a person to look at.
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    // The skip comes after the print assertions, so the printing itself is tested even without the
    // tool.
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    const QString keep = qEnvironmentVariable("KAVORA_KEEP_PAGE");
    const QString png = keep.isEmpty() ? pdf("print_daylog_page") : keep;
    QProcess p;
    // -singlefile makes pdftoppm add only ".png" to the output base name, which is the file
    // checked below. The wait is limited to 60 seconds.
    p.start(pdftoppm, {"-png", "-r", "100", "-singlefile", pdf("day.pdf"), png});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QFileInfo(png + ".png").size() > 0);
}

namespace {
// A word of a PDF page as poppler reads it back, in points from the paper's top left.
struct PdfWord {
    double xMin, yMin, xMax, yMax;
    QString text;
};
std::vector<PdfWord> pdfWords(const QString& pdf)
{
    QProcess p;
    // "-f 1 -l 1" reads only the first page, and "-" sends pdftotext's output to standard output.
    // The bbox output wraps each word in a word element with its four coordinates.
    p.start(QStandardPaths::findExecutable("pdftotext"), {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Ligatures ("ffl") read back as the letters they join.
        QString text;
        for (const QChar c : m.captured(5))
            text += c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06 ? QString(c).normalized(QString::NormalizationForm_KC)
                                                                    : QString(c);
        out.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble(), text});
    }
    return out;
}
}

// The line at the top of the page, "<date>   for <name>", read back from the
// PDF: it stays within the printable width; a name too long for it is cut in
// the middle, between letters, with an ellipsis.
TEST_F(PrintDialogs, HeaderStaysWithinThePrintableWidth)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString ellipsis(QChar(0x2026));
    for (const std::string& name : {std::string("Ann"), TestSupport::longestName(80), TestSupport::longestName(248)}) {
        SCOPED_TRACE(name.size());
        // The settings are cleared on each pass, so the page setup dialog answered below appears
        // every time.
        Globals::gPageSettings.clear();
        script.PrintTo(pdf("header.pdf"));
        script.AnswerPageSetup(true).AnswerPrint(true);
        DayLogContent c = content(nullptr, 0);
        c.userName = name;
        ASSERT_TRUE(printDayLog(c));
        PrinterSetup setup;
        setup.SetSetupString(Globals::gPageSettings);
        // Reads back the printable rectangle, in points, from the setup string that the print just
        // stored.
        const QRectF printable = setup.PageLayout().paintRect(QPageLayout::Point);

        const std::vector<PdfWord> words = pdfWords(pdf("header.pdf"));
        ASSERT_FALSE(words.empty());
        ASSERT_EQ(words.front().text, "Monday,");
        QStringList line;
        for (const PdfWord& w : words) {
            // Only words whose bottom lies within half a point of the first word's bottom count as
            // part of the header line.
            if (std::abs(w.yMax - words.front().yMax) > 0.5)
                continue;
            EXPECT_GE(w.xMin, printable.left()) << w.text.toStdString();
            EXPECT_LE(w.xMax, printable.right()) << w.text.toStdString();
            line << w.text;
        }
        // The name as printed, blanks beside the ellipsis aside.
        const QString header = line.join(' ').replace(" " + ellipsis, ellipsis).replace(ellipsis + " ", ellipsis);
        const QString lead = "Monday, March 15, 2010 for ";
        ASSERT_TRUE(header.startsWith(lead)) << header.toStdString();
        const QString shown = header.mid(lead.size());
        // Joining the words collapses runs of blanks, so the full name is simplified in the same
        // way before the comparison.
        const QString whole = QString::fromStdString(name).simplified();
        if (shown == whole)
            continue;
        ASSERT_NE(name, "Ann") << "a short name prints whole";
        ASSERT_EQ(shown.count(ellipsis), 1) << shown.toStdString();
        const QString head = shown.section(ellipsis, 0, 0), tail = shown.section(ellipsis, 1);
        EXPECT_FALSE(head.isEmpty());
        EXPECT_FALSE(tail.isEmpty());
        EXPECT_TRUE(whole.startsWith(head)) << shown.toStdString();
        EXPECT_TRUE(whole.endsWith(tail)) << shown.toStdString();
        // A cut in the middle must keep text on both sides and drop at least one character.
        EXPECT_LT(head.size() + tail.size(), whole.size());
    }
}

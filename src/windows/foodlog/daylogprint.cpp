/*
 * Lays out and prints one day of the food log. printDayLog runs the page set-up and print dialogs,
 * then hands the printer's surface and page measures to drawDayLog, which builds one Layout for
 * the drawing. Layout keeps a running baseline y_: advance moves it down one text line, and
 * keepRoom starts a new page when the next lines would pass bottom_. draw writes the heading, then
 * each meal's entries and totals, then the day total, then the nutrient block. fitToWidth and
 * dayLogServingsText shape the texts for the narrow columns.
 */
#include "windows/foodlog/daylogprint.h"
#include <algorithm>
#include <QString>
#include "common/daytotals.h"
#include "common/globals.h"
#include "common/helpers.h"
#include "ui/pagesetup.h"
#include "platform/core/text.h"
#include "platform/gui/graphics.h"
#include "platform/gui/printing.h"

DayLogPage dayLogPageOf(const PrinterSetup& setup)
{
    DayLogPage page;
    page.horizontalResolution = setup.HorizontalResolution();
    page.verticalResolution = setup.VerticalResolution();
    page.pageLeft = setup.PageLeft();
    page.pageTop = setup.PageTop();
    page.pageWidth = setup.PageWidth();
    page.pageHeight = setup.PageHeight();
    return page;
}

std::string dayLogServingsText(const foodItem& item)
{
    const int32_t u = item.servSizWhole;
    const bool fraction = Val(item.servSizPartTxt) > 0;
    std::string t = Globals::servingsToString(item.servings) + "]  ";
    // The whole number is written when it is above 1, or when it is 1 and a fraction follows; a
    // lone 1 or a 0 is left out. Examples: whole 2 with no fraction gives "2 cup", and whole 1
    // with no fraction gives just "cup".
    if (u > 1 || (u == 1 && fraction))
        t += Str(u) + " " + (fraction ? "& " : "");
    if (fraction)
        t += item.servSizPartTxt + " ";
    return t + item.measureTyp;
}

std::string fitToWidth(const Graphics& g, const std::string& text, double maxWidth, Shorten where)
{
    // Text that already fits is returned unchanged, without going through the display conversion.
    if (g.StringWidth(text) <= maxWidth)
        return text;
    const QString shown = ShortenToFit(
        ToDisplay(text), [&](const QString& s) { return g.StringWidth(FromTyped(s)) <= maxWidth; }, where);
    // A null result from ShortenToFit leaves the ellipsis (U+2026) standing alone.
    return FromTyped(shown.isNull() ? QString(QChar(0x2026)) : shown);
}

namespace {

struct MealTitles {
    const char* heading;
    const char* totals;
};
// Indexed by meal number, 0 to kMeals - 1, in the order meals() walks them.
const MealTitles kMealTitles[foodLogDay::kMeals] = {
    {"Morning Foods", "Morning Totals"},
    {"Midday Foods", "Midday Totals"},
    {"Evening Foods", "Evening Totals"},
    {"Snack Foods", "Snack Totals"},
};

class Layout {
public:
    Layout(Graphics& g, const DayLogPage& page, const DayLogContent& content)
        : g_(g), page_(page), c_(content) {}

    void draw();

private:
    // Rounds the baseline to a whole unit before stepping, so lines stay on whole positions.
    void advance() { y_ = DoubleToInt32(y_) + g_.TextHeight(); }
    // Before drawing `lines` lines from the current baseline: a new page when
    // the last of them would pass the bottom margin (never on a fresh page).
    void keepRoom(int lines)
    {
        // Example: with text height 12, y_ 700, bottom_ 710 and two lines, 700 + 12 = 712 passes
        // 710, so a new page starts. The y_ > y1_ test never breaks a page that is still fresh.
        if (y_ + (lines - 1) * g_.TextHeight() > bottom_ && y_ > y1_) {
            g_.NextPage();
            y_ = y1_;
        }
    }
    void text(const std::string& s, double x, double y) { g_.DrawString(s, DoubleToInt32(x), DoubleToInt32(y)); }
    std::string label(const char* name) const
    {
        const auto it = c_.labels.find(name);
        return it == c_.labels.end() ? std::string() : it->second;
    }
    void meals();
    void nutrients();

    Graphics& g_;
    const DayLogPage& page_;
    const DayLogContent& c_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y_ = 0, right_ = 0, bottom_ = 0;
    int32_t x3_ = 0;
};

void Layout::draw()
{
    g_.SetTextFont("System");
    g_.SetTextSize(10);
    g_.SetBold(false);
    // With the default 72 units per inch and a 612-wide page: x1_ = 37, x2_ = 204 + 65 = 269 and
    // x3_ = 394. y1_, the first baseline, lies one text line below the half-inch mark.
    x1_ = page_.horizontalResolution / 2.0 + page_.pageLeft + 1;
    x2_ = page_.pageWidth / 3.0 + 95 - 30;
    x3_ = DoubleToInt32(x2_) + 125;
    y1_ = page_.verticalResolution / 2.0 + page_.pageTop + g_.TextHeight();
    // Half an inch inside the paper's right and lower edges, as at the left and
    // the top, and never beyond the surface.
    right_ = std::min<double>(page_.pageLeft + page_.pageWidth - page_.horizontalResolution / 2.0, g_.Width());
    bottom_ = std::min<double>(page_.pageTop + page_.pageHeight - page_.verticalResolution / 2.0, g_.Height());
    y_ = y1_;

    text(c_.dateText, x1_, y_);
    // The user name starts 10 units after the date and gets what is left of the line after "for ".
    const int32_t xUser = DoubleToInt32(x1_ + g_.StringWidth(c_.dateText)) + 10;
    const std::string lead = "for ";
    text(lead + fitToWidth(g_, c_.userName, right_ - xUser - g_.StringWidth(lead), Shorten::InMiddle), xUser, y_);
    // A blank line, then the bold column headings.
    advance();
    advance();
    g_.SetBold(true);
    text("Serving(s)", x2_, y_);
    text("Calories", x3_, y_);

    meals();

    g_.SetBold(true);
    keepRoom(1);
    text("Daily Totals", x2_, y_);
    text(Globals::oneDecimal(c_.totCals), x3_, y_);
    g_.SetBold(false);

    nutrients();
}

void Layout::meals()
{
    const foodLogDay* d = c_.day.get();
    const DayTotals totals = dayTotals(d);
    const double nameWidth = x2_ - x1_ - g_.StringWidth(" ");
    const double servingsWidth = x3_ - x2_ - g_.StringWidth(" ");
    bool first = true;
    for (int m = 0; m < foodLogDay::kMeals; ++m) {
        const MealTitles& meal = kMealTitles[m];
        // A null day prints every meal with no entries.
        const int32_t n = d ? d->meal(m).readable() : 0;
        if (first) {
            advance();
            // With entries, the heading stays on one page with the first of them.
            keepRoom(n > 0 ? 2 : 1);
            text(meal.heading, x1_, y_);
            advance();
            g_.SetBold(false);
            first = false;
        } else {
            g_.SetBold(true);
            keepRoom(n > 0 ? 2 : 1);
            text(meal.heading, x1_, y_);
            g_.SetBold(false);
            advance();
        }
        // Entries are 1-based, and a null entry leaves a blank line. A bold totals line follows
        // the last entry one line down; an empty meal gets only its heading and a blank line.
        for (int32_t k = 1; k <= n; ++k) {
            const foodItemPtr& item = d->meal(m).entries[k];
            if (item) {
                keepRoom(1);
                text(fitToWidth(g_, item->name, nameWidth), x1_, y_);
                text(fitToWidth(g_, dayLogServingsText(*item), servingsWidth), x2_, y_);
                text(Globals::oneDecimal(item->kiloCalories), x3_, y_);
            }
            if (k == n) {
                g_.SetBold(true);
                advance();
                keepRoom(1);
                text(meal.totals, x2_, y_);
                text(Globals::oneDecimal(totals.mealCalories[m]), x3_, y_);
            }
            g_.SetBold(false);
            advance();
        }
        advance();
    }
}

void Layout::nutrients()
{
    for (int i = 0; i < 7; ++i)
        advance();
    // The block spans two lines above y0 to six below; it moves whole.
    int th = g_.TextHeight();
    double y0 = DoubleToInt32(y_);
    // The block runs from y0 - 2 th to y0 + 6 th. When its bottom passes bottom_ and its top is
    // below y1_, it moves to a new page with its top line on y1_.
    if (y0 + 6 * th > bottom_ && y0 - 2 * th > y1_) {
        g_.NextPage();
        y0 = DoubleToInt32(y1_) + 2 * th;
    }

    g_.SetBold(true);
    // Read again after bold is set, so the block is spaced in the bold font's height.
    th = g_.TextHeight();
    const std::string heading = label("StaticText9");
    text(heading, x1_, y0);
    const double xP = x1_ + g_.StringWidth(heading) + 25;
    text(label("StaticText6"), xP, y0 - th);
    text(label("StaticText14"), x2_, y0 - 2 * th);
    // Four lines down from the block's top puts the first row on y0 + 2 th and the fifth on y0 + 6
    // th.
    y_ = y0 - 2 * th;
    for (int i = 0; i < 4; ++i)
        advance();
    g_.SetBold(false);

    const double xG = x1_ + g_.StringWidth(heading) - g_.StringWidth("(g) :");
    struct Row { const char* name; const char* total; const char* share; std::string range; };
    const Row rows[] = {
        {"fatLabelST", "totFatST", "perFatCalST", label("StaticText17")},
        {"fiberLabelST", "totFiberST", nullptr, label("StaticText26") + " g "},
        {"proteinLabelST", "totProteinST", "perProtCalST", label("StaticText20")},
        {"sugarLabelST", "totSugarST", nullptr, std::string()},
        {"CarbsLabelST", "totCarbsST", "perCarbCalST", label("StaticText23")},
    };
    bool firstRow = true;
    for (const Row& row : rows) {
        if (!firstRow)
            advance();
        firstRow = false;
        text(label(row.name), x1_, y_);
        text(label(row.total), xG, y_);
        if (row.share)
            text(label(row.share) + " %", xP, y_);
        if (!row.range.empty())
            text(row.range, x2_, y_);
    }
}

}

void drawDayLog(Graphics& g, const DayLogPage& page, const DayLogContent& content)
{
    Layout(g, page, content).draw();
}

bool printDayLog(const DayLogContent& content)
{
    // The set-up dialog runs only while no settings are stored; a true result from pageSetUp ends
    // the print with false.
    if (Globals::gPageSettings.empty() && Globals::pageSetUp())
        return false;
    PrinterSetup setup;
    if (!Globals::gPageSettings.empty())
        setup.SetSetupString(Globals::gPageSettings);
    // A null surface means the print dialog was cancelled.
    std::unique_ptr<Graphics> g = OpenPrinterDialog(setup);
    if (!g)
        return false;
    drawDayLog(*g, dayLogPageOf(setup), content);
    return true;
}

#pragma once
// The printout of one day of the food log: the date and user, the four meals
// with servings and calories, the meal and day totals, and the nutrient block
// as the daily food log window shows it. A day too long for one page goes on
// over further pages; a food too wide for its column ends in an ellipsis, a
// user name too wide for the line is shortened in its middle.
#include <map>
#include <string>
#include "common/records.h"
#include "platform/gui/shortentext.h"

class Graphics;
class PrinterSetup;

// What a printout shows.
struct DayLogContent {
    std::string dateText;        // the date written out in full
    std::string userName;
    foodLogDayPtr day;           // nullptr prints an empty day
    double totCals = 0;          // the day's calories as the window last summed them
    // The nutrient block's label texts by control name (StaticText9, fatLabelST,
    // totFatST, perFatCalST, StaticText17, ...), as the window shows them.
    std::map<std::string, std::string> labels;
};

// The page measures the layout needs, in drawing units.
struct DayLogPage {
    int horizontalResolution = 72;
    int verticalResolution = 72;
    int pageLeft = 0;
    int pageTop = 0;
    int pageWidth = 612;
    int pageHeight = 792;
};
DayLogPage dayLogPageOf(const PrinterSetup& setup);

// Draws the day on g, starting a new page (g.NextPage) where the next line
// would pass the bottom margin.
void drawDayLog(Graphics& g, const DayLogPage& page, const DayLogContent& content);

// The page set-up dialog while no page setup was accepted in this run, then the
// print dialog, then the pages. False when either dialog was cancelled.
bool printDayLog(const DayLogContent& content);

// An entry's servings column: "2 & 1/2]  1 & 1/2 cup".
std::string dayLogServingsText(const foodItem& item);

// text, or as much of it as fits maxWidth with an ellipsis where it was cut
// (at its end, or in its middle keeping both ends: ShortenToFit), measured in
// g's present font; the ellipsis alone when nothing more fits.
std::string fitToWidth(const Graphics& g, const std::string& text, double maxWidth, Shorten where = Shorten::AtEnd);

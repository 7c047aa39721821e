#pragma once
// What kavora-export does, apart from its command line: it finds one user's
// diary in this installation's data folder as the program finds it, and
// writes its days or the foods eaten as a CSV table (see csvwriter.h). It
// never writes the diary: nothing is made, locked or saved there, so it may
// run while the program runs (a save replaces a file whole, so every file
// read is whole).
//
// Every file is read by the store's own readers, so a file the program refuses
// is refused here too: the first line of the reader's message (the file and
// why) goes out as one line, with what the table leaves out because of it.
#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "export/csvwriter.h"
#include "platform/core/folderitem.h"
#include "store/finddiary.h"

namespace DiaryExport {

// A date of the calendar, ordered as dates are.
struct Day {
    int year = 0, month = 0, day = 0;
    auto operator<=>(const Day&) const = default;
};
// The date "YYYY-MM-DD" names (ISO 8601); nothing for any other text or a
// day the month does not have, with why in `why` when given ("February 2026
// has no day 30").
std::optional<Day> parseDay(std::string_view text, std::string* why = nullptr);
std::string isoDate(const Day& day);

// The diary of one user, found as the program finds it (store/finddiary.h).
using Diary = Installation::Diary;
using Installation::findDiary;

enum class Table {
    Days,    // one row per day with food or a weight
    Foods,   // one row per food eaten
};

struct Request {
    Table table = Table::Days;
    std::optional<Day> from, to;   // both ends included; none: every day there is
};

// While one lives, each message of the store's readers is said through `say`
// as one line (a refusal), with what is left out for it; the previous
// handler of messages is the default one again afterwards.
class Refusals {
public:
    explicit Refusals(std::function<void(const std::string&)> say);
    ~Refusals();
    Refusals(const Refusals&) = delete;
    Refusals& operator=(const Refusals&) = delete;

    // What the next messages cost the table ("The food log of March 2010 is
    // left out."); empty: nothing said beyond the message.
    void leavingOut(std::string what) { leftOut_ = std::move(what); }
    int count() const { return count_; }

private:
    std::function<void(const std::string&)> say_;
    std::string leftOut_;
    int count_ = 0;
};

// Writes the table of `diary` for `request` to `csv` (the header row first),
// in date order. Each refused file or folder is said through the Refusals in
// force, with what the table leaves out for it: the days table still writes
// those days, with empty cells and a note where a value could not be read;
// the foods table leaves out what it could not read. The store's Globals
// point at the diary afterwards.
void writeTable(const Diary& diary, const Request& request, CsvWriter& csv);

}

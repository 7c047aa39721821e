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

// The diary of one user: the data folder it lies in, the user's name as the
// user list holds it, the user's folder (nullptr when the user has none
// there), and how the user was chosen, for a message ("the start-up user of
// the preferences \"...\"").
struct Diary {
    FolderItemPtr dataFolder;
    std::string user;
    FolderItemPtr userFolder;
    std::string chosenBy;
};

// The diary of `user` in the data folder beside the program (a link in its
// place followed, as the program follows it), read from the user list and the
// preferences as the program reads them. Without a user: the start-up user
// of the preferences, else the only user. Nothing, with one line saying what
// is wrong in `problem`, for a data folder that cannot be read, an unknown
// user (the line lists the users), several users and none named, or a
// user's folder that cannot be read. A user matches the name that gives the
// same folder, so a name stored in Mac Roman is found as it is shown.
std::optional<Diary> findDiary(const std::string& user, std::string& problem);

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
// in date order. Months whose files are refused are left out (the Refusals in
// force say so); the rest is written. The store's Globals point at the diary
// afterwards.
void writeTable(const Diary& diary, const Request& request, CsvWriter& csv);

}

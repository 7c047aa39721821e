#pragma once
// What kavora-foods does, apart from its command line: the foods of a
// FoodData Central table set (see fdctables.h) added to one user's list (see
// listimport.h), the diary found as the program finds it (store/finddiary.h).
//
// The tables, which may take minutes to read (Branded Foods), are read
// without the data folder's lock, so that Kavora may start meanwhile; the
// lock is held only while the list is read, merged and saved. What was read
// of the diary before it (the user, the categories, the list) only lets a
// run that cannot succeed stop before the tables: all of it is read again
// under the lock. A dry run takes no lock and writes nothing in the diary.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include "export/csvwriter.h"
#include "foods/fdctables.h"
#include "foods/tablesource.h"

namespace Foods {

struct Request {
    std::string source;                   // the FoodData Central .zip or folder
    std::string user;                     // as typed; empty: the start-up user, else the only user
    bool favorites = false;               // the favorites list, else the base list
    Choice choice;
    std::optional<std::string> category;  // as typed: every food under it, else the nearest to its group
    bool dryRun = false;                  // the foods as CSV rows; nothing changed
};

// How it was heard: each line said on the way, the reading's progress, and
// where a dry run's rows go.
struct Voice {
    std::function<void(const std::string&)> note;   // a category the user lacks, what the lock misses
    Progress progress;
    CsvWriter* rows = nullptr;
};

struct Ending {
    enum class Kind {
        Added,            // the list saved with the foods (or none to add)
        WouldAdd,         // a dry run's rows written to the Voice's CsvWriter
        NothingWritten,   // the line says why
    };
    Kind kind = Kind::NothingWritten;
    std::string line;   // "Added 12 foods to the base list of \"Ann\"; left out 2: 2 already there."
};

// Opens the tables at a path, as TableSource::open does (tests give one of their own).
using SourceOpener = std::function<std::unique_ptr<TableSource>(const std::string& path, std::string& problem)>;

// `open`: TableSource::open where none is given.
Ending importFoods(const Request& request, const Voice& voice, const SourceOpener& open = {});

}

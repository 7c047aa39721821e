#pragma once
// The food-log month files of a user's year folders as a list, and the read and
// rewrite of one listed file through a store other than the current user's.
// Nothing here shows a message or changes an unsaved-changes flag; each returns
// whether it did its work.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "common/logfilefolderdata.h"
#include "platform/core/folderitem.h"

class userData;

namespace YearFolders {

// The month of a food-log month file's name, "foodLog1" to "foodLog12"
// (no leading zero); 0 for any other name.
int32_t FoodLogMonthOf(const std::string& fileName);

// Lists the food-log month files of every year folder (a folder directly in
// `userFolder` named by a year above 1900 and below 2900), in the folders'
// listing order, each with its year and month. Other files (weight months,
// kept damaged copies) and folders inside a year folder are passed over.
// False, with `list` as it was, when `userFolder` is not a folder.
bool Scan(const FolderItemPtr& userFolder, std::shared_ptr<logFileFolderData>& list);

// The years a diary can hold: those the calendar offers.
constexpr int32_t kFirstYear = 1582, kLastYear = 2399;

// The years of the year folders directly in `userFolder`: each entry named as
// the program names a year folder (the year in plain decimal, from kFirstYear
// to kLastYear), in order, whatever stands under that name (its reader says
// what it finds there). Where `userFolder` cannot be listed (whole), the
// system's reason goes to `error` (0 otherwise): then the years are not known.
std::vector<int32_t> Years(const FolderItem& userFolder, int* error = nullptr);

// Replaces the month given by entry n (1..logFileCount) of `list` in `store`
// with the entry's file, once the whole file was read. False, with the store
// unchanged, for no list or store, an n out of range, an entry whose file is
// missing or is not a food-log month file, or a bad file.
bool ReadMonth(const logFileFolderData* list, userData* store, int32_t n);

// Writes that month of `store` over the entry's file, atomically. The same
// refusals: a file that ReadMonth refuses is left as it is. A failed save
// leaves the old file.
bool SaveMonth(const logFileFolderData* list, userData* store, int32_t n);

}

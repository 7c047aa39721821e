#pragma once
// State the whole program shares, read and written directly by name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "common/records.h"
#include "platform/core/date.h"
#include "platform/core/folderitem.h"

class userData;   // the data store, src/store/userdata.h

namespace Globals {
// Current user and users
extern std::string gWhichUser;
extern std::string gStartUser;
extern std::vector<std::string> gUserName;   // entries 1..gUserCount; upper bound 0 at start
extern int32_t gUserCount;
extern std::string gColWidths1;

// Folders and files
extern FolderItemPtr gAppFolder;
extern FolderItemPtr gDataFolder;            // "kavora Data"
extern FolderItemPtr gProgramDataFolder;     // "programData"
extern FolderItemPtr gUserFolder;            // "<name>'s Data"
extern FolderItemPtr gYearFolder;
extern FolderItemPtr gUserBaseF;             // "baseList"
extern FolderItemPtr gUserFavoritesF;        // "favoritesList"
extern FolderItemPtr gUserCategoriesF;       // "categoryNames"
extern std::vector<FolderItemPtr> gUserMonthlyLog;    // entries 1..12 used; upper bound 20
extern std::vector<FolderItemPtr> gUserMonthlyWtLog;  // entries 1..12 used; upper bound 12

// The current user's data store
extern std::shared_ptr<userData> gCurrentData;

// The current date: one object, changed in place, never replaced
extern Date gCurrentDate;

// Categories: gCategory by id, gCatOrder maps display position -> id
extern int32_t gCategoryCount;
extern std::vector<std::string> gCategory;   // upper bound 30 at start
extern std::vector<int32_t> gCatOrder;       // no entries at start

// Remark settings and personal quote
extern bool gWisdom;
extern bool gRandomWisdom;
extern bool gPersonalWisdom;
extern std::string gUserQuoteStr;

// Printer page setup, in memory only
extern std::string gPageSettings;

// Servings dialog flags
extern bool gAddFlag;
extern bool gCancelAdd;

// Puts every variable of Globals and every window-open flag back to its value at
// program start (tests use it between cases). gCurrentDate is set to now.
void resetToFirstValues();
}

namespace windowOpenFlags {
extern bool gFoodListWOpen;
extern bool gFoodLogWOpen;
extern bool gFoodLogSmlWOpen;
extern bool gEditCategoriesOpen;
extern bool gRearrangeCatsOpen;
extern bool gManageCatsWOpen;
extern bool gListFileWOpen;
extern bool gPreferencesOpen;
extern bool gDisplayFoodWOpen;
extern bool gWtBMI_MainOpen;
extern bool gWt_enterEditOpen;
extern bool gWtChart1Open;
extern bool gWtChart3Open;
}

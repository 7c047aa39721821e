/*
 * Defines the program-wide variables with their start values, and resetToFirstValues, which puts
 * each one back. Vectors hold their upper bound plus one entries: gUserName 1, the monthly logs 21
 * and 13, gCategory 31. The reset repeats every start value written here, so a changed definition
 * needs the same change in the reset. Otherwise a reset program would differ from a freshly
 * started one.
 */
#include "common/globals.h"

namespace Globals {
std::string gWhichUser;
std::string gStartUser;
std::vector<std::string> gUserName(1);
int32_t gUserCount = 0;
std::string gColWidths1;

FolderItemPtr gAppFolder;
FolderItemPtr gDataFolder;
FolderItemPtr gProgramDataFolder;
FolderItemPtr gUserFolder;
FolderItemPtr gYearFolder;
FolderItemPtr gUserBaseF;
FolderItemPtr gUserFavoritesF;
FolderItemPtr gUserCategoriesF;
std::vector<FolderItemPtr> gUserMonthlyLog(21);
std::vector<FolderItemPtr> gUserMonthlyWtLog(13);

std::shared_ptr<userData> gCurrentData;

Date gCurrentDate;

int32_t gCategoryCount = 0;
std::vector<std::string> gCategory(31);
std::vector<int32_t> gCatOrder;

bool gWisdom = true;
bool gRandomWisdom = true;
bool gPersonalWisdom = false;
std::string gUserQuoteStr;

std::string gPageSettings;

bool gAddFlag = false;
bool gCancelAdd = false;

void resetToFirstValues()
{
    gWhichUser.clear();
    gStartUser.clear();
    gUserName.assign(1, std::string());
    gUserCount = 0;
    gColWidths1.clear();
    gAppFolder.reset();
    gDataFolder.reset();
    gProgramDataFolder.reset();
    gUserFolder.reset();
    gYearFolder.reset();
    gUserBaseF.reset();
    gUserFavoritesF.reset();
    gUserCategoriesF.reset();
    gUserMonthlyLog.assign(21, nullptr);
    gUserMonthlyWtLog.assign(13, nullptr);
    gCurrentData.reset();
    // Assigns a fresh Date to the same object rather than replacing it, so code holding a
    // reference to gCurrentDate keeps seeing the current date.
    gCurrentDate = Date();
    gCategoryCount = 0;
    gCategory.assign(31, std::string());
    gCatOrder.clear();
    gWisdom = true;
    gRandomWisdom = true;
    gPersonalWisdom = false;
    gUserQuoteStr.clear();
    gPageSettings.clear();
    gAddFlag = false;
    gCancelAdd = false;

    using namespace windowOpenFlags;
    gFoodListWOpen = gFoodLogWOpen = gFoodLogSmlWOpen = false;
    gEditCategoriesOpen = gRearrangeCatsOpen = gManageCatsWOpen = false;
    gListFileWOpen = gPreferencesOpen = gDisplayFoodWOpen = false;
    gWtBMI_MainOpen = gWt_enterEditOpen = gWtChart1Open = gWtChart3Open = false;
}
}

namespace windowOpenFlags {
bool gFoodListWOpen = false;
bool gFoodLogWOpen = false;
bool gFoodLogSmlWOpen = false;
bool gEditCategoriesOpen = false;
bool gRearrangeCatsOpen = false;
bool gManageCatsWOpen = false;
bool gListFileWOpen = false;
bool gPreferencesOpen = false;
bool gDisplayFoodWOpen = false;
bool gWtBMI_MainOpen = false;
bool gWt_enterEditOpen = false;
bool gWtChart1Open = false;
bool gWtChart3Open = false;
}

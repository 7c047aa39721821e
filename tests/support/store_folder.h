#pragma once
// A data folder with one user, "Ann", and the Globals file variables pointed at
// it, for programs that drive the store without a test fixture.
#include <QDir>
#include <QString>
#include "common/globals.h"
#include "platform/core/text.h"

inline bool pointStoreAt(const QString& root)
{
    if (!QDir(root).mkpath("kavora Data/programData") || !QDir(root).mkpath("kavora Data/Ann's Data/2010"))
        return false;
    Globals::gDataFolder = FolderItem::FromPath(root + "/kavora Data");
    Globals::gProgramDataFolder = Globals::gDataFolder->Child("programData");
    Globals::gUserFolder = Globals::gDataFolder->Child("Ann's Data");
    Globals::gYearFolder = Globals::gUserFolder->Child("2010");
    Globals::gUserBaseF = Globals::gUserFolder->Child("baseList");
    Globals::gUserFavoritesF = Globals::gUserFolder->Child("favoritesList");
    Globals::gUserCategoriesF = Globals::gUserFolder->Child("categoryNames");
    for (int m = 1; m <= 12; ++m) {
        Globals::gUserMonthlyLog[m] = Globals::gYearFolder->Child("foodLog" + Str(m));
        Globals::gUserMonthlyWtLog[m] = Globals::gYearFolder->Child("wtLog" + Str(m));
    }
    return true;
}

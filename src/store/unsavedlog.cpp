#include "store/unsavedlog.h"

#include <QFileInfo>
#include "common/globals.h"
#include "store/storefile.h"
#include "store/userdata.h"

namespace UnsavedLog {

Why whyTheyWait(const userData& store)
{
    const int32_t month = Globals::gCurrentDate.Month();
    const auto& files = Globals::gUserMonthlyLog;
    if (!store.dataHasChanged || month < 1 || month > 12 || static_cast<size_t>(month) >= files.size() ||
        !files[static_cast<size_t>(month)])
        return {};
    const FolderItem& file = *files[static_cast<size_t>(month)];
    // A data folder out of reach is read and saved in by nothing.
    if (std::string gone = StoreFile::unreachable(file); !gone.empty())
        return {gone, StoreFile::Tells::DataFolderAway};
    // Read by a store of its own, so that memory keeps the changes.
    userData cancelled;
    if (cancelled.readFoodLogMonthFrom(file, month))
        return {};
    std::string refusal;
    if (StoreFile::takesSaves(FolderItem(QFileInfo(file.NativePath()).path()), refusal, true))
        return {};
    return {refusal};
}

void told(const Why& why)
{
    StoreFile::firstTelling(why.text, why.tells);
}

void drop(userData& store)
{
    // Forgotten, not chosen again: choosing the year would make its folder
    // where the person may have moved it away.
    store.forgetFoodLog();
}

}

/*
 * Lists a user folder's year folders and the food-log month files inside them, and reads or
 * rewrites one listed month through a given store. Scan builds the list that ReadMonth and
 * SaveMonth index by entry number. Both of those go through usableEntry, which checks the entry
 * and its file on disk again at each call before the store sees the file. FoodLogMonthOf is the
 * one name test used both when listing and when checking, so a listed file renamed since the scan
 * is refused.
 */
#include "store/yearfolders.h"

#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <algorithm>

#include "platform/core/checkedfolder.h"
#include "platform/core/text.h"
#include "store/userdata.h"

namespace YearFolders {

int32_t FoodLogMonthOf(const std::string& fileName)
{
    static const std::string kPrefix = "foodLog";
    // The name must be the prefix plus one or two characters: "foodLog" alone and "foodLog123"
    // fail here, before any digit is looked at.
    if (fileName.size() <= kPrefix.size() || fileName.size() > kPrefix.size() + 2 ||
        fileName.compare(0, kPrefix.size(), kPrefix) != 0)
        return 0;
    const std::string digits = fileName.substr(kPrefix.size());
    // A leading '0' gives 0 ("foodLog0", "foodLog01"), and the digit test keeps signs and letters
    // away from stoi. "foodLog12" gives digits "12", so month 12.
    if (digits.front() == '0' || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int32_t month = std::stoi(digits);
    // Two digits above 12 are refused here: "foodLog13" gives 0.
    return month <= 12 ? month : 0;
}

bool Scan(const FolderItemPtr& userFolder, std::shared_ptr<logFileFolderData>& list)
{
    if (!userFolder || !userFolder->Directory())
        return false;
    // The list is built apart and moved into `list` only at the end.
    auto found = std::make_shared<logFileFolderData>();
    found->init();
    const int folders = userFolder->Count();
    // Count and Item are used 1-based here.
    for (int i = 1; i <= folders; ++i) {
        const FolderItemPtr year = userFolder->Item(i);
        if (!year || !year->Directory())
            continue;
        // Unlike Years, a year folder here needs only a name that Val turns into a number strictly
        // between 1900 and 2900; no plain-decimal test is made.
        const int32_t y = DoubleToInt32(Val(year->Name()));
        if (y <= 1900 || y >= 2900)
            continue;
        const int files = year->Count();
        for (int j = 1; j <= files; ++j) {
            const FolderItemPtr file = year->Item(j);
            // Folders and files that are not month files give month 0 and are passed over.
            const int32_t month = file && !file->Directory() ? FoodLogMonthOf(file->Name()) : 0;
            if (month == 0)
                continue;
            auto entry = std::make_shared<logFileData>();
            entry->theFile = file;
            entry->theMonth = month;
            entry->theYear = y;
            found->LogFiles.push_back(entry);
            // The count grows with each entry pushed, so it follows the entries added after init.
            ++found->logFileCount;
        }
    }
    list = std::move(found);
    return true;
}

std::vector<int32_t> Years(const FolderItem& userFolder, int* error)
{
    std::vector<int32_t> years;
    int failed = 0;
    // Links and whatever else has a year's name are listed too. Listed in the
    // folder checked (in the data folder held, reached from the folder held),
    // whatever has its path by then.
    if (DIR* dir = CheckedFolder::ToLookAt(QFile::encodeName(userFolder.NativePath())).listing()) {
        for (errno = 0; const dirent* entry = ::readdir(dir); errno = 0) {
            const std::string text = entry->d_name;
            // At most four digits, so stoi cannot overflow.
            if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const int32_t year = std::stoi(text);
            if (year >= kFirstYear && year <= kLastYear && Str(year) == text)
                years.push_back(year);
        }
        failed = errno;
        ::closedir(dir);
    } else {
        // The folder could not be opened: the reason is the errno its opening left.
        failed = errno;
    }
    // The result is written on success too (0), so a caller's earlier value never stays.
    if (error)
        *error = failed;
    // readdir gives no order, so the years are sorted ascending.
    std::sort(years.begin(), years.end());
    return years;
}

namespace {
// Entry n when it names an existing food-log month file and a month 1..12.
const logFileData* usableEntry(const logFileFolderData* list, int32_t n)
{
    // n is used directly as a vector index, so it must be below the vector's size as well as
    // within 1..logFileCount; entry 0 is never reached.
    if (!list || n < 1 || n > list->logFileCount || n >= static_cast<int32_t>(list->LogFiles.size()))
        return nullptr;
    const logFileData* entry = list->LogFiles[static_cast<size_t>(n)].get();
    if (!entry || !entry->theFile || entry->theMonth < 1 || entry->theMonth > 12)
        return nullptr;
    const FolderItem& file = *entry->theFile;
    // Checked on every call, not only when listing: a file renamed to another name, removed or
    // replaced by a folder since Scan is refused.
    if (FoodLogMonthOf(file.Name()) == 0 || !file.Exists() || file.Directory())
        return nullptr;
    return entry;
}
}

bool ReadMonth(const logFileFolderData* list, userData* store, int32_t n)
{
    const logFileData* entry = usableEntry(list, n);
    // The store gets the month held in the entry; nothing is read or saved unless every check
    // passed.
    return entry && store && store->readFoodLogMonthFrom(*entry->theFile, entry->theMonth);
}

bool SaveMonth(const logFileFolderData* list, userData* store, int32_t n)
{
    const logFileData* entry = usableEntry(list, n);
    return entry && store && store->saveFoodLogMonthTo(*entry->theFile, entry->theMonth);
}

}

#include "store/userdata.h"

#include <algorithm>
#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "store/foodrecord.h"
#include "store/storefile.h"

namespace {

foodLogDayPtr emptyDay()
{
    auto day = std::make_shared<foodLogDay>();
    for (int m = 0; m < foodLogDay::kMeals; ++m)
        day->meal(m).entries[0] = StoreFile::placeholder();
    return day;
}

foodLogMnthPtr emptyFoodMonth()
{
    auto month = std::make_shared<foodLogMnth>();
    for (auto& day : month->theDay)
        day = emptyDay();
    return month;
}

// The year folder of a log, made when missing; nullptr without a user folder,
// so no file of another year is ever named. A link in its place is never
// entered: the months would be written wherever it leads. `refused` gets the
// message for a folder that cannot be used, and is emptied otherwise.
FolderItemPtr yearFolder(int32_t year, std::string& refused)
{
    refused.clear();
    if (!Globals::gUserFolder)
        return nullptr;
    FolderItemPtr folder = StoreFile::folderIn(Globals::gUserFolder, Str(year), refused);
    if (!folder)
        refused += "\rNothing can be saved for that year.";
    return folder;
}

const char* const kNotReadYet = "It was not read yet.";

void pointMonthFiles(std::vector<FolderItemPtr>& files, const FolderItemPtr& folder, const std::string& prefix)
{
    if (files.size() < 13)
        files.resize(13);
    for (int m = 1; m <= 12; ++m)
        files[m] = folder ? folder->Child(prefix + Str(m)) : nullptr;
}

}

std::vector<foodItemPtr>* userData::listFor(const std::string& whichDB, int32_t*& count)
{
    if (whichDB == "base") { count = &baseCount; return &userBase; }
    if (whichDB == "favorites") { count = &favoriteCount; return &userFavorites; }
    return nullptr;
}

foodLogDay* userData::dayAt(int32_t day, int32_t month)
{
    if (month < 0 || month > 12 || day < 0 || day > 31 || !foodLog[month])
        return nullptr;
    return foodLog[month]->theDay[day].get();
}

void LogMonths::forget(const std::string& because)
{
    read.fill(MonthRead::NotRead);
    why.fill(because);
}

MonthRead userData::foodMonthRead(int32_t month) const
{
    return month >= 1 && month <= 12 ? foodMonths_.read[static_cast<size_t>(month)] : MonthRead::Read;
}

MonthRead userData::weightMonthRead(int32_t month) const
{
    return month >= 1 && month <= 12 ? weightMonths_.read[static_cast<size_t>(month)] : MonthRead::Read;
}

const std::string& userData::foodMonthUnread(int32_t month) const
{
    static const std::string none;
    return foodMonthRead(month) == MonthRead::NotRead ? foodMonths_.why[static_cast<size_t>(month)] : none;
}

const std::string& userData::weightMonthUnread(int32_t month) const
{
    static const std::string none;
    return weightMonthRead(month) == MonthRead::NotRead ? weightMonths_.why[static_cast<size_t>(month)] : none;
}

bool userData::knowFoodMonth(int32_t month)
{
    return foodMonthRead(month) != MonthRead::NotRead || readFood(month, true) != MonthRead::NotRead;
}

bool userData::knowWeightMonth(int32_t month)
{
    return weightMonthRead(month) != MonthRead::NotRead || readWeights(month, true) != MonthRead::NotRead;
}

bool userData::findYearAgain(LogMonths& log, std::vector<FolderItemPtr>& files, const char* prefix)
{
    if (log.yearRefused.empty())
        return false;
    const std::string before = log.yearRefused;
    const FolderItemPtr folder = yearFolder(log.year, log.yearRefused);
    if (!folder) {
        // Months not read are so for the folder's reason of now.
        for (size_t m = 1; m <= 12; ++m)
            if (log.read[m] == MonthRead::NotRead && log.why[m] == before)
                log.why[m] = log.yearRefused;
        return false;
    }
    Globals::gYearFolder = folder;
    pointMonthFiles(files, folder, prefix);
    for (size_t m = 1; m <= 12; ++m)
        if (log.read[m] == MonthRead::NotRead)
            log.why[m] = kNotReadYet;
    return true;
}

void userData::init()
{
    for (auto& month : foodLog)
        month = emptyFoodMonth();
    initAllButFoodLog();
}

void userData::initAllButFoodLog()
{
    foodMonths_ = {};
    weightMonths_ = {};
    for (auto& month : WtLog)
        month = std::make_shared<WtLogMnth>();
    dataHasChanged = false;
    userBase.assign(1, StoreFile::placeholder());
    baseCount = 0;
    userFavorites.assign(1, StoreFile::placeholder());
    favoriteCount = 0;
}

void userData::addFoodItem(const foodItemPtr& item, const std::string& whichDB)
{
    if (!item)
        throw NilObjectException();
    int32_t* count = nullptr;
    auto* list = listFor(whichDB, count);
    if (!list) {
        MsgBox("error - whichDB is not <base> or <favorites> in the userData Add Food Item routine");
        return;
    }
    ++*count;
    Redim(*list, *count);
    (*list)[*count] = item;
}

bool userData::addAndSave(const foodItemPtr& item, const std::string& whichDB)
{
    return changeList(whichDB, [&] {
        addFoodItem(item, whichDB);
        return true;
    });
}

bool userData::deleteFoodItem(int32_t index, const std::string& whichDB)
{
    return deleteFoodItems({index}, whichDB);
}

bool userData::deleteFoodItems(std::vector<int32_t> indices, const std::string& whichDB)
{
    int32_t* count = nullptr;
    auto* list = listFor(whichDB, count);
    std::sort(indices.begin(), indices.end(), std::greater<>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    if (!list || indices.empty() || indices.back() < 1 || indices.front() > *count)
        return false;
    return changeList(whichDB, [&] {
        // The last first: each removal moves only the entries behind it.
        for (const int32_t index : indices)
            list->erase(list->begin() + index);
        *count -= static_cast<int32_t>(indices.size());
        Redim(*list, *count);
        return true;
    });
}

bool userData::changeList(const std::string& whichDB, const std::function<bool()>& edit)
{
    int32_t* count = nullptr;
    auto* list = listFor(whichDB, count);
    if (!list)
        return false;
    // Stored items are never changed in place: the pointers are the whole list.
    const std::vector<foodItemPtr> before = *list;
    const int32_t countBefore = *count;
    if (edit() && saveDB(whichDB))
        return true;
    *list = before;
    *count = countBefore;
    return false;
}

foodItemPtr userData::copyItem(const foodItemPtr& item)
{
    return foodItem().copyItem(item);
}

void userData::favFromBase()
{
    replaceList("favorites", copyList("base"));
}

void userData::clearList(const std::string& whichDB)
{
    replaceList(whichDB, {});
}

std::vector<foodItemPtr> userData::copyList(const std::string& whichDB)
{
    std::vector<foodItemPtr> copies{StoreFile::placeholder()};
    int32_t* count = nullptr;
    const auto* list = listFor(whichDB, count);
    if (!list)
        return copies;
    // Never past the count, nor past the entries there are.
    const int32_t n = std::min(*count, UBound(*list));
    for (int32_t i = 1; i <= n; ++i)
        copies.push_back(copyItem((*list)[i]));
    return copies;
}

void userData::replaceList(const std::string& whichDB, std::vector<foodItemPtr> items)
{
    int32_t* count = nullptr;
    auto* list = listFor(whichDB, count);
    if (!list)
        return;
    if (items.empty())
        items.push_back(nullptr);
    items[0] = StoreFile::placeholder();
    *count = UBound(items);
    *list = std::move(items);
}

bool userData::addFoodLogItem(const foodItemPtr& item, const std::string& meal, int32_t day, int32_t month)
{
    if (!item)
        throw NilObjectException();
    if (!knowFoodMonth(month))
        return false;
    foodLogDay* d = dayAt(day, month);
    auto m = d ? d->meal(meal) : std::nullopt;
    if (!m)
        return false;
    ++m->count;
    Redim(m->entries, m->count);
    m->entries[m->count] = item;
    return true;
}

bool userData::deleteFoodLogItem(int32_t index, const std::string& meal, int32_t day, int32_t month)
{
    if (!knowFoodMonth(month))
        return false;
    foodLogDay* d = dayAt(day, month);
    if (!d)
        return false;
    if (auto m = d->meal(meal)) {
        if (index < 1 || index > m->count)
            return false;
        m->entries.erase(m->entries.begin() + index);
        --m->count;
        Redim(m->entries, m->count);
    }
    // A declined add being taken back is not a change.
    if (!Globals::gCancelAdd)
        dataHasChanged = true;
    return true;
}

bool userData::clearFoodLogDay(int32_t day, int32_t month)
{
    if (!knowFoodMonth(month))
        return false;
    foodLogDay* d = dayAt(day, month);
    if (!d)
        return false;
    for (int m = 0; m < foodLogDay::kMeals; ++m) {
        Meal meal = d->meal(m);
        meal.entries.assign(1, nullptr);   // the placeholder goes too
        meal.count = 0;
    }
    dataHasChanged = true;
    return true;
}

namespace {
// Points a log at the year's folder: every month is NotRead until it is read.
void switchYear(LogMonths& log, int32_t year, std::vector<FolderItemPtr>& files, const char* prefix)
{
    log.year = year;
    Globals::gYearFolder = yearFolder(year, log.yearRefused);
    if (!log.yearRefused.empty())
        MsgBox(log.yearRefused);
    pointMonthFiles(files, Globals::gYearFolder, prefix);
    log.forget(log.yearRefused.empty() ? kNotReadYet : log.yearRefused);
}
}

void userData::changeYear(int32_t year)
{
    switchYear(foodMonths_, year, Globals::gUserMonthlyLog, "foodLog");
    for (auto& month : foodLog)
        month = emptyFoodMonth();
}

void userData::changeWeightYear(int32_t year)
{
    switchYear(weightMonths_, year, Globals::gUserMonthlyWtLog, "wtLog");
    for (auto& month : WtLog)
        month = std::make_shared<WtLogMnth>();
}

void userData::pointAtYear(const FolderItemPtr& yearFolder)
{
    Globals::gYearFolder = yearFolder;
    foodMonths_ = {};
    weightMonths_ = {};
    foodMonths_.forget(kNotReadYet);
    weightMonths_.forget(kNotReadYet);
    pointMonthFiles(Globals::gUserMonthlyLog, yearFolder, "foodLog");
    pointMonthFiles(Globals::gUserMonthlyWtLog, yearFolder, "wtLog");
    for (auto& month : foodLog)
        month = nullptr;
    for (auto& month : WtLog)
        month = nullptr;
}

void userData::loadUserFiles()
{
    StoreFile::SharingTexts sharing;   // the logs mostly repeat the lists' texts
    readDB("base");
    readDB("favorites");
    readCategories();
    for (int32_t m = 1; m <= 12; ++m) {
        readFoodLogMonth(m);
        readWtLogMonth(m);
    }
    // Months with no file or a bad one, and month 0.
    for (auto& month : foodLog)
        if (!month)
            month = emptyFoodMonth();
}

void userData::initForLoading()
{
    for (auto& month : foodLog)
        month = nullptr;
    initAllButFoodLog();
    foodMonths_.forget(kNotReadYet);
    weightMonths_.forget(kNotReadYet);
}

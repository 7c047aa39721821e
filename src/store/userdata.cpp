/*
 * Implements the user store's in-memory edits, year switches and loading over the lists and log
 * months that its KnownFile and LogMonths members track. listFor turns a list key into its vector
 * and count, and every list edit runs through changeList: it snapshots the vector of pointers and
 * the count, runs the edit, then hands saveList an undo that restores the snapshot should the save
 * fail. Day edits first pass the month's gate (knowFoodMonth), then reach the day through dayAt,
 * which gives nullptr for a month table not yet filled. A year change repoints the month trackers
 * and replaces every month table, either with empty months or with nullptr for months read later.
 */
#include "store/userdata.h"

#include <algorithm>
#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "store/foodrecord.h"
#include "store/storefile.h"

namespace {

// Each of the kMeals meals gets the shared placeholder at entry 0, as a list's entry 0 holds it.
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

// A food-log month's changes wait for Save: where they cannot be saved over
// the file, Cancel Changes is the way on. A weight month is saved at once.
const KnownFile::Words kFoodMonthWords{"that month", "It is read again at your next change or save of it.",
                                       "the month shows",
                                       "Cancel Changes shows what it holds now; then make your changes again."};
const KnownFile::Words kWeightMonthWords{"that month", "It is read again at your next change or save of it.",
                                         "the month shows", "It is read again at your next change of it."};

}

// Sets `count` through the pointer reference only for a known key; for any other key it gives
// nullptr and leaves `count` as the caller set it, which is why callers start it at nullptr.
std::vector<foodItemPtr>* userData::listFor(const std::string& whichDB, int32_t*& count)
{
    if (whichDB == "base") { count = &baseCount; return &userBase; }
    if (whichDB == "favorites") { count = &favoriteCount; return &userFavorites; }
    return nullptr;
}

// Month 0 and day 0 pass the range check, as the tables hold them; a month left nullptr
// (initForLoading, pointAtYear) gives nullptr rather than a day.
foodLogDay* userData::dayAt(int32_t day, int32_t month)
{
    if (month < 0 || month > 12 || day < 0 || day > 31 || !foodLog[month])
        return nullptr;
    return foodLog[month]->theDay[day].get();
}

userData::userData()
    : foodMonths_(Globals::gUserMonthlyLog, "foodLog", kFoodMonthWords),
      weightMonths_(Globals::gUserMonthlyWtLog, "wtLog", kWeightMonthWords)
{
}

FileRead userData::foodMonthRead(int32_t month) const { return foodMonths_.state(month); }
FileRead userData::weightMonthRead(int32_t month) const { return weightMonths_.state(month); }
const std::string& userData::foodMonthUnread(int32_t month) const { return foodMonths_.unread(month); }
const std::string& userData::weightMonthUnread(int32_t month) const { return weightMonths_.unread(month); }
// The food gate is handed the unsaved-changes flag so it never reads over changes waiting for
// Save; weights pass false, for none wait.
bool userData::knowFoodMonth(int32_t month) { return foodMonths_.know(month, foodReader(month), dataHasChanged); }
bool userData::knowWeightMonth(int32_t month) { return weightMonths_.know(month, weightReader(month), false); }

void userData::init()
{
    for (auto& month : foodLog)
        month = emptyFoodMonth();
    initAllButFoodLog();
}

// Each list goes back to the placeholder alone with count 0, so its upper bound equals its count
// again.
void userData::initAllButFoodLog()
{
    foodMonths_.forget();
    weightMonths_.forget();
    base_.forget();
    favorites_.forget();
    categories_.forget();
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
    // The count is raised first and the vector resized to it, so the new item lands at the new
    // last index: count 2 becomes 3, and entry 3 is the item.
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
    // Sorting high to low and dropping duplicates means each position is erased once; front() is
    // then the largest and back() the smallest for the range check: {2, 5, 2} becomes {5, 2}, and
    // a count of 6 becomes 4.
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
    if (!list || !knowList(whichDB))
        return false;
    // Stored items are never changed in place: the pointers are the whole list.
    const std::vector<foodItemPtr> before = *list;
    const int32_t countBefore = *count;
    // Used both when the edit gives false and, through saveList, when the save fails, so memory
    // keeps what the file holds.
    const auto undo = [&] {
        *list = before;
        *count = countBefore;
    };
    if (edit())
        return saveList(whichDB, undo);
    undo();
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
    // Entry 0 is the placeholder even for an unknown key, so the result is always a valid list
    // shape.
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
    // An empty vector gets one slot so entry 0 exists; the count then comes from the upper bound:
    // one slot gives 0, four give 3.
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
    // An unknown meal name or a day outside the tables gives false with nothing changed.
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
        // Only entries 1..count can be removed; entry 0 is the placeholder.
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

void userData::changeYear(int32_t year)
{
    // The old year's months are replaced, not kept, so nothing of one year shows under another.
    foodMonths_.switchYear(year);
    for (auto& month : foodLog)
        month = emptyFoodMonth();
}

void userData::forgetFoodLog()
{
    // The months are marked not read, so each is read from its file again when next needed.
    foodMonths_.forgetMonths();
    for (auto& month : foodLog)
        month = emptyFoodMonth();
    dataHasChanged = false;
}

void userData::changeWeightYear(int32_t year)
{
    weightMonths_.switchYear(year);
    for (auto& month : WtLog)
        month = std::make_shared<WtLogMnth>();
}

void userData::pointAtYear(const FolderItemPtr& yearFolder)
{
    // Months are set to nullptr rather than empty, so a month whose file is missing or refused
    // stays missing.
    Globals::gYearFolder = yearFolder;
    foodMonths_.pointAt(yearFolder);
    weightMonths_.pointAt(yearFolder);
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
    // Months 1..12 only; month 0 is never read from a file.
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
    // The food-log months stay nullptr until loadUserFiles reads them, rather than being made
    // empty first.
    for (auto& month : foodLog)
        month = nullptr;
    initAllButFoodLog();
}

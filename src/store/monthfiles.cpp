// The month files of a year folder. "foodLog<m>": 32 day blocks (days 0..31),
// each four 16-bit meal counts followed by the meals' log item records (a food
// record plus its servings). "wtLog<m>": 32 16-bit weights, day d at offset 2d.
#include <algorithm>
#include <array>
#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "store/storefile.h"
#include "store/userdata.h"

namespace {

constexpr size_t kLogRecordMin = StoreFile::kFoodRecordMin + 8;

FolderItemPtr monthFile(const std::vector<FolderItemPtr>& files, int32_t month)
{
    if (month < 1 || month > 12 || static_cast<size_t>(month) >= files.size())
        return nullptr;
    return files[month];
}

struct Meal {
    std::vector<foodItemPtr>* list;
    int32_t* count;
};

std::array<Meal, 4> mealsOf(foodLogDay& day)
{
    return {{{&day.morning, &day.morningCount},
             {&day.midday, &day.middayCount},
             {&day.evening, &day.eveningCount},
             {&day.snack, &day.snackCount}}};
}

void writeDay(StoreFile::Writer& w, foodLogDay& day)
{
    const auto meals = mealsOf(day);
    for (const Meal& meal : meals)
        w.writeShort(std::max(*meal.count, 0));
    for (const Meal& meal : meals) {
        for (int32_t i = 1; i <= *meal.count; ++i) {
            if (i > UBound(*meal.list) || !(*meal.list)[i]) {
                w.refuse("the month in memory is incomplete");
                return;
            }
            const foodItem& item = *(*meal.list)[i];
            StoreFile::writeFoodRecord(w, item);
            w.writeDouble(item.servings);
        }
    }
}

bool readDay(BinaryStream& in, foodLogDay& day)
{
    const auto meals = mealsOf(day);
    int64_t records = 0;
    for (const Meal& meal : meals) {
        *meal.count = in.ReadShort();
        if (*meal.count < 0)
            return false;
        records += *meal.count;
    }
    if (in.Error() || !StoreFile::countFits(in, records, kLogRecordMin))
        return false;
    for (const Meal& meal : meals) {
        meal.list->resize(static_cast<size_t>(*meal.count) + 1);
        for (auto& item : *meal.list) {
            item = std::make_shared<foodItem>();
            item->init();
        }
    }
    for (const Meal& meal : meals) {
        for (int32_t i = 1; i <= *meal.count; ++i) {
            foodItem& item = *(*meal.list)[i];
            if (!StoreFile::readFoodRecord(in, item))
                return false;
            item.servings = in.ReadDouble();
            if (!(item.servings > 0))   // zero, negative or NaN
                item.servings = 1.0;
        }
    }
    return !in.Error();
}

}

bool userData::saveFoodLogMonth(int32_t month)
{
    FolderItemPtr file = monthFile(Globals::gUserMonthlyLog, month);
    if (!file) {
        MsgBox("no file object found");
        return false;
    }
    StoreFile::Writer w(*file);
    const foodLogMnthPtr& mnth = foodLog[month];
    for (int d = 0; d <= 31; ++d) {
        if (!mnth || mnth->theDay.size() != 32 || !mnth->theDay[d]) {
            w.refuse("the month in memory is incomplete");
            break;
        }
        writeDay(w, *mnth->theDay[d]);
    }
    if (!w.commit())
        return false;
    dataHasChanged = false;
    return true;
}

bool userData::readFoodLogMonth(int32_t month)
{
    FolderItemPtr file = monthFile(Globals::gUserMonthlyLog, month);
    if (!file) {
        MsgBox("no file found");
        return false;
    }
    if (!file->Exists())
        return true;
    auto in = StoreFile::openForReading(*file);
    if (!in)
        return false;
    std::array<foodLogDay, 32> fresh;
    for (foodLogDay& day : fresh) {
        if (!readDay(*in, day)) {
            StoreFile::reportBadFile(*file);
            return false;
        }
    }
    in->Close();
    // The month and day objects stay the same; only their meals are replaced.
    foodLogMnthPtr& mnth = foodLog[month];
    if (!mnth || mnth->theDay.size() != 32)
        mnth = std::make_shared<foodLogMnth>();
    for (int d = 0; d <= 31; ++d) {
        if (mnth->theDay[d])
            *mnth->theDay[d] = std::move(fresh[d]);
        else
            mnth->theDay[d] = std::make_shared<foodLogDay>(std::move(fresh[d]));
    }
    dataHasChanged = false;
    return true;
}

bool userData::saveWtLogMonth(int32_t month)
{
    FolderItemPtr file = monthFile(Globals::gUserMonthlyWtLog, month);
    if (!file) {
        MsgBox("no file object found");
        return false;
    }
    StoreFile::Writer w(*file);
    if (!WtLog[month] || WtLog[month]->theDay.size() != 32) {
        w.refuse("the month in memory is incomplete");
    } else {
        for (int32_t weight : WtLog[month]->theDay)
            w.writeShort(weight);
    }
    if (!w.commit())
        return false;
    dataHasChanged = false;
    return true;
}

bool userData::readWtLogMonth(int32_t month)
{
    FolderItemPtr file = monthFile(Globals::gUserMonthlyWtLog, month);
    if (!file) {
        MsgBox("no file found");
        return false;
    }
    if (!file->Exists())
        return true;
    auto in = StoreFile::openForReading(*file);
    if (!in)
        return false;
    std::vector<int32_t> days(32);
    for (int32_t& weight : days)
        weight = in->ReadShort();
    // Bytes after the 32 weights are ignored; fewer than 32 is a bad file.
    if (in->Error()) {
        StoreFile::reportBadFile(*file);
        return false;
    }
    in->Close();
    if (!WtLog[month])
        WtLog[month] = std::make_shared<WtLogMnth>();
    WtLog[month]->theDay = std::move(days);
    dataHasChanged = false;
    return true;
}

// The food list files "baseList" and "favoritesList": a 16-bit count, then that
// many food records. The defaults in programData have the same format.
#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "store/foodrecord.h"
#include "store/storefile.h"
#include "store/userdata.h"

namespace {
// The largest food list: its 2-byte count, then 32,767 records of at most
// 63 + 3 x 255 = 828 bytes: 2 + 32,767 x 828 = 27,131,078 bytes.
constexpr FolderItem::ReadLimit kFoodListLimit{
    2 + StoreFile::kMaxCount * StoreFile::kFoodRecordMax + StoreFile::kTrailingRoom, "food list"};
}

bool saveFoodListFile(const FolderItem& file, const std::vector<foodItemPtr>& list, int32_t count)
{
    StoreFile::Writer w(file);
    if (count < 0 || count > UBound(list)) {
        w.refuse("the list in memory is incomplete");
        return w.commit();
    }
    size_t bytes = 2;
    for (int32_t i = 1; i <= count; ++i)
        bytes += list[i] ? StoreFile::foodRecordSize(*list[i]) : 0;
    w.reserve(bytes);
    w.writeShort(count);
    for (int32_t i = 1; i <= count; ++i) {
        if (!list[i]) {
            w.refuse("the list in memory is incomplete");
            break;
        }
        StoreFile::writeFoodRecord(w, *list[i]);
    }
    return w.commit();
}

bool loadFoodListFile(const FolderItem& file, std::vector<foodItemPtr>& list, int32_t& count, bool* missing)
{
    auto in = StoreFile::openForReading(file, kFoodListLimit, missing);
    if (!in)
        return false;
    const int32_t n = in->ReadShort();
    if (in->Error() || !StoreFile::countFits(*in, n, StoreFile::kFoodRecordMin)) {
        StoreFile::reportBadFile(file);
        return false;
    }
    StoreFile::SharingTexts sharing;
    std::vector<foodItemPtr> fresh;
    fresh.reserve(static_cast<size_t>(n) + 1);
    fresh.push_back(StoreFile::placeholder());
    for (int32_t i = 1; i <= n; ++i) {
        auto item = std::make_shared<foodItem>();
        item->init();
        if (!StoreFile::readFoodRecord(*in, *item)) {
            StoreFile::reportBadFile(file);
            return false;
        }
        fresh.push_back(std::move(item));
    }
    if (!StoreFile::endsInRoom(*in, file, StoreFile::holding("food list", n, "food", "foods")))
        return false;
    in->Close();
    list = std::move(fresh);
    count = n;
    return true;
}

bool userData::saveDB(const std::string& whichDB)
{
    int32_t* count = nullptr;
    auto* list = listFor(whichDB, count);
    if (!list)
        return false;
    const FolderItemPtr& file = whichDB == "base" ? Globals::gUserBaseF : Globals::gUserFavoritesF;
    if (!file) {
        MsgBox("no file found");
        return false;
    }
    return saveFoodListFile(*file, *list, *count);
}

bool userData::readDB(const std::string& whichDB)
{
    int32_t* count = nullptr;
    auto* list = listFor(whichDB, count);
    if (!list)
        return false;
    const FolderItemPtr& file = whichDB == "base" ? Globals::gUserBaseF : Globals::gUserFavoritesF;
    // A damaged user file is reported and kept: falling back to the default
    // here would overwrite it. Only a file the open found not there is
    // missing: never one its drive or a folder on its way kept from the read.
    bool missing = !file;
    if (file && loadFoodListFile(*file, *list, *count, &missing))
        return true;
    return missing && setUpFoodFiles(whichDB);
}

bool userData::setUpFoodFiles(const std::string& whichDB)
{
    return loadDefaultList(whichDB) && saveDB(whichDB);
}

bool loadDefaultFoodList(const std::string& whichDB, std::vector<foodItemPtr>& list, int32_t& count)
{
    const bool base = whichDB == "base";
    FolderItemPtr source = Globals::gProgramDataFolder
        ? Globals::gProgramDataFolder->Child(base ? "baseList" : "favoritesList")
        : nullptr;
    if (source && !StoreFile::reachable(*source))
        return false;
    if (!source || !source->Exists()) {
        MsgBox(std::string(base ? "default Base food lists are missing;" : "default Favorite food lists are missing;") +
               "\rRe-install Program Data Folder or \r\rCreate all new foods via:\rFood Lists: Add New Food");
        return false;
    }
    return loadFoodListFile(*source, list, count);
}

bool userData::loadDefaultList(const std::string& whichDB)
{
    int32_t* count = nullptr;
    auto* list = listFor(whichDB, count);
    return list && loadDefaultFoodList(whichDB, *list, *count);
}

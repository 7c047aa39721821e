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

// The Writer collects the whole list and commit() gives the result of the save; writeFoodList
// reports trouble only through the writer's refusal.
bool saveFoodListFile(const FolderItem& file, const std::vector<foodItemPtr>& list, int32_t count)
{
    StoreFile::Writer w(file);
    writeFoodList(w, list, count);
    return w.commit();
}

void writeFoodList(StoreFile::Writer& w, const std::vector<foodItemPtr>& list, int32_t count)
{
    // A negative count, or one past the list's last index, refuses the write before anything is
    // reserved; entry 0 is the placeholder and is never written.
    if (count < 0 || count > UBound(list)) {
        w.refuse("the list in memory is incomplete");
        return;
    }
    // The exact size is summed first so that one reserve covers it: 2 bytes of count plus each
    // record, e.g. two foods whose three texts total 8 bytes each give 2 + 2 x (63 + 8) = 144
    // bytes. A null entry adds nothing here and is refused below.
    size_t bytes = 2;
    for (int32_t i = 1; i <= count; ++i)
        bytes += list[i] ? StoreFile::foodRecordSize(*list[i]) : 0;
    w.reserve(bytes);
    w.writeShort(count);
    for (int32_t i = 1; i <= count; ++i) {
        // A null entry refuses the write and stops the loop, so no record after it is written.
        if (!list[i]) {
            w.refuse("the list in memory is incomplete");
            break;
        }
        StoreFile::writeFoodRecord(w, *list[i]);
    }
}

namespace {
// The list in `in` into `fresh` (entry 0 the placeholder) and `n`: nothing
// where the whole file was good; see StoreFile::readParsed.
std::optional<std::string> parseFoodList(BinaryStream& in, std::vector<foodItemPtr>& fresh, int32_t& n)
{
    // countFits weighs the count against the bytes left at the smallest record size each, so a
    // damaged count is caught before the vector is reserved; any failure returns a text instead of
    // nothing.
    n = in.ReadShort();
    if (in.Error() || !StoreFile::countFits(in, n, StoreFile::kFoodRecordMin))
        return std::string();
    // Equal texts of the records read in this parse share storage; an outer SharingTexts already
    // active makes this one add nothing.
    StoreFile::SharingTexts sharing;
    fresh.reserve(static_cast<size_t>(n) + 1);
    // The placeholder in entry 0 puts the foods at 1..n, the same indices writeFoodList reads.
    fresh.push_back(StoreFile::placeholder());
    for (int32_t i = 1; i <= n; ++i) {
        auto item = std::make_shared<foodItem>();
        // init comes first because readFoodRecord keeps the item's servings, which the file does
        // not store.
        item->init();
        if (!StoreFile::readFoodRecord(in, *item))
            return std::string();
        fresh.push_back(std::move(item));
    }
    return StoreFile::pastRoom(in, StoreFile::holding("food list", n, "food", "foods"));
}
}

ReadEnd readFoodListFile(const FolderItem& file, std::vector<foodItemPtr>& list, int32_t& count,
                         StoreFile::Reading& reading)
{
    std::vector<foodItemPtr> fresh;
    int32_t n = 0;
    // The parse fills locals only; list and count change after a whole good read, and not when
    // only judging, so a damaged file leaves memory as it was.
    const ReadEnd end = StoreFile::readParsed(
        file, kFoodListLimit, [&](BinaryStream& in) { return parseFoodList(in, fresh, n); }, reading);
    if (end == ReadEnd::Read && !reading.judgeOnly) {
        list = std::move(fresh);
        count = n;
    }
    return end;
}

bool loadFoodListFile(const FolderItem& file, std::vector<foodItemPtr>& list, int32_t& count, bool* missing)
{
    std::vector<foodItemPtr> fresh;
    int32_t n = 0;
    const auto parse = [&](BinaryStream& in) { return parseFoodList(in, fresh, n); };
    // `missing` is passed through so the caller can tell a file that is not there from one that
    // was refused.
    if (StoreFile::readReported(file, kFoodListLimit, parse, missing) != ReadEnd::Read)
        return false;
    list = std::move(fresh);
    count = n;
    return true;
}

namespace {
const KnownFile::Words kListWords{"that list", "It is read again at your next change of it.", "the list shows",
                                  "It is read again at your next change of it."};
}

// The address of the global is returned so callers see whatever file it holds now, which may be
// null; an unknown name gives nullptr.
const FolderItemPtr* userData::listFile(const std::string& whichDB)
{
    if (whichDB == "base")
        return &Globals::gUserBaseF;
    if (whichDB == "favorites")
        return &Globals::gUserFavoritesF;
    return nullptr;
}

KnownFile* userData::knownList(const std::string& whichDB)
{
    return whichDB == "base" ? &base_ : whichDB == "favorites" ? &favorites_ : nullptr;
}

const KnownFile* userData::knownList(const std::string& whichDB) const
{
    return whichDB == "base" ? &base_ : whichDB == "favorites" ? &favorites_ : nullptr;
}

FileRead userData::listRead(const std::string& whichDB) const
{
    const KnownFile* known = knownList(whichDB);
    return known ? known->state() : FileRead::NotRead;
}

const std::string& userData::listUnread(const std::string& whichDB) const
{
    static const std::string none;
    const KnownFile* known = knownList(whichDB);
    return known ? known->unread() : none;
}

KnownFile::ReadFile userData::listReader(const std::string& whichDB)
{
    // whichDB is copied into the reader, and the list is looked up on each call rather than once.
    return [this, whichDB](const FolderItem& file, StoreFile::Reading& reading) {
        int32_t* count = nullptr;
        std::vector<foodItemPtr>* list = listFor(whichDB, count);
        return readFoodListFile(file, *list, *count, reading);
    };
}

bool userData::knowList(const std::string& whichDB)
{
    const FolderItemPtr* file = listFile(whichDB);
    // No file: the save says so.
    if (!file || !*file)
        return file != nullptr;
    return knownList(whichDB)->know(**file, listReader(whichDB), false, kListWords);
}

bool userData::saveDB(const std::string& whichDB)
{
    return saveList(whichDB, [] {});
}

bool userData::saveList(const std::string& whichDB, const KnownFile::Undo& undo)
{
    int32_t* count = nullptr;
    auto* list = listFor(whichDB, count);
    const FolderItemPtr* file = listFile(whichDB);
    // Every refusal runs undo; the message is shown only for a known list whose file is missing.
    if (!list || !*file) {
        undo();
        if (list)
            MsgBox("no file found");
        return false;
    }
    // Memory holds what is about to be saved: nothing is read over it.
    return knownList(whichDB)->save(**file, listReader(whichDB), true, kListWords,
                                    [&](StoreFile::Writer& w) { writeFoodList(w, *list, *count); }, undo);
}

bool userData::readDB(const std::string& whichDB)
{
    int32_t* count = nullptr;
    if (!listFor(whichDB, count))
        return false;
    // A list with no file at all is set up from the defaults instead of being read.
    const FolderItemPtr& file = *listFile(whichDB);
    if (!file)
        return setUpFoodFiles(whichDB);
    // A damaged user file is reported and kept: falling back to the default
    // here would overwrite it. Only a file the open found not there is
    // missing: never one its drive or a folder on its way kept from the read.
    switch (knownList(whichDB)->read(*file, listReader(whichDB), false, kListWords)) {
    case FileRead::Read:
        return true;
    case FileRead::Missing:
        // Only a missing file falls back to the defaults, which are then loaded and saved as the
        // user's file.
        return setUpFoodFiles(whichDB);
    case FileRead::Kept:
    case FileRead::NotRead:
        break;
    }
    return false;
}

bool userData::setUpFoodFiles(const std::string& whichDB)
{
    // The save runs only when the defaults loaded, so a failed load writes nothing.
    return loadDefaultList(whichDB) && saveDB(whichDB);
}

bool loadDefaultFoodList(const std::string& whichDB, std::vector<foodItemPtr>& list, int32_t& count)
{
    const bool base = whichDB == "base";
    FolderItemPtr source = Globals::gProgramDataFolder
        ? Globals::gProgramDataFolder->Child(base ? "baseList" : "favoritesList")
        : nullptr;
    // A defaults file that cannot be reached gives false without the missing-defaults message
    // below.
    if (source && !StoreFile::reachable(*source))
        return false;
    // Either no program data folder or no file of that name in it: both are reported as missing
    // defaults.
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
    // An unknown list name gives false without reading anything.
    return list && loadDefaultFoodList(whichDB, *list, *count);
}

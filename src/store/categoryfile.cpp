// The category file "categoryNames": a 16-bit count n, the n names by id, then
// the n ids by display position.
#include <algorithm>
#include "common/categories.h"
#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "store/storefile.h"
#include "store/userdata.h"

namespace {
// The largest category file: its 2-byte count, then 32,767 names of at most
// 1 + 255 bytes and as many 2-byte ids: 2 + 32,767 x 258 = 8,453,888 bytes.
constexpr FolderItem::ReadLimit kCategoryFileLimit{
    2 + StoreFile::kMaxCount * (1 + kMaxStoredText + 2) + StoreFile::kTrailingRoom, "category file"};
}

namespace {
const KnownFile::Words kCategoryWords{"the categories", "They are read again at your next change of them.",
                                      "the categories show", "They are read again at your next change of them."};

// The categories in `in`: nothing where the whole file was good; see
// StoreFile::readParsed.
std::optional<std::string> parseCategories(BinaryStream& in, Categories::Snapshot& read)
{
    // Each category takes at least a length byte and its two order bytes.
    const int32_t n = in.ReadShort();
    if (in.Error() || !StoreFile::countFits(in, n, 3))
        return std::string();
    std::vector<std::string> names(static_cast<size_t>(n) + 1);
    std::vector<int32_t> order(static_cast<size_t>(n) + 1);
    for (int32_t i = 0; i < n; ++i)
        names[i] = in.ReadPString();
    for (int32_t p = 0; p < n; ++p)
        order[p] = in.ReadShort();
    if (in.Error() || !Categories::IsCompleteOrder(order, n))
        return std::string();
    read = {n, std::move(names), std::move(order)};
    return StoreFile::pastRoom(in, StoreFile::holding("category file", n, "category", "categories"));
}
}

bool userData::saveCategories()
{
    return saveCategories([] {});
}

bool userData::saveCategories(const KnownFile::Undo& undo)
{
    const FolderItemPtr& file = Globals::gUserCategoriesF;
    if (!file) {
        undo();
        MsgBox("no file found");
        return false;
    }
    const auto fill = [](StoreFile::Writer& w) {
        using Globals::gCategory, Globals::gCatOrder;
        const int32_t n = std::max(Globals::gCategoryCount, 0);
        // An order that misses an id or names one twice would be refused at the next start.
        if (n > UBound(gCategory) + 1 || !Categories::IsCompleteOrder(gCatOrder, n)) {
            w.refuse("the categories in memory are incomplete");
            return;
        }
        w.writeShort(n);
        for (int32_t i = 0; i < n; ++i)
            w.writePString(gCategory[i]);
        for (int32_t p = 0; p < n; ++p)
            w.writeShort(gCatOrder[p]);
    };
    // Memory holds what is about to be saved: nothing is read over it.
    if (!categories_.save(*file, categoryReader(), true, kCategoryWords, fill, undo))
        return false;
    dataHasChanged = false;
    return true;
}

bool userData::changeCategories(const std::function<bool()>& edit)
{
    // A change names categories as they were shown: where their read put
    // others in their place, it is not made over those.
    const Categories::Snapshot shown = Categories::Snapshot::Take();
    if (!knowCategories())
        return false;
    const Categories::Snapshot before = Categories::Snapshot::Take();
    if (before.count != shown.count || before.names != shown.names || before.order != shown.order) {
        StoreFile::sayOnce("The categories were read from their file " +
                           Quoted(Globals::gUserCategoriesF->NativePath().toStdString()) +
                           " before this change, and it holds others than were shown.\rNothing was changed: the "
                           "categories show what it holds now; make your change again.");
        return false;
    }
    if (edit())
        return saveCategories([&before] { before.Restore(); });
    before.Restore();
    return false;
}

std::optional<Categories::Snapshot> categoriesOrBuiltIn(const FolderItemPtr& file)
{
    bool missing = !file;
    Categories::Snapshot read;
    if (file && readCategoryFile(*file, read, &missing))
        return read;
    if (missing)
        return Categories::Snapshot::BuiltIn();
    return std::nullopt;
}

ReadEnd readCategoryFile(const FolderItem& file, Categories::Snapshot& read, StoreFile::Reading& reading)
{
    Categories::Snapshot fresh;
    const ReadEnd end = StoreFile::readParsed(
        file, kCategoryFileLimit, [&](BinaryStream& in) { return parseCategories(in, fresh); }, reading);
    if (end == ReadEnd::Read)
        read = std::move(fresh);
    return end;
}

bool readCategoryFile(const FolderItem& file, Categories::Snapshot& read, bool* missing)
{
    Categories::Snapshot fresh;
    const auto parse = [&](BinaryStream& in) { return parseCategories(in, fresh); };
    if (StoreFile::readReported(file, kCategoryFileLimit, parse, missing) != ReadEnd::Read)
        return false;
    read = std::move(fresh);
    return true;
}

KnownFile::ReadFile userData::categoryReader()
{
    return [](const FolderItem& file, StoreFile::Reading& reading) {
        Categories::Snapshot read;
        const ReadEnd end = readCategoryFile(file, read, reading);
        if (end == ReadEnd::Read && !reading.judgeOnly)
            read.Restore();
        return end;
    };
}

FileRead userData::categoriesRead() const { return categories_.state(); }
const std::string& userData::categoriesUnread() const { return categories_.unread(); }

bool userData::knowCategories()
{
    const FolderItemPtr& file = Globals::gUserCategoriesF;
    // No file: the save says so.
    if (!file)
        return true;
    return categories_.know(*file, categoryReader(), false, kCategoryWords);
}

bool userData::readCategories()
{
    const FolderItemPtr& file = Globals::gUserCategoriesF;
    if (!file) {
        categories_.forget();
        MsgBox("no file found");
        return false;
    }
    // Only a file the open found not there is missing.
    switch (categories_.read(*file, categoryReader(), false, kCategoryWords)) {
    case FileRead::Read:
        return true;
    case FileRead::Missing:
        Globals::gSetCategories();
        return saveCategories();
    case FileRead::Kept:
    case FileRead::NotRead:
        break;
    }
    return false;
}

bool userData::loadCategories()
{
    const FolderItemPtr& file = Globals::gUserCategoriesF;
    if (!file) {
        categories_.forget();
        MsgBox("no file found");
        return false;
    }
    switch (categories_.read(*file, categoryReader(), false, kCategoryWords)) {
    case FileRead::Read:
        return true;
    case FileRead::Missing:
        Globals::gSetCategories();
        return true;
    case FileRead::Kept:
    case FileRead::NotRead:
        break;
    }
    return false;
}

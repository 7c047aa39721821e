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

bool userData::saveCategories()
{
    const FolderItemPtr& file = Globals::gUserCategoriesF;
    if (!file) {
        MsgBox("no file found");
        return false;
    }
    using Globals::gCategory, Globals::gCatOrder;
    const int32_t n = std::max(Globals::gCategoryCount, 0);
    StoreFile::Writer w(*file);
    // An order that misses an id or names one twice would be refused at the next start.
    if (n > UBound(gCategory) + 1 || !Categories::IsCompleteOrder(gCatOrder, n)) {
        w.refuse("the categories in memory are incomplete");
    } else {
        w.writeShort(n);
        for (int32_t i = 0; i < n; ++i)
            w.writePString(gCategory[i]);
        for (int32_t p = 0; p < n; ++p)
            w.writeShort(gCatOrder[p]);
    }
    if (!w.commit())
        return false;
    dataHasChanged = false;
    return true;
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

bool readCategoryFile(const FolderItem& file, Categories::Snapshot& read, bool* missing)
{
    auto in = StoreFile::openForReading(file, kCategoryFileLimit, missing);
    if (!in)
        return false;
    // Each category takes at least a length byte and its two order bytes.
    const int32_t n = in->ReadShort();
    bool good = !in->Error() && StoreFile::countFits(*in, n, 3);
    std::vector<std::string> names;
    std::vector<int32_t> order;
    if (good) {
        names.resize(static_cast<size_t>(n) + 1);
        order.resize(static_cast<size_t>(n) + 1);
        for (int32_t i = 0; i < n; ++i)
            names[i] = in->ReadPString();
        for (int32_t p = 0; p < n; ++p)
            order[p] = in->ReadShort();
        good = !in->Error() && Categories::IsCompleteOrder(order, n);
    }
    if (!good) {
        StoreFile::reportBadFile(file);
        return false;
    }
    if (!StoreFile::endsInRoom(*in, file, StoreFile::holding("category file", n, "category", "categories")))
        return false;
    in->Close();
    read = {n, std::move(names), std::move(order)};
    return true;
}

bool userData::readCategories()
{
    const FolderItemPtr& file = Globals::gUserCategoriesF;
    categoriesLoaded = false;
    if (!file) {
        MsgBox("no file found");
        return false;
    }
    // Only a file the open found not there is missing.
    bool missing = false;
    Categories::Snapshot read;
    if (readCategoryFile(*file, read, &missing)) {
        read.Restore();
        categoriesLoaded = true;
        return true;
    }
    if (!missing)
        return false;
    Globals::gSetCategories();
    categoriesLoaded = true;
    return saveCategories();
}

bool userData::loadCategories()
{
    const FolderItemPtr& file = Globals::gUserCategoriesF;
    categoriesLoaded = false;
    if (!file) {
        MsgBox("no file found");
        return false;
    }
    bool missing = false;
    Categories::Snapshot read;
    if (readCategoryFile(*file, read, &missing))
        read.Restore();
    else if (missing)
        Globals::gSetCategories();
    else
        return false;
    categoriesLoaded = true;
    return true;
}

#pragma once
// The food record, as the food lists and the food-log months store it, and
// the sharing of the texts of the records read.
#include <cstddef>
#include <memory>
#include "common/records.h"
#include "platform/core/binarystream.h"
#include "store/storefile.h"

namespace StoreFile {

// Entry 0 of every list and meal: one blank item shared by all of them. Stored
// items are never changed in place, so one object serves everywhere.
const foodItemPtr& placeholder();

// While one of these lives, the food records read share equal texts, across
// files too: the lists' records add their texts, the logs' records take the
// lists' texts where equal (a logged food is a copy of a list food) and keep
// any other text to themselves. Readers hold one for a file; a load of many
// files holds one for all of them (an inner one then adds nothing).
class SharingTexts {
public:
    SharingTexts();
    ~SharingTexts();
    SharingTexts(const SharingTexts&) = delete;
    SharingTexts& operator=(const SharingTexts&) = delete;

    struct Pool;

private:
    std::unique_ptr<Pool> own_;
};

// The food record: twelve fields of a foodItem, servings not stored.
constexpr size_t kFoodRecordMin = 63;   // all three texts empty
constexpr size_t kFoodRecordMax = kFoodRecordMin + 3 * 255;
void writeFoodRecord(Writer& w, const foodItem& item);
size_t foodRecordSize(const foodItem& item);
// A record of a list (see SharingTexts for its texts); false when the data ran out.
bool readFoodRecord(BinaryStream& in, foodItem& item);
// A log item, the record and its servings (1 where the file holds none greater
// than 0), made at `place` (room for a foodItem); nullptr, with nothing made,
// when the data ran out. Its texts that the lists do not hold are made in
// `ownTexts` (they are empty until its make()), which must have room for three.
foodItem* readLogItem(BinaryStream& in, void* place, TextBatch& ownTexts);

}

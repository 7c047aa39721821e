#include "store/foodrecord.h"
#include <bit>
#include <cstring>
#include <new>
#include <span>

namespace StoreFile {

const foodItemPtr& placeholder()
{
    static const foodItemPtr blank = [] {
        auto item = std::make_shared<foodItem>();
        item->init();
        return item;
    }();
    return blank;
}

void writeFoodRecord(Writer& w, const foodItem& item)
{
    // Checked in the order of the fields, so that the first one that cannot be
    // written is the one refused; then the record is encoded in one piece.
    const std::string_view texts[] = {item.measureTyp.view(), item.name.view(), item.servSizPartTxt.view()};
    if (!w.fitsShort(item.foodTypIndex))
        return;
    size_t size = kFoodRecordMin;
    for (std::string_view text : texts) {
        if (!w.fitsText(text))
            return;
        size += text.size();
    }
    if (!w.fitsShort(item.servSizWhole))
        return;
    char* b = w.room(size);
    if (!b)
        return;
    for (double v : {item.carbGrams, item.fatGrams, item.fiberGrams, item.kiloCalories, item.protienGrams,
                     item.sugarGrams, item.servSizPart}) {
        BinaryStream::PutDouble(b, v);
        b += 8;
    }
    BinaryStream::PutShort(b, item.foodTypIndex);
    b += 2;
    for (std::string_view text : texts) {
        *b++ = static_cast<char>(text.size());
        if (!text.empty())
            std::memcpy(b, text.data(), text.size());
        b += text.size();
    }
    BinaryStream::PutShort(b, item.servSizWhole);
}

size_t foodRecordSize(const foodItem& item)
{
    return kFoodRecordMin + item.measureTyp.size() + item.name.size() + item.servSizPartTxt.size();
}

// The texts being shared, and the last unit and part of a serving a log record
// took from them: those mostly repeat from one record to the next, and are
// then found without a look-up (names rarely do). A short one is also kept as
// a word (see shortKey), so that a repeat costs one comparison.
struct SharingTexts::Pool {
    TextPool texts;
    SharedText last[2];
    uint64_t lastKey[2] = {};
};

namespace {
SharingTexts::Pool* activePool = nullptr;

// A food record found among the bytes left to read, before anything is made
// of it: one bounds check per text instead of one per field.
struct RecordBytes {
    const unsigned char* fixed;   // seven doubles, then the category
    std::string_view texts[3];    // the unit, the name, the part of a serving
    const unsigned char* tail;    // the whole servings, then the caller's `extra` bytes
};

// Takes the next record and `extra` bytes after it; false when the data runs
// out first, which then marks the stream as any read past its end does.
template <size_t extra>
bool takeRecord(BinaryStream& in, RecordBytes& r)
{
    constexpr size_t kFixed = 7 * 8 + 2;
    const std::span<const unsigned char> rest = in.Unread(kFoodRecordMax + extra);
    const unsigned char* const p = rest.data();
    const size_t size = rest.size();
    auto runOut = [&] {
        in.ReadRaw(size + 1);
        return false;
    };
    if (size < kFixed + 3 + 2 + extra)
        return runOut();
    size_t at = kFixed;
    for (int k = 0; k < 3; ++k) {
        const size_t n = p[at];
        // The later length bytes, the whole servings and the extra bytes follow it.
        if (n + 3 - k + 2 + extra > size - at)
            return runOut();
        r.texts[k] = {reinterpret_cast<const char*>(p + at + 1), n};
        at += 1 + n;
    }
    r.fixed = p;
    r.tail = p + at;
    in.ReadRaw(at + 2 + extra);
    return true;
}

// A text of at most 7 bytes read from a log record as one word: its length
// byte and its bytes, the rest zero; 0 for a longer text. The word is read
// where the text lies, from its length byte on: in a log record at least 10
// bytes follow a unit or a part of a serving, so it stays within the record.
uint64_t shortKey(std::string_view text)
{
    if (text.size() > 7)
        return 0;
    uint64_t word;
    std::memcpy(&word, text.data() - 1, sizeof word);
    const unsigned kept = 8 * static_cast<unsigned>(text.size() + 1);
    if (kept == 64)
        return word;
    if constexpr (std::endian::native == std::endian::little)
        return word & ((uint64_t(1) << kept) - 1);
    else
        return word & ~(~uint64_t(0) >> kept);
}

// The log's unit or part of a serving (k 0 or 1) from the lists, which is
// then the last one taken; nullptr when the lists do not hold it.
const SharedText* listedRepeat(SharingTexts::Pool& pool, std::string_view bytes, int k, uint64_t key)
{
    const SharedText* listed = pool.texts.find(bytes);
    if (listed) {
        pool.last[k] = *listed;
        pool.lastKey[k] = key;
    }
    return listed;
}

// The log's unit or part of a serving (k 0 or 1) when it can be shared: the
// last one taken, or the lists' own. Otherwise nullptr: the text is the log's own.
inline const SharedText* sharedRepeat(SharingTexts::Pool& pool, std::string_view bytes, int k)
{
    const uint64_t key = shortKey(bytes);
    if (key != 0 && key == pool.lastKey[k])
        return &pool.last[k];
    return listedRepeat(pool, bytes, k, key);
}
}

SharingTexts::SharingTexts()
{
    if (!activePool) {
        own_ = std::make_unique<Pool>();
        activePool = own_.get();
    }
}

SharingTexts::~SharingTexts()
{
    if (own_)
        activePool = nullptr;
}

namespace {
// A record as the file holds it, with these texts and servings.
foodItem recordOf(const RecordBytes& r, SharedText unit, SharedText name, SharedText part, double servings)
{
    return foodItem{
        .kiloCalories = BinaryStream::DoubleAt(r.fixed + 24),
        .fatGrams = BinaryStream::DoubleAt(r.fixed + 8),
        .fiberGrams = BinaryStream::DoubleAt(r.fixed + 16),
        .protienGrams = BinaryStream::DoubleAt(r.fixed + 32),
        .sugarGrams = BinaryStream::DoubleAt(r.fixed + 40),
        .carbGrams = BinaryStream::DoubleAt(r.fixed),
        .servSizPart = BinaryStream::DoubleAt(r.fixed + 48),
        .servings = servings,
        .measureTyp = std::move(unit),
        .name = std::move(name),
        .servSizPartTxt = std::move(part),
        .servSizWhole = BinaryStream::ShortAt(r.tail),
        .foodTypIndex = BinaryStream::ShortAt(r.fixed + 56),
    };
}
}

bool readFoodRecord(BinaryStream& in, foodItem& item)
{
    RecordBytes r;
    if (!takeRecord<0>(in, r))
        return false;
    auto text = [&r](int k) { return activePool ? activePool->texts.get(r.texts[k]) : SharedText(r.texts[k]); };
    item = recordOf(r, text(0), text(1), text(2), item.servings);
    return true;
}

foodItem* readLogItem(BinaryStream& in, void* place, TextBatch& ownTexts)
{
    RecordBytes r;
    if (!takeRecord<8>(in, r))
        return nullptr;
    const SharedText *unit = nullptr, *name = nullptr, *part = nullptr;
    if (activePool) {
        unit = sharedRepeat(*activePool, r.texts[0], 0);
        name = activePool->texts.find(r.texts[1]);
        part = sharedRepeat(*activePool, r.texts[2], 1);
    }
    double servings = BinaryStream::DoubleAt(r.tail + 2);
    if (!(servings > 0))   // zero, negative or NaN
        servings = 1.0;
    // Made once, with every field as read, rather than blank first.
    auto* item = new (place) foodItem(recordOf(r, unit ? *unit : SharedText(), name ? *name : SharedText(),
                                               part ? *part : SharedText(), servings));
    if (!unit)
        ownTexts.add(item->measureTyp, r.texts[0]);
    if (!name)
        ownTexts.add(item->name, r.texts[1]);
    if (!part)
        ownTexts.add(item->servSizPartTxt, r.texts[2]);
    return item;
}


}

#include "store/storefile.h"
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <bit>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <set>
#include "platform/core/dialogs.h"
#include "platform/core/folderlock.h"
#include "platform/core/text.h"

namespace StoreFile {

namespace {
std::string label(const QString& path)
{
    return path.toStdString();
}

// Files whose last read was refused. The first save over one keeps the damaged
// file beside the new one, so that no save silently destroys what was refused.
std::set<QString>& refusedFiles()
{
    static std::set<QString> paths;
    return paths;
}

int& visits()
{
    static int count = 0;
    return count;
}

QString damagedCopy(const QString& path)
{
    return path + QStringLiteral(".damaged");
}

// A second name rather than a rename: the old file stays under its own name
// until the new one replaces it. Copied where the folder has no hard links. A
// file gone since needs no copy. Empty where it was kept, else why not, with
// what the tries left behind that could not be removed.
std::string keepDamaged(const QString& path)
{
    const FolderItem damaged(path), aside(damagedCopy(path));
    if (!damaged.Exists())
        return {};
    if (aside.Directory())
        return "a folder has its name";
    std::string linkLeft, copyFailure;
    if (damaged.LinkTo(aside, &linkLeft) || damaged.CopyFileTo(aside, &copyFailure))
        return {};
    return copyFailure + linkLeft;
}
}

namespace {
// The action of the person in which the message of a data folder out of
// reach was last said: one action meets it once.
std::optional<uint64_t>& goneSaidIn()
{
    static std::optional<uint64_t> action;
    return action;
}

bool goneSaid() { return goneSaidIn() == PersonsAction::Current(); }

void markGoneSaid() { goneSaidIn() = PersonsAction::Current(); }

// Why the data folder `folder` held by `lock` is not the one locked now;
// "" where it is.
std::string whyNotHere(FolderLock& lock, const std::string& folder)
{
    const std::string shown = "The data folder " + Quoted(folder);
    const std::string nothing = " Nothing was read or saved.\r";
    switch (lock.StillHere()) {
    case FolderLock::Presence::Here:
        return {};
    case FolderLock::Presence::Gone:
        return shown + " is no longer reachable: its drive may have gone away." + nothing +
               "Kavora goes on once the drive is back.";
    case FolderLock::Presence::Moved:
        return shown + " was moved or renamed while Kavora was running: it is now " + Quoted(lock.movedTo()) + "." +
               nothing + "Move it back to " + Quoted(folder) + ", where Kavora looks for it, and Kavora goes on.";
    case FolderLock::Presence::Removed:
        return shown + " was removed while Kavora was running." + nothing +
               "Quit Kavora and start it again: it then opens the data folder found at " + Quoted(folder) +
               ", or makes a new one there.";
    case FolderLock::Presence::TakenMeanwhile:
        return shown + " was taken by another copy of Kavora while this one was running." + nothing +
               "Quit this copy; the other one goes on.";
    case FolderLock::Presence::TakenWhileGone:
        break;
    }
    return shown + " came back, but another copy of Kavora has taken it since." + nothing +
           "Quit this copy; the other one goes on.";
}
}

std::string unreachable(const FolderItem& item)
{
    FolderLock* lock = FolderLock::Held();
    if (!lock)
        return {};
    const QString path = item.NativePath();
    const QString& folder = lock->path();
    if (path != folder && !(path.startsWith(folder) && path.size() > folder.size() && path[folder.size()] == '/'))
        return {};
    std::string why = whyNotHere(*lock, label(folder));
    if (!why.empty())
        markGoneSaid();
    return why;
}

bool reachable(const FolderItem& item)
{
    const bool said = goneSaid();
    const std::string why = unreachable(item);
    if (why.empty())
        return true;
    if (!said)
        MsgBox(why);
    return false;
}

Writer::Writer(const FolderItem& file)
    : path_(file.NativePath()), out_(SaveRefusal("its save had not begun")), sayUnreachable_(!goneSaid()),
      unreachable_(unreachable(file))
{
    // Nothing is made in the folder a drive that went away left at the path.
    if (unreachable_.empty())
        out_ = file.SaveBinaryFile();
}

BinaryStream* Writer::stream()
{
    auto* out = std::get_if<std::unique_ptr<BinaryStream>>(&out_);
    return out && problem_.empty() ? out->get() : nullptr;
}

namespace {
const char* const kNumberTooBig = "a number does not fit in the file";
const char* const kTextTooLong = "a text is longer than 255 bytes";

bool fitsShort(int32_t v)
{
    return v >= -32768 && v <= 32767;
}
}

void Writer::writeShort(int32_t v)
{
    if (!fitsShort(v)) {
        refuse(kNumberTooBig);
        return;
    }
    if (BinaryStream* out = stream())
        out->WriteShort(v);
}

void Writer::writeDouble(double v)
{
    if (BinaryStream* out = stream())
        out->WriteDouble(v);
}

void Writer::writePString(std::string_view s)
{
    if (s.size() > kMaxStoredText) {
        refuse(kTextTooLong);
        return;
    }
    if (BinaryStream* out = stream())
        out->WritePString(s);
}

char* Writer::room(size_t n)
{
    BinaryStream* out = stream();
    return out ? out->WriteRaw(n) : nullptr;
}

void Writer::reserve(size_t bytes)
{
    if (BinaryStream* out = stream())
        out->Reserve(bytes);
}

void Writer::refuse(const std::string& reason)
{
    if (problem_.empty())
        problem_ = reason;
}

std::string Writer::finish(BinaryStream& out)
{
    std::string reason = problem_;
    if (reason.empty() && out.Error())
        reason = "writing failed";
    if (reason.empty() && refusedFiles().count(path_) > 0)
        if (const std::string why = keepDamaged(path_); !why.empty())
            reason = "the damaged file could not be kept as \"" + FolderItem(damagedCopy(path_)).Name() + "\": " + why;
    // A save that ends before its file is complete says what it could not remove.
    if (!reason.empty())
        return reason + out.Cancel();
    if (!out.Close())
        return out.Failure().empty() ? "it could not be completed" : out.Failure();
    return {};
}

bool Writer::commit(bool report)
{
    // A save that could not begin says why: a refusal always has a reason.
    if (!unreachable_.empty()) {
        if (report && sayUnreachable_)
            MsgBox(unreachable_);
        return false;
    }
    const auto* refusal = std::get_if<SaveRefusal>(&out_);
    const std::string reason = refusal ? refusal->text() : finish(*std::get<std::unique_ptr<BinaryStream>>(out_));
    // Where the old file went all the same, the reason says where its new copy was kept.
    const bool asItWas = refusal || !std::get<std::unique_ptr<BinaryStream>>(out_)->KeptNewCopy();
    // The stream goes now: dropped without Close(), it leaves the old file in place.
    out_ = SaveRefusal("its save had already ended");
    if (reason.empty()) {
        refusedFiles().erase(path_);
        return true;
    }
    if (report)
        MsgBox("The file \"" + label(path_) + "\" could not be saved: " + reason +
               (asItWas ? ".\rThe file on disk was left as it was." : "."));
    return false;
}

namespace {
std::string folderIsAt(const std::string& folder, const std::string& why, int error)
{
    return "The folder \"" + folder + "\" " + why + (error ? std::string(" (") + std::strerror(error) + ")" : "") + ".";
}
}

namespace {
// Why `name` in `parent` is no folder the program may use, once neither the
// folder nor the making of it (`error`) went through.
std::string whyNoFolder(const FolderItemPtr& parent, const FolderItemPtr& f, const std::string& name, int error)
{
    // Nothing in a folder that cannot be entered can be made or even looked at:
    // that folder is at fault.
    if (const int entry = parent ? parent->EntryError() : 0)
        return folderIsAt(parent->NativePath().toStdString(), "cannot be entered", entry);
    const std::string where = f ? f->NativePath().toStdString()
                                : (parent ? parent->NativePath().toStdString() + "/" : std::string()) + name;
    const QFileInfo fi(f ? f->NativePath() : QString());
    if (f && fi.isSymLink())
        return folderIsAt(where, "is a link to another place, and links are never followed", 0);
    if (f && fi.exists() && !fi.isDir())
        return folderIsAt(where, "cannot be used: something that is not a folder has its name", 0);
    return folderIsAt(where, "could not be made", error);
}
}

FolderItemPtr folderIn(const FolderItemPtr& parent, const std::string& name, std::string& refusal,
                       SharedRights::Kind kind)
{
    refusal = parent ? unreachable(*parent) : std::string();
    if (!refusal.empty())
        return nullptr;
    FolderItemPtr f = parent ? parent->Child(name) : nullptr;
    int error = 0;
    if (f && (f->Directory() || f->CreateAsFolder(&error, kind)))
        return f;
    refusal = whyNoFolder(parent, f, name, error);
    return nullptr;
}

FolderItemPtr existingFolderIn(const FolderItemPtr& parent, const std::string& name, std::string& refusal)
{
    refusal = parent ? unreachable(*parent) : std::string();
    if (!refusal.empty())
        return nullptr;
    FolderItemPtr f = parent ? parent->Child(name) : nullptr;
    if (f && f->Directory()) {   // never a link: Directory() does not follow one
        if (const int entry = f->EntryError()) {
            refusal = folderIsAt(f->NativePath().toStdString(), "cannot be entered", entry);
            return nullptr;
        }
        return f;
    }
    struct stat st {};
    if (f && parent && parent->EntryError() == 0 && ::lstat(QFile::encodeName(f->NativePath()).constData(), &st) != 0) {
        if (errno != ENOENT)   // ENOENT: nothing there, which is no fault
            refusal = folderIsAt(f->NativePath().toStdString(), "cannot be reached", errno);
        return nullptr;
    }
    refusal = whyNoFolder(parent, f, name, 0);
    return nullptr;
}

bool takesSaves(const FolderItem& folder, std::string& refusal)
{
    refusal = unreachable(folder);
    if (!refusal.empty())
        return false;
    const int error = folder.WriteError();
    if (error == 0)
        return true;
    // A folder that cannot be entered cannot be written either: that is said.
    if (const int entry = folder.EntryError())
        refusal = folderIsAt(folder.NativePath().toStdString(), "cannot be entered", entry);
    else
        refusal = folderIsAt(folder.NativePath().toStdString(), folder.WhyNotWritten(error), error);
    return false;
}

std::unique_ptr<BinaryStream> openForReading(const FolderItem& file, const FolderItem::ReadLimit& limit, bool* missing,
                                             FileStamp* stamp)
{
    if (!reachable(file))
        return nullptr;
    // Every read of a diary to work in judges the file afresh.
    if (!refusedFiles().empty() && visits() == 0)
        refusedFiles().erase(file.NativePath());
    std::string why;
    auto in = file.OpenAsBinaryFile(false, limit, stamp, &why);
    if (in)
        return in;
    if (missing && !file.Exists())
        *missing = true;
    else if (why == FolderItem::LargerThanAny(limit.kind))
        reportBadFile(file, why);
    else
        reportUnreadable(file, why);
    return in;
}

void reportUnreadable(const FolderItem& file, const std::string& why)
{
    MsgBox("The file \"" + label(file.NativePath()) + "\" could not be read: " + why + ".\rNothing was changed.");
}

Visiting::Visiting() { ++visits(); }
Visiting::~Visiting() { --visits(); }

void reportBadFile(const FolderItem& file, const std::string& reason)
{
    const std::string what = reason.empty() ? "\" is damaged or incomplete and was not read."
                                            : "\" could not be read: " + reason + ".";
    std::string text = "The file \"" + label(file.NativePath()) + what + "\rNothing was changed.";
    if (visits() == 0) {
        refusedFiles().insert(file.NativePath());
        text += "\rWhen the data is next saved, the damaged file will be kept as \"" +
                FolderItem(damagedCopy(file.NativePath())).Name() + "\".";
    }
    MsgBox(text);
}

bool endsInRoom(const BinaryStream& in, const FolderItem& file, const std::string& what)
{
    if (in.Length() - std::min(in.Position(), in.Length()) <= kTrailingRoom)
        return true;
    reportBadFile(file, "it is larger than any " + what + " can be");
    return false;
}

std::string holding(const char* kind, int64_t count, const char* record, const char* records)
{
    return std::string(kind) + " of " + std::to_string(count) + " " + (count == 1 ? record : records);
}

bool countFits(const BinaryStream& in, int64_t count, size_t minSize)
{
    if (count < 0 || in.Position() > in.Length())
        return false;
    return static_cast<uint64_t>(count) * minSize <= in.Length() - in.Position();
}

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
    if (!fitsShort(item.foodTypIndex))
        return w.refuse(kNumberTooBig);
    size_t size = kFoodRecordMin;
    for (std::string_view text : texts) {
        if (text.size() > kMaxStoredText)
            return w.refuse(kTextTooLong);
        size += text.size();
    }
    if (!fitsShort(item.servSizWhole))
        return w.refuse(kNumberTooBig);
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

#include "store/storefile.h"
#include <QFileInfo>
#include <cstring>
#include <set>
#include "platform/core/dialogs.h"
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

QString damagedCopy(const QString& path)
{
    return path + QStringLiteral(".damaged");
}

// A second name rather than a rename: the old file stays under its own name
// until the new one replaces it. Copied where the folder has no hard links. A
// file gone since needs no copy.
bool keepDamaged(const QString& path)
{
    const FolderItem damaged(path), aside(damagedCopy(path));
    return !damaged.Exists() || (!aside.Directory() && (damaged.LinkTo(aside) || damaged.CopyFileTo(aside)));
}
}

Writer::Writer(const FolderItem& file)
    : path_(file.NativePath()), out_(file.CreateBinaryFile("kavoraData"))
{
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
    if (out_ && problem_.empty())
        out_->WriteShort(v);
}

void Writer::writeDouble(double v)
{
    if (out_ && problem_.empty())
        out_->WriteDouble(v);
}

void Writer::writePString(std::string_view s)
{
    if (s.size() > kMaxStoredText) {
        refuse(kTextTooLong);
        return;
    }
    if (out_ && problem_.empty())
        out_->WritePString(s);
}

char* Writer::room(size_t n)
{
    return out_ && problem_.empty() ? out_->WriteRaw(n) : nullptr;
}

void Writer::reserve(size_t bytes)
{
    if (out_)
        out_->Reserve(bytes);
}

void Writer::refuse(const std::string& reason)
{
    if (problem_.empty())
        problem_ = reason;
}

bool Writer::commit(bool report)
{
    std::string reason = problem_;
    if (!out_)
        reason = "it could not be created";
    else if (reason.empty() && out_->Error())
        reason = "writing failed";
    const bool refused = refusedFiles().count(path_) > 0;
    if (reason.empty() && refused && !keepDamaged(path_))
        reason = "the damaged file could not be kept as \"" + FolderItem(damagedCopy(path_)).Name() + "\"";
    if (reason.empty() && !out_->Close())
        reason = "it could not be completed";
    // A stream dropped without Close() leaves the old file in place.
    out_.reset();
    if (reason.empty()) {
        if (refused)
            refusedFiles().erase(path_);
        return true;
    }
    if (report)
        MsgBox("The file \"" + label(path_) + "\" could not be saved: " + reason +
               ".\rThe file on disk was left as it was.");
    return false;
}

FolderItemPtr folderIn(const FolderItemPtr& parent, const std::string& name)
{
    FolderItemPtr f = parent ? parent->Child(name) : nullptr;
    if (f && (f->Exists() || f->CreateAsFolder()) && f->Directory())
        return f;
    return nullptr;
}

std::string folderRefusal(const FolderItemPtr& parent, const std::string& name)
{
    const FolderItemPtr f = parent ? parent->Child(name) : nullptr;
    const std::string where = f ? f->NativePath().toStdString()
                                : (parent ? parent->NativePath().toStdString() + "/" : std::string()) + name;
    const QFileInfo fi(f ? f->NativePath() : QString());
    std::string why = "could not be made";
    if (f && fi.isSymLink())
        why = "is a link to another place, and links are never followed";
    else if (f && fi.exists() && !fi.isDir())
        why = "cannot be used: something that is not a folder has its name";
    return "The folder \"" + where + "\" " + why + ".";
}

std::unique_ptr<BinaryStream> openForReading(const FolderItem& file, uint64_t maxSize, bool* missing, FileStamp* stamp)
{
    // Every read judges the file afresh.
    if (!refusedFiles().empty())
        refusedFiles().erase(file.NativePath());
    auto in = file.OpenAsBinaryFile(false, maxSize, stamp);
    if (in)
        return in;
    const QFileInfo fi(file.NativePath());
    if (missing && !file.Exists())
        *missing = true;
    else if (fi.isFile() && !fi.isSymLink() && static_cast<uint64_t>(fi.size()) > maxSize)
        reportBadFile(file);
    else
        MsgBox("The file \"" + label(file.NativePath()) + "\" could not be opened.\rNothing was changed.");
    return in;
}

void reportBadFile(const FolderItem& file)
{
    refusedFiles().insert(file.NativePath());
    MsgBox("The file \"" + label(file.NativePath()) +
           "\" is damaged or incomplete and was not read.\rNothing was changed." +
           "\rWhen the data is next saved, the damaged file will be kept as \"" +
           FolderItem(damagedCopy(file.NativePath())).Name() + "\".");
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
// then found without a look-up (names rarely do).
struct SharingTexts::Pool {
    TextPool texts;
    SharedText last[2];
};

namespace {
SharingTexts::Pool* activePool = nullptr;

// `field`: 0 the unit, 1 the part of a serving, 2 the name.
void readText(BinaryStream& in, SharedText& text, TextBatch* logTexts, int field)
{
    const std::string_view bytes = in.ReadPStringView();
    if (!logTexts) {
        text = activePool ? activePool->texts.get(bytes) : SharedText(bytes);
        return;
    }
    if (!activePool) {
        logTexts->add(text, bytes);
        return;
    }
    SharedText* last = field < 2 ? &activePool->last[field] : nullptr;
    if (last && !last->empty() && last->view() == bytes) {
        text = *last;
    } else if (const SharedText* listed = activePool->texts.find(bytes)) {
        text = *listed;
        if (last)
            *last = *listed;
    } else {
        logTexts->add(text, bytes);
    }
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

bool readFoodRecord(BinaryStream& in, foodItem& item, TextBatch* logTexts)
{
    // Seven doubles and the category: taken at once, as every record has them.
    const unsigned char* fixed = in.ReadRaw(7 * 8 + 2);
    if (!fixed)
        return false;
    item.carbGrams = BinaryStream::DoubleAt(fixed);
    item.fatGrams = BinaryStream::DoubleAt(fixed + 8);
    item.fiberGrams = BinaryStream::DoubleAt(fixed + 16);
    item.kiloCalories = BinaryStream::DoubleAt(fixed + 24);
    item.protienGrams = BinaryStream::DoubleAt(fixed + 32);
    item.sugarGrams = BinaryStream::DoubleAt(fixed + 40);
    item.servSizPart = BinaryStream::DoubleAt(fixed + 48);
    item.foodTypIndex = BinaryStream::ShortAt(fixed + 56);
    readText(in, item.measureTyp, logTexts, 0);
    readText(in, item.name, logTexts, 2);
    readText(in, item.servSizPartTxt, logTexts, 1);
    item.servSizWhole = in.ReadShort();
    return !in.Error();
}

}

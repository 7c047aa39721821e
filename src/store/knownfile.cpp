#include "store/knownfile.h"

#include <cerrno>
#include <cstring>
#include "platform/core/folderlock.h"

namespace {

const char* const kNotReadYet = "It was not read yet.";

std::string named(const FolderItem& file)
{
    return "The file \"" + file.NativePath().toStdString() + "\"";
}

// What a read says of a file it could not read. `retry`: the read before a
// change or save, which are refused.
void sayUnread(const StoreFile::Unread& unread, bool retry, const KnownFile::Words& words)
{
    // Said once in the action: a folder at fault is said alike for each file in it.
    if (unread.said)
        return;
    StoreFile::sayOnce(unread.why + (retry ? std::string("\rNothing was changed or saved in ") + words.what + ". " +
                                                 words.again
                                           : std::string("\rNothing was changed.")));
}

// After a read that put the file's content in memory in place of what the
// person saw: their change is not made over it.
std::string readAgain(const KnownFile::Words& words)
{
    return std::string("\rIt was read again, and nothing was changed: ") + words.shows +
           " what it holds now; make your change again.";
}

}

uint64_t KnownFile::takeNow()
{
    const FolderLock* lock = FolderLock::Held();
    return lock ? lock->takes() : 0;
}

const std::string& KnownFile::unread() const
{
    static const std::string none;
    return state_ == FileRead::NotRead ? why_ : none;
}

void KnownFile::forget(const std::string& why)
{
    state_ = FileRead::NotRead;
    why_ = why.empty() ? kNotReadYet : why;
    take_ = 0;
    stamp_ = {};
    path_.clear();
}

void KnownFile::know(const FolderItem& file, FileRead state, const FileStamp& stamp)
{
    path_ = file.NativePath();
    state_ = state;
    why_.clear();
    // The take of the read's own look at the lock: a break after it is
    // counted at the next look, which every change and save makes first.
    take_ = takeNow();
    stamp_ = stamp;
}

FileRead KnownFile::read(const FolderItem& file, const ReadFile& readFile, bool retry, const Words& words)
{
    if (state_ != FileRead::NotRead && file.NativePath() != path_)
        forget();
    Reading reading;
    switch (readFile(file, reading)) {
    case ReadEnd::Missing:
        know(file, FileRead::Missing, {});
        break;
    case ReadEnd::Damaged:
        know(file, FileRead::Kept, reading.stamp);
        break;
    case ReadEnd::Unread:
        sayUnread(reading.unread, retry, words);
        if (state_ == FileRead::NotRead)
            why_ = reading.unread.why;
        return FileRead::NotRead;
    case ReadEnd::Read:
        know(file, FileRead::Read, reading.stamp);
        break;
    }
    return state_;
}

bool KnownFile::know(const FolderItem& file, const ReadFile& readFile, bool unsaved, const Words& words)
{
    if (state_ != FileRead::NotRead && file.NativePath() != path_)
        forget();
    if (state_ == FileRead::NotRead)
        return unsaved ? judgeUnread(file, readFile, words)
                       : read(file, readFile, true, words) != FileRead::NotRead;
    // A look at the lock, so that a break in its hold since is counted now.
    const std::string away = StoreFile::unreachable(file);
    const bool current = take_ == takeNow();
    if (current && state_ != FileRead::Kept)
        return true;
    // Nothing can be read to know it again: the read or save would say why.
    if (!away.empty()) {
        StoreFile::sayOnce(away, StoreFile::Tells::DataFolderAway);
        return false;
    }
    if (!current && !knowAgain(file, readFile, unsaved, words))
        return false;
    return state_ != FileRead::Kept || confirmDamaged(file, readFile, unsaved, words);
}

bool KnownFile::asKnown(const FolderItem& file) const
{
    if (state_ != FileRead::Missing) {
        // A drive mounted again shows the same file under another device number.
        FileStamp now;
        return stamp_ != FileStamp{} && file.Stamp(now) && now.inode == stamp_.inode && now.size == stamp_.size &&
               now.modifiedNs == stamp_.modifiedNs && now.changedNs == stamp_.changedNs;
    }
    // Missing still only where its open finds nothing of its name.
    FolderItem::OpenAnswer answer;
    std::string why;
    return !file.OpenAsBinaryFile(false, FolderItem::ReadLimit{0, nullptr, true}, nullptr, &why, &answer) &&
           answer.notThere && StoreFile::unreachable(file).empty();
}

bool KnownFile::knowAgain(const FolderItem& file, const ReadFile& readFile, bool unsaved, const Words& words)
{
    if (asKnown(file)) {
        take_ = takeNow();
        return true;
    }
    const std::string changed = named(file) + " changed while this copy's hold on the data folder was broken (its "
                                              "lock was lost and taken again): another copy of Kavora may have "
                                              "saved it meanwhile.";
    if (unsaved) {
        StoreFile::sayOnce(changed + "\rNothing was saved over it. " + words.withChanges);
        return false;
    }
    const FileRead now = read(file, readFile, true, words);
    if (take_ != takeNow())
        return false;
    // Only a read puts the file in memory; a damaged file was said by its read.
    if (now == FileRead::Read)
        StoreFile::sayOnce(changed + readAgain(words));
    else if (now == FileRead::Missing)
        StoreFile::sayOnce(named(file) + " was removed while this copy's hold on the data folder was broken (its "
                                         "lock was lost and taken again).\rNothing was changed; make your change "
                                         "again to save it as a new file.");
    return false;
}

bool KnownFile::confirmDamaged(const FolderItem& file, const ReadFile& readFile, bool unsaved, const Words& words)
{
    Reading judged;
    judged.judgeOnly = true;
    switch (readFile(file, judged)) {
    case ReadEnd::Damaged:
        StoreFile::keepAsideAtNextSave(file);
        return true;
    case ReadEnd::Missing:
        // Nothing is left to keep aside.
        know(file, FileRead::Missing, {});
        return true;
    case ReadEnd::Unread:
        if (!judged.unread.said)
            StoreFile::sayOnce(judged.unread.why + "\rNothing was changed or saved in " + words.what +
                               ": a damaged file is kept aside only where it reads whole. " + words.again);
        return false;
    case ReadEnd::Read:
        break;
    }
    StoreFile::keepNothingAside(file);
    const std::string whole = named(file) + ", found damaged when it was read, now reads whole: nothing is kept aside.";
    if (unsaved) {
        StoreFile::sayOnce(whole + "\rNothing was saved over it: what memory holds was changed while it was taken for "
                                   "damaged. " + words.withChanges);
        return false;
    }
    if (read(file, readFile, true, words) == FileRead::Read)
        StoreFile::sayOnce(whole + readAgain(words));
    return false;
}

bool KnownFile::judgeUnread(const FolderItem& file, const ReadFile& readFile, const Words& words)
{
    Reading judged;
    judged.judgeOnly = true;
    switch (readFile(file, judged)) {
    case ReadEnd::Missing:
        know(file, FileRead::Missing, {});
        return true;
    case ReadEnd::Unread:
        sayUnread(judged.unread, true, words);
        why_ = judged.unread.why;
        return false;
    case ReadEnd::Damaged:
    case ReadEnd::Read:
        break;
    }
    StoreFile::sayOnce(named(file) + " was not read before this change, and it holds what memory does not.\r"
                                     "Nothing was saved over it. " + words.withChanges);
    return false;
}

void KnownFile::saved(const FolderItem& file)
{
    FileStamp stamp;
    if (!file.Stamp(stamp))
        stamp = {};
    know(file, FileRead::Read, stamp);
}

namespace StoreFile {

namespace {
// Why a read stream did not read its whole file, once closed: empty where it did.
std::string endOfRead(BinaryStream& in)
{
    const bool closed = in.Close();
    if (!in.ReadFailure().empty())
        return in.ReadFailure();
    return closed ? std::string() : "closing it answered an error";
}

// The open of a read that only judges: nothing said of the file.
std::unique_ptr<BinaryStream> openToJudge(const FolderItem& file, const FolderItem::ReadLimit& limit, bool& missing,
                                          bool& tooLarge, FileStamp& stamp, KnownFile::Reading& reading)
{
    // The data folder out of reach is said as by every read.
    const auto away = [&reading](const std::string& why) {
        if (!reading.silent)
            sayOnce(why, Tells::DataFolderAway);
        reading.unread = {why, !reading.silent};
        return nullptr;
    };
    if (const std::string gone = reading.silent ? std::string() : unreachable(file); !gone.empty())
        return away(gone);
    std::string why;
    FolderItem::OpenAnswer answer;
    auto in = file.OpenAsBinaryFile(false, limit, &stamp, &why, &answer);
    if (in)
        return in;
    // Missing only where the data folder held is still there (see openForReading).
    if (answer.notThere) {
        const std::string gone = unreachable(file);
        missing = gone.empty();
        return missing ? nullptr : away(gone);
    }
    tooLarge = why == FolderItem::LargerThanAny(limit.kind);
    if (!tooLarge)
        reading.unread = {whyNotRead(file, why, answer), false};
    return nullptr;
}
}

ReadEnd readReported(const FolderItem& file, const FolderItem::ReadLimit& limit, const Parse& parse, bool* missing)
{
    KnownFile::Reading reading;
    ReadEnd end = readParsed(file, limit, parse, reading);
    if (end == ReadEnd::Missing) {
        if (missing) {
            *missing = true;
            return end;
        }
        reading.unread = {unreadableLine(file, std::strerror(ENOENT)), false};
        end = ReadEnd::Unread;
    }
    if (end == ReadEnd::Unread && !reading.unread.said)
        sayOnce(reading.unread.why + "\rNothing was changed.");
    return end;
}

ReadEnd readParsed(const FolderItem& file, const FolderItem::ReadLimit& limit, const Parse& parse,
                   KnownFile::Reading& reading)
{
    bool missing = false, tooLarge = false;
    FileStamp stamp;
    std::unique_ptr<BinaryStream> in =
        reading.judgeOnly ? openToJudge(file, limit, missing, tooLarge, stamp, reading)
                          : openForReading(file, limit, &missing, &stamp, &reading.unread);
    if (!in) {
        if (missing)
            return ReadEnd::Missing;
        // A file larger than any of its kind was reported by the open.
        tooLarge = tooLarge || (!reading.judgeOnly && reading.unread.why.empty());
        return tooLarge ? ReadEnd::Damaged : ReadEnd::Unread;
    }
    const std::optional<std::string> bad = parse(*in);
    // A read cut short, or whose close failed, tells nothing of what the file holds.
    const std::string failure = endOfRead(*in);
    in.reset();
    if (!failure.empty()) {
        reading.unread = {unreadableLine(file, failure), false};
        return ReadEnd::Unread;
    }
    reading.stamp = stamp;
    if (!bad)
        return ReadEnd::Read;
    if (!reading.judgeOnly)
        reportBadFile(file, *bad);
    return ReadEnd::Damaged;
}

}

#include "store/knownfile.h"

#include "platform/core/text.h"

namespace {

const char* const kNotReadYet = "It was not read yet.";

std::string theFile(const FolderItem& file)
{
    return "The file " + Quoted(file.NativePath().toStdString());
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

const std::string& KnownFile::unread() const
{
    static const std::string none;
    return state_ == FileRead::NotRead ? why_ : none;
}

void KnownFile::forget(const std::string& why)
{
    state_ = FileRead::NotRead;
    why_ = why.empty() ? kNotReadYet : why;
    content_ = nullptr;
    path_.clear();
}

void KnownFile::record(const FolderItem& file, FileRead state, const KnownContent& content)
{
    path_ = file.NativePath();
    state_ = state;
    why_.clear();
    content_ = content;
}

FileRead KnownFile::read(const FolderItem& file, const ReadFile& readFile, bool retry, const Words& words)
{
    if (state_ != FileRead::NotRead && file.NativePath() != path_)
        forget();
    StoreFile::Reading reading;
    switch (readFile(file, reading)) {
    case ReadEnd::Missing:
        record(file, FileRead::Missing);
        break;
    case ReadEnd::Damaged:
        record(file, FileRead::Kept);
        break;
    case ReadEnd::Unread:
        sayUnread(reading.unread, retry, words);
        if (state_ == FileRead::NotRead)
            why_ = reading.unread.why;
        return FileRead::NotRead;
    case ReadEnd::Read:
        record(file, FileRead::Read, reading.content);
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
    if (state_ == FileRead::Kept)
        return confirmDamaged(file, readFile, unsaved, words);
    // Gone since, it is saved anew: nothing is written over.
    StoreFile::Unread why;
    const StoreFile::Holds now = StoreFile::holdsNow(file, content_, why);
    if (now == StoreFile::Holds::Same || now == StoreFile::Holds::Missing)
        return true;
    if (now == StoreFile::Holds::Unread)
        sayUnread(why, true, words);
    else
        refuseOther(file, readFile, unsaved, words);
    return false;
}

bool KnownFile::save(const FolderItem& file, const ReadFile& readFile, bool unsaved, const Words& words,
                     const Fill& fill, const Undo& undo)
{
    const auto failed = [&undo] {
        if (undo)
            undo();
        return false;
    };
    const bool known = file.NativePath() == path_ && (state_ == FileRead::Read || state_ == FileRead::Missing);
    // The save's own look stands for the gate's, where the file is known.
    if (!known && !know(file, readFile, unsaved, words))
        return failed();
    StoreFile::Writer w(file, over());
    fill(w);
    if (w.commit()) {
        record(file, FileRead::Read, w.written());
        return true;
    }
    if (!w.foundOther())
        return failed();
    if (undo)
        undo();
    refuseOther(file, readFile, !undo, words);
    return false;
}

AtomicSave::Over KnownFile::over() const
{
    using Kind = AtomicSave::Over::Kind;
    switch (state_) {
    case FileRead::Read:
        if (content_)
            return {Kind::Holding, content_, {}};
        break;
    case FileRead::Missing:
    case FileRead::NotRead:
        break;
    case FileRead::Kept:
        // Kept aside by the save, whatever it holds by then.
        return {};
    }
    // Nothing that is there is known.
    return {Kind::Missing, {}, {}};
}

void KnownFile::refuseOther(const FolderItem& file, const ReadFile& readFile, bool unsaved, const Words& words)
{
    const std::string other = state_ == FileRead::Missing
                                  ? theFile(file) + " is there now, where this copy last found none."
                                  : theFile(file) + " holds other content than this copy last read or saved.";
    if (unsaved) {
        StoreFile::sayOnce(other + "\rNothing was saved over it. " + words.withChanges);
        return;
    }
    // Only a read puts the file in memory; a damaged file, or one that could
    // not be read, was said by its read.
    switch (read(file, readFile, true, words)) {
    case FileRead::Read:
        StoreFile::sayOnce(other + readAgain(words));
        break;
    case FileRead::Missing:
        StoreFile::sayOnce(other + "\rNothing was changed; make your change again.");
        break;
    case FileRead::Kept:
    case FileRead::NotRead:
        break;
    }
}

bool KnownFile::confirmDamaged(const FolderItem& file, const ReadFile& readFile, bool unsaved, const Words& words)
{
    StoreFile::Reading judged;
    judged.judgeOnly = true;
    switch (readFile(file, judged)) {
    case ReadEnd::Damaged:
        StoreFile::keepAsideAtNextSave(file);
        return true;
    case ReadEnd::Missing:
        // Nothing is left to keep aside.
        record(file, FileRead::Missing);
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
    const std::string whole =
        theFile(file) + ", found damaged when it was read, now reads whole: nothing is kept aside.";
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
    StoreFile::Reading judged;
    judged.judgeOnly = true;
    switch (readFile(file, judged)) {
    case ReadEnd::Missing:
        record(file, FileRead::Missing);
        return true;
    case ReadEnd::Unread:
        sayUnread(judged.unread, true, words);
        why_ = judged.unread.why;
        return false;
    case ReadEnd::Damaged:
    case ReadEnd::Read:
        break;
    }
    StoreFile::sayOnce(theFile(file) + " was not read before this change, and it holds what memory does not.\r"
                                       "Nothing was saved over it. " + words.withChanges);
    return false;
}

#pragma once
// What the store's file formats share: an atomic writer that refuses what the
// format cannot hold, a read-only opener, and the messages that name a file
// that could not be saved or read. The food record is in foodrecord.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include "common/records.h"
#include "platform/core/folderitem.h"

// How one read of a file ended. Damaged: a read that completed whole and did
// not parse, said already where the read reports (see
// StoreFile::reportBadFile); Unread: why is given, said or not.
enum class ReadEnd { Missing, Damaged, Unread, Read };

namespace StoreFile {

// Whether `item` can be read, made or saved now where it lies in the data
// folder this copy locked (FolderLock::Held): "" where it can, or where it
// lies elsewhere; otherwise the message that says why not, the data folder
// being no longer the one locked (its drive went away, it was moved, or
// another copy took it when it came back). Every reader and saver of the
// store asks it first, and where the folder is back, goes on. One stat. It
// says nothing: the caller says it (sayOnce) or hands it on.
std::string unreachable(const FolderItem& item);
// What a message tells: the data folder out of reach (unreachable()'s reason
// is its first line), or anything else.
enum class Tells { Other, DataFolderAway };
// Shows `message` once in the person's action (PersonsAction): not where the
// action was shown it already, nor, where it tells of the data folder out of
// reach, where the action was told of that already, in whatever words.
void sayOnce(const std::string& message, Tells tells = Tells::Other);
// For a caller that tells `message` in a way of its own (a question, a
// refusal also written to standard error): records it as told in the action,
// as sayOnce does; false where the action was told it already, and the caller
// then says nothing.
bool firstTelling(const std::string& message, Tells tells = Tells::Other);
// Whether `item` can be reached (see unreachable); where not, its reason is
// said once in the action, and false.
bool reachable(const FolderItem& item);

// Writes one data file. Nothing reaches the file until commit() succeeds; on a
// failure commit() shows a message naming it and saying why, with the
// system's reason, and the old file stays as it was, but where the drive let
// it go before it refused the new copy its name: the new copy, written in
// full, is then kept in its place and the message says where (see
// AtomicSave::keptNewCopy).
// Over a file whose last read was refused, commit() first keeps the damaged
// file beside it under the name its read's message gave ("<name>.damaged", or
// "<name>.damaged2" and on where an earlier copy has that name), never
// replacing anything there, or fails: through the folder the save renames
// in, whatever has that folder's path meanwhile.
// `over`: what the file must be for the save to replace it (see
// AtomicSave::Over); where it is not, commit() writes nothing, says nothing
// and foundOther() tells so, for the caller to say.
class Writer {
public:
    explicit Writer(const FolderItem& file, AtomicSave::Over over = {});
    void writeShort(int32_t v);                 // refuses values outside 16 bits
    void writeDouble(double v);
    void writePString(std::string_view s);      // refuses texts over 255 bytes
    void refuse(const std::string& reason);     // the data in memory cannot be written
    // Room for the next n bytes of the file, for a run of fields encoded at
    // once; nullptr once something was refused.
    char* room(size_t n);
    // For such a run: whether `v` fits 16 bits, and `s` 255 bytes; where not,
    // the save is refused as writeShort() and writePString() refuse it.
    bool fitsShort(int32_t v);
    bool fitsText(std::string_view s);
    void reserve(size_t bytes);                 // the size of the whole file, when known
    // `report` false: a failure shows no message (the caller reports it).
    bool commit(bool report = true);
    // After commit(): whether it found the file other than `over` said.
    bool foundOther() const { return foundOther_; }
    // After a commit() that succeeded: what the file holds now, the bytes
    // written.
    const KnownContent& written() const { return written_; }

private:
    // The stream, while nothing was refused.
    BinaryStream* stream();
    // Why the begun save could not be completed; empty when it was.
    std::string finish(BinaryStream& out);

    QString path_;
    // The save's stream, or why it could not begin (or why it is over): a
    // save that cannot go on always says why.
    FolderItem::SaveStream out_;
    std::string problem_;
    std::string unreachable_;   // the data folder is out of reach: said alone
    AtomicSave* save_ = nullptr;   // the save of out_'s stream, while that lives
    bool foundOther_ = false;
    KnownContent written_;
};

// The folder `name` in `parent`, made when missing; nullptr when it cannot be
// made or something other than a folder (a link above all) is in its place,
// with the first line of the message for it in `refusal`: the folder at fault
// and why (a parent that cannot be entered, a link, something else in its
// place, or it could not be made), with the system's reason where it gave one.
// A folder made gets the rights of `kind` (see FolderItem::CreateAsFolder).
// `away`, where given, tells whether `refusal` is the data folder's being out
// of reach (see unreachable).
FolderItemPtr folderIn(const FolderItemPtr& parent, const std::string& name, std::string& refusal,
                       SharedRights::Kind kind = SharedRights::Kind::Folder, bool* away = nullptr);
// The folder `name` in `parent` as it is, for reading: nothing is made.
// nullptr with `refusal` empty where nothing has that name; nullptr with the
// first line of the message in `refusal` (as folderIn words it) where a link,
// something that is not a folder, or a folder that cannot be entered is there,
// or `parent` cannot be entered.
// `wayThrough`, for a caller that gives no advice of its own: where the
// folder's rights keep the person out, the refusal also says what lets them
// through (whose it is, and where it is theirs, the command that gives them
// their rights back, on a line of its own).
FolderItemPtr existingFolderIn(const FolderItemPtr& parent, const std::string& name, std::string& refusal,
                               bool wayThrough = false);

// Whether a save into `folder` can make its new file there: one file made for
// real and let go (see FolderItem::WriteError). Whether each file there may be
// replaced is asked by its own save. False, with the message's first line in
// `refusal` (the folder and the system's reason), where not.
// `wayThrough` as for existingFolderIn.
bool takesSaves(const FolderItem& folder, std::string& refusal, bool wayThrough = false);

// Bytes after a file's last field that its reader ignores, as an older copy
// or a copying tool may leave them: a file may be this much larger than the
// largest its fields can make, and no more.
constexpr uint64_t kTrailingRoom = 64 * 1024;

// The file's content for parsing, opened read-only; nullptr after a message.
// Given `missing`, a file that is not there gives nullptr without a message and
// sets it: only where the open itself found nothing of its name (see
// FolderItem::OpenAnswer) and the data folder held is still where it was; any
// other failure of the open (a folder in the way that is no folder, rights, a
// drive's error) is a read refused, never a file missing.
// A refusal names the file, and the folder on its way that is at fault where
// one is (one not there, no folder, or one that cannot be entered); where
// rights keep the person out, it says whose the item is and what lets them
// through (for their own, the command that gives their rights back).
// A file larger than `limit` allows (the largest its format can hold) is
// refused without being read, as larger than any file of its kind can be, and
// kept aside by the next save over it (see reportBadFile).
// Given `unread`, a file that could not be read for a reason other than what
// it holds (its drive gone, the system's error) is said there (see Unread).
struct Unread;
std::unique_ptr<BinaryStream> openForReading(const FolderItem& file, const FolderItem::ReadLimit& limit,
                                             bool* missing = nullptr, Unread* unread = nullptr);
// Why a read was refused for a reason other than the file's content: the
// message, never empty, and whether it was shown already (the data folder out
// of reach is said once for an action); a system's error is left for the
// caller to say.
struct Unread {
    std::string why;
    bool said = false;
};
// What a read of a file the store writes over gives and takes (see
// readParsed). `judgeOnly`: the read leaves memory as it is, says nothing of
// the file and marks none to be kept aside: it only tells how the file reads
// now (the data folder out of reach is said, once in the action, as by every
// read, unless `silent`).
struct Reading {
    bool judgeOnly = false;
    bool silent = false;
    Unread unread;          // why, for Unread
    KnownContent content;   // every byte of the file, for Read
};
// One read of a data file through its parser, as every store reader makes
// it: `parse` reads the stream into a fresh object of its own and gives
// nothing where the whole file was good, "" where it is not a complete file
// of its kind, or why not ("it is larger than any ..."). The read is whole
// only where the stream closed cleanly after the parse (its bytes all read,
// its close answering no error): any other is Unread with the system's
// reason, never Damaged. A file that parsed is read to its end, the bytes its
// readers ignore too (no more than the trailing room, which the parse
// checks), for what it holds. Reading as `reading` asks: reported
// (openForReading, reportBadFile), or judged only, saying nothing and marking
// nothing.
using Parse = std::function<std::optional<std::string>(BinaryStream&)>;
ReadEnd readParsed(const FolderItem& file, const FolderItem::ReadLimit& limit, const Parse& parse, Reading& reading);
// The same read, reported, for a reader that keeps no state of the file: a
// read refused is said once in the action, naming the file and why, with
// "Nothing was changed."; so is a missing file, as a read refused (Unread),
// unless `missing` is given: it is then set.
ReadEnd readReported(const FolderItem& file, const FolderItem::ReadLimit& limit, const Parse& parse,
                     bool* missing = nullptr);
// What the file holds now against `known` (nullptr: that it was missing),
// read whole at its path as every read is: the same; other content (or a
// file where none was); Missing where it is gone; or Unread, why in
// `unread` (the data folder out of reach said once in the action, as by
// every read). Its size tells first: a file of another size is not read.
enum class Holds { Same, Other, Missing, Unread };
Holds holdsNow(const FolderItem& file, const KnownContent& known, Unread& unread);
// "The file "<path>" could not be read: <why>.": the first line of that message.
std::string unreadableLine(const FolderItem& file, const std::string& why);
// What a read refused at its open (`why` and `answer` as the open gave them)
// says, as openForReading says it: the file, or the folder on its way at
// fault, and what lets the person through where rights keep them out.
std::string whyNotRead(const FolderItem& file, const std::string& why, const FolderItem::OpenAnswer& answer);
// Shown when a file's content is not a complete file of its kind, or, given
// `reason`, why it is none ("it is larger than ..."); the file is then kept
// aside by the next save over it.
void reportBadFile(const FolderItem& file, const std::string& reason = {});
// Marks `file` to be kept aside by the next save over it, as reportBadFile
// does, without a word: a read at that save found it damaged still. Nothing
// where it is marked already, or during a visit.
void keepAsideAtNextSave(const FolderItem& file);
// A file found damaged that reads whole now: nothing is kept aside.
void keepNothingAside(const FolderItem& file);
// Where more bytes follow a file's last field than readers ignore: why the
// file is refused, as larger than any `what` ("food list of 3 foods") can
// be; nothing where no more follow.
std::optional<std::string> pastRoom(const BinaryStream& in, const std::string& what);
// "food list of 3 foods": what a file of `count` records holds, for pastRoom.
std::string holding(const char* kind, int64_t count, const char* record, const char* records);
// While one of these lives, reads are a visit to another user's diary, which
// saves nothing there: a damaged file is said without the promise to keep it
// aside, and what a read of that user's own left to be kept aside stays so.
class Visiting {
public:
    Visiting();
    ~Visiting();
    Visiting(const Visiting&) = delete;
    Visiting& operator=(const Visiting&) = delete;
};
// True when `count` records of at least `minSize` bytes each can still follow.
bool countFits(const BinaryStream& in, int64_t count, size_t minSize);
constexpr int64_t kMaxCount = 32767;    // a count is 16 bits

}

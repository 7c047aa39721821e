#pragma once
// How a file the store writes over stands against what memory holds of it:
// a food-log or weight month, a food list, the category file. What memory
// holds is written over the file only while the store knows the file: from
// a read that completed whole (or found it missing, or found it damaged, to
// be kept aside), under the data folder's lock held without a break since.
// Every change and save asks the gate (know) first: a file not known is read
// again, and the change refused, with one message that names the file, the
// reason and the way on, where it still cannot be. The gate is this class's
// alone; LogMonths holds twelve of these, the store one for each list and
// one for the categories.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include "platform/core/folderitem.h"
#include "store/storefile.h"

enum class FileRead {
    NotRead,   // not read since it was chosen (a new store, user or year), or
               // its read was refused for another reason (a drive gone, an
               // error, a folder that cannot be used): nothing is changed in
               // it or saved over its file
    Read,      // read whole, as the file was then
    Missing,   // the open found no file: memory holds what a new one would
    Kept,      // the file is damaged: the next save over it keeps it aside
};

// How one read of a file ended. Damaged: a read that completed whole and did
// not parse, said already where the read reports (see
// StoreFile::reportBadFile); Unread: why is given, said or not.
enum class ReadEnd { Missing, Damaged, Unread, Read };

class KnownFile {
public:
    // What one read gives and takes. `judgeOnly`: the read leaves memory as
    // it is, says nothing of the file and marks none to be kept aside: it
    // only tells how the file reads now (the data folder out of reach is
    // said, once in the action, as by every read, unless `silent`).
    struct Reading {
        bool judgeOnly = false;
        bool silent = false;
        StoreFile::Unread unread;   // why, for Unread
        FileStamp stamp;            // of the file read, for Read and Damaged
    };
    // Reads `file` and, unless judging only, puts what it holds in memory.
    using ReadFile = std::function<ReadEnd(const FolderItem& file, Reading& reading)>;

    // How a refusal speaks of the file: "that month" ("Nothing was changed
    // or saved in that month."); when it is read again ("It is read again at
    // your next change or save of it."); what shows it ("the month shows",
    // "... what it holds now"); and the way on where memory holds changes
    // that cannot be saved over it.
    struct Words {
        const char* what;
        const char* again;
        const char* shows;
        const char* withChanges;
    };
    FileRead state() const { return state_; }
    // Why a file NotRead is so; empty otherwise.
    const std::string& unread() const;

    // Not read, for `why` ("It was not read yet." where none is given).
    void forget(const std::string& why = {});

    // Reads the file through `readFile` and records how it stands. A read
    // refused for another reason than a damaged file leaves a file known
    // before as it was (memory still holds what the file held, and the
    // changes made since) and says why, once in the action: with "Nothing was
    // changed." or, where `retry` (a change or save waits on it), with what
    // `words` say.
    FileRead read(const FolderItem& file, const ReadFile& readFile, bool retry, const Words& words);

    // The gate, before the file is changed in memory or saved: true where
    // what memory holds may be written over it. `unsaved`: memory holds
    // what the file does not (changes not saved yet, or the change about to
    // be saved), which the gate never reads over.
    // - Not read: read first (without `unsaved`), or judged (with it: a file
    //   missing is known so; one that holds anything refuses the save).
    // - Known under an earlier take of the lock (a break in its hold since):
    //   known again where the file is as it was (its stamp, or missing
    //   still); otherwise another copy may have written it: read again (the
    //   change refused, memory now showing what it holds), or, with
    //   `unsaved`, refused with the way on.
    // - Kept aside as damaged: read once more before anything is written
    //   over it; kept aside only where it reads whole and still does not
    //   parse. One that parses now is read again (the change refused), or,
    //   with `unsaved`, the save is refused with the way on.
    // Every refusal is said once, naming the file, why, and the way on.
    bool know(const FolderItem& file, const ReadFile& readFile, bool unsaved, const Words& words);

    // Saved: the file is now what memory holds, under the lock's take of now.
    void saved(const FolderItem& file);

    // The take of the data folder's lock this process holds now (0: none).
    static uint64_t takeNow();

private:
    void know(const FolderItem& file, FileRead state, const FileStamp& stamp);
    // Whether the file is still as it was known (the same stamp, or missing
    // still), asked of the system now.
    bool asKnown(const FolderItem& file) const;
    bool knowAgain(const FolderItem& file, const ReadFile& readFile, bool unsaved, const Words& words);
    bool confirmDamaged(const FolderItem& file, const ReadFile& readFile, bool unsaved, const Words& words);
    bool judgeUnread(const FolderItem& file, const ReadFile& readFile, const Words& words);

    FileRead state_ = FileRead::NotRead;
    std::string why_;
    QString path_;        // of the file known: another is not known
    uint64_t take_ = 0;   // the lock's take under which it was read or saved
    FileStamp stamp_;     // the file as it was read or saved
};

namespace StoreFile {
// One read of a data file through its parser, as every store reader makes
// it: `parse` reads the stream into a fresh object of its own and gives
// nothing where the whole file was good, "" where it is not a complete file
// of its kind, or why not ("it is larger than any ..."). The read is whole
// only where the stream closed cleanly after the parse (its bytes all read,
// its close answering no error): any other is Unread with the system's
// reason, never Damaged. Reading as `reading` asks: reported (openForReading,
// reportBadFile), or judged only, saying nothing and marking nothing.
using Parse = std::function<std::optional<std::string>(BinaryStream&)>;
ReadEnd readParsed(const FolderItem& file, const FolderItem::ReadLimit& limit, const Parse& parse,
                   KnownFile::Reading& reading);
// The same read, reported, for a reader that keeps no state of the file: a
// read refused is said once in the action, naming the file and why, with
// "Nothing was changed."; so is a missing file, as a read refused (Unread),
// unless `missing` is given: it is then set.
ReadEnd readReported(const FolderItem& file, const FolderItem::ReadLimit& limit, const Parse& parse,
                     bool* missing = nullptr);
}

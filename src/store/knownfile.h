#pragma once
// How a file the store writes over stands against what memory holds of it:
// a food-log or weight month, a food list, the category file. What memory
// holds is written over the file only while the store knows the file, and it
// knows it by what it holds: every byte its last whole read or save left
// there (or that it was missing), never its name, inode number or times.
// Every change asks the gate (know) first, which reads the file again and
// compares; every save writes only over the file as known, compared by the
// save itself, just before it replaces it. A file not known is read
// again, and the change refused, with one message that names the file, the
// reason and the way on, where it still cannot be. The gate is this class's
// alone; LogMonths holds twelve of these, the store one for each list and
// one for the categories.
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
    Read,      // read whole, or saved: memory holds what the file held then
    Missing,   // the open found no file: memory holds what a new one would
    Kept,      // the file is damaged: the next save over it keeps it aside
};

class KnownFile {
public:
    // Reads `file` and, unless judging only, puts what it holds in memory.
    using ReadFile = std::function<ReadEnd(const FolderItem& file, StoreFile::Reading& reading)>;
    // Writes what memory holds into a save of the file.
    using Fill = std::function<void(StoreFile::Writer& w)>;
    // Puts memory back as it was before the change being saved.
    using Undo = std::function<void()>;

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

    // The gate, before the file is changed in memory: true where what memory
    // holds may go on to be written over it. `unsaved`: memory holds what the
    // file does not (changes not saved yet), which the gate never reads over.
    // - Not read: read first (without `unsaved`), or judged (with it: a file
    //   missing is known so; one that holds anything refuses the change).
    // - Read or missing: the file is read whole and compared with what its
    //   last read or save left. Where it holds other content (another copy's
    //   save, a folder swapped in at its path), or is there where it was
    //   missing, it is read again (the change refused, memory now showing
    //   what it holds), or, with `unsaved`, the change is refused with the
    //   way on. One gone since is saved anew, over nothing.
    // - Kept aside as damaged: read once more before anything is written
    //   over it; kept aside only where it reads whole and still does not
    //   parse. One that parses now is read again (the change refused), or,
    //   with `unsaved`, refused with the way on.
    // Every refusal is said once, naming the file, why, and the way on.
    bool know(const FolderItem& file, const ReadFile& readFile, bool unsaved, const Words& words);

    // Saves what memory holds over the file, written by `fill`, only over the
    // file as known: a file not read, or kept aside as damaged, passes the
    // gate first (`unsaved` as there: memory holds what the file does not);
    // the save itself, as the last step before it replaces the file, reads it
    // whole and compares it with what was known (or finds it still missing,
    // or gone), and writes nothing over anything else.
    // `undo`, for a change made and saved in one act (a list, the
    // categories, a weight), puts memory back as it was before the change; it
    // runs where the save fails, and where the file held other content, that
    // is then read again and the change refused, to be made again. Without
    // it (the food log, whose changes wait for Save), memory keeps its
    // changes, and such a save is refused with the way on. True when saved:
    // the file is then known as holding what was written.
    bool save(const FolderItem& file, const ReadFile& readFile, bool unsaved, const Words& words, const Fill& fill,
              const Undo& undo);

private:
    // Records how the file stands after a read or save: what it holds
    // (`content`, for Read), or that it is missing or damaged.
    void record(const FolderItem& file, FileRead state, const KnownContent& content = nullptr);
    // What a save over the file must find there.
    AtomicSave::Over over() const;
    // The file found other than known, by the gate or a save: read again,
    // or, with `unsaved`, refused with the way on.
    void refuseOther(const FolderItem& file, const ReadFile& readFile, bool unsaved, const Words& words);
    bool confirmDamaged(const FolderItem& file, const ReadFile& readFile, bool unsaved, const Words& words);
    bool judgeUnread(const FolderItem& file, const ReadFile& readFile, const Words& words);

    FileRead state_ = FileRead::NotRead;
    std::string why_;
    QString path_;                            // of the file known: another is not known
    KnownContent content_;   // what it held, for Read
};

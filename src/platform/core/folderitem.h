#pragma once
// A file or folder reference. Children are only ever direct children of a known
// folder: Child() refuses separators, "." and "..", and gives nullptr then.
// What is looked at or done in the data folder held (a look, a listing, a
// folder made, a rename, a second name) is done through its folder as
// checked (CheckedFolder), never by its path again; elsewhere at its path.
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <QString>
#include <variant>
#include "atomicsave.h"
#include "binarystream.h"
#include "sharedrights.h"

class FolderItem;
using FolderItemPtr = std::shared_ptr<FolderItem>;

// One state of a regular file: which file it is, its size and when it last
// changed. A file written or replaced since has another stamp.
struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

class FolderItem {
public:
    explicit FolderItem(QString absolutePath);
    static FolderItemPtr FromPath(const QString& absolutePath);

    // name is stored bytes (UTF-8 on disk). nullptr for an unsafe name.
    FolderItemPtr Child(const std::string& name) const;

    // False only where nothing has the name: an item that cannot be looked at
    // (a network drive out of reach answers EIO, a folder that may not be
    // searched EACCES) may be there, and is never taken for a missing one
    // that defaults may replace. A missing file whose save copy, written in
    // full, stands in its place (see SaveCopies::StandIn) exists, and is read
    // from that copy, and listed.
    bool Exists() const;
    bool Directory() const;
    bool Visible() const;              // not a hidden (dot) entry
    std::string Name() const;          // bytes (UTF-8)
    QString NativePath() const { return path_; }

    // Folder listing: sorted by name, no hidden entries, symlinks not followed.
    int Count() const;
    FolderItemPtr Item(int index) const;   // 1-based

    // True when the folder is there afterwards; `error`, when given, gets what
    // making it answered (0 when it was made or was there). A folder made gets
    // the rights SharedRights decides for `kind`: Folder, or OwnFolder for a
    // person's own diary folder.
    bool CreateAsFolder(int* error = nullptr, SharedRights::Kind kind = SharedRights::Kind::Folder) const;
    // 0 when this folder can be entered (what is in it can be reached), else
    // why not, as errno: a folder its permissions close, or no folder at all.
    int EntryError() const;
    // The folder this entry stands for, made when missing: the entry itself when
    // it is a folder, or, when it is a link, the folder it leads to (followed
    // once, by its full real path, so that nothing below it is a link again).
    // nullptr, with what is wrong in `problem`, for anything that is no
    // usable folder: one that cannot be read or entered.
    FolderItemPtr UsableFolder(std::string& problem) const;
    // The same, for a reader that makes nothing: a missing folder is a problem.
    FolderItemPtr FollowedFolder(std::string& problem) const;
    // Whether a file can be made in this folder, tried for real (leaving
    // nothing); false, with why not in `problem`, where it cannot.
    bool CanMakeFilesIn(std::string& problem) const;
    // The same trial: 0 where a file can be made in this folder, else why not,
    // as errno (EPERM for a folder marked append-only, where a file can be
    // made but none replaced or removed, so that no save works; ESTALE where
    // the data folder at its path is no longer the one held). Made in the
    // folder checked (CheckedFolder); within one action
    // (CheckedFolder::OneAction), a folder checked in it that took a file
    // once is not asked again.
    int WriteError() const;
    // What WriteError()'s `error` says of this folder, worded to follow its
    // name, the system's reason left to the caller: "cannot be written", or
    // the mark that refuses it ("is marked immutable, ...", "is marked
    // append-only, ...").
    std::string WhyNotWritten(int error) const;
    // Tests make the filesystem one that makes no file without a name, as NFS.
    static void RefuseUnnamedFiles(bool refuse);
    // Renames within the parent folder; refuses unsafe names and existing
    // targets, with why (as errno) in `error` when given: ESTALE where the
    // data folder at its path is no longer the one held.
    bool Rename(const std::string& newName, int* error = nullptr);
    // Tests give a filesystem's answer to renameat2(2) (one that cannot
    // rename without replacing in one step answers EINVAL); nullptr is the
    // system's own.
    using RenameCall = int (*)(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
    static void SetRenameCall(RenameCall call);
    // Refuses a target that is a link, and a file over kMaxCopyBytes; a read
    // that ends before the size its open saw, or whose close fails, commits
    // nothing. Why, worded as a save's refusal, in `failure` when given.
    bool CopyFileTo(const FolderItem& destination, std::string* failure = nullptr) const;
    static constexpr uint64_t kMaxCopyBytes = uint64_t{1} << 32;
    // Gives this regular file a second name, replacing what was there (a link
    // is replaced, never followed), through a passing name of its own that no
    // one else has. False where the filesystem has no hard links or refuses
    // the name; where the passing name cannot be removed again (an
    // append-only folder), `leftBehind`, when given, says so and names it
    // (", and ... could not be removed (...)").
    bool LinkTo(const FolderItem& destination, std::string* leftBehind = nullptr) const;

    // A save of this file as a stream, or why it cannot begin: one or the
    // other, never neither (see AtomicSave::Open). A link in the file's place
    // is refused, never followed.
    using SaveStream = std::variant<SaveRefusal, std::unique_ptr<BinaryStream>>;
    SaveStream SaveBinaryFile() const;
    // As SaveBinaryFile(): nullptr where it was refused, with why in `refusal`
    // when given. The type name is accepted and has no effect on Linux.
    std::unique_ptr<BinaryStream> CreateBinaryFile(const std::string& fileType, std::string* refusal = nullptr) const;
    // What a read takes of a file. A file larger than maxSize (the largest its
    // format can hold) is refused unread, as larger than any `kind` can be
    // ("food-log month"; without one, "a file of its kind"), and the read stops
    // a byte past maxSize, so that one that grows meanwhile is refused too.
    // `asTaken`: the file is read as its reader takes the bytes rather than
    // whole at first, so that a reader that stops early (a damaged file) has
    // read little more than it took; the stream's Length() is then the file's
    // size, and the file stays open until the stream is closed or goes.
    struct ReadLimit {
        uint64_t maxSize = UINT64_MAX;
        const char* kind = nullptr;
        bool asTaken = false;
    };
    // Where a file could not be opened or read, what the system answered: the
    // error (errno) of the call that failed (the open, a read, or the close
    // after a whole read), 0 where none gave one (the file refused as no
    // regular file, or as too large, or its read ended early with no error);
    // whether that call was the
    // open of the folder that holds the file rather than the file's own open
    // in it; and whether the file is not there: its own open in its folder,
    // which was there, found nothing of its name (ENOENT), and no save's
    // whole copy stands in its place. A folder not there is not that: the
    // path may lead nowhere because a drive went away.
    struct OpenAnswer {
        int error = 0;
        bool folder = false;
        bool notThere = false;
        // What the open found in the file's place where that was no regular
        // file (its S_IFMT bits: S_IFDIR, S_IFIFO...); 0 otherwise.
        unsigned notRegular = 0;
    };
    // Also nullptr for anything but a regular file (never blocks on a FIFO) and
    // for a file larger than the limit. Read whole, also nullptr where the read
    // ended before the size its open saw ("its read ended after 0 of its 361
    // bytes": a drive cut off answers end-of-file with no error) or failed, or
    // where the close answered an error ("closing it failed (...)"): a read
    // that failed, never a file that is not there. Read as it is taken, a read
    // that fails later, or ends before that size, runs the stream out, with
    // why in its ReadFailure(); its Close() closes the file and says whether
    // the read was whole (see BinaryStream::Close).
    // `stamp`, when given, receives the state of the file that was read;
    // `why`, when given, why nothing was read (the system's reason where it gave one);
    // `answer`, when given, what the open (and a whole read) answered.
    std::unique_ptr<BinaryStream> OpenAsBinaryFile(bool writable, const ReadLimit& limit, FileStamp* stamp = nullptr,
                                                   std::string* why = nullptr, OpenAnswer* answer = nullptr) const;
    std::unique_ptr<BinaryStream> OpenAsBinaryFile(bool writable = false, uint64_t maxSize = UINT64_MAX,
                                                   FileStamp* stamp = nullptr, std::string* why = nullptr) const;
    // Why a file larger than `limit` allows was not read, as `why` has it.
    static std::string LargerThanAny(const char* kind);
    // Tests give the reads of data files a read(2) of their own (one that
    // counts what it reads, or fails); nullptr is the system's own.
    using ReadCall = ssize_t (*)(int fd, void* into, size_t n);
    static void SetReadCall(ReadCall call);
    // Tests give the open of a data file in its folder an answer of their own
    // (a drive going away answers EIO or ENOTCONN); nullptr is openat(2).
    using OpenCall = int (*)(int folder, const char* name, int flags);
    static void SetOpenCall(OpenCall call);
    // Tests give the close of a data file that was read an answer of their
    // own (a drive that says only there that the read failed); nullptr is
    // close(2), which closes the descriptor whatever it answers.
    using CloseCall = int (*)(int fd);
    static void SetCloseCall(CloseCall call);
    // The file's state now; false for anything but a regular file (a link included).
    bool Stamp(FileStamp& stamp) const;

    // Whether a name may become a direct child.
    static bool SafeChildName(const std::string& name);

private:
    QString path_;
};

// Well-known folders. Tests point them at temporary folders.
namespace SpecialFolder {
// The folder holding the executable; nullptr where it cannot be known or
// used, with why in `why` where given.
FolderItemPtr ApplicationFolder(std::string* why = nullptr);
FolderItemPtr Preferences();
// The program's pictures: "resources" in ProgramFiles().
FolderItemPtr Resources();
// Whether the copy whose executable lies in `appFolder` is laid out as
// packages are (cmake/layout.cmake): `appFolder` is "<prefix>/bin" and
// "<prefix>/share/kavora" holds the default food lists ("programData"), and
// no "kavora Data" lies beside the program (an application folder's).
// Each person's diary is then their own (PersonsDataHome()).
bool LaidOutAsPackage(const QString& appFolder);
// What the program only reads, its pictures and (laid out as a package) the
// default food lists: "<prefix>/share/kavora" for a copy laid out as a
// package, otherwise the application folder. nullptr when that is unknown.
FolderItemPtr ProgramFiles();
// The person's data folder, as desktops name it: XDG_DATA_HOME where it is
// absolute, otherwise "<home>/.local/share". nullptr when there is no home.
FolderItemPtr PersonsDataHome();
void SetApplicationFolder(const QString& path);
void SetPreferences(const QString& path);
void SetResources(const QString& path);
}

// Registered file types (name, extensions, type and creator codes).
struct FileType {
    std::string name, extensions, macType, macCreator;
};
void RegisterFileType(const FileType& ft);

#pragma once
// The one way a file is replaced: the complete new content goes to a copy
// beside it (".<name>.XXXXXX.kavora-save": hidden, six letters, marked as the
// program's own; see SaveCopies), every write checked, is synced with one
// fsync, and only then is renamed over the old file. A failure removes the
// copy and leaves the old file as it was, but for one: a drive that renames
// and removes no open file (Samba through a FUSE client: EBUSY) lets the old
// file go before it refuses to rename an open copy over it, and where the
// copy is then refused its name again, the copy, written in full, is kept in
// the old file's place and said (see keptNewCopy()). The folder is not
// synced: after a crash the rename may not have happened, and the old file is
// then still there, whole. The copy is locked (LockFileAtOnce) from creation
// to rename, so the clean-up of another running copy never takes it for a
// leftover; where its lock is refused with nobody holding it (a security
// module, a FUSE daemon), the save goes on without one, as where there are no
// locks. Some network and FUSE mounts write only when a file is closed, so a
// close is checked before the rename too. Written in full, the copy is
// renamed as whole (".<name>.XXXXXX.<number>.kavora-saved") before it takes
// the old file's place: where the drive lets the old file go first, the copy
// so named, all that is then left of the file, is known to be whole and is put
// in its place at the file's next read (SaveCopies::StandIn). That rename, to
// a free name, also finds such a drive without losing anything: there the
// copy is closed before any rename, in this save and the next ones. The
// file's folder is opened once, as the save begins (CheckedFolder: in the
// data folder held, reached from the folder the lock holds), and everything
// the save does there (its look at the file, its copy made, renamed or
// removed, the copies beside it listed) is done through that descriptor, in
// that folder, whatever has its path meanwhile. Told what the file must be
// (expect), the save first reads the file there whole and writes over it only
// where it is so; and keeps a damaged file aside there before it goes.
#include <QString>
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include "checkedfolder.h"
#include "filecontent.h"
#include "lockatonce.h"
#include "savecopies.h"

// Why a save cannot begin, worded to follow "could not be saved: ". Made only
// from one of the program's own texts, which cannot be empty (checked when it
// is compiled), so that a save that cannot begin always says why; the
// system's reason follows where it gave one.
class SaveRefusal {
public:
    template <size_t N>
        requires(N > 1)
    SaveRefusal(const char (&what)[N], int error = 0) : text_(what), error_(error)
    {
        if (error)
            addReason(error);
    }
    // What the save left behind that could not be removed, named.
    void addLeftBehind(const QByteArray& path, int error);
    const std::string& text() const { return text_; }
    // The system's error that refused it; 0 where none did.
    int error() const { return error_; }

private:
    void addReason(int error);
    std::string text_;
    int error_ = 0;
};

// What was begun (a save, or its stream), or nullptr where it was refused,
// with why in `refusal` when given.
template <class Begun>
std::unique_ptr<Begun> BegunOrNull(std::variant<SaveRefusal, std::unique_ptr<Begun>>&& begun, std::string* refusal)
{
    if (const auto* refused = std::get_if<SaveRefusal>(&begun)) {
        if (refusal)
            *refusal = refused->text();
        return nullptr;
    }
    return std::move(std::get<std::unique_ptr<Begun>>(begun));
}

// `what` with the system's words for `error` after it: "what (Permission denied)".
std::string Because(const std::string& what, int error);

class AtomicSave {
public:
    // A save begun, or why it cannot begin: one or the other, never neither.
    using Opened = std::variant<SaveRefusal, std::unique_ptr<AtomicSave>>;
    // Refused when the temporary file cannot be made, or no name for it can
    // be locked for other copies' saves holding them, or when the old file
    // may not be replaced (see WhyNotReplaceable) or cannot be looked at, with
    // the system's reason; or where the data folder at its path is no longer
    // the one held (CheckedFolder::kReplaced). Never writes through a link or
    // straight into the old file. The new file gets the old one's permissions;
    // a file made new gets those the folder's rights decide (see
    // SharedRights), so that the others who share the folder can save it too.
    static Opened Open(const QString& path);
    // As Open(), for a caller that needs only the save: nullptr where it was
    // refused, with why in `refusal` when given.
    static std::unique_ptr<AtomicSave> open(const QString& path, std::string* refusal = nullptr);
    // Empty when a save may replace the file at `path` (or make it, where
    // there is none): the rule Open() applies, for a caller that asks before
    // it saves. Otherwise why not, worded as Open()'s refusal. Whether this
    // person may write the file is asked of the system (faccessat2, where it
    // cannot be had access(2)); a question that cannot be asked at all never
    // refuses.
    static std::string WhyNotReplaceable(const QString& path);
    // Dropped before commit(), the copy goes and the old file stays.
    ~AtomicSave();
    AtomicSave(const AtomicSave&) = delete;
    AtomicSave& operator=(const AtomicSave&) = delete;

    // What the file must be for this save to replace it, asked through the
    // folder the save renames in, as the last step before the rename.
    struct Over {
        enum class Kind {
            Anything,   // whatever is there, or nothing
            // Nothing: a file that appeared meanwhile is never replaced
            // (RENAME_NOREPLACE; where the drive cannot, a look first).
            Missing,
            // A regular file that holds `content`, read whole there and
            // compared: its bytes, never its name, inode number or times;
            // or none, gone since: then nothing that appears is replaced.
            Holding,
        } kind = Kind::Anything;
        KnownContent content;
        // Where not empty, the damaged file there is first kept under this
        // name in its folder: a second name, or a copy where the drive has no
        // hard links; never over anything that has the name. A file gone
        // meanwhile needs none, and then nothing that appears is replaced.
        QByteArray keepDamagedAs;
    };
    // Before commit().
    void expect(Over over) { over_ = std::move(over); }

    // False, with the save cancelled, unless every byte was written.
    bool write(const char* data, size_t length);
    // Syncs, closes and renames; false, with the save cancelled, on any failure,
    // except where the old file went while its new copy was refused its name:
    // then the new copy is kept (see keptNewCopy()).
    // A rename the system refuses says what refused it: the folder or the file
    // marked append-only, the file immutable, or another person's file in a
    // folder with the sticky bit; where there was no old file, that the new
    // copy could not be given its name.
    // After a success, the new copies this run's saves could not remove (or
    // could not tell whether they were still theirs) are removed, each through
    // its own folder's descriptor, and temporary files of this name left by an
    // interrupted save:
    // none that a running save holds locked, and where nothing can be locked
    // (or the drive removes no open file), only those untouched for a day (no
    // save takes that long).
    bool commit();
    // Empty where the temporary file went (or was gone); otherwise that it
    // could not be removed, naming it, worded to follow a reason (", and ...").
    std::string cancel();
    // Why the last write() or commit() failed, with the system's reason; and,
    // where the temporary file could not be removed (an append-only folder),
    // that too, naming it.
    const std::string& failure() const { return failure_; }
    // Whether the failed commit() found the old file gone and kept the new
    // copy, written in full, to take its place at the file's next read
    // (failure() names it); the file on disk is then not as it was.
    bool keptNewCopy() const { return keptNewCopy_; }
    // Whether the failed commit() found the file other than expect() said
    // (other content, or a file where none was to be): nothing was written
    // over it, and the file is as it was.
    bool foundOther() const { return foundOther_; }

    // The calls whose answers differ between filesystems, for tests to give a
    // filesystem's answers; nullptr is the system's own.
    struct SystemCalls {
        Locker lock = nullptr;
        int (*close)(int fd) = nullptr;
        // faccessat2(2): 0, or -1 with errno.
        int (*accessAt)(int folder, const char* path, int mode, int flags) = nullptr;
        // Whether another holds a refused lock (FileLockHolderSeen's asker).
        Locker asker = nullptr;
        // renameat2(2): 0, or -1 with errno.
        int (*rename)(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) = nullptr;
        // The listing of the open folder `folder` (at `path`), where a save
        // looks at it for the copies beside its file: ListFolder by default.
        DIR* (*openFolder)(int folder, const char* path) = nullptr;
        // linkat(2), where a damaged file is kept aside: 0, or -1 with errno.
        int (*link)(int fromFolder, const char* from, int toFolder, const char* to, int flags) = nullptr;
    };
    // What saves learned of drives under the calls given before (which
    // refuse to rename an open copy) is forgotten.
    static void SetSystemCalls(const SystemCalls& calls);

    // For any file the program makes only to remove it again, the save's own
    // ways: its lock (LockFileAtOnce, through the calls above); its close,
    // through the same calls, true where it reported no error (the
    // descriptor goes either way); and its removal once closed (a drive that
    // removes no open file, as Samba, may refuse for a moment while another
    // has it open), 0 or why not as errno (none where it was gone already).
    static int LockNow(int fd);
    static bool Close(int fd);
    static int RemoveClosed(const char* path) { return RemoveClosed(AT_FDCWD, path); }
    static int RemoveClosed(int folder, const char* name);
    // renameat2(2) of `from` to `to` in the open `folder`, with `flags`,
    // through the calls above: 0, or -1 with errno.
    static int Rename(int folder, const char* from, const char* to, unsigned flags = 0);
    // The listing of `folder`, through the calls above; nullptr with errno
    // where it cannot be listed.
    static DIR* OpenFolder(const CheckedFolder& folder);
    static DIR* ListFolder(int folder, const char* path);
    // `call` (0, or -1 with errno), tried again for a short while where a
    // drive refuses it as busy (EBUSY) because another has the file open.
    static int UntilNotBusy(const std::function<int()>& call);
    // Whether `name` in the open `folder` is still the file open as `fd`:
    // Unknown, with errno, where the folder could not tell (a drive that
    // answers EIO, a folder that shuts the person out).
    enum class Named { Yes, No, Unknown };
    static Named StillNamed(int folder, const char* name, int fd);
    // statx's attributes (STATX_ATTR_APPEND, STATX_ATTR_IMMUTABLE, ...) of the
    // file or folder `name` in the open `folder` ("" for the folder itself),
    // where its filesystem tells them; 0 otherwise.
    static uint64_t AttributesOf(const QByteArray& path) { return AttributesOf(AT_FDCWD, path.constData()); }
    static uint64_t AttributesOf(int folder, const char* name);

private:
    AtomicSave(CheckedFolder folder, QByteArray target, QByteArray temp, int fd, bool replacing,
               SaveCopies::Numbering numbering);
    bool fail(const char* what, int error);
    bool failWith(const std::string& why);
    bool failRenamed(int error);
    // What expect() asks, before the rename (whose `flags` it may set); false
    // after the save failed or found the file other.
    bool keepDamaged(unsigned& flags);
    bool mayReplace(unsigned& flags);
    bool other();
    int renameOver(unsigned flags);
    bool markWhole(dev_t drive);
    void closeCopy();

    // The file's folder, and the file's and the copy's paths (as said) and names in it.
    CheckedFolder folder_;
    QByteArray target_, temp_;
    QByteArray name() const { return SaveCopies::NameOf(target_); }
    QByteArray tempName() const { return SaveCopies::NameOf(temp_); }
    SaveCopies::Numbering numbering_;
    std::string failure_;
    int fd_ = -1;
    bool done_ = false;
    bool replacing_ = false;     // there was an old file when the save began
    bool keptNewCopy_ = false;
    bool foundOther_ = false;
    Over over_;
};

#pragma once
// The one way a file is replaced: the complete new content goes to a temporary
// file beside it (".<name>.XXXXXX.kavora-save": hidden, six letters, marked as
// the program's own), every write checked, is synced with one fsync, and only
// then is renamed over the old file. Any failure removes the temporary file and
// leaves the old one as it was. The folder is not synced: after a crash the
// rename may not have happened, and the old file is then still there, whole.
// The temporary file is locked (LockFileAtOnce) from creation to rename, so the
// clean-up of another running copy never takes it for a leftover. Some
// network and FUSE mounts write only when a file is closed, so a close is
// checked before the rename too.
#include <QString>
#include <QByteArray>
#include <cstddef>
#include <memory>
#include <string>
#include "lockatonce.h"

class AtomicSave {
public:
    // nullptr when the temporary file cannot be made, or when the old file
    // cannot be written (its permissions). Never writes through a link or
    // straight into the old file. The new file gets the old one's permissions;
    // a file made new in a folder its group may write (a folder shared through
    // its group) gets the group's write bit as well, where the group may read
    // it, so that the others who share the folder can save it too.
    // `refusal`, when given, gets why not, worded to follow "could not be
    // saved: " and with the system's reason.
    static std::unique_ptr<AtomicSave> open(const QString& path, std::string* refusal = nullptr);
    // Empty when a save may replace the file at `path` (or make it, where
    // there is none): the rule open() applies, for a caller that asks before
    // it saves. Otherwise why not, worded as open()'s refusal.
    static std::string WhyNotReplaceable(const QString& path);
    // Without a successful commit() the temporary file goes and the old file stays.
    ~AtomicSave();
    AtomicSave(const AtomicSave&) = delete;
    AtomicSave& operator=(const AtomicSave&) = delete;

    // False, with the save cancelled, unless every byte was written.
    bool write(const char* data, size_t length);
    // Syncs, closes and renames; false, with the save cancelled, on any failure.
    // After a success, temporary files of this name left by an interrupted save
    // are removed: none that a running save holds locked, and where nothing can
    // be locked, only those untouched for a day (no save takes that long).
    bool commit();
    void cancel();
    // Why the last write() or commit() failed, with the system's reason.
    const std::string& failure() const { return failure_; }

    // The calls whose answers differ between filesystems, for tests to give a
    // filesystem's answers; nullptr is the system's own.
    struct SystemCalls {
        Locker lock = nullptr;
        int (*close)(int fd) = nullptr;
    };
    static void SetSystemCalls(const SystemCalls& calls);

    // For any file the program makes only to remove it again, the save's own
    // ways: its lock (LockFileAtOnce, through the calls above); whether
    // closing a second descriptor of it reports no error (the file stays open
    // and locked); and the removal of `name` in the open `folder` when it is a
    // leftover of a killed run (a regular file that nothing holds locked, or,
    // where nothing can be locked, untouched for a day; never a link).
    static int LockNow(int fd);
    static bool ClosedWithoutError(int fd);
    // Closes `fd` itself, through the same close: whether it reported no error.
    static bool CloseWithoutError(int fd);
    static void RemoveIfLeftover(int folder, const char* name);
    // The group's write bit for `fd`, a file or folder just made in `folder`,
    // where that folder is shared through its group (see open()).
    static void ShareWithFolderGroup(int fd, const QByteArray& folder);

private:
    AtomicSave(QByteArray target, QByteArray temp, int fd);
    bool fail(const char* what);

    QByteArray target_, temp_;
    std::string failure_;
    int fd_ = -1;
    bool done_ = false;
};

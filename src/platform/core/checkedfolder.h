#pragma once
// A folder opened once, so that what is done in it afterwards (a file opened,
// renamed or removed, the folder listed) is done through its descriptor, in
// the folder that was opened and checked, whatever has its path by then. A
// folder of the data folder this copy holds (FolderLock::Held; its path as the
// lock spells it) is reached from the held folder itself: that is opened and
// checked to be the one the lock holds (FolderLock::Holds), and each folder
// below it is opened in the one above, never through a link, so that a folder
// swapped in at any of their paths is never acted on. Any other (the
// preferences, or a reader's, which holds no lock) is opened by its path.
//
// One action (a user switch, a save) checks each folder once: while a
// CheckedFolder::OneAction lives, each folder is opened (and, in the data
// folder held, checked) at its first use and kept, and every CheckedFolder
// made for its path meanwhile is that one; what the action does there is done
// in the folders it checked, whatever has their paths later. What was kept goes
// with the outermost OneAction, at the start of each OneAction (one begun
// within another checks afresh, and the outer one goes on with what that
// checked), and at once where the lock is taken anew
// (FolderLock::takes), where the person begins another action
// (PersonsAction), or where a message or question was shown meanwhile (the
// person may have moved folders while it was up). A folder that could not be
// opened is never kept: each open asks again. The check that the data folder
// is still the one held (FolderLock::KeepHold) is kept the same way, once it
// answered that it is (see heldcheck.h).
// Once the outermost OneAction goes, and outside any action once each call
// returns, no descriptor of the data folder or below stays open but the
// lock's own: a drive is free to be unmounted.
#include <QByteArray>
#include <cstdint>
#include <dirent.h>
#include <memory>

class FolderLock;

class CheckedFolder {
public:
    // Not open.
    CheckedFolder() = default;
    // `folder`: an absolute path.
    explicit CheckedFolder(const QByteArray& folder);
    // Opened by its path alone, held or not: for a look that only reads.
    static CheckedFolder AtPath(const QByteArray& folder);
    // To be looked at or listed: as CheckedFolder(folder), but where the data
    // folder at its path is not the one held, what stands at the path now, as
    // any reader sees it (nothing is done there).
    static CheckedFolder ToLookAt(const QByteArray& folder);

    // The folder's descriptor (O_PATH, for the *at calls), or -1 where it
    // could not be opened: why in error() (errno), or, with error() 0,
    // replaced(): the data folder at its path is not the one held.
    int fd() const { return open_ ? open_->fd : -1; }
    explicit operator bool() const { return fd() >= 0; }
    int error() const { return error_; }
    bool replaced() const { return replaced_; }
    // Whether it was reached from the data folder this copy holds.
    bool held() const { return held_; }
    // Whether that data folder is still the one this copy holds (a lock taken
    // again since may hold another): to be asked after a check of the hold
    // (FolderLock::KeepHold), before acting on what was checked.
    bool StillHeld() const;
    const QByteArray& path() const { return path_; }
    // A descriptor of the folder opened to be listed (fdopendir), for the
    // caller to close; -1 with errno where it cannot be.
    int listable() const;
    // Its listing, for the caller to closedir; nullptr with errno where it
    // cannot be listed.
    DIR* listing() const;
    // The same of the open folder `fd` (a descriptor for the *at calls will do).
    static DIR* ListingOf(int fd);
    // Whether a trial made a file in this folder through this descriptor
    // (FolderItem::WriteError), and the note that one did: kept with the
    // folder for the action (see OneAction), so that it is asked once there.
    bool KnownWritable() const { return open_ && open_->writable; }
    void NoteWritable() const
    {
        if (open_)
            open_->writable = true;
    }

    // What a refusal says of a folder that was replaced(), worded to follow
    // "could not be read: " or "could not be saved: ".
    static constexpr char kReplaced[] = "the data folder was moved or replaced meanwhile";

    // Whether this action found the hold of `lock` still Here (see
    // heldcheck.h), and the note of what a check found.
    static bool HoldKnown(const FolderLock& lock);
    static void NoteHold(const FolderLock& lock, bool here);

    // See above.
    class OneAction {
    public:
        OneAction();
        ~OneAction();
        OneAction(const OneAction&) = delete;
        OneAction& operator=(const OneAction&) = delete;
    };

private:
    struct Open {
        int fd = -1;
        mutable bool writable = false;
        explicit Open(int descriptor) : fd(descriptor) {}
        ~Open();
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
    };
    void walk(const QByteArray& root, const FolderLock& lock);

    std::shared_ptr<const Open> open_, root_;
    QByteArray path_;
    int error_ = 0;
    bool held_ = false, replaced_ = false;
};

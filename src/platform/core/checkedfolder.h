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
#include <QByteArray>
#include <memory>

class CheckedFolder {
public:
    // Not open.
    CheckedFolder() = default;
    // `folder`: an absolute path.
    explicit CheckedFolder(const QByteArray& folder);
    // Opened by its path alone, held or not: for a look that only reads.
    static CheckedFolder AtPath(const QByteArray& folder);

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
    // (FolderLock::StillHere), before acting on what was checked.
    bool StillHeld() const;
    const QByteArray& path() const { return path_; }
    // A descriptor of the folder opened to be listed (fdopendir), for the
    // caller to close; -1 with errno where it cannot be.
    int listable() const;

    // What a refusal says of a folder that was replaced(), worded to follow
    // "could not be read: " or "could not be saved: ".
    static constexpr char kReplaced[] = "the data folder was moved or replaced meanwhile";

private:
    struct Open {
        int fd = -1;
        explicit Open(int descriptor) : fd(descriptor) {}
        ~Open();
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
    };
    std::shared_ptr<const Open> open_, root_;
    QByteArray path_;
    int error_ = 0;
    bool held_ = false, replaced_ = false;
};

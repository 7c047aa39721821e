#pragma once
// The one way a file is replaced: the complete new content goes to a temporary
// file beside it (".<name>.XXXXXX.kavora-save": hidden, six letters, marked as
// the program's own), every write checked, is synced with one fsync, and only
// then is renamed over the old file. Any failure removes the temporary file and
// leaves the old one as it was. The folder is not synced: after a crash the
// rename may not have happened, and the old file is then still there, whole.
// The temporary file is locked (flock) from creation to rename, so that the
// clean-up of another running copy never takes it for a leftover.
#include <QString>
#include <QByteArray>
#include <cstddef>
#include <memory>

class AtomicSave {
public:
    // nullptr when the temporary file cannot be made, or when the old file
    // cannot be written (its permissions). Never writes through a link or
    // straight into the old file. The new file gets the old one's permissions.
    static std::unique_ptr<AtomicSave> open(const QString& path);
    // Without a successful commit() the temporary file goes and the old file stays.
    ~AtomicSave();
    AtomicSave(const AtomicSave&) = delete;
    AtomicSave& operator=(const AtomicSave&) = delete;

    // False, with the save cancelled, unless every byte was written.
    bool write(const char* data, size_t length);
    // Syncs, closes and renames; false, with the save cancelled, on any failure.
    // After a success, temporary files of this name left by an interrupted save
    // are removed (none that a running save holds locked).
    bool commit();
    void cancel();

private:
    AtomicSave(QByteArray target, QByteArray temp, int fd);

    QByteArray target_, temp_;
    int fd_ = -1;
    bool done_ = false;
};

#pragma once
// A release seam for the data folder's lock (FolderLock::SetLockers'
// releaser) that records, for each release, whether the file was still open,
// whether its lock was held until then (seen from another open file) and
// whether the system's release, which it then makes, freed it:
// "open, held, then free" for a release made as it should be.
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/lockatonce.h"

namespace LockReleaseRecord {

inline std::vector<std::string>& seen()
{
    static std::vector<std::string> releases;
    return releases;
}

// The lock file whose releases are recorded.
inline QString& file()
{
    static QString path;
    return path;
}

inline bool heldByAnother(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = FileLockHolderSeen(fd) == 1;
    ::close(fd);
    return held;
}

inline int recorded(int fd)
{
    const bool open = ::fcntl(fd, F_GETFD) >= 0, held = heldByAnother(file());
    const int released = ReleaseFileLock(fd);
    seen().push_back(std::string(open ? "open" : "closed") + (held ? ", held" : ", not held") +
                     (heldByAnother(file()) ? ", still held" : ", then free"));
    return released;
}

// Records the releases of the lock file `path` from now on.
inline void start(const QString& path)
{
    seen().clear();
    file() = path;
}

}

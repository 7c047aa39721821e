#pragma once
// Rights on a test's folders changed for a while, put back however the test ends.
//
// GivenAway: a folder, with everything in it, made another person's: owned by
// user and group 65534 (a person whose groups differ from the test's own), its
// folders and files given the modes asked for. Everything gets its owner and
// mode back when this goes, however the test ends. Only root can give files
// away: elsewhere, or where the system refuses, why() says so and nothing was
// changed. Pair it with RootBoundByPermissions so that root is held to the
// modes as the person it plays is.
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "needs_root.h"

class GivenAway {
public:
    static constexpr uid_t kOtherPerson = 65534;

    GivenAway(const QString& folder, mode_t folderMode, mode_t fileMode)
    {
        if (::geteuid() != 0) {
            markNeedsRoot();
            why_ = "only root can give a folder to another person";
            return;
        }
        std::vector<QString> paths{folder};
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.push_back(it.next());
        for (const QString& path : paths) {
            const QByteArray p = QFile::encodeName(path);
            struct stat st {};
            if (::lstat(p.constData(), &st) != 0 || S_ISLNK(st.st_mode))
                continue;
            kept_.push_back({p, st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)});
            if (::chown(p.constData(), kOtherPerson, kOtherPerson) != 0 ||
                ::chmod(p.constData(), S_ISDIR(st.st_mode) ? folderMode : fileMode) != 0) {
                why_ = "cannot give \"" + p.toStdString() + "\" away: " + std::strerror(errno);
                return;
            }
        }
    }
    ~GivenAway()
    {
        for (auto k = kept_.rbegin(); k != kept_.rend(); ++k) {
            ::chown(k->path.constData(), k->uid, k->gid);
            ::chmod(k->path.constData(), k->mode);
        }
    }
    GivenAway(const GivenAway&) = delete;
    GivenAway& operator=(const GivenAway&) = delete;

    // Empty once the folder is the other person's; otherwise why it is not.
    const std::string& why() const { return why_; }

private:
    struct Kept {
        QByteArray path;
        uid_t uid;
        gid_t gid;
        mode_t mode;
    };
    std::vector<Kept> kept_;
    std::string why_;
};

// The mode of one file or folder while this lives (a folder made read-only,
// say); the mode it had comes back when it goes.
class ModeWhile {
public:
    ModeWhile(const QString& path, mode_t mode) : path_(QFile::encodeName(path))
    {
        struct stat st {};
        if (::lstat(path_.constData(), &st) == 0 && ::chmod(path_.constData(), mode) == 0)
            kept_ = static_cast<mode_t>(st.st_mode & 07777);
    }
    ~ModeWhile()
    {
        if (changed())
            ::chmod(path_.constData(), kept_);
    }
    ModeWhile(const ModeWhile&) = delete;
    ModeWhile& operator=(const ModeWhile&) = delete;
    bool changed() const { return kept_ != kNone; }

private:
    static constexpr mode_t kNone = ~mode_t(0);
    QByteArray path_;
    mode_t kept_ = kNone;
};

// What a case of a table changes on its folders for a while: a mode, or a
// folder given to another person. Each gives "" once done, otherwise why not.
struct RightsWhile {
    std::optional<ModeWhile> mode;
    std::optional<GivenAway> away;

    std::string readOnly(const QString& folder)
    {
        mode.emplace(folder, 0555);
        return mode->changed() ? "" : "cannot make the folder read-only";
    }
    std::string givenAway(const QString& folder, mode_t folderMode, mode_t fileMode)
    {
        away.emplace(folder, folderMode, fileMode);
        return away->why();
    }
};

#include "store/storefile.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstring>
#include <optional>
#include <map>
#include <set>
#include <vector>
#include "platform/core/checkedfolder.h"
#include "platform/core/dialogs.h"
#include "platform/core/heldcheck.h"
#include "platform/core/folderlock.h"
#include "platform/core/owner.h"
#include "platform/core/savecopies.h"
#include "platform/core/text.h"
#include "store/diaryrights.h"

namespace StoreFile {

namespace {
// A path as a message names it.
std::string label(const QString& path)
{
    return Quoted(path.toStdString());
}

// Files whose last read was refused, each with the name its damaged copy is
// to have. The first save over one keeps the damaged file beside the new one
// under that name, so that no save silently destroys what was refused.
std::map<QString, QString>& refusedFiles()
{
    static std::map<QString, QString> asides;
    return asides;
}

int& visits()
{
    static int count = 0;
    return count;
}

// "<name>.damaged", or with a number where an earlier damaged copy (or
// anything else) already has that name: a copy said to be kept is never
// replaced by a later one. Looked for in the file's folder as a save checks
// it (CheckedFolder); the save keeps the copy there, never over what has the
// name by then.
QString damagedCopy(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const CheckedFolder folder(SaveCopies::FolderOf(native));
    const auto taken = [&folder](const QString& aside) {
        struct stat st {};
        const QByteArray name = SaveCopies::NameOf(QFile::encodeName(aside));
        return folder && (::fstatat(folder.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT);
    };
    QString aside = path + QStringLiteral(".damaged");
    for (int n = 2; n <= 99 && taken(aside); ++n)
        aside = path + QStringLiteral(".damaged") + QString::number(n);
    return aside;
}

// What the person's current action was told: each message once, and the
// data folder out of reach once, whatever message told of it.
struct Told {
    std::optional<uint64_t> action;
    bool away = false;
    std::set<std::string> messages;
};

Told& toldNow()
{
    static Told told;
    if (told.action != PersonsAction::Current())
        told = {PersonsAction::Current(), false, {}};
    return told;
}

using Identity = std::pair<dev_t, ino_t>;

std::optional<Identity> identityAt(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

bool isBelow(const std::string& path, const std::string& folder)
{
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The folders above `path`, from the top: "/a", "/a/b" for "/a/b/c".
std::vector<std::string> foldersAbove(const std::string& path)
{
    std::vector<std::string> above;
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        above.push_back(path.substr(0, at));
    return above;
}

// The data folder and the folders above it, each as it was while the data
// folder was here: once folders were moved, what tells which went where.
struct Above {
    std::string folder;
    std::optional<Identity> self;
    std::vector<std::optional<Identity>> folders;   // as foldersAbove(folder)
};

Above& notedAbove()
{
    static Above above;
    return above;
}

void noteAbove(const std::string& folder)
{
    if (notedAbove().folder == folder)
        return;
    Above above{folder, identityAt(folder), {}};
    for (const std::string& f : foldersAbove(folder))
        above.folders.push_back(identityAt(f));
    notedAbove() = std::move(above);
}

// One move that puts a folder back: `from` is where it is once the moves
// before it are done, `shownFrom` where it is now, `to` where it was, and
// `toNow` where what has that name once those moves are done is now.
struct Move {
    std::string from, shownFrom, to, toNow;
};

// The data folder `was`, now at `now`: each folder on its path that moved,
// from the top, in the order in which `mv` puts them back; and the highest
// folder on its path that is nowhere to be found (removed, or moved off the
// path), which must stand there again first. A folder is known by what it
// was while the data folder was here; where that was not noted, a folder
// still at its path is taken to be there, and one gone to be where the data
// folder's path below it leads.
struct PutBack {
    std::vector<Move> moves;
    std::string missing;
};

PutBack whatMoved(const std::string& was, const std::string& now)
{
    const Above& noted = notedAbove();
    const bool known = noted.folder == was && noted.self && noted.self == identityAt(now);
    const std::vector<std::string> above = foldersAbove(was);
    PutBack back;
    // Where `path` is now, and where what is now at `path` will be once the moves so far are done.
    const auto nowOf = [&back](std::string path) {
        for (auto m = back.moves.rbegin(); m != back.moves.rend(); ++m)
            if (isBelow(path, m->to))
                path = m->shownFrom + path.substr(m->to.size());
        return path;
    };
    const auto afterMoves = [&back](std::string path) {
        for (const Move& m : back.moves)
            if (isBelow(path, m.shownFrom))
                path = m.to + path.substr(m.shownFrom.size());
        return path;
    };
    for (size_t i = 0; i < above.size(); ++i) {
        const std::string& folder = above[i];
        const std::string at = nowOf(folder);
        std::string found;
        if (known && noted.folders[i]) {
            if (identityAt(at) == noted.folders[i])
                continue;
            for (const std::string& f : foldersAbove(now))
                if (identityAt(f) == noted.folders[i])
                    found = f;
        } else if (identityAt(at)) {
            continue;
        } else if (const std::string below = was.substr(folder.size());
                   now.size() > below.size() && now.ends_with(below)) {
            found = now.substr(0, now.size() - below.size());
        }
        if (found.empty() && !identityAt(at) && back.missing.empty())
            back.missing = folder;
        if (!found.empty() && afterMoves(found) != folder)
            back.moves.push_back({afterMoves(found), found, folder, at});
    }
    if (afterMoves(now) != was || back.moves.empty())
        back.moves.push_back({afterMoves(now), now, was, nowOf(was)});
    return back;
}

// The words for a data folder moved or renamed, or a folder above it, and
// the one command that puts each back, in the order that works. Each move
// first asks that nothing has the name it puts a folder back to: `mv -T`
// would take the place of an empty folder there, which may be the person's.
std::string movedBack(const std::string& shown, const std::string& nothing, const std::string& was,
                      const std::string& now)
{
    const PutBack back = whatMoved(was, now);
    const bool one = back.moves.size() == 1;
    std::string where, byHand, taken;
    ShellCommand command;
    for (const Move& m : back.moves) {
        const bool first = &m == &back.moves.front();
        const std::string what = m.to != was ? "the folder " + Quoted(m.to) : first ? "it" : "the data folder";
        where += (first ? " " : ", and ") + what + " is now " + Quoted(m.shownFrom);
        byHand += (first ? " " : ", then ") + Quoted(m.shownFrom) + " to " + Quoted(m.to);
        command.own(first ? "test ! -e " : " && test ! -e ").name(m.to);
        command.own(" && mv -T ").name(m.from).own(" ").name(m.to);
        if (taken.empty() && identityAt(m.toNow))
            taken = m.to;
    }
    if (!back.missing.empty())
        where += ", and the folder " + Quoted(back.missing) + " that held it is no longer there";
    std::string putBack = one ? "this puts it back where Kavora looks for it"
                              : "this puts them back one after the other, the data folder where Kavora looks for it";
    std::string before;
    if (!back.missing.empty())
        before = "Once a folder stands at " + Quoted(back.missing) + " again, ";
    else if (!taken.empty())
        before = (one && taken == was ? std::string("Something else has its name now")
                                      : "Something else has the name " + Quoted(taken) + " now") +
                 ": once that is moved away, ";
    else
        putBack[0] = 'T';
    return shown + " was moved or renamed while Kavora was running:" + where + "." + nothing +
           WithCommand(before + putBack + ", and Kavora goes on", command,
                       "Put " + std::string(one ? "it" : "them") + " back in a file manager, moving" + byHand +
                           ", and Kavora goes on");
}

// The same, where the data folder answers but where it is cannot be told (it
// was moved again while it was looked for).
std::string movedOutOfSight(const std::string& shown, const std::string& nothing, const std::string& was)
{
    const bool taken = identityAt(was).has_value();
    return shown + " was moved or replaced while Kavora was running" +
           (taken ? ": something else has its name now" : "") + ", and where it is now cannot be told." + nothing +
           (taken ? "Once that is moved away, put" : "Put") + " the data folder back at " + Quoted(was) +
           ", and Kavora goes on.";
}

// Why the data folder `folder` held by `lock` is not the one locked now;
// "" where it is.
std::string whyNotHere(FolderLock& lock, const std::string& folder)
{
    const std::string shown = "The data folder " + Quoted(folder);
    const std::string nothing = " Nothing was read or saved.\r";
    switch (HeldCheck::Now(lock)) {
    case FolderLock::Presence::Here:
        noteAbove(folder);
        return {};
    case FolderLock::Presence::Gone:
        return shown + " is no longer reachable: its drive may have gone away." + nothing +
               "Kavora goes on once the drive is back.";
    case FolderLock::Presence::Moved:
        if (lock.movedTo().empty())
            return movedOutOfSight(shown, nothing, folder);
        return movedBack(shown, nothing, folder, lock.movedTo());
    case FolderLock::Presence::Removed:
        return shown + " was removed while Kavora was running." + nothing +
               "Quit Kavora and start it again: it then opens the data folder found at " + Quoted(folder) +
               ", or makes a new one there.";
    case FolderLock::Presence::TakenMeanwhile:
        return shown + " was taken by another copy of Kavora while this one was running." + nothing +
               "Quit this copy; the other one goes on.";
    case FolderLock::Presence::NotAlone:
        return shown + " may be in use by another copy of Kavora, on another computer: once the program that held "
                       "its lock file for reading let go of it, this copy still could not lock it for itself." +
               nothing + "Quit this copy, and start Kavora again once no other copy uses the data folder.";
    case FolderLock::Presence::TakenWhileGone:
        break;
    }
    return shown + " came back, but another copy of Kavora has taken it since." + nothing +
           "Quit this copy; the other one goes on.";
}

const char* const kNumberTooBig = "a number does not fit in the file";
const char* const kTextTooLong = "a text is longer than 255 bytes";

std::string rightsInTheWay(const QString& file, int error);

// What a refused open of a file is at fault with: what is said of it, and
// where its rights keep the person out, what those rights are on.
struct Fault {
    std::string said;
    QString item;           // what is at fault
    bool folder = false;    // a folder, which the file lies in or below
    bool rights = false;    // its rights keep this person out
};

bool byRights(int error) { return error == EACCES || error == EPERM; }

std::string because(const std::string& what, int error)
{
    return what + " (" + std::strerror(error) + ")";
}

// A folder at fault: said of the folder, as the same for every file in it.
Fault folderFault(const QString& folder, const std::string& what, bool rights = false)
{
    return {"The folder " + Quoted(folder.toStdString()) + " " + what + ". Nothing in it could be read.", folder, true,
            rights};
}

// Where the folder `folder` of a file could not be opened (`error`): the first
// folder on the way down to it that is not there, is no folder, or cannot be
// entered; else the folder itself.
Fault folderAtFault(const QString& folder, int error)
{
    QString at;
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at += QLatin1Char('/') + part;
        struct stat st {};
        const int looked = ::stat(QFile::encodeName(at).constData(), &st) == 0 ? 0 : errno;
        if (looked == ENOENT)
            return folderFault(at, because("is not there", error));
        if (looked)
            return folderFault(at, because("cannot be looked at", looked), byRights(looked));
        if (!S_ISDIR(st.st_mode))
            return folderFault(at, because("cannot be used: something that is not a folder has its name", error));
        if (const int entry = FolderItem(at).EntryError())
            return folderFault(at, because("cannot be entered", entry), byRights(entry));
    }
    return folderFault(folder, because("could not be opened", error), byRights(error));
}

// What lets this person through an item whose rights keep them out: whose it
// is and, where it is theirs, the command that gives them their rights back,
// on a line of its own. Empty where its owner cannot be asked.
std::string letThrough(const Fault& fault, const char* file = "read it")
{
    const std::optional<Owner> owner = OwnerOf(fault.item);
    if (!owner)
        return {};
    if (owner->you)
        return WithCommand("It is your own, and its rights keep you out; this gives them back",
                           ShellCommand(fault.folder ? "chmod u+rwx " : "chmod u+rw ").name(fault.item.toStdString()),
                           std::string("It is your own, and its rights keep you out: give yourself the right to ") +
                               (fault.folder ? "enter, read and write it" : "read and write it") +
                               " in a file manager (its Properties, Permissions)");
    return "It belongs to " + DiaryRights::accountOf(*owner) + ": only they, or root, can let you " +
           (fault.folder ? "in" : file) + ", for instance by sharing the data folder through a group as the "
           "README says.";
}

std::string folderIsAt(const std::string& folder, const std::string& why, int error)
{
    return "The folder " + Quoted(folder) + " " + why + (error ? std::string(" (") + std::strerror(error) + ")" : "") + ".";
}

// The same of a folder that is there, with what lets the person through
// where its rights keep them out and `wayThrough` asks for it.
std::string folderIsAt(const QString& folder, const std::string& why, int error, bool wayThrough)
{
    const std::string said = folderIsAt(folder.toStdString(), why, error);
    const std::string help = wayThrough && error == EACCES ? letThrough({said, folder, true, true}) : std::string();
    return help.empty() ? said : said + "\r" + help;
}

// Where rights refused a save of `file` (`error`): the folder that keeps the
// person out (it cannot be entered, or written), else the file itself, and
// what lets them through; "" where rights were not the reason.
std::string rightsInTheWay(const QString& file, int error)
{
    // EPERM: a folder or file marked immutable or append-only, which no
    // change of rights unblocks; the save's reason says so.
    if (error != EACCES)
        return {};
    const FolderItem folder(QFileInfo(file).absolutePath());
    if (const int entry = folder.EntryError(); entry == EACCES)
        return folderIsAt(folder.NativePath(), "cannot be entered", entry, true);
    if (const int write = folder.WriteError(); write == EACCES)
        return folderIsAt(folder.NativePath(), folder.WhyNotWritten(write), write, true);
    return letThrough({{}, file, false, true}, "write it");
}

// Why `name` in `parent` is no folder the program may use, once neither the
// folder nor the making of it (`error`) went through.
std::string whyNoFolder(const FolderItemPtr& parent, const FolderItemPtr& f, const std::string& name, int error)
{
    // Nothing in a folder that cannot be entered can be made or even looked at:
    // that folder is at fault.
    if (const int entry = parent ? parent->EntryError() : 0)
        return folderIsAt(parent->NativePath().toStdString(), "cannot be entered", entry);
    const std::string where = f ? f->NativePath().toStdString()
                                : (parent ? parent->NativePath().toStdString() + "/" : std::string()) + name;
    const QFileInfo fi(f ? f->NativePath() : QString());
    if (f && fi.isSymLink())
        return folderIsAt(where, "is a link to another place, and links are never followed", 0);
    if (f && fi.exists() && !fi.isDir())
        return folderIsAt(where, "cannot be used: something that is not a folder has its name", 0);
    return folderIsAt(where, "could not be made", error);
}

// What stands in a file's place, of the kind an open found there.
std::string notAFile(unsigned kind)
{
    switch (kind) {
    case S_IFDIR:
        return "the folder";
    case S_IFIFO:
        return "the named pipe (FIFO)";
    case S_IFSOCK:
        return "the socket";
    case S_IFCHR:
    case S_IFBLK:
        return "the device";
    default:
        return "what stands at";
    }
}

// Why `file` could not be opened (`why`, as the open answered): the file, or
// the folder on its way that is at fault; where rights keep the person out,
// what lets them through.
std::string whyNotOpened(const FolderItem& file, const std::string& why, const FolderItem::OpenAnswer& answer)
{
    const QString folder = QFileInfo(file.NativePath()).absolutePath();
    Fault fault{unreadableLine(file, why), file.NativePath(), false, byRights(answer.error)};
    // A folder on the way is at fault where it is not there, is no folder, or
    // keeps the person out; an error of the drive is no one folder's.
    if (answer.folder && (fault.rights || answer.error == ENOENT || answer.error == ENOTDIR))
        fault = folderAtFault(folder, answer.error);
    else if (const int entry = fault.rights ? FolderItem(folder).EntryError() : 0; byRights(entry))
        fault = folderFault(folder, because("cannot be entered", entry), true);
    std::string help = fault.rights ? letThrough(fault) : std::string();
    if (answer.notRegular)
        help = "Move " + notAFile(answer.notRegular) + " " + label(file.NativePath()) +
               " away, or rename it: Kavora then takes the file as one not made yet.";
    return fault.said + (help.empty() ? "" : "\r" + help);
}

void sayAway(const std::string& away, Unread* unread)
{
    sayOnce(away, Tells::DataFolderAway);
    if (unread)
        *unread = {away, true};
}
}

std::string unreachable(const FolderItem& item)
{
    FolderLock* lock = FolderLock::Held();
    if (!lock)
        return {};
    const QString path = item.NativePath();
    const QString& folder = lock->path();
    if (path != folder && !(path.startsWith(folder) && path.size() > folder.size() && path[folder.size()] == '/'))
        return {};
    return whyNotHere(*lock, folder.toStdString());
}

bool firstTelling(const std::string& message, Tells tells)
{
    Told& told = toldNow();
    if ((tells == Tells::DataFolderAway && told.away) || !told.messages.insert(message).second)
        return false;
    told.away = told.away || tells == Tells::DataFolderAway;
    return true;
}

void sayOnce(const std::string& message, Tells tells)
{
    if (firstTelling(message, tells))
        MsgBox(message);
}

bool reachable(const FolderItem& item)
{
    const std::string why = unreachable(item);
    if (why.empty())
        return true;
    sayOnce(why, Tells::DataFolderAway);
    return false;
}

Writer::Writer(const FolderItem& file, AtomicSave::Over over)
    : path_(file.NativePath()), out_(SaveRefusal("its save had not begun")), unreachable_(unreachable(file))
{
    // Nothing is made in the folder a drive that went away left at the path.
    if (!unreachable_.empty())
        return;
    AtomicSave::Opened opened = AtomicSave::Open(path_);
    if (auto* refusal = std::get_if<SaveRefusal>(&opened)) {
        out_ = std::move(*refusal);
        return;
    }
    auto save = std::move(std::get<std::unique_ptr<AtomicSave>>(opened));
    if (const auto refused = refusedFiles().find(path_); refused != refusedFiles().end())
        over.keepDamagedAs = QFile::encodeName(refused->second);
    // Most saves write a file of the size it had: room for that at once.
    const size_t known = over.content ? over.content->size() : 0;
    save->expect(std::move(over));
    save_ = save.get();
    out_ = BinaryStream::forWriting(std::move(save));
    reserve(known);
}

BinaryStream* Writer::stream()
{
    auto* out = std::get_if<std::unique_ptr<BinaryStream>>(&out_);
    return out && problem_.empty() ? out->get() : nullptr;
}

bool Writer::fitsShort(int32_t v)
{
    if (v >= -32768 && v <= 32767)
        return true;
    refuse(kNumberTooBig);
    return false;
}

bool Writer::fitsText(std::string_view s)
{
    if (s.size() <= kMaxStoredText)
        return true;
    refuse(kTextTooLong);
    return false;
}

void Writer::writeShort(int32_t v)
{
    if (!fitsShort(v))
        return;
    if (BinaryStream* out = stream())
        out->WriteShort(v);
}

void Writer::writeDouble(double v)
{
    if (BinaryStream* out = stream())
        out->WriteDouble(v);
}

void Writer::writePString(std::string_view s)
{
    if (!fitsText(s))
        return;
    if (BinaryStream* out = stream())
        out->WritePString(s);
}

char* Writer::room(size_t n)
{
    BinaryStream* out = stream();
    return out ? out->WriteRaw(n) : nullptr;
}

void Writer::reserve(size_t bytes)
{
    if (BinaryStream* out = stream())
        out->Reserve(bytes);
}

void Writer::refuse(const std::string& reason)
{
    if (problem_.empty())
        problem_ = reason;
}

std::string Writer::finish(BinaryStream& out)
{
    std::string reason = problem_;
    if (reason.empty() && out.Error())
        reason = "writing failed";
    // A save that ends before its file is complete says what it could not remove.
    if (!reason.empty())
        return reason + out.Cancel();
    if (!out.Close())
        return out.Failure().empty() ? "it could not be completed" : out.Failure();
    return {};
}

bool Writer::commit(bool report)
{
    // A save that could not begin says why: a refusal always has a reason.
    if (!unreachable_.empty()) {
        if (report)
            sayOnce(unreachable_, Tells::DataFolderAway);
        return false;
    }
    const auto* refusal = std::get_if<SaveRefusal>(&out_);
    BinaryStream* stream = refusal ? nullptr : std::get<std::unique_ptr<BinaryStream>>(out_).get();
    const std::string reason = refusal ? refusal->text() : finish(*stream);
    const int refusedBy = refusal ? refusal->error() : 0;
    // Where the old file went all the same, the reason says where its new copy was kept.
    const bool asItWas = !stream || !stream->KeptNewCopy();
    foundOther_ = save_ && save_->foundOther();
    written_ = reason.empty() ? stream->TakeWritten() : nullptr;
    // The stream goes now: dropped without Close(), it leaves the old file in place.
    out_ = SaveRefusal("its save had already ended");
    save_ = nullptr;
    if (reason.empty()) {
        refusedFiles().erase(path_);
        return true;
    }
    // The caller says why: the file is not the one it knows.
    if (foundOther_)
        return false;
    if (report) {
        const std::string inTheWay = rightsInTheWay(path_, refusedBy);
        MsgBox("The file " + label(path_) + " could not be saved: " + reason + "." +
               (inTheWay.empty() ? "" : "\r" + inTheWay) + (asItWas ? "\rThe file on disk was left as it was." : ""));
    }
    return false;
}

FolderItemPtr folderIn(const FolderItemPtr& parent, const std::string& name, std::string& refusal,
                       SharedRights::Kind kind, bool* away)
{
    refusal = parent ? unreachable(*parent) : std::string();
    if (away)
        *away = !refusal.empty();
    if (!refusal.empty())
        return nullptr;
    FolderItemPtr f = parent ? parent->Child(name) : nullptr;
    int error = 0;
    if (f && (f->Directory() || f->CreateAsFolder(&error, kind)))
        return f;
    refusal = whyNoFolder(parent, f, name, error);
    return nullptr;
}

FolderItemPtr existingFolderIn(const FolderItemPtr& parent, const std::string& name, std::string& refusal,
                               bool wayThrough)
{
    refusal = parent ? unreachable(*parent) : std::string();
    if (!refusal.empty())
        return nullptr;
    FolderItemPtr f = parent ? parent->Child(name) : nullptr;
    if (f && f->Directory()) {   // never a link: Directory() does not follow one
        if (const int entry = f->EntryError()) {
            refusal = folderIsAt(f->NativePath(), "cannot be entered", entry, wayThrough);
            return nullptr;
        }
        return f;
    }
    struct stat st {};
    if (f && parent && parent->EntryError() == 0 && ::lstat(QFile::encodeName(f->NativePath()).constData(), &st) != 0) {
        if (errno != ENOENT)   // ENOENT: nothing there, which is no fault
            refusal = folderIsAt(f->NativePath().toStdString(), "cannot be reached", errno);
        return nullptr;
    }
    refusal = whyNoFolder(parent, f, name, 0);
    return nullptr;
}

bool takesSaves(const FolderItem& folder, std::string& refusal, bool wayThrough)
{
    refusal = unreachable(folder);
    if (!refusal.empty())
        return false;
    const int error = folder.WriteError();
    if (error == 0)
        return true;
    // A folder that cannot be entered cannot be written either: that is said.
    if (const int entry = folder.EntryError())
        refusal = folderIsAt(folder.NativePath(), "cannot be entered", entry, wayThrough);
    else
        refusal = folderIsAt(folder.NativePath(), folder.WhyNotWritten(error), error, wayThrough);
    return false;
}

namespace {
// A file opened to be read; where it was not, why, and whether it is missing
// or the data folder out of reach.
struct Opened {
    std::unique_ptr<BinaryStream> in;
    std::string why, away;
    FolderItem::OpenAnswer answer;
    bool missing = false;
};

Opened openChecked(const FolderItem& file, const FolderItem::ReadLimit& limit)
{
    Opened opened;
    opened.in = file.OpenAsBinaryFile(false, limit, nullptr, &opened.why, &opened.answer);
    // Missing only where the file's own open found nothing of its name in its
    // folder, and that is still in the data folder held: a drive gone
    // meanwhile leaves a path that leads to nothing too.
    if (!opened.in && opened.answer.notThere) {
        opened.away = unreachable(file);
        opened.missing = opened.away.empty();
    }
    return opened;
}
}

std::unique_ptr<BinaryStream> openForReading(const FolderItem& file, const FolderItem::ReadLimit& limit, bool* missing,
                                             Unread* unread)
{
    if (const std::string away = unreachable(file); !away.empty()) {
        sayAway(away, unread);
        return nullptr;
    }
    // Every read of a diary to work in judges the file afresh.
    if (!refusedFiles().empty() && visits() == 0)
        refusedFiles().erase(file.NativePath());
    Opened opened = openChecked(file, limit);
    if (opened.in)
        return std::move(opened.in);
    if (!opened.away.empty()) {
        sayAway(opened.away, unread);
        return nullptr;
    }
    if (opened.missing && missing) {
        *missing = true;
        return nullptr;
    }
    if (opened.why == FolderItem::LargerThanAny(limit.kind))
        reportBadFile(file, opened.why);
    else if (unread)
        *unread = {whyNotOpened(file, opened.why, opened.answer), false};
    else
        sayOnce(whyNotOpened(file, opened.why, opened.answer) + "\rNothing was changed.");
    return nullptr;
}

std::string whyNotRead(const FolderItem& file, const std::string& why, const FolderItem::OpenAnswer& answer)
{
    return whyNotOpened(file, why, answer);
}

std::string unreadableLine(const FolderItem& file, const std::string& why)
{
    return "The file " + label(file.NativePath()) + " could not be read: " + why + ".";
}

Visiting::Visiting() { ++visits(); }
Visiting::~Visiting() { --visits(); }

void reportBadFile(const FolderItem& file, const std::string& reason)
{
    const std::string what = reason.empty() ? " is damaged or incomplete and was not read."
                                            : " could not be read: " + reason + ".";
    std::string text = "The file " + label(file.NativePath()) + what + "\rNothing was changed.";
    if (visits() == 0) {
        const QString aside = damagedCopy(file.NativePath());
        refusedFiles()[file.NativePath()] = aside;
        text += "\rWhen the data is next saved, the damaged file will be kept as " + Quoted(FolderItem(aside).Name()) + ".";
    }
    MsgBox(text);
}

void keepAsideAtNextSave(const FolderItem& file)
{
    if (visits() == 0 && !refusedFiles().contains(file.NativePath()))
        refusedFiles()[file.NativePath()] = damagedCopy(file.NativePath());
}

void keepNothingAside(const FolderItem& file)
{
    refusedFiles().erase(file.NativePath());
}

std::optional<std::string> pastRoom(const BinaryStream& in, const std::string& what)
{
    if (in.Length() - std::min(in.Position(), in.Length()) <= kTrailingRoom)
        return std::nullopt;
    return "it is larger than any " + what + " can be";
}

std::string holding(const char* kind, int64_t count, const char* record, const char* records)
{
    return std::string(kind) + " of " + std::to_string(count) + " " + (count == 1 ? record : records);
}

bool countFits(const BinaryStream& in, int64_t count, size_t minSize)
{
    if (count < 0 || in.Position() > in.Length())
        return false;
    return static_cast<uint64_t>(count) * minSize <= in.Length() - in.Position();
}

namespace {
// Why a read stream did not read its whole file, once closed: empty where it did.
std::string endOfRead(BinaryStream& in)
{
    const bool closed = in.Close();
    if (!in.ReadFailure().empty())
        return in.ReadFailure();
    return closed ? std::string() : "closing it answered an error";
}

// The open of a read that only judges: nothing said of the file.
std::unique_ptr<BinaryStream> openToJudge(const FolderItem& file, const FolderItem::ReadLimit& limit, bool& missing,
                                          bool& tooLarge, Reading& reading)
{
    // The data folder out of reach is said as by every read.
    const auto away = [&reading](const std::string& why) {
        if (!reading.silent)
            sayOnce(why, Tells::DataFolderAway);
        reading.unread = {why, !reading.silent};
        return nullptr;
    };
    if (const std::string gone = reading.silent ? std::string() : unreachable(file); !gone.empty())
        return away(gone);
    Opened opened = openChecked(file, limit);
    if (opened.in)
        return std::move(opened.in);
    if (!opened.away.empty())
        return away(opened.away);
    missing = opened.missing;
    if (missing)
        return nullptr;
    tooLarge = opened.why == FolderItem::LargerThanAny(limit.kind);
    if (!tooLarge)
        reading.unread = {whyNotRead(file, opened.why, opened.answer), false};
    return nullptr;
}
}

ReadEnd readReported(const FolderItem& file, const FolderItem::ReadLimit& limit, const Parse& parse, bool* missing)
{
    Reading reading;
    ReadEnd end = readParsed(file, limit, parse, reading);
    if (end == ReadEnd::Missing) {
        if (missing) {
            *missing = true;
            return end;
        }
        reading.unread = {unreadableLine(file, std::strerror(ENOENT)), false};
        end = ReadEnd::Unread;
    }
    if (end == ReadEnd::Unread && !reading.unread.said)
        sayOnce(reading.unread.why + "\rNothing was changed.");
    return end;
}

ReadEnd readParsed(const FolderItem& file, const FolderItem::ReadLimit& limit, const Parse& parse, Reading& reading)
{
    bool missing = false, tooLarge = false;
    std::unique_ptr<BinaryStream> in = reading.judgeOnly ? openToJudge(file, limit, missing, tooLarge, reading)
                                                         : openForReading(file, limit, &missing, &reading.unread);
    if (!in) {
        if (missing)
            return ReadEnd::Missing;
        // A file larger than any of its kind was reported by the open.
        tooLarge = tooLarge || (!reading.judgeOnly && reading.unread.why.empty());
        return tooLarge ? ReadEnd::Damaged : ReadEnd::Unread;
    }
    const std::optional<std::string> bad = parse(*in);
    // What a good file holds is every byte of it, those its readers ignore too.
    if (!bad)
        in->ReadToEnd(limit.maxSize);
    // A read cut short, or whose close failed, tells nothing of what the file holds.
    const std::string failure = endOfRead(*in);
    reading.content = bad ? nullptr : in->TakeRead();
    in.reset();
    if (!failure.empty() || (!bad && !reading.content)) {
        reading.unread = {unreadableLine(file, failure.empty() ? "it could not be read whole" : failure), false};
        return ReadEnd::Unread;
    }
    if (!bad)
        return ReadEnd::Read;
    if (!reading.judgeOnly)
        reportBadFile(file, *bad);
    return ReadEnd::Damaged;
}

Holds holdsNow(const FolderItem& file, const KnownContent& known, Unread& unread)
{
    bool missing = false, tooLarge = false;
    Reading reading;
    reading.judgeOnly = true;
    // Read as it is taken: a file of another size is not read at all.
    std::unique_ptr<BinaryStream> in = openToJudge(file, {UINT64_MAX, nullptr, true}, missing, tooLarge, reading);
    if (!in) {
        unread = reading.unread;
        return missing ? (known ? Holds::Missing : Holds::Same) : Holds::Unread;
    }
    if (!known || in->Length() != known->size())
        return Holds::Other;
    const bool whole = in->ReadToEnd(known->size());
    // One that grew while it was read holds more than was known.
    if (!whole && in->Length() > known->size())
        return Holds::Other;
    const std::string failure = endOfRead(*in);
    if (!failure.empty()) {
        unread = {unreadableLine(file, failure), false};
        return Holds::Unread;
    }
    const KnownContent now = in->TakeRead();
    return now && *now == *known ? Holds::Same : Holds::Other;
}

}

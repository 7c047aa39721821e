// The preferences file "kavora2010_Prefs": five stored texts, the start-up
// user, the personal quote and the three remark settings ("true"/"false").
// The user list "userList": a 16-bit count, then that many names.
#include "store/installation.h"

#include <map>
#include <optional>
#include <cerrno>
#include <QFile>
#include <sys/stat.h>
#include "platform/core/atomicsave.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "store/knownfile.h"
#include "store/storefile.h"
#include "store/userswitch.h"

namespace Installation {

namespace {
const char* const kPrefsName = "kavora2010_Prefs";
const char* const kUserListName = "userList";
// The count is 16 bits: the largest count that reads back the same signed or not.
constexpr int32_t kMaxUsers = 32767;
// The largest preferences file: a start-up user of at most 1 + 248 bytes, then
// four texts of at most 1 + 255: 1,273 bytes; bytes after the fifth text are
// ignored, as the other readers ignore theirs.
constexpr FolderItem::ReadLimit kPrefsLimit{
    1 + UserSwitch::kMaxUserNameBytes + 4 * (1 + kMaxStoredText) + StoreFile::kTrailingRoom, "preferences file"};
// The largest user list: its 2-byte count, then 32,767 names of at most
// 1 + 248 bytes (a longer one names no user): 2 + 32,767 x 249 = 8,158,985
// bytes, and nothing after the last name.
constexpr FolderItem::ReadLimit kUserListLimit{2 + kMaxUsers * (1 + UserSwitch::kMaxUserNameBytes), "user list"};

// Two different names whose folders are the same (one spelled in Mac Roman,
// one in UTF-8) would share one diary: only the first stays on the list. The
// same name twice is one user and stays as the file has it.
std::vector<std::string> dropSharedFolders(std::vector<std::string> names, const FolderItem& file)
{
    std::map<std::string, std::string> firstNameOf;   // folder -> the name that has it
    std::vector<std::string> kept(1);
    std::string dropped;
    for (size_t i = 1; i < names.size(); ++i) {
        const auto [first, isNew] = firstNameOf.emplace(UserSwitch::userFolderName(names[i]), names[i]);
        if (isNew || first->second == names[i])
            kept.push_back(std::move(names[i]));
        else
            dropped += (dropped.empty() ? " " : ", ") + Quoted(names[i]);
    }
    // One line: a reader that shows only a message's first line shows them all.
    if (!dropped.empty())
        MsgBox("The file " + Quoted(file.NativePath().toStdString()) +
               " lists users who would share a folder with a user before them. "
               "They were left off the list:" + dropped + ".");
    return kept;
}
}

namespace {
bool laidOutAsPackage(const FolderItemPtr& appFolder)
{
    return appFolder && SpecialFolder::LaidOutAsPackage(appFolder->NativePath());
}
}

FolderItemPtr namedDataFolder(std::string* why)
{
    std::string unknown;
    const FolderItemPtr appFolder = SpecialFolder::ApplicationFolder(&unknown);
    if (!laidOutAsPackage(appFolder)) {
        if (!appFolder && why)
            *why = unknown.empty() ? "the program's own folder is unknown" : unknown;
        return appFolder ? appFolder->Child(kDataFolderName) : nullptr;
    }
    const FolderItemPtr data = SpecialFolder::PersonsDataHome();
    if (!data && why)
        *why = "there is no home folder (HOME is not set) to keep it in";
    return data ? data->Child(kPersonsDataFolderName) : nullptr;
}

bool makeFoldersAbove(const FolderItem& dataFolder, std::string& problem)
{
    if (!laidOutAsPackage(SpecialFolder::ApplicationFolder()))
        return true;   // beside the program, which is there
    const QByteArray path = QFile::encodeName(dataFolder.NativePath());
    for (qsizetype slash = path.indexOf('/', 1); slash > 0 && slash < path.size(); slash = path.indexOf('/', slash + 1)) {
        // Only what is missing is made: a folder that is there may refuse a
        // mkdir before it says that it exists (on some network drives).
        const QByteArray folder = path.left(slash);
        struct stat st;
        if (::stat(folder.constData(), &st) != 0 && errno == ENOENT && ::mkdir(folder.constData(), 0700) != 0 &&
            errno != EEXIST) {
            problem = Because("its folder " + Quoted(folder.toStdString()) + " could not be made", errno);
            return false;
        }
        if (::stat(folder.constData(), &st) != 0) {
            problem = Because("its folder " + Quoted(folder.toStdString()) + " cannot be looked at", errno);
            return false;
        }
        if (!S_ISDIR(st.st_mode)) {
            problem = "its folder " + Quoted(folder.toStdString()) + " is not a folder";
            return false;
        }
    }
    return true;
}

FolderItemPtr programDataFolder(const FolderItem& dataFolder)
{
    if (laidOutAsPackage(SpecialFolder::ApplicationFolder()))
        if (const FolderItemPtr files = SpecialFolder::ProgramFiles())
            return files->Child("programData");
    return dataFolder.Child("programData");
}

FolderItemPtr prefsFile(bool makeFolder)
{
    const FolderItemPtr folder = SpecialFolder::Preferences();
    if (makeFolder && folder && !folder->Exists())
        folder->CreateAsFolder();
    return folder ? folder->Child(kPrefsName) : nullptr;
}

Read readPrefs(const FolderItem& file, Prefs& prefs)
{
    if (!file.Exists())
        return Read::Missing;
    Prefs read;
    const auto parse = [&read](BinaryStream& in) -> std::optional<std::string> {
        for (std::string* f : {&read.startUser, &read.quote, &read.randomWisdom, &read.personalWisdom, &read.wisdom})
            *f = in.ReadPString();
        // Five whole texts, and a start-up user that can name a folder (or none).
        // Bytes after the fifth are ignored, as the other readers ignore theirs.
        if (in.Error() || (!read.startUser.empty() && !UserSwitch::isValidUserName(read.startUser)))
            return std::string();
        return std::nullopt;
    };
    if (StoreFile::readReported(file, kPrefsLimit, parse) != ReadEnd::Read)
        return Read::Refused;
    prefs = std::move(read);
    return Read::Done;
}

bool writePrefs(const FolderItem& file, const Prefs& prefs)
{
    StoreFile::Writer w(file);
    for (const std::string* f : {&prefs.startUser, &prefs.quote, &prefs.randomWisdom, &prefs.personalWisdom,
                                 &prefs.wisdom})
        w.writePString(*f);
    return w.commit();
}

FolderItemPtr userListFile(const FolderItem& dataFolder)
{
    return dataFolder.Child(kUserListName);
}

Read readUserList(const FolderItem& file, std::vector<std::string>& names)
{
    std::vector<std::string> read(1);
    const auto parse = [&read](BinaryStream& in) -> std::optional<std::string> {
        const int32_t count = in.ReadShort();
        bool good = !in.Error() && StoreFile::countFits(in, count, 1);
        for (int32_t i = 1; good && i <= count; ++i) {
            read.push_back(in.ReadPString());
            good = !in.Error() && UserSwitch::isValidUserName(read.back());
        }
        return good && in.EOF_() ? std::nullopt : std::optional<std::string>(std::string());
    };
    // Missing only where the open found nothing of its name.
    bool missing = false;
    switch (StoreFile::readReported(file, kUserListLimit, parse, &missing)) {
    case ReadEnd::Read:
        names = dropSharedFolders(std::move(read), file);
        return Read::Done;
    case ReadEnd::Missing:
        return Read::Missing;
    case ReadEnd::Damaged:
    case ReadEnd::Unread:
        break;
    }
    return Read::Refused;
}

bool saveUserList(const FolderItem& file, const std::vector<std::string>& names, int32_t count)
{
    StoreFile::Writer w(file);
    if (count < 0 || count > kMaxUsers || static_cast<size_t>(count) + 1 > names.size()) {
        w.refuse("the list does not fit in the file");
    } else {
        w.writeShort(count);
        for (int32_t i = 1; i <= count; ++i)
            w.writePString(names[static_cast<size_t>(i)]);
    }
    return w.commit();
}

}

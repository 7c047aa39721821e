// The preferences file and the user list file.
#include "app/app.h"

#include <map>

#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/folderitem.h"
#include "platform/core/text.h"
#include "store/storefile.h"
#include "store/userswitch.h"

namespace {
const char* const kPrefsName = "kavora2010_Prefs";
const char* const kUserListName = "userList";
// The count is 16 bits: the largest count that reads back the same signed or not.
constexpr int32_t kMaxUsers = 32767;

FolderItemPtr prefsFile(bool makeFolder)
{
    const FolderItemPtr folder = SpecialFolder::Preferences();
    // A new account may not have its preferences folder yet.
    if (makeFolder && folder && !folder->Exists())
        folder->CreateAsFolder();
    return folder ? folder->Child(kPrefsName) : nullptr;
}

const char* boolText(bool b) { return b ? "true" : "false"; }

// Built by appending: GCC 12 warns (-Warray-bounds) about "literal" + ... chains here.
std::string noFolderMessage(const char* file, const char* folder)
{
    std::string text = "The file \"";
    text.append(file).append("\" could not be saved: there is no ").append(folder).append(" folder.");
    return text;
}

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
            dropped += "\r\"" + DecodeBytes(names[i]).toStdString() + "\"";
    }
    if (!dropped.empty())
        MsgBox("The file \"" + file.NativePath().toStdString() +
               "\" lists users who would share a folder with a user before them. "
               "They were left off the list:" + dropped);
    return kept;
}
}

bool App::writePrefs()
{
    using namespace Globals;
    const FolderItemPtr file = prefsFile(true);
    if (!file) {
        MsgBox(noFolderMessage(kPrefsName, "preferences"));
        return false;
    }
    StoreFile::Writer w(*file);
    w.writePString(gStartUser);
    w.writePString(gUserQuoteStr);
    w.writePString(boolText(gRandomWisdom));
    w.writePString(boolText(gPersonalWisdom));
    w.writePString(boolText(gWisdom));
    return w.commit();
}

bool App::readPrefs()
{
    using namespace Globals;
    prefsRefused_ = false;
    const FolderItemPtr file = prefsFile(false);
    if (!file) {
        MsgBox("Error occured in making a preference file");
        return false;
    }
    if (!file->Exists())
        return true;
    // Five texts of at most 256 bytes each.
    const auto in = StoreFile::openForReading(*file, StoreFile::maxFileSize(5 * 256, 0, 0));
    if (!in) {
        prefsRefused_ = true;
        return false;
    }
    std::string fields[5];
    for (std::string& f : fields)
        f = in->ReadPString();
    // Five whole texts, and a start-up user that can name a folder (or none).
    // Bytes after the fifth are ignored, as the other readers ignore theirs.
    if (in->Error() || (!fields[0].empty() && !UserSwitch::isValidUserName(fields[0]))) {
        StoreFile::reportBadFile(*file);
        prefsRefused_ = true;
        return false;
    }
    gStartUser = fields[0];
    gUserQuoteStr = fields[1];
    tempRandom = fields[2];
    tempPersonal = fields[3];
    tempWisdom = fields[4];
    gRandomWisdom = tempRandom == "true";
    gPersonalWisdom = tempPersonal == "true";
    gWisdom = tempWisdom == "true";
    return true;
}

bool App::saveUserList()
{
    using namespace Globals;
    // Without its folder the save fails like any other, with a message naming the file.
    const FolderItemPtr file = gDataFolder ? gDataFolder->Child(kUserListName) : nullptr;
    if (!file) {
        MsgBox(noFolderMessage(kUserListName, "data"));
        return false;
    }
    StoreFile::Writer w(*file);
    if (gUserCount < 0 || gUserCount > kMaxUsers || static_cast<size_t>(gUserCount) + 1 > gUserName.size()) {
        w.refuse("the list does not fit in the file");
    } else {
        w.writeShort(gUserCount);
        for (int32_t i = 1; i <= gUserCount; ++i)
            w.writePString(gUserName[static_cast<size_t>(i)]);
    }
    return w.commit();
}

bool App::readUserList()
{
    bool madeFromStartUser = false;
    return loadUserList(madeFromStartUser) && (!madeFromStartUser || saveUserList());
}

// The list as the file holds it; where there is no file, made from the
// start-up user in memory (`madeFromStartUser`), for the caller to save.
bool App::loadUserList(bool& madeFromStartUser)
{
    using namespace Globals;
    userListRefused_ = false;
    madeFromStartUser = false;
    if (!gDataFolder || !gDataFolder->Exists()) {
        MsgBox("No data folder/ error location= App method readUserList");
        return false;
    }
    const FolderItemPtr file = gDataFolder->Child(kUserListName);
    if (!file) {
        MsgBox("Something is amiss in App/readUserList, - dataFile=nil");
        return false;
    }
    if (!file->Exists()) {
        if (gStartUser.empty())
            return true;
        gWhichUser = gStartUser;
        gUserCount = 1;
        gUserName.assign(2, std::string());
        gUserName[1] = gStartUser;
        madeFromStartUser = true;
        return true;
    }
    const auto in = StoreFile::openForReading(*file, StoreFile::maxFileSize(2, kMaxUsers, 256));
    if (!in) {
        userListRefused_ = true;
        return false;
    }
    const int32_t count = in->ReadShort();
    std::vector<std::string> names(1);
    bool good = !in->Error() && StoreFile::countFits(*in, count, 1);
    for (int32_t i = 1; good && i <= count; ++i) {
        names.push_back(in->ReadPString());
        good = !in->Error() && UserSwitch::isValidUserName(names.back());
    }
    if (!good || !in->EOF_()) {
        StoreFile::reportBadFile(*file);
        userListRefused_ = true;
        return false;
    }
    gUserName = dropSharedFolders(std::move(names), *file);
    gUserCount = static_cast<int32_t>(gUserName.size()) - 1;
    return true;
}

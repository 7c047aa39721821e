#include "store/userswitch.h"

#include <memory>
#include <QCoreApplication>
#include <QTimer>
#include "common/categories.h"
#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/standarderror.h"
#include "platform/core/text.h"
#include "store/diaryrights.h"
#include "store/storefile.h"
#include "store/userdata.h"

namespace UserSwitch {

std::string userFolderName(const std::string& name)
{
    return DecodeBytes(name + kUserFolderSuffix).toStdString();
}

bool isValidUserName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxUserNameBytes || name.front() == '.')
        return false;
    for (char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '/')
            return false;
    }
    // The folder is named by the decoded name, written as UTF-8: a Mac Roman
    // name grows on the way, and UTF-8 may carry the C1 controls.
    const std::string folder = userFolderName(name);
    for (QChar c : QString::fromStdString(folder))
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
            return false;
    return folder.size() <= 255;
}

std::string invalidNameMessage(const std::string& name)
{
    return Quoted(CapBytes(name, 60)) + " cannot be used as a user name." + Chr(13) +
           "A user name must not be empty, start with a period, hold a slash or control "
           "characters, or be longer than 248 bytes.";
}

void reportInvalidName(const std::string& name)
{
    MsgBox(invalidNameMessage(name));
}

std::string Refusal::said() const
{
    return whose.empty() ? message : message + Chr(13) + whose;
}

void Refusal::show(const std::string& after) const
{
    const std::string text = after.empty() ? said() : said() + Chr(13) + after;
    if (!StoreFile::firstTelling(text, dataFolderAway ? StoreFile::Tells::DataFolderAway : StoreFile::Tells::Other))
        return;
    if (GivesCommand(text))
        sayOnStandardError(text);
    MsgBox(text);
}

namespace {
// Why `name`'s diary was refused, with whose the folder at fault is: to the
// caller, or in a message that says the user was not changed.
void refuse(const std::string& name, const std::string& why, const FolderItemPtr& folder, Refusal* refusal,
            bool away = false)
{
    Refusal said{why, folder, {}, away};
    if (folder && Globals::gDataFolder)
        said.whose = DiaryRights::whoseFolder(*Globals::gDataFolder, name, *folder);
    if (refusal)
        *refusal = said;
    else
        said.show(folder ? "The user was not changed." : "");
}

// The folder `name` in `parent` of `user`'s diary, made when missing, which
// must take saves: every save of a user goes into their folder or the year
// folder. nullptr after a refusal.
FolderItemPtr folderForSaves(const std::string& user, const FolderItemPtr& parent, const std::string& name,
                             Refusal* refusal, SharedRights::Kind kind = SharedRights::Kind::Folder)
{
    std::string why;
    FolderItemPtr folder = StoreFile::folderIn(parent, name, why, kind);
    if (folder && StoreFile::takesSaves(*folder, why))
        return folder;
    refuse(user, why, parent->Child(name), refusal);
    return nullptr;
}

// The same question where nothing may be made yet: the folder when it is
// there (else nullptr), which must take saves; where it is missing, the
// folder it would be made in must take saves, unless that is to be made too
// (`parent` nullptr). False after a refusal.
bool folderAsItIs(const std::string& user, const FolderItemPtr& parent, const std::string& name, FolderItemPtr& folder,
                  Refusal* refusal)
{
    folder = nullptr;
    if (!parent)
        return true;
    std::string why;
    folder = StoreFile::existingFolderIn(parent, name, why);
    const FolderItemPtr asked = folder || !why.empty() ? parent->Child(name) : parent;
    if (why.empty() && StoreFile::takesSaves(*asked, why))
        return true;
    refuse(user, why, asked, refusal);
    folder = nullptr;
    return false;
}

bool validName(const std::string& name, Refusal* refusal)
{
    if (!isValidUserName(name)) {
        refuse(name, invalidNameMessage(name), nullptr, refusal);
        return false;
    }
    if (const std::string gone = Globals::gDataFolder ? StoreFile::unreachable(*Globals::gDataFolder) : "";
        !gone.empty()) {
        refuse(name, gone, nullptr, refusal, true);
        return false;
    }
    if (!Globals::gDataFolder || !Globals::gDataFolder->Directory()) {
        refuse(name, "No data folder: the user was not changed.", nullptr, refusal);
        return false;
    }
    return true;
}

// The user's folder and year folder, checked as an opening checks them; false
// after a refusal.
bool openingFolders(const std::string& name, FolderItemPtr& user, FolderItemPtr& year, Refusal* refusal)
{
    using namespace Globals;
    if (!validName(name, refusal))
        return false;
    // A person's own diary: their umask decides whether the group may enter it.
    user = folderForSaves(name, gDataFolder, name + kUserFolderSuffix, refusal, SharedRights::Kind::OwnFolder);
    year = user ? folderForSaves(name, user, Str(static_cast<int32_t>(gCurrentDate.Year())), refusal) : nullptr;
    return user && year;
}

// The previous user's store, from the switch until the program is idle again:
// letting a year of diary go takes a good part of a switch, and nobody waits
// for it once the new user is shown.
std::shared_ptr<userData>& retiredStore()
{
    static std::shared_ptr<userData> store;
    return store;
}

void retire(std::shared_ptr<userData> previous)
{
    retiredStore() = std::move(previous);   // one still waiting goes now
    if (QCoreApplication::instance())
        QTimer::singleShot(0, [] { retiredStore().reset(); });
    else
        retiredStore().reset();
}
}

bool mayOpen(const std::string& name, Refusal* refusal, Folders folders)
{
    FolderItemPtr userFolder, yearFolder;
    if (folders == Folders::Made)
        return openingFolders(name, userFolder, yearFolder, refusal);
    return validName(name, refusal) &&
           folderAsItIs(name, Globals::gDataFolder, name + kUserFolderSuffix, userFolder, refusal) &&
           folderAsItIs(name, userFolder, Str(static_cast<int32_t>(Globals::gCurrentDate.Year())), yearFolder,
                        refusal);
}

bool loadUser(const std::string& name, Refusal* refusal)
{
    using namespace Globals;
    FolderItemPtr userFolder, yearFolder;
    if (!openingFolders(name, userFolder, yearFolder, refusal))
        return false;

    // The previous user's store is let go once the new one is in place; every
    // file variable now points at the new user.
    std::shared_ptr<userData> previous = std::move(gCurrentData);
    gUserFolder = userFolder;
    gYearFolder = yearFolder;
    gUserBaseF = userFolder->Child("baseList");
    gUserFavoritesF = userFolder->Child("favoritesList");
    gUserCategoriesF = userFolder->Child("categoryNames");
    for (int32_t m = 1; m <= 12; ++m) {
        gUserMonthlyLog[static_cast<size_t>(m)] = yearFolder->Child("foodLog" + Str(m));
        gUserMonthlyWtLog[static_cast<size_t>(m)] = yearFolder->Child("wtLog" + Str(m));
    }
    auto store = std::make_shared<userData>();
    store->initForLoading();
    gCurrentData = store;   // the readers reach some variables through gCurrentData
    // A category file that cannot be read must not leave the previous user's
    // names over this user's foods (nor be saved over this user's file later).
    gSetCategories();
    store->loadUserFiles();
    retire(std::move(previous));
    return true;
}

}

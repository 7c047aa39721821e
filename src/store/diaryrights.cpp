#include "store/diaryrights.h"

#include <cstring>
#include <sys/stat.h>
#include "common/globals.h"
#include "platform/core/atomicsave.h"
#include "platform/core/text.h"
#include "store/installation.h"
#include "store/userswitch.h"

namespace DiaryRights {

namespace {
std::string groupOf(const Owner& owner)
{
    return owner.groupName.empty() ? std::to_string(owner.group) : owner.groupName;
}

// A folder its group may write, as the README's shared installation makes it.
bool sharedThroughGroup(const std::optional<Owner>& folder)
{
    return folder && (folder->mode & S_IWGRP);
}

// The permission bits as `ls -l` shows them, for a message that says why a
// group may not write something.
std::string rightsText(mode_t mode)
{
    std::string text = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit)
        if (!(mode & (0400 >> bit)))
            text[static_cast<size_t>(bit)] = '-';
    if (mode & S_ISGID)
        text[5] = (mode & S_IXGRP) ? 's' : 'S';
    return text;
}

std::string quotedPath(const FolderItem& item) { return Quoted(item.NativePath().toStdString()); }

// Who may change what `owner` has: they, and root too where they are not root.
std::string theyOrRoot(const Owner& owner)
{
    return owner.uid == 0 ? accountOf(owner) : accountOf(owner) + " (or root)";
}

// What helps a person not of the group a folder is shared through. Ends
// with the command, as shareCommand does.
std::string joinTheGroup(const Owner& data)
{
    return WithCommand("you are not of its group " + Quoted(groupOf(data)) +
                           " yet; root adds you, which holds from your next login",
                       ShellCommand("adduser ").name(YourAccountName()).own(" ").name(groupOf(data)),
                       "you are not of its group " + Quoted(groupOf(data)) +
                           " yet; root can add you to it, which holds from your next login");
}

// A sentence that ends with a command gets no full stop: copied with the
// command's line, it would stick to its last word.
std::string ended(const std::string& sentence, bool endsWithCommand)
{
    return endsWithCommand ? sentence : sentence + ".";
}

// Why no user can be added in `dataFolder`, and who may change that, ended
// as a sentence; empty where one can.
std::string whyNoUserCanBeAdded(const FolderItem& dataFolder, bool userListRead)
{
    const std::optional<Owner> data = OwnerOf(dataFolder.NativePath());
    const FolderItemPtr list = Installation::userListFile(dataFolder);
    std::string why;
    bool command = false;   // `why` ends with a command
    if (!list)
        why = "the user list cannot be found";
    else if (!userListRead)
        why = "the user list " + quotedPath(*list) + " could not be read";
    else if (const std::string refusal = AtomicSave::WhyNotReplaceable(list->NativePath()); !refusal.empty())
        why = "the user list " + quotedPath(*list) + " cannot be saved: " + refusal;
    const std::optional<Owner> listOwner = list && !why.empty() ? OwnerOf(list->NativePath()) : std::nullopt;
    if (listOwner && !listOwner->you) {
        command = sharedThroughGroup(data);
        why += command ? "; it belongs to " + accountOf(*listOwner) + ", and " +
                             shareCommand(list->NativePath().toStdString(), *listOwner, *data, false)
                       : "; it belongs to " + accountOf(*listOwner) +
                             ", and only they may add users, unless the data folder is shared through a group as "
                             "the README says";
    }
    if (const int error = why.empty() ? dataFolder.WriteError() : 0) {
        why = "the data folder " + quotedPath(dataFolder) + " cannot be written (" + std::strerror(error) + ")";
        command = sharedThroughGroup(data) && !data->yourGroup;
        if (command)
            why += "; " + joinTheGroup(*data);
        else if (data && !data->you)
            why += "; it belongs to " + accountOf(*data) +
                   ", and only they may add users, unless it is shared through a group as the README says";
    }
    return why.empty() ? why : ended(why, command);
}

// One line, and the command it gives on its own: why `name`'s diary cannot
// be opened either.
std::string whyNotOpened(const std::string& name, const UserSwitch::Refusal& refusal)
{
    std::string line = Quoted(name) + " cannot be chosen either. " + refusal.message;
    if (!refusal.whose.empty())
        line += "\r" + refusal.whose;
    return LinesJoined(line);
}
}

std::string accountOf(const Owner& owner)
{
    return owner.name.empty() ? "the account with number " + std::to_string(owner.uid)
                              : "the account " + Quoted(owner.name);
}

std::string shareCommand(const std::string& path, const Owner& item, const Owner& data, bool folder)
{
    const std::string chmod = folder ? "chmod -R g+rwX " : "chmod g+rw ";
    if (item.group != data.group) {
        const std::string group = "its group is not the data folder's group " + Quoted(groupOf(data)) + "; " +
                                  theyOrRoot(item) + " can give it to that group";
        return WithCommand(group,
                           ShellCommand(folder ? "chgrp -R " : "chgrp ")
                               .name(groupOf(data)).own(" ").name(path).own(" && " + chmod).name(path),
                           group + " and let the group write it");
    }
    if ((item.mode & S_IWGRP) && !item.yourGroup)
        return joinTheGroup(data);
    const std::string write = "its group " + Quoted(groupOf(data)) + " may not write it (its rights are " +
                              rightsText(item.mode) + ", as its maker's umask or rights left it); " + theyOrRoot(item) +
                              " can let the group write it";
    return WithCommand(write, ShellCommand(chmod).name(path), write);
}

std::string whoseFolder(const FolderItem& dataFolder, const std::string& user, const FolderItem& folder)
{
    const std::optional<Owner> owner = OwnerOf(folder.NativePath());
    if (!owner)
        return {};
    const FolderItemPtr userFolder = dataFolder.Child(user + UserSwitch::kUserFolderSuffix);
    const std::optional<Owner> diaryOwner = userFolder ? OwnerOf(userFolder->NativePath()) : std::nullopt;
    const bool wholeDiary = (userFolder && userFolder->NativePath() == folder.NativePath()) ||
                            (diaryOwner && diaryOwner->uid == owner->uid);
    // A diary still to be made is refused for the data folder it would be made in.
    const std::string subject =
        folder.NativePath() == dataFolder.NativePath() ? std::string("The data folder")
        : wholeDiary ? "The diary of " + Quoted(user)
                     : "The folder " + Quoted((userFolder ? userFolder->Name() + "/" : std::string()) + folder.Name()) +
                           " in the diary of " + Quoted(user);
    if (owner->you)
        return subject + " is your own (" + accountOf(*owner) + ").";
    const std::optional<Owner> data = OwnerOf(dataFolder.NativePath());
    if (!sharedThroughGroup(data))
        return subject + " belongs to " + accountOf(*owner) +
               ": only they may write it, unless the data folder is shared through a group as the README says.";
    return subject + " belongs to " + accountOf(*owner) + ", and " +
           shareCommand(folder.NativePath().toStdString(), *owner, *data, folder.Directory());
}

StartOffer offerAtRefusedStart(const FolderItem& dataFolder, const std::string& refused, bool userListRead)
{
    using namespace Globals;
    StartOffer offer;
    for (int32_t i = 1; i <= gUserCount && static_cast<size_t>(i) < gUserName.size() && !offer.choose; ++i) {
        const std::string& name = gUserName[static_cast<size_t>(i)];
        if (name == refused)
            continue;
        UserSwitch::Refusal refusal;
        offer.choose = UserSwitch::mayOpen(name, &refusal, UserSwitch::Folders::AsTheyAre);
        if (!offer.choose)
            offer.whyNotChosen.push_back(whyNotOpened(name, refusal));
    }
    if (offer.choose)
        offer.whyNotChosen.clear();
    const std::string why = whyNoUserCanBeAdded(dataFolder, userListRead);
    offer.add = why.empty();
    if (!offer.add)
        offer.whyNoAdd = "No user can be added here: " + why;
    return offer;
}

}

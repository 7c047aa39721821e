#include "desktopidentity.h"

namespace DesktopIdentity {
DesktopEntry EntryFor(const std::string& folder, const std::string& defaultFolder)
{
    DesktopEntry entry;
    entry.name = kName;
    entry.genericName = "Diet Diary";
    entry.comment = "Keep a diary of the food you eat and of your weight";
    if (folder != defaultFolder) {
        const std::string own = folder.substr(folder.find_last_of('/') + 1);
        entry.name += " (" + (own.empty() ? folder : own) + ")";
        entry.comment += " (the copy in " + folder + ")";
    }
    entry.program = (folder == "/" ? std::string() : folder) + "/" + kExecutable;
    entry.icon = EntryId(folder);
    entry.categories = {"Utility"};
    entry.keywords = {"diet", "food", "calories", "nutrition", "weight", "diary"};
    entry.startupWMClass = entry.icon;
    return entry;
}

std::string EntryId(const std::string& folder)
{
    return DesktopEntryId(kExecutable, folder);
}
}

#pragma once
// What every read and save says once the data folder is no longer the one
// locked, as the tests expect it, written once for the store's and the
// windows' tests.
#include <QString>
#include <string>

namespace TestSupport {

// Its drive went away (the folder cannot be reached, or the path leads to
// the empty mount point).
inline std::string driveGoneMessage(const QString& folder)
{
    return "The data folder \"" + folder.toStdString() +
           "\" is no longer reachable: its drive may have gone away. Nothing was read or saved.\r"
           "Kavora goes on once the drive is back.";
}

// It was moved or renamed, and is now at `now`.
inline std::string folderMovedMessage(const QString& folder, const QString& now)
{
    const std::string was = folder.toStdString();
    return "The data folder \"" + was + "\" was moved or renamed while Kavora was running: it is now \"" +
           now.toStdString() + "\". Nothing was read or saved.\rMove it back to \"" + was +
           "\", where Kavora looks for it, and Kavora goes on.";
}

}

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

// It was moved or renamed, and is now at `now`; the message gives the
// command that moves it back, on a line of its own, which first asks that
// nothing has its name (mv -T would take the place of an empty folder there):
// where `somethingAtItsPath`, the message says to move that away first. Paths
// without a single quote.
inline std::string folderMovedMessage(const QString& folder, const QString& now, bool somethingAtItsPath = false)
{
    const std::string was = folder.toStdString();
    return "The data folder \"" + was + "\" was moved or renamed while Kavora was running: it is now \"" +
           now.toStdString() + "\". Nothing was read or saved.\r" +
           (somethingAtItsPath ? "Something else has its name now: once that is moved away, this" : "This") +
           " puts it back where Kavora looks for it, and Kavora goes on:\r    test ! -e '" + was + "' && mv -T '" +
           now.toStdString() + "' '" + was + "'";
}

// A folder above it, `from`, was moved or renamed to `to`: the message names
// that folder, and the command moves it back.
inline std::string folderAboveMovedMessage(const QString& folder, const QString& from, const QString& to)
{
    return "The data folder \"" + folder.toStdString() + "\" was moved or renamed while Kavora was running: the "
           "folder \"" + from.toStdString() + "\" is now \"" + to.toStdString() +
           "\". Nothing was read or saved.\rThis puts it back where Kavora looks for it, and Kavora goes on:\r"
           "    test ! -e '" + from.toStdString() + "' && mv -T '" + to.toStdString() + "' '" + from.toStdString() +
           "'";
}

}

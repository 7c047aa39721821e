#pragma once
// Desktop entries, as freedesktop desktops read them:
// the name of an installed copy's entry, the entry's text with every value
// escaped and its command quoted, and where a person's entries and icons go.
#include <string>
#include <vector>

// "<program>-<12 hex digits>", the digits the start of the SHA-256 of the
// folder's path (its bytes): the id of an application folder's entry. Both
// the installation, which names the entry and the icons after it, and the
// running program, which tells the desktop which entry its windows belong
// to, derive it from the folder the program lies in, so two application
// folders never share one and a reinstallation keeps its own.
std::string DesktopEntryId(const std::string& program, const std::string& folderPath);

// Empty where `text` can be a value of an entry; otherwise why not. A desktop
// entry is UTF-8 and holds no control characters other than the line feed,
// tab and carriage return its escapes write.
std::string WhyNotDesktopValue(const std::string& text);

// A value of type string or localestring: backslash, line feed, tab and
// carriage return escaped, and a space at either end (which readers would
// trim) written as "\s".
std::string DesktopValue(const std::string& text);

// The command of Exec that runs `program` with no arguments, before the
// value's escapes (DesktopValue): each word quoted whole, with '"', '`', '$'
// and '\' escaped by a backslash, and '%' doubled so that it is no field
// code. GLib, the launcher of GNOME, Xfce and Cinnamon, looks for the first
// word's program before it turns "%%" back into '%', and hides an entry whose
// program it does not find: a path with a '%' is therefore run by /bin/sh
// (`/bin/sh -c 'exec "$0"' <path>`), which takes the path as it is.
std::string DesktopExecCommand(const std::string& program);

struct DesktopEntry {
    std::string name;
    std::string genericName;
    std::string comment;
    std::string program;            // the executable's absolute path: Exec and TryExec
    std::string icon;               // a name in the icon theme
    std::vector<std::string> categories;
    std::vector<std::string> keywords;
    std::string startupWMClass;     // a part of the windows' WM_CLASS
};

// The text of an application's entry: [Desktop Entry] with every field of
// `entry`, Terminal=false, StartupNotify=true (the windows say when they have
// appeared) and GNOME's single-window mark (no second window to offer).
// Every text must pass WhyNotDesktopValue.
std::string DesktopEntryText(const DesktopEntry& entry);

// The person's data folder for desktop files: XDG_DATA_HOME where it is set
// to an absolute path (a relative one is to be ignored), otherwise
// "<home>/.local/share". Empty when neither can be had.
std::string DesktopDataHome(const char* xdgDataHome, const char* home);
// The person's home folder: HOME where it is set, otherwise the account's
// own folder. Empty when neither can be had.
std::string PersonsHome();
// DesktopDataHome of this process's XDG_DATA_HOME and PersonsHome().
std::string PersonsDataHomePath();

// The entry file the desktop takes for the id `id`: the first
// "<folder>/applications/<id>.desktop" that is a file, of the person's data
// folder (PersonsDataHomePath) and then each absolute folder of
// XDG_DATA_DIRS ("/usr/local/share" and "/usr/share" where it is unset or
// empty). Empty where there is none. `persons` says whether it is the
// person's own.
std::string DesktopEntryFound(const std::string& id, bool* persons = nullptr);

// The bytes of the entry `file`, read only where it is a regular file of a
// size an entry can have; nothing otherwise (a FIFO never blocks the read).
std::string DesktopEntryBytes(const std::string& file);

/*
 * Builds the parts of a freedesktop desktop entry, and finds and reads installed entries.
 * DesktopEntryText writes the file line by line and passes each text through DesktopValue. The
 * command is first quoted by DesktopExecCommand and then escaped. Nothing here refuses a value, so
 * texts go through WhyNotDesktopValue beforehand. DesktopEntryFound searches the person's data
 * folder and then XDG_DATA_DIRS, and DesktopEntryBytes reads a found file up to a size cap.
 */
#include "desktopentry.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QCryptographicHash>
#include "text.h"

std::string DesktopEntryId(const std::string& program, const std::string& folderPath)
{
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(folderPath),
                                                       QCryptographicHash::Sha256);
    // toHex gives two digits per byte, so the 12 digits are the first six bytes of the hash.
    return program + "-" + digest.toHex().left(12).toStdString();
}

std::string WhyNotDesktopValue(const std::string& text)
{
    if (!IsValidUtf8(text))
        return "it is not UTF-8 text, and a desktop entry holds only UTF-8";
    for (const char c : text) {
        // Bytes of 0x80 and above have already passed the UTF-8 check. Only ASCII controls other
        // than the three escapable ones, and DEL, are refused.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\t' && c != '\r') || byte == 0x7F)
            return "it holds a control character, which a desktop entry cannot hold";
    }
    return {};
}

std::string DesktopValue(const std::string& text)
{
    std::string value;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only a space at the very start or end becomes \s: " a b " is written as "\sa b\s", and a
        // lone space as "\s".
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else if (c == '\t')
            value += "\\t";
        else if (c == '\r')
            value += "\\r";
        else if (c == ' ' && (i == 0 || i + 1 == text.size()))
            value += "\\s";
        else
            value += c;
    }
    return value;
}

namespace {
std::string quotedArgument(const std::string& word)
{
    std::string quoted = "\"";
    for (const char c : word) {
        // Each special character gets a backslash before it, and each '%' a second '%': a%b"c
        // becomes "a%%b\"c", quotes included.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        else if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

// A list value: each item escaped, ';' inside an item as "\;", each ended by ';'.
std::string listValue(const std::vector<std::string>& items)
{
    std::string value;
    for (const std::string& item : items) {
        // The item is escaped first, then each ';' gets its backslash: {"Office", "A;B"} gives
        // Office;A\;B; and an empty list gives an empty value.
        for (const char c : DesktopValue(item)) {
            if (c == ';')
                value += '\\';
            value += c;
        }
        value += ';';
    }
    return value;
}
}

std::string DesktopExecCommand(const std::string& program)
{
    // With a '%' in the path, the path goes to /bin/sh as its $0, and the script itself is quoted
    // by the same rules.
    if (program.find('%') == std::string::npos)
        return quotedArgument(program);
    return "/bin/sh -c " + quotedArgument("exec \"$0\"") + " " + quotedArgument(program);
}

std::string DesktopEntryText(const DesktopEntry& entry)
{
    std::string text = "[Desktop Entry]\n";
    const auto line = [&text](const char* key, const std::string& value) {
        text.append(key).append("=").append(value).append("\n");
    };
    line("Type", "Application");
    // The version desktop-file-validate in Debian 12 knows.
    line("Version", "1.4");
    line("Name", DesktopValue(entry.name));
    line("GenericName", DesktopValue(entry.genericName));
    line("Comment", DesktopValue(entry.comment));
    // Exec is quoted, then escaped, so a backslash that quoting added is written as two. TryExec
    // takes the path with escaping only.
    line("Exec", DesktopValue(DesktopExecCommand(entry.program)));
    line("TryExec", DesktopValue(entry.program));
    line("Icon", DesktopValue(entry.icon));
    line("Terminal", "false");
    line("Categories", listValue(entry.categories));
    line("Keywords", listValue(entry.keywords));
    line("StartupNotify", "true");
    line("StartupWMClass", DesktopValue(entry.startupWMClass));
    // GNOME's name for the later standard key SingleMainWindow, which that
    // version lacks: a second start from the menu brings the window forward.
    line("X-GNOME-SingleWindow", "true");
    return text;
}

std::string DesktopDataHome(const char* xdgDataHome, const char* home)
{
    if (xdgDataHome && xdgDataHome[0] == '/')
        return xdgDataHome;
    if (home && home[0] != '\0')
        return std::string(home) + "/.local/share";
    return {};
}

std::string PersonsHome()
{
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return home;
    const passwd* account = ::getpwuid(::getuid());
    return account && account->pw_dir ? account->pw_dir : "";
}

std::string PersonsDataHomePath() { return DesktopDataHome(std::getenv("XDG_DATA_HOME"), PersonsHome().c_str()); }

std::string DesktopEntryFound(const std::string& id, bool* persons)
{
    // The person's own first, where there is a home for it.
    const std::string own = PersonsDataHomePath();
    std::vector<std::string> folders;
    if (!own.empty())
        folders.push_back(own);
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs && *dirs ? dirs : "/usr/local/share/:/usr/share/";
    // The <= lets the part after a final ':' be seen; it is empty and skipped. A missing ':' gives
    // npos, which is cut to the list's end. For example, "/usr/share/:rel::/opt" gives /usr/share
    // and /opt.
    for (size_t begin = 0; begin <= list.size();) {
        const size_t end = std::min(list.find(':', begin), list.size());
        std::string folder = list.substr(begin, end - begin);
        while (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        // A relative folder is to be ignored ("" is the root, "/" before).
        if (end > begin && list[begin] == '/')
            folders.push_back(folder);
        begin = end + 1;
    }
    for (size_t at = 0; at < folders.size(); ++at) {
        const std::string file = folders[at] + "/applications/" + id + ".desktop";
        struct stat st;
        // stat follows links, so a link to a regular file counts as found.
        if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (persons)
                *persons = at == 0 && !own.empty();
            return file;
        }
    }
    return {};
}

std::string DesktopEntryBytes(const std::string& file)
{
    constexpr off_t kMostBytes = 1 << 20;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. The file's type is then
    // checked by fstat on the same descriptor.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string bytes;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMostBytes) {
        char buffer[4096];
        // Reading stops at end of file, or once more than 1 MiB has been gathered, which only a
        // file grown since the fstat reaches.
        for (ssize_t got; bytes.size() <= static_cast<size_t>(kMostBytes) &&
                          (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
            if (got < 0 && errno == EINTR)
                continue;
            // Any read error other than EINTR gives the empty result, as a failed open does.
            if (got < 0) {
                bytes.clear();
                break;
            }
            bytes.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    return bytes;
}

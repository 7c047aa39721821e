/*
 * Parses the kernel's own text files, each read whole through a reader, into what the mount header
 * declares. forEachLine splits a text into lines, and fields splits a line at one separator,
 * keeping empty words. MountIdOf takes the mount id from an open file's fdinfo. LineOf finds that
 * mount's line in mountinfo, falling back to the first line of the device, and decodes its
 * escapes. LocksOn keeps the lines of /proc/locks that name one inode of one device. A number
 * counts only where the whole word parses.
 */
#include "mounts.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <string_view>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace Mounts {
namespace {
// The words of a line between single separators (empty ones kept, as a mount
// table prints an empty field).
std::vector<std::string_view> fields(std::string_view line, char between)
{
    std::vector<std::string_view> words;
    size_t start = 0;
    // A line with n separators gives n+1 words: "a::b" split at ':' gives "a", "", "b"; a line
    // with none gives itself as one word.
    for (size_t end; (end = line.find(between, start)) != std::string_view::npos; start = end + 1)
        words.push_back(line.substr(start, end - start));
    words.push_back(line.substr(start));
    return words;
}

bool numberOf(std::string_view text, int base, unsigned long long& value)
{
    // from_chars takes no sign, spaces or prefix and fails on overflow; requiring it to reach the
    // end also rejects trailing text, so "12 " fails, and "0x1f" in base 16 stops after "0" and
    // fails.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

template <typename Number>
bool numberIs(std::string_view text, int base, Number expected)
{
    unsigned long long value = 0;
    // Widened before comparing, so a dev_t part or an ino_t of any width can be matched against
    // the parsed value.
    return numberOf(text, base, value) && value == static_cast<unsigned long long>(expected);
}

template <typename Each>
void forEachLine(const std::string& text, Each each)
{
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        each(rest.substr(0, end));
        // A last line without a newline is still handed over; a text ending in a newline gives no
        // empty last line, and an empty text gives no line at all.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
}

// A field as the kernel writes it: a space, tab, newline, backslash or '#'
// in it is a backslash and three octal digits ("mfs\043srv:9421").
std::string unescaped(std::string_view written)
{
    std::string text;
    text.reserve(written.size());
    const auto octal = [&](size_t at) { return at < written.size() && written[at] >= '0' && written[at] <= '7'; };
    for (size_t i = 0; i < written.size(); ++i) {
        // Only a backslash and three octal digits are decoded: "\043" is 4*8+3 = 35; "\777" is
        // 511, over a byte, and stays as written, as does a lone backslash.
        if (written[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            const int value = (written[i + 1] - '0') * 64 + (written[i + 2] - '0') * 8 + (written[i + 3] - '0');
            if (value <= 0xff) {
                text += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        text += written[i];
    }
    return text;
}

// A line: id, parent, major:minor, root, mount point, options, optional
// fields, "-", type, source, the filesystem's own options.
Line lineFrom(const std::vector<std::string_view>& words)
{
    Line line;
    // The third word is "major:minor" in decimal, such as "8:1"; any other shape leaves the line
    // not found.
    const std::vector<std::string_view> number = fields(words[2], ':');
    unsigned long long major = 0, minor = 0;
    if (number.size() != 2 || !numberOf(number[0], 10, major) || !numberOf(number[1], 10, minor))
        return line;
    // The optional fields vary in number, so "-" is sought from the seventh word on; the bound
    // requires type, source and options after it, or the line is not found.
    for (size_t i = 6; i + 3 < words.size(); ++i)
        if (words[i] == "-") {
            // Type and source are decoded, the options kept as written so that HasOption can split
            // them before decoding.
            line = {true, makedev(major, minor), unescaped(words[i + 1]), unescaped(words[i + 2]),
                    std::string(words[i + 3])};
            break;
        }
    return line;
}
}

std::string ReadSystemText(const char* path)
{
    std::string text;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[8192];
    ssize_t n;
    // Reads until the end, retrying on EINTR; any other read error gives what was read so far, and
    // a file that cannot be opened gives "".
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

int MountIdOf(int fd, const SystemFileReader& read)
{
    int id = 0;
    forEachLine(read(("/proc/self/fdinfo/" + std::to_string(fd)).c_str()), [&](std::string_view line) {
        constexpr std::string_view key = "mnt_id:";
        if (!line.starts_with(key))
            return;
        line.remove_prefix(key.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        unsigned long long value = 0;
        // Ids above the int range are ignored, as is a missing line, leaving 0.
        if (numberOf(line, 10, value) && value <= 0x7fffffff)
            id = static_cast<int>(value);
    });
    return id;
}

Line LineOf(const std::string& table, int mountId, dev_t device)
{
    Line byId, byDevice;
    forEachLine(table, [&](std::string_view text) {
        const std::vector<std::string_view> words = fields(text, ' ');
        // Fewer than ten words cannot hold the six fixed fields, "-" and the three after it; once
        // a line matched by id, the lines after it are skipped.
        if (byId.found || words.size() < 10)
            return;
        const Line line = lineFrom(words);
        if (!line.found)
            return;
        // A match by id wins over any device match, even an earlier one; of device matches only
        // the first is kept.
        if (mountId > 0 && numberIs(words[0], 10, mountId))
            byId = line;
        else if (!byDevice.found && line.device == device)
            byDevice = line;
    });
    return byId.found ? byId : byDevice;
}

bool Listed(const std::string& table, int mountId)
{
    bool listed = false;
    forEachLine(table, [&](std::string_view text) {
        const size_t end = text.find(' ');
        // Only each line's first word, the mount's own id, is compared, so a parent id equal to
        // mountId does not count.
        listed = listed || (end != std::string_view::npos && numberIs(text.substr(0, end), 10, mountId));
    });
    return listed;
}

bool IsFuse(const std::string& type)
{
    // Compared as written: "fuse.sshfs" counts, "fusectl" does not.
    return type == "fuse" || type == "fuseblk" || type.starts_with("fuse.") || type == "virtiofs";
}

std::string DriveName(const Line& line)
{
    if ((line.type == "fuse" || line.type == "fuseblk") && !line.source.empty())
        return line.source;
    return line.type;
}

bool HasOption(const std::string& options, const std::string& wanted)
{
    // Split before it is decoded: a comma within an option is written escaped.
    for (const std::string_view option : fields(options, ','))
        if (unescaped(option) == wanted)
            return true;
    return false;
}

// /proc/locks: "1: POSIX  ADVISORY  WRITE 4321 fe:00:1234 0 EOF", its file
// by its device (major and minor in hex) and inode; a lock waited for has
// "->" before its kind.
std::vector<KernelLock> LocksOn(const std::string& locks, dev_t device, ino_t inode)
{
    std::vector<KernelLock> held;
    forEachLine(locks, [&](std::string_view line) {
        std::vector<std::string_view> words;
        for (const std::string_view word : fields(line, ' '))
            if (!word.empty())
                words.push_back(word);
        // Runs of spaces are collapsed first; exactly eight words are required, so a lock waited
        // for, whose "->" adds a ninth, is dropped.
        if (words.size() != 8)
            return;
        const std::vector<std::string_view> file = fields(words[5], ':');
        unsigned long long start = 0, end = 0;
        // The device is in hex ("fe:00" for major 254, minor 0), the inode and start in decimal,
        // the end decimal or "EOF".
        if (file.size() != 3 || !numberIs(file[0], 16, major(device)) || !numberIs(file[1], 16, minor(device)) ||
            !numberIs(file[2], 10, inode) || !numberOf(words[6], 10, start) ||
            !(words[7] == "EOF" || numberOf(words[7], 10, end)))
            return;
        KernelLock lock;
        lock.kind = words[1] == "FLOCK"    ? KernelLock::Kind::Flock
                    : words[1] == "POSIX"  ? KernelLock::Kind::Posix
                    : words[1] == "OFDLCK" ? KernelLock::Kind::OpenFile
                                           : KernelLock::Kind::Other;
        lock.write = words[3] == "WRITE";
        unsigned long long pid = 0;
        // A pid that does not parse, such as the "-1" an open file's lock shows, or one beyond the
        // int range, becomes -1.
        lock.pid = numberOf(words[4], 10, pid) && pid <= 0x7fffffff ? static_cast<int>(pid) : -1;
        lock.start = start;
        lock.end = words[7] == "EOF" ? UINT64_MAX : end;
        held.push_back(lock);
    });
    return held;
}

bool KernelKeepsALockOn(const std::string& locks, dev_t device, ino_t inode)
{
    const std::vector<KernelLock> held = LocksOn(locks, device, inode);
    // Only an OFDLCK counts; flock or POSIX locks on the same inode do not.
    return std::any_of(held.begin(), held.end(),
                       [](const KernelLock& lock) { return lock.kind == KernelLock::Kind::OpenFile; });
}

}

/*
 * Finds a FoodData Central table set at a path, either a folder or a zip file, and hands out
 * readers for its tables by file name. TableSource::open sorts the path by what fstat says it is,
 * then folderSource or zipSource decides which place holds food.csv: the path itself or exactly
 * one folder directly below it. Each source opens a table only after checking its kind and its
 * size against the caller's limit. Each reader keeps counting bytes as they arrive and fails with
 * error_ once more come than were allowed. A ZipSource owns its archive, which its readers unpack
 * from, so it must outlive them.
 */
#include "foods/tablesource.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>
#include "platform/core/text.h"

namespace Foods {

namespace {

// What a file that is neither a folder nor a plain file is, for a refusal.
std::string kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISLNK(mode))
        return "a link";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    // Reached for a folder opened as a table, or for a zip entry whose mode marks a directory.
    if (S_ISDIR(mode))
        return "a folder";
    // Also the answer for a mode of 0, as when fstat failed in FolderSource::open and left st
    // zeroed.
    return "not a plain file";
}

std::string tooLarge(const std::string& shown, uint64_t maxBytes)
{
    return shown + " unpacks to more than " + std::to_string(maxBytes) +
           " bytes, more than such a table can be: it is not a FoodData Central table";
}

class FileReader : public TableReader {
public:
    // left_ starts at the caller's limit, not at the file's size, so a file that grows after fstat
    // still stops at that limit.
    FileReader(int fd, std::string shown, uint64_t maxBytes) : fd_(fd), shown_(std::move(shown)), left_(maxBytes) {}
    // The reader owns the descriptor from here on; FolderSource::open closes it itself only on the
    // paths that return before a reader is made.
    ~FileReader() override { ::close(fd_); }

    ssize_t read(char* to, size_t n) override
    {
        for (;;) {
            // A return of 0 marks the end of the file and passes through unchanged.
            const ssize_t got = ::read(fd_, to, n);
            // A signal that arrives before any byte is not a failure, so the read is tried again.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                error_ = shown_ + " could not be read: " + std::strerror(errno);
                return -1;
            }
            // A file that grows while it is read is held to its limit too.
            if (static_cast<uint64_t>(got) > left_) {
                error_ = shown_ + " grew past the size of such a table while it was read";
                return -1;
            }
            left_ -= static_cast<uint64_t>(got);
            return got;
        }
    }

private:
    int fd_;
    std::string shown_;
    uint64_t left_;
};

class FolderSource : public TableSource {
public:
    explicit FolderSource(std::string folder) : folder_(std::move(folder)) {}

    bool has(const std::string& name) const override
    {
        struct stat st {};
        // lstat is used, so a link named like a table counts as present here; open then refuses it
        // through O_NOFOLLOW with the ELOOP message.
        return ::lstat(path(name).c_str(), &st) == 0;
    }

    std::unique_ptr<TableReader> open(const std::string& name, uint64_t maxBytes, std::string& problem) override
    {
        // Never through a link, and never waiting on a FIFO.
        const int fd = ::open(path(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // errno is saved first because the library calls that build the message may change it.
            const int error = errno;
            problem = error == ENOENT ? "The table " + shown(name) + " is missing: the source is not a FoodData Central table set"
                      : error == ELOOP ? shown(name) + " is a link: give the tables themselves"
                                       : shown(name) + " could not be opened: " + std::strerror(error);
            return nullptr;
        }
        struct stat st {};
        // O_NONBLOCK let a FIFO open without waiting; here it is refused, as is a folder or a
        // device.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            problem = shown(name) + " is " + kindOf(st.st_mode) + ", not a table";
            ::close(fd);
            return nullptr;
        }
        // The size is checked before anything is read: with a limit of 1000 bytes, a 1001-byte
        // file is refused at once.
        if (static_cast<uint64_t>(st.st_size) > maxBytes) {
            problem = tooLarge(shown(name), maxBytes);
            ::close(fd);
            return nullptr;
        }
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        return std::make_unique<FileReader>(fd, shown(name), maxBytes);
    }

    std::string shown(const std::string& name) const override { return Quoted(path(name)); }

private:
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string folder_;
};

class ZipReader : public TableReader {
public:
    // left_ starts at the entry's stated size, which open has already checked against the limit.
    ZipReader(zip_file_t* file, std::string shown, uint64_t size) : file_(file), shown_(std::move(shown)), left_(size) {}
    ~ZipReader() override { zip_fclose(file_); }

    ssize_t read(char* to, size_t n) override
    {
        const zip_int64_t got = zip_fread(file_, to, n);
        if (got < 0) {
            error_ = shown_ + " could not be unpacked: " + zip_file_strerror(file_);
            return -1;
        }
        // An entry that unpacks to more than its header states is refused at this read, so the
        // caller's limit holds even then.
        if (static_cast<uint64_t>(got) > left_) {
            error_ = shown_ + " unpacks to more than its stated size";
            return -1;
        }
        left_ -= static_cast<uint64_t>(got);
        return static_cast<ssize_t>(got);
    }

private:
    zip_file_t* file_;
    std::string shown_;
    uint64_t left_;
};

class ZipSource : public TableSource {
public:
    // entries maps each table name at place_ to its index in the archive, as zipSource gathered
    // them.
    ZipSource(zip_t* zip, std::string path, std::string place, std::map<std::string, zip_uint64_t> entries)
        : zip_(zip), path_(std::move(path)), place_(std::move(place)), entries_(std::move(entries))
    {
    }
    // zip_discard closes the archive without writing anything back to the file.
    ~ZipSource() override { zip_discard(zip_); }

    bool has(const std::string& name) const override { return entries_.count(name) > 0; }

    std::unique_ptr<TableReader> open(const std::string& name, uint64_t maxBytes, std::string& problem) override
    {
        const auto entry = entries_.find(name);
        if (entry == entries_.end()) {
            problem = "The table " + shown(name) + " is missing: the source is not a FoodData Central table set";
            return nullptr;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // Unix external attributes carry the entry's st_mode in their upper 16 bits; entries from
        // other systems carry none and are not checked.
        if (zip_file_get_external_attributes(zip_, entry->second, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            const mode_t mode = static_cast<mode_t>(attributes >> 16);
            // A mode with no file-type bits says nothing and is let through; a link, folder or
            // other special entry is refused.
            if ((mode & S_IFMT) != 0 && !S_ISREG(mode)) {
                problem = shown(name) + " is " + kindOf(mode) + ", not a table";
                return nullptr;
            }
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip_, entry->second, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            problem = shown(name) + " could not be read: " + zip_strerror(zip_);
            return nullptr;
        }
        // Known before a byte is unpacked.
        if (st.size > maxBytes) {
            problem = tooLarge(shown(name), maxBytes);
            return nullptr;
        }
        zip_file_t* file = zip_fopen_index(zip_, entry->second, 0);
        if (!file) {
            problem = shown(name) + " could not be unpacked: " + zip_strerror(zip_);
            return nullptr;
        }
        return std::make_unique<ZipReader>(file, shown(name), st.size);
    }

    std::string shown(const std::string& name) const override
    {
        // The name is shown with its place and with the archive's path, so a message points into
        // the zip.
        return Quoted(place_ + name) + " in " + Quoted(path_);
    }

private:
    zip_t* zip_;
    std::string path_, place_;
    std::map<std::string, zip_uint64_t> entries_;
};

const char kFirstTable[] = "food.csv";

std::string noTables(const std::string& path)
{
    return Quoted(path) + " holds no " + kFirstTable +
           ", in itself or in a folder below: it is not a FoodData Central table set (give the .zip as the USDA "
           "gives it, or the folder it unpacks to)";
}

std::string severalSets(const std::string& path, const std::vector<std::string>& places)
{
    std::string list;
    for (const std::string& p : places)
        list += (list.empty() ? "" : ", ") + Quoted(p);
    return Quoted(path) + " holds several table sets (" + list + "): give one of them";
}

std::unique_ptr<TableSource> folderSource(const std::string& path, std::string& problem)
{
    struct stat st {};
    // lstat is used, so food.csv counts even when it is a link; FolderSource::open later refuses
    // it with its own message.
    if (::lstat((path + "/" + kFirstTable).c_str(), &st) == 0)
        return std::make_unique<FolderSource>(path);
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        problem = Quoted(path) + " could not be read: " + std::strerror(errno);
        return nullptr;
    }
    std::vector<std::string> places;
    // Every entry is checked, so that a second table set is reported instead of being ignored.
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string sub = path + "/" + name;
        // A folder below, never a link to one.
        if (::lstat(sub.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
            ::lstat((sub + "/" + kFirstTable).c_str(), &st) == 0)
            places.push_back(name);
    }
    ::closedir(dir);
    if (places.empty()) {
        problem = noTables(path);
        return nullptr;
    }
    if (places.size() > 1) {
        problem = severalSets(path, places);
        return nullptr;
    }
    // For example, /data holding only sr/food.csv becomes the source /data/sr.
    return std::make_unique<FolderSource>(path + "/" + places.front());
}

std::unique_ptr<TableSource> zipSource(int fd, const std::string& path, std::string& problem)
{
    int error = 0;
    // On success the archive owns fd; on failure fd stays the caller's, so it is closed below.
    zip_t* zip = zip_fdopen(fd, ZIP_RDONLY, &error);
    if (!zip) {
        ::close(fd);
        zip_error_t why;
        zip_error_init_with_code(&why, error);
        problem = Quoted(path) + (error == ZIP_ER_NOZIP ? std::string(" is neither a folder nor a zip file")
                                                        : " could not be read as a zip file: " +
                                                              std::string(zip_error_strerror(&why)));
        zip_error_fini(&why);
        return nullptr;
    }
    // Each table by its place: the zip itself ("") or one folder down ("dir/").
    std::map<std::string, std::map<std::string, zip_uint64_t>> places;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    // "sr/food.csv" goes to place "sr/" as "food.csv"; "a/b/food.csv" is skipped as too deep; the
    // folder entry "sr/" leaves an empty table name and is not kept.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entryName = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
        if (!entryName)
            continue;
        const std::string name = entryName;
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos && name.find('/') != slash)
            continue;   // deeper than one folder
        const std::string place = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
        const std::string table = name.substr(place.size());
        if (!table.empty())
            places[place].emplace(table, static_cast<zip_uint64_t>(i));
    }
    std::vector<std::string> withTables;
    for (const auto& [place, tables] : places)
        if (tables.count(kFirstTable))
            withTables.push_back(place);
    // No place and several places are both refused, and the archive is discarded because no source
    // will own it.
    if (withTables.size() != 1) {
        problem = withTables.empty() ? noTables(path) : severalSets(path, withTables);
        zip_discard(zip);
        return nullptr;
    }
    // The chosen place's entries are moved into the source, and the other places are dropped.
    return std::make_unique<ZipSource>(zip, path, withTables.front(), std::move(places[withTables.front()]));
}

}

std::unique_ptr<TableSource> TableSource::open(const std::string& path, std::string& problem)
{
    // Never waiting on a FIFO: it is opened without blocking, then refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = Quoted(path) + " could not be opened: " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        problem = Quoted(path) + " could not be read: " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // The descriptor serves only to learn the kind here, because folderSource works by path.
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return folderSource(path, problem);
    }
    if (!S_ISREG(st.st_mode)) {
        problem = Quoted(path) + " is " + kindOf(st.st_mode) + ", neither a folder nor a zip file";
        ::close(fd);
        return nullptr;
    }
    // zipSource takes over fd and closes it itself if the archive cannot be opened.
    return zipSource(fd, path, problem);
}

}

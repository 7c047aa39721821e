#pragma once
// What a test leaves behind in a folder, at any depth: names are compared as
// bytes (a name that is no text is a name all the same), links are listed and
// never followed, and what is found is removed by the bytes of its name
// (QTemporaryDir goes by text and cannot remove a name that is not text).
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>

namespace TestSupport {

// Paths relative to the folder walked, as bytes.
using TreeEntries = std::set<std::string>;

// Calls `visit` with each entry below `dir` (relative to `dir`), a folder
// before what lies in it; a folder is entered only when `visit` says so.
// Links are never entered, and a folder that cannot be read is an entry
// whose contents are unseen.
inline void walkTree(const std::filesystem::path& dir, const std::string& relative,
                     const std::function<bool(const std::string&)>& visit)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(relative.empty() ? dir : dir / relative, error), end;
         !error && it != end; it.increment(error)) {
        const std::string entry =
            relative.empty() ? it->path().filename().native() : relative + "/" + it->path().filename().native();
        std::error_code typeError;
        const bool folder = it->symlink_status(typeError).type() == std::filesystem::file_type::directory;
        if (visit(entry) && folder)
            walkTree(dir, entry, visit);
    }
}

// Everything below `dir` now.
inline TreeEntries treeEntries(const std::filesystem::path& dir)
{
    TreeEntries all;
    walkTree(dir, {}, [&](const std::string& entry) {
        all.insert(entry);
        return true;
    });
    return all;
}

// Removes what lies below `dir` that `before` did not have, and returns it:
// each new entry, a new folder whole with what is in it. Empty when nothing
// was left.
inline TreeEntries removeLeftovers(const std::filesystem::path& dir, const TreeEntries& before)
{
    TreeEntries left;
    walkTree(dir, {}, [&](const std::string& entry) {
        if (before.count(entry))
            return true;
        left.insert(entry);
        std::error_code ignored;
        std::filesystem::remove_all(dir / entry, ignored);
        return false;
    });
    return left;
}

}

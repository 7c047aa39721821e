#pragma once
// What a file holds, known by its bytes alone, as a whole read or a save left
// them: never by its name, inode number or times (a drive mounted again
// numbers its files anew, and some drives keep times in whole seconds).
// Kept, not hashed: a digest strong enough to stand for them (BLAKE2b, the
// cheapest Qt gives, SHA-256 taking 2.6 times as long) tripled the time a
// user's load takes and more than doubled a month's save, where keeping the
// buffers the reads and saves fill anyway costs the memory of the files.
#include <cstddef>
#include <memory>
#include <string_view>

class FileContent {
public:
    FileContent(std::unique_ptr<char[]> data, size_t size) : data_(std::move(data)), size_(size) {}
    std::string_view bytes() const { return {data_.get(), size_}; }
    size_t size() const { return size_; }
    bool operator==(const FileContent& other) const { return bytes() == other.bytes(); }

private:
    std::unique_ptr<char[]> data_;
    size_t size_;
};
using KnownContent = std::shared_ptr<const FileContent>;

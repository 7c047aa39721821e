#pragma once
// Where the FoodData Central tables come from: the .zip the USDA gives, read
// in place (nothing is unpacked; an entry's name never becomes a path), or
// the folder it unpacks to. The tables may lie in the source itself or one
// folder down, as the USDA's zips have them; all are taken from one place.
// A table is streamed: nothing reads a whole table into memory.
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

namespace Foods {

// One table's bytes, in order.
class TableReader {
public:
    virtual ~TableReader() = default;
    // Up to `n` bytes into `to`; 0 at the end; -1 after a failure, said in
    // error() (the table named, with the system's or the zip's reason).
    virtual ssize_t read(char* to, size_t n) = 0;
    const std::string& error() const { return error_; }

protected:
    std::string error_;
};

class TableSource {
public:
    virtual ~TableSource() = default;

    // The zip file or folder at `path`, as given. Nothing, with one line in
    // `problem`, for what is neither (a FIFO, a device, a file that is no
    // zip), what cannot be opened, and a source without "food.csv" in itself
    // or in exactly one folder below it.
    static std::unique_ptr<TableSource> open(const std::string& path, std::string& problem);

    // Whether the table "name" (as "food.csv") is there.
    virtual bool has(const std::string& name) const = 0;
    // The table to stream; nothing, with one line in `problem`, for a missing
    // table, a link or anything but a plain file or zip entry, one larger than
    // `maxBytes` unpacked (refused before a byte is read), or one that cannot
    // be opened.
    virtual std::unique_ptr<TableReader> open(const std::string& name, uint64_t maxBytes,
                                              std::string& problem) = 0;
    // How a table is named to the person: its path, or the zip's path and the
    // entry's name.
    virtual std::string shown(const std::string& name) const = 0;
};

}

#pragma once
// One FoodData Central table read row by row as it streams in (RFC 4180: the
// USDA quotes every field; "" inside a quoted field is one quote; lines end in
// LF or CRLF). Memory holds a buffer, never the table.
//
// A fault ends the reading with one line naming the table and the row (the
// header is row 1): a row with another number of fields than the header, a
// line longer than `maxLine` bytes, a quote where none may be, a text that is
// not UTF-8, or a read that failed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "foods/tablesource.h"

namespace Foods {

class CsvTable {
public:
    // Longer than any line of these tables (a branded food's ingredients are
    // the longest, a few thousand bytes).
    static constexpr size_t kMaxLine = 64 * 1024;

    CsvTable(std::unique_ptr<TableReader> in, std::string shown, size_t maxLine = kMaxLine);

    // Reads the header and finds each of `columns` in it: position i of the
    // result is where columns[i] is. False, with problem() set, for a fault or
    // a column the header lacks.
    bool header(const std::vector<std::string_view>& columns, std::vector<size_t>& at);

    // The next row; false at the end (problem() empty) or at a fault.
    bool next();
    // Field i of the current row (unquoted); valid until the next call.
    std::string_view field(size_t i) const { return fields_[i]; }
    uint64_t row() const { return row_; }
    uint64_t bytesRead() const { return bytesRead_; }

    const std::string& problem() const { return problem_; }
    // Sets the fault of the current row: "<table>, row N: <what>".
    void fault(const std::string& what);
    const std::string& shown() const { return shown_; }

private:
    enum class Parse { Row, Incomplete, Fault };
    Parse parse(size_t& used);
    bool fill();

    std::unique_ptr<TableReader> in_;
    std::string shown_;
    size_t maxLine_;
    std::vector<char> buffer_;
    size_t begin_ = 0, end_ = 0;   // the unread bytes of the buffer
    bool atEnd_ = false;           // the reader has given everything
    std::vector<std::string_view> fields_;
    std::vector<uint32_t> escaped_;   // fields holding "" to undo
    size_t columns_ = 0;
    uint64_t row_ = 0, bytesRead_ = 0;
    std::string problem_;
};

// Numbers as the tables write them. An empty field or anything but a plain
// decimal number (no sign for ids and counts, never inf or nan) gives false.
bool parseId(std::string_view text, uint32_t& value);
bool parseInt(std::string_view text, int64_t& value);
bool parseAmount(std::string_view text, double& value);

}

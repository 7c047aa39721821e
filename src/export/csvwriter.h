#pragma once
// A CSV table as RFC 4180 writes it: fields separated by commas, each row
// ended by CR LF, a field quoted where it holds a comma, a quote or a line
// break, its quotes doubled. Texts are taken as given (UTF-8); the rows go out
// in pieces of some kilobytes, so a table of any length takes little memory.
#include <functional>
#include <string>
#include <string_view>

class CsvWriter {
public:
    // Takes the next piece of the table; false when it could not (the table
    // then stops).
    using Sink = std::function<bool(std::string_view)>;

    explicit CsvWriter(Sink sink) : sink_(std::move(sink)) {}
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    void field(std::string_view text);
    void endRow();
    // A whole row made with appendField, its fields separated by commas and
    // ended by CR LF, in two pieces (the first ending in a comma), for a
    // table that makes its repeated rows once.
    void row(std::string_view start, std::string_view rest);
    // Appends `text` to `out` as one field: quoted when it needs to be.
    static void appendField(std::string& out, std::string_view text);
    // Sends what is still held; false once the sink has refused a piece.
    bool finish();
    bool good() const { return good_; }

private:
    void sendWhenFull();

    Sink sink_;
    std::string pending_;
    bool rowStarted_ = false;
    bool good_ = true;
};

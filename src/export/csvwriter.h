#pragma once
// A CSV table as RFC 4180 writes it: fields separated by commas, each row
// ended by CR LF, a field quoted where it holds a comma, a quote or a line
// break, its quotes doubled. Texts are taken as given (UTF-8); the rows go out
// in pieces of some kilobytes, so a table of any length takes little memory.
//
// A text cell (appendText) holds only printable text, and one that
// begins with '=', '+', '-', '@', a tab or a carriage return gets a leading
// '\'' so that no spreadsheet takes it for a formula (as OWASP advises for
// CSV): its texts may come from lists and categories of another person. A
// field written with field() or appendField() is taken as it is: numbers,
// dates and the table's own words.
#include <functional>
#include <string>
#include <string_view>

class CsvWriter {
public:
    // Takes the next piece of the table; false when it could not (the table
    // then stops).
    using Sink = std::function<bool(std::string_view)>;

    explicit CsvWriter(Sink sink);
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    void field(std::string_view text);
    void endRow();
    // Where a whole row may be appended, its fields made with appendField or
    // appendText, separated by commas and ended by CR LF; rowMade() once it is.
    std::string& rowText() { return pending_; }
    void rowMade() { sendWhenFull(); }
    // Appends `text` to `out` as one field: quoted when it needs to be.
    static void appendField(std::string& out, std::string_view text);
    // Appends the UTF-8 `text` to `out` as one text cell: its control
    // characters other than tab and line breaks dropped, guarded, quoted when
    // it needs to be.
    static void appendText(std::string& out, std::string_view text);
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

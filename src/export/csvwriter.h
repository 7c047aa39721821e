#pragma once
// A CSV table as RFC 4180 writes it: fields separated by commas, each row
// ended by CR LF, a field quoted where it holds a comma, a quote or a line
// break, its quotes doubled. Texts are taken as given (UTF-8); the rows go out
// in pieces of a quarter of a megabyte, so a table of any length takes little
// memory, and few writes.
//
// A text cell (textField, appendText) holds only printable text, and one that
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
    // One text cell: see appendText.
    void textField(std::string_view text);
    void endRow();
    // Room for a whole row of at most `size` bytes, laid straight into the
    // table: its fields separated by commas and ended by CR LF; made() with
    // its end once it is. Nothing counts until then.
    char* room(size_t size)
    {
        if (pending_.size() - used_ < size) [[unlikely]]   // a row longer than any the room was made for
            pending_.resize(used_ + size);
        return pending_.data() + used_;
    }
    void made(const char* end)
    {
        used_ = static_cast<size_t>(end - pending_.data());
        if (used_ >= kPiece) [[unlikely]]
            send();
    }
    // A whole row made elsewhere, ended by CR LF.
    void wholeRow(std::string_view row);
    // Appends `text` to `out` as one field: quoted when it needs to be.
    static void appendField(std::string& out, std::string_view text);
    // Appends the UTF-8 `text` to `out` as one text cell: its control
    // characters other than tab and line breaks dropped, guarded, quoted when
    // it needs to be.
    static void appendText(std::string& out, std::string_view text);
    // Sends what is still held; false once the sink has refused a piece.
    bool finish();
    bool good() const { return good_; }

    // Whether a text cell that begins with `first` would be a formula to a
    // spreadsheet, and so gets its guard.
    static constexpr bool beginsAFormula(char first)
    {
        return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
    }

private:
    static constexpr size_t kPiece = 256 * 1024;

    void append(std::string_view text);
    void sendWhenFull();
    void send();

    Sink sink_;
    std::string pending_;   // always at its full size: the table's bytes are its first used_
    size_t used_ = 0;
    bool rowStarted_ = false;
    bool good_ = true;
};

#include "export/csvwriter.h"

#include <cstring>

namespace {

bool needsQuotes(std::string_view text)
{
    // A plain loop: find_first_of calls memchr on its set for every byte.
    for (const char c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

// C0 controls but tab and line breaks, DEL, and C1 controls (U+0080 to
// U+009F, C2 80 to C2 9F in UTF-8): what a reader never sees as text.
size_t controlAt(std::string_view text, size_t at)
{
    const auto c = static_cast<unsigned char>(text[at]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
        return 1;
    if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[at + 1]) <= 0x9F)
        return 2;
    return 0;
}

bool startsAFormula(std::string_view text)
{
    return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
                             text[0] == '\t' || text[0] == '\r');
}
}

void CsvWriter::appendText(std::string& out, std::string_view text)
{
    bool plain = true;
    for (size_t i = 0; i < text.size() && plain; ++i)
        plain = controlAt(text, i) == 0;
    std::string printable;
    if (!plain) {
        for (size_t i = 0; i < text.size();) {
            if (const size_t n = controlAt(text, i)) {
                i += n;
                continue;
            }
            printable += text[i++];
        }
        text = printable;
    }
    if (!startsAFormula(text))
        return appendField(out, text);
    std::string guarded = "'";
    guarded += text;
    appendField(out, guarded);
}

void CsvWriter::appendField(std::string& out, std::string_view text)
{
    if (!needsQuotes(text)) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

CsvWriter::CsvWriter(Sink sink) : sink_(std::move(sink))
{
    // Room for a piece and the row that fills it, so that the piece is never
    // moved while it grows.
    pending_.resize(kPiece + 8 * 1024);
}

void CsvWriter::append(std::string_view text)
{
    if (text.empty())   // an empty view may point nowhere
        return;
    std::memcpy(room(text.size()), text.data(), text.size());
    used_ += text.size();
}

void CsvWriter::wholeRow(std::string_view row)
{
    append(row);
    sendWhenFull();
}

void CsvWriter::field(std::string_view text)
{
    if (rowStarted_)
        append(",");
    rowStarted_ = true;
    if (!needsQuotes(text))
        return append(text);
    std::string quoted;
    appendField(quoted, text);
    append(quoted);
}

void CsvWriter::textField(std::string_view text)
{
    std::string cell;
    appendText(cell, text);
    field({});
    append(cell);
}

void CsvWriter::endRow()
{
    append("\r\n");
    rowStarted_ = false;
    sendWhenFull();
}

void CsvWriter::sendWhenFull()
{
    if (used_ >= kPiece)
        send();
}

void CsvWriter::send()
{
    if (good_)
        good_ = sink_(std::string_view(pending_.data(), used_));
    used_ = 0;
}

bool CsvWriter::finish()
{
    if (good_ && used_ > 0)
        good_ = sink_(std::string_view(pending_.data(), used_));
    used_ = 0;
    return good_;
}

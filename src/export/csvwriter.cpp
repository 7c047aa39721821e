#include "export/csvwriter.h"

#include <cstring>
#include "platform/core/standarderror.h"

namespace {

bool needsQuotes(std::string_view text)
{
    // A plain loop: find_first_of calls memchr on its set for every byte.
    for (const char c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

// C0 controls but tab and line breaks, DEL, and C1 controls: what a reader
// never sees as text.
size_t controlAt(std::string_view text, size_t at)
{
    const char c = text[at];
    return c == '\t' || c == '\n' || c == '\r' ? 0 : controlCharacterAt(text, at);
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
    if (text.empty() || !beginsAFormula(text[0]))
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

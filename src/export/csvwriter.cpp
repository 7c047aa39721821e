#include "export/csvwriter.h"

namespace {
constexpr size_t kPiece = 64 * 1024;
}

namespace {
bool needsQuotes(std::string_view text)
{
    // One pass (find_first_of looks for each of the four in turn, byte by byte).
    for (const char c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}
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

void CsvWriter::field(std::string_view text)
{
    if (rowStarted_)
        pending_ += ',';
    rowStarted_ = true;
    appendField(pending_, text);
}

void CsvWriter::row(std::string_view start, std::string_view rest)
{
    pending_.append(start).append(rest);
    sendWhenFull();
}

void CsvWriter::endRow()
{
    pending_ += "\r\n";
    rowStarted_ = false;
    sendWhenFull();
}

void CsvWriter::sendWhenFull()
{
    if (pending_.size() < kPiece)
        return;
    if (good_)
        good_ = sink_(pending_);
    pending_.clear();
}

bool CsvWriter::finish()
{
    if (good_ && !pending_.empty())
        good_ = sink_(pending_);
    pending_.clear();
    return good_;
}

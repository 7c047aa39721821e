#include "export/csvwriter.h"

namespace {
constexpr size_t kPiece = 64 * 1024;
}

void CsvWriter::field(std::string_view text)
{
    if (rowStarted_)
        pending_ += ',';
    rowStarted_ = true;
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        pending_ += text;
        return;
    }
    pending_ += '"';
    for (const char c : text) {
        if (c == '"')
            pending_ += '"';
        pending_ += c;
    }
    pending_ += '"';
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

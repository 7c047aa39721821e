/*
 * Streams one CSV table through a fixed buffer. fill() moves the unread bytes to the front and
 * reads after them. parse() splits one line into views of the buffer, and next() repeats both
 * until a row is whole, then checks UTF-8 and the field count and collapses doubled quotes in
 * place. A fault keeps one message in problem_, and later calls to next() return false.
 */
#include "foods/csvtable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include "platform/core/text.h"

namespace Foods {

namespace {
// This is the default buffer size. The constructor raises it to 2 * maxLine + 2 when that is
// larger, which happens only for a maxLine above 2 MiB.
constexpr size_t kBufferBytes = 4 << 20;

bool asciiOnly(const char* p, size_t n)
{
    // Eight bytes at a time: the tables are almost all ASCII.
    uint64_t high = 0;
    size_t i = 0;
    // OR-ing every byte keeps any high bit. A byte such as 0xC3 leaves 0x80 in its lane, so the
    // mask test fails.
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        high |= word;
    }
    for (; i < n; ++i)
        high |= static_cast<unsigned char>(p[i]);
    return (high & 0x8080808080808080ULL) == 0;
}
}

CsvTable::CsvTable(std::unique_ptr<TableReader> in, std::string shown, size_t maxLine)
    : in_(std::move(in)), shown_(std::move(shown)), maxLine_(maxLine),
      buffer_(std::max(kBufferBytes, 2 * maxLine + 2))
{
}

void CsvTable::fault(const std::string& what)
{
    problem_ = shown_ + ", row " + std::to_string(row_) + ": " + what;
}

bool CsvTable::fill()
{
    // An incomplete line leaves at most maxLine_ unread bytes, so after they move to the front the
    // read has at least maxLine_ + 2 bytes free.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const ssize_t got = in_->read(buffer_.data() + end_, buffer_.size() - end_);
    if (got < 0) {
        problem_ = in_->error();
        return false;
    }
    if (got == 0)
        atEnd_ = true;
    // A table saved by a spreadsheet may begin with a byte order mark.
    const bool first = bytesRead_ == 0;
    end_ += static_cast<size_t>(got);
    bytesRead_ += static_cast<uint64_t>(got);
    // Only the buffer's first read is checked. begin_ = 3 makes parsing start after the mark.
    if (first && end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0)
        begin_ = 3;
    return true;
}

CsvTable::Parse CsvTable::parse(size_t& used)
{
    const char* const start = buffer_.data() + begin_;
    const char* const end = buffer_.data() + end_;
    const char* p = start;
    fields_.clear();
    escaped_.clear();
    // Waiting for more bytes is allowed only while the unparsed text fits in maxLine_. Past that,
    // the row counter advances so the fault names the row being read.
    const auto incomplete = [&] {
        if (static_cast<size_t>(end - start) <= maxLine_)
            return Parse::Incomplete;
        ++row_;
        fault("a line longer than " + std::to_string(maxLine_) + " bytes, longer than any line of these tables");
        return Parse::Fault;
    };
    const auto refuse = [&](const char* what) {
        ++row_;
        fault(what);
        return Parse::Fault;
    };
    for (;;) {
        const char* fieldEnd;
        const char* after;
        if (p < end && *p == '"') {
            const char* q = p + 1;
            for (;;) {
                const char* r = static_cast<const char*>(std::memchr(q, '"', static_cast<size_t>(end - q)));
                if (!r)
                    return atEnd_ ? refuse("a quoted field that never ends") : incomplete();
                // A quote as the buffer's last byte may be the first of a doubled pair, so more
                // bytes must come before deciding.
                if (r + 1 == end && !atEnd_)
                    return incomplete();
                // For a doubled quote the field stays a raw view, and its index is recorded once,
                // however many pairs it holds, for next() to collapse.
                if (r + 1 < end && r[1] == '"') {
                    if (escaped_.empty() || escaped_.back() != fields_.size())
                        escaped_.push_back(static_cast<uint32_t>(fields_.size()));
                    q = r + 2;
                    continue;
                }
                fieldEnd = r;
                after = r + 1;
                break;
            }
            fields_.emplace_back(p + 1, static_cast<size_t>(fieldEnd - p - 1));
        } else {
            const char* q = p;
            while (q < end && *q != ',' && *q != '\n' && *q != '\r' && *q != '"')
                ++q;
            if (q < end && *q == '"')
                return refuse("a quote inside a field that does not begin with one");
            if (q == end && !atEnd_)
                return incomplete();
            after = q;
            fields_.emplace_back(p, static_cast<size_t>(q - p));
        }
        if (after == end) {
            used = static_cast<size_t>(end - start);
            break;
        }
        if (*after == ',') {
            p = after + 1;
            continue;
        }
        if (*after == '\n') {
            used = static_cast<size_t>(after + 1 - start);
            break;
        }
        // A CR ends the line only before an LF or as the table's final byte. When it is the
        // buffer's last byte, the next read decides.
        if (*after == '\r') {
            if (after + 1 == end && !atEnd_)
                return incomplete();
            if (after + 1 == end || after[1] == '\n') {
                used = static_cast<size_t>(std::min(after + 2, end) - start);
                break;
            }
            return refuse("a carriage return inside a field that is not quoted");
        }
        return refuse("text after the closing quote of a field");
    }
    ++row_;
    // used includes the line ending, which is up to two bytes for CRLF, hence the + 2.
    if (used > maxLine_ + 2) {
        fault("a line longer than " + std::to_string(maxLine_) + " bytes, longer than any line of these tables");
        return Parse::Fault;
    }
    return Parse::Row;
}

bool CsvTable::next()
{
    if (!problem_.empty())
        return false;
    for (;;) {
        if (begin_ == end_ && atEnd_)
            return false;
        size_t used = 0;
        const Parse parsed = begin_ == end_ ? Parse::Incomplete : parse(used);
        if (parsed == Parse::Fault)
            return false;
        if (parsed == Parse::Incomplete) {
            if (!fill())
                return false;
            continue;
        }
        const char* const line = buffer_.data() + begin_;
        begin_ += used;
        // The word-wise ASCII scan spares most lines the full UTF-8 check, which covers the raw
        // line with its quotes and ending.
        if (!asciiOnly(line, used) && !IsValidUtf8(std::string(line, used))) {
            fault("a text that is not UTF-8");
            return false;
        }
        // columns_ is zero while header() reads the first row, so only later rows are held to its
        // field count.
        if (columns_ > 0 && fields_.size() != columns_) {
            fault(std::to_string(fields_.size()) + (fields_.size() == 1 ? " field" : " fields") + " where the header has " +
                  std::to_string(columns_));
            return false;
        }
        // "" becomes one quote, in place: the text only gets shorter.
        for (const uint32_t i : escaped_) {
            // The views point into buffer_, which this object owns and writes. For example, a
            // field read as a""b becomes a"b, three bytes long.
            char* const text = const_cast<char*>(fields_[i].data());
            size_t out = 0;
            for (size_t in = 0; in < fields_[i].size(); ++in, ++out) {
                text[out] = text[in];
                if (text[in] == '"')
                    ++in;
            }
            fields_[i] = std::string_view(text, out);
        }
        return true;
    }
}

namespace {
// Whether the header line `line` names `column` between semicolons, as a
// spreadsheet saves a table where the comma is the decimal point.
bool separatedBySemicolons(std::string_view line, std::string_view column)
{
    if (line.find(';') == std::string_view::npos)
        return false;
    // at <= size also tests the empty field after a trailing semicolon. For example, in
    // "fdc_id";"description" the first field loses its quotes and matches fdc_id.
    for (size_t at = 0; at <= line.size();) {
        const size_t end = std::min(line.find(';', at), line.size());
        std::string_view field = line.substr(at, end - at);
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
            field = field.substr(1, field.size() - 2);
        if (field == column)
            return true;
        at = end + 1;
    }
    return false;
}
}

bool CsvTable::header(const std::vector<std::string_view>& columns, std::vector<size_t>& at)
{
    // The header line as it came, for a table whose fields are not separated by commas.
    if (!fill())
        return false;
    // fill() runs before next() so the raw header, past any byte order mark, can be kept as
    // `first`. It is cut at the first line ending or at maxLine_ bytes.
    const std::string_view read(buffer_.data() + begin_, end_ - begin_);
    const std::string first(read.substr(0, std::min(read.find_first_of("\r\n"), maxLine_)));
    const auto bySemicolons = [&] {
        if (columns.empty() || !separatedBySemicolons(first, columns.front()))
            return false;
        problem_ = shown_ + ", row 1: the fields are separated by \";\", as a spreadsheet saves a table where the "
                            "comma is the decimal point, not by \",\" as the USDA gives them: use the table as "
                            "downloaded, or save it again with \",\" between the fields and \".\" as the decimal point";
        return true;
    };
    // A header that does not parse is reported as semicolon-separated when its first wanted column
    // sits between semicolons. Otherwise it keeps next()'s fault, or is called empty.
    if (!next()) {
        if (!bySemicolons() && problem_.empty())
            problem_ = shown_ + " is empty: it has no header";
        return false;
    }
    columns_ = fields_.size();
    at.clear();
    for (const std::string_view column : columns) {
        const auto found = std::find(fields_.begin(), fields_.end(), column);
        if (found == fields_.end()) {
            if (!bySemicolons())
                fault("the header has no column " + Quoted(column) + ": it is not a FoodData Central table");
            return false;
        }
        at.push_back(static_cast<size_t>(found - fields_.begin()));
    }
    return true;
}

// from_chars into an unsigned type rejects any sign, and a value above 4294967295 fails as out of
// range. An empty text is refused explicitly.
bool parseId(std::string_view text, uint32_t& value)
{
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// A leading minus is accepted, but never a plus, and the whole text must be consumed.
bool parseInt(std::string_view text, int64_t& value)
{
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

bool parseAmount(std::string_view text, double& value)
{
    if (text.empty())
        return false;
    // from_chars reads "inf" and "nan" too: a number starts with a digit,
    // a sign or a point.
    const char first = text.front();
    if (!(first >= '0' && first <= '9') && first != '-' && first != '.')
        return false;
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // isfinite refuses "-inf" and "-nan", which pass the first-character check through their minus
    // sign.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

}

#include "binarystream.h"

#include <QSaveFile>
#include "atomicsave.h"
#include <algorithm>
#include <cstring>

BinaryStream::~BinaryStream()
{
    // A write stream dropped without Close() commits nothing: the old file stays.
    if (out_ && !closed_)
        out_->cancelWriting();
}

std::unique_ptr<BinaryStream> BinaryStream::forReading(std::unique_ptr<char[]> data, size_t length)
{
    std::unique_ptr<BinaryStream> s(new BinaryStream);
    s->in_ = std::move(data);
    s->inLength_ = length;
    return s;
}

std::unique_ptr<BinaryStream> BinaryStream::forWriting(std::unique_ptr<QSaveFile> file)
{
    std::unique_ptr<BinaryStream> s(new BinaryStream);
    s->out_ = std::move(file);
    s->block_.reserve(kWriteBlock);
    return s;
}

bool BinaryStream::EOF_() const { return pos_ >= Length(); }
bool BinaryStream::Error() const { return error_; }
size_t BinaryStream::Position() const { return pos_; }
size_t BinaryStream::Length() const { return out_ ? pos_ : inLength_; }

void BinaryStream::append(const char* bytes, size_t n)
{
    if (!out_ || closed_) {
        error_ = true;
        return;
    }
    pos_ += n;
    while (n > 0) {
        if (block_.size() == kWriteBlock) {
            fullBlocks_.push_back(std::move(block_));
            block_ = std::string();
            block_.reserve(kWriteBlock);
        }
        const size_t part = std::min(n, kWriteBlock - block_.size());
        block_.append(bytes, part);
        bytes += part;
        n -= part;
    }
}

void BinaryStream::WriteShort(int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    const char b[2] = {static_cast<char>(u >> 8 & 0xFF), static_cast<char>(u & 0xFF)};
    append(b, 2);
}

void BinaryStream::WriteDouble(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char b[8];
    for (int i = 7; i >= 0; --i, bits >>= 8)
        b[i] = static_cast<char>(bits & 0xFF);
    append(b, 8);
}

void BinaryStream::WritePString(const std::string& s)
{
    // A longer text would need a length byte that disagrees with the bytes after it.
    if (s.size() > 255) {
        error_ = true;
        return;
    }
    const char len = static_cast<char>(s.size());
    append(&len, 1);
    append(s.data(), s.size());
}

bool BinaryStream::Close()
{
    if (closed_)
        return !error_;
    closed_ = true;
    if (!out_)
        return true;
    // Any refused or failed write leaves the old file as it was.
    if (error_) {
        out_->cancelWriting();
        return false;
    }
    bool written = true;
    fullBlocks_.push_back(std::move(block_));
    for (const std::string& block : fullBlocks_)
        written = written && writeAtomicSave(*out_, block.data(), block.size());
    if (!written || !commitAtomicSave(*out_)) {
        error_ = true;
        return false;
    }
    return true;
}

#include "binarystream.h"

#include <QSaveFile>
#include <cstring>

BinaryStream::~BinaryStream()
{
    // A write stream dropped without Close() commits nothing: the old file stays.
    if (out_ && !closed_)
        out_->cancelWriting();
}

std::unique_ptr<BinaryStream> BinaryStream::forReading(std::string data)
{
    std::unique_ptr<BinaryStream> s(new BinaryStream);
    s->data_ = std::move(data);
    return s;
}

std::unique_ptr<BinaryStream> BinaryStream::forWriting(std::unique_ptr<QSaveFile> file)
{
    std::unique_ptr<BinaryStream> s(new BinaryStream);
    s->out_ = std::move(file);
    return s;
}

std::string BinaryStream::Read(size_t n)
{
    if (out_ || n > data_.size() - pos_) {
        error_ = true;
        pos_ = data_.size();
        return {};
    }
    std::string r = data_.substr(pos_, n);
    pos_ += n;
    return r;
}

int16_t BinaryStream::ReadShort()
{
    const std::string b = Read(2);
    if (b.size() != 2)
        return 0;
    const auto hi = static_cast<uint16_t>(static_cast<unsigned char>(b[0]));
    const auto lo = static_cast<uint16_t>(static_cast<unsigned char>(b[1]));
    return static_cast<int16_t>(static_cast<uint16_t>(hi << 8 | lo));
}

double BinaryStream::ReadDouble()
{
    const std::string b = Read(8);
    if (b.size() != 8)
        return 0;
    uint64_t bits = 0;
    for (char c : b)
        bits = bits << 8 | static_cast<unsigned char>(c);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string BinaryStream::ReadPString()
{
    const std::string len = Read(1);
    if (len.empty())
        return {};
    return Read(static_cast<unsigned char>(len[0]));
}

bool BinaryStream::EOF_() const { return pos_ >= data_.size(); }
bool BinaryStream::Error() const { return error_; }
size_t BinaryStream::Position() const { return pos_; }
size_t BinaryStream::Length() const { return data_.size(); }

void BinaryStream::Write(const std::string& bytes)
{
    if (!out_ || closed_) {
        error_ = true;
        return;
    }
    data_ += bytes;
    pos_ = data_.size();
}

void BinaryStream::WriteShort(int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    Write(std::string{static_cast<char>(u >> 8 & 0xFF), static_cast<char>(u & 0xFF)});
}

void BinaryStream::WriteDouble(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    std::string b(8, '\0');
    for (int i = 7; i >= 0; --i, bits >>= 8)
        b[static_cast<size_t>(i)] = static_cast<char>(bits & 0xFF);
    Write(b);
}

void BinaryStream::WritePString(const std::string& s)
{
    // A longer text would need a length byte that disagrees with the bytes after it.
    if (s.size() > 255) {
        error_ = true;
        return;
    }
    Write(std::string(1, static_cast<char>(s.size())) + s);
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
    const auto n = static_cast<qint64>(data_.size());
    if (out_->write(data_.data(), n) != n || !out_->commit()) {
        out_->cancelWriting();
        error_ = true;
        return false;
    }
    return true;
}

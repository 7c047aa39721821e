#include "binarystream.h"

#include <algorithm>
#include <cstring>
#include "atomicsave.h"

BinaryStream::~BinaryStream()
{
    // A write stream dropped without Close() commits nothing: the old file stays.
    if (out_ && !closed_)
        out_->cancel();
}

std::unique_ptr<BinaryStream> BinaryStream::forReading(std::unique_ptr<char[]> data, size_t length)
{
    std::unique_ptr<BinaryStream> s(new BinaryStream);
    s->in_ = std::move(data);
    s->inLength_ = length;
    return s;
}

std::unique_ptr<BinaryStream> BinaryStream::forWriting(std::unique_ptr<AtomicSave> file)
{
    std::unique_ptr<BinaryStream> s(new BinaryStream);
    s->out_ = std::move(file);
    return s;
}

void BinaryStream::grow(size_t n)
{
    // Doubling: the copies cost less than writing the file in pieces would.
    Reserve(std::max({outCapacity_ * 2, pos_ + n, size_t(4096)}));
}

void BinaryStream::Reserve(size_t n)
{
    if (!out_ || n <= outCapacity_)
        return;
    auto bigger = std::make_unique_for_overwrite<char[]>(n);
    if (pos_ > 0)
        std::memcpy(bigger.get(), outBuffer_.get(), pos_);
    outBuffer_ = std::move(bigger);
    outCapacity_ = n;
}

std::string BinaryStream::Failure() const
{
    return out_ ? out_->failure() : std::string();
}

bool BinaryStream::KeptNewCopy() const
{
    return out_ && out_->keptNewCopy();
}

std::string BinaryStream::Cancel()
{
    if (!out_ || closed_)
        return {};
    closed_ = true;
    error_ = true;
    return out_->cancel();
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
        out_->cancel();
        return false;
    }
    if (!out_->write(outBuffer_.get(), pos_) || !out_->commit()) {
        error_ = true;
        return false;
    }
    return true;
}

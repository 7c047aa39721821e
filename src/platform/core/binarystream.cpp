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
    s->length_ = length;
    return s;
}

std::unique_ptr<BinaryStream> BinaryStream::forReadingAsTaken(std::unique_ptr<Source> source, uint64_t size,
                                                              size_t firstPiece)
{
    std::unique_ptr<BinaryStream> s(new BinaryStream);
    s->source_ = std::move(source);
    s->fromSource_ = true;
    s->length_ = static_cast<size_t>(size);
    s->nextPiece_ = std::max<size_t>(firstPiece, 1);
    return s;
}

bool BinaryStream::readOn(size_t n)
{
    if (!source_ || sourceEnded_)
        return false;
    const size_t unread = inLength_ - pos_;
    if (n > capacity_ - pos_) {
        // A new piece: the unread bytes and what is asked for at least, else
        // as much as the file still holds and a byte more (which shows where
        // it ends), up to the piece's size. Each piece is twice the last, so
        // that a long file takes few of them.
        const size_t at = base_ + inLength_;
        const size_t expected = length_ > at ? length_ - at : 0;
        const size_t room = unread + std::max(n - unread, std::min(expected + 1, nextPiece_));
        auto piece = std::make_unique_for_overwrite<char[]>(room);
        if (unread > 0)
            std::memcpy(piece.get(), in_.get() + pos_, unread);
        if (in_) {
            taken_.push_back(std::move(in_));
            takenUsed_.push_back(pos_);
        }
        in_ = std::move(piece);
        capacity_ = room;
        base_ += pos_;
        pos_ = 0;
        inLength_ = unread;
        nextPiece_ = nextPiece_ > SIZE_MAX / 2 ? SIZE_MAX : nextPiece_ * 2;
    }
    while (inLength_ - pos_ < n) {
        const int64_t got = source_->read(in_.get() + inLength_, capacity_ - inLength_, readFailure_);
        if (got <= 0) {
            // What was read is all there is.
            sourceEnded_ = true;
            length_ = base_ + inLength_;
            return false;
        }
        inLength_ += static_cast<size_t>(got);
    }
    length_ = std::max(length_, base_ + inLength_);
    return true;
}

bool BinaryStream::ReadToEnd(uint64_t atMost)
{
    if (!source_)
        return readFailure_.empty();
    // What is left of each piece is taken as read, so that the next piece
    // holds only bytes not read yet.
    for (;;) {
        pos_ = inLength_;
        if (base_ + inLength_ > atMost) {
            readFailure_ = "it went on past " + std::to_string(atMost) + " bytes while it was read";
            sourceEnded_ = true;
            return false;
        }
        if (sourceEnded_ || !readOn(1))
            break;
    }
    pos_ = inLength_;
    return readFailure_.empty();
}

KnownContent BinaryStream::TakeRead()
{
    if (out_ || (fromSource_ && (!sourceEnded_ || !readFailure_.empty())))
        return nullptr;
    // The whole file in one piece, as most are: the piece itself.
    if (taken_.empty()) {
        const size_t size = base_ + inLength_;
        auto content = std::make_shared<const FileContent>(std::move(in_), size);
        inLength_ = pos_ = base_ = 0;
        return content;
    }
    size_t size = inLength_;
    for (const size_t used : takenUsed_)
        size += used;
    auto whole = std::make_unique_for_overwrite<char[]>(std::max<size_t>(size, 1));
    size_t at = 0;
    for (size_t i = 0; i < taken_.size(); ++i) {
        std::memcpy(whole.get() + at, taken_[i].get(), takenUsed_[i]);
        at += takenUsed_[i];
    }
    if (inLength_ > 0)
        std::memcpy(whole.get() + at, in_.get(), inLength_);
    return std::make_shared<const FileContent>(std::move(whole), size);
}

KnownContent BinaryStream::TakeWritten()
{
    if (!out_ || !closed_ || error_)
        return nullptr;
    // The buffer itself where it is about the file's size (room reserved for
    // it, as a save of a known file has); otherwise a copy of its own size,
    // so that what is kept is never twice the file.
    if (outBuffer_ && outCapacity_ - pos_ <= pos_ / 8) {
        outCapacity_ = 0;
        return std::make_shared<const FileContent>(std::move(outBuffer_), pos_);
    }
    auto bytes = std::make_unique_for_overwrite<char[]>(std::max<size_t>(pos_, 1));
    if (pos_ > 0)
        std::memcpy(bytes.get(), outBuffer_.get(), pos_);
    return std::make_shared<const FileContent>(std::move(bytes), pos_);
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
        return out_ ? !error_ : readFailure_.empty();
    closed_ = true;
    if (!out_) {
        std::string closing;
        if (source_ && !source_->close(closing))
            readFailure_ = readFailure_.empty() ? closing : readFailure_ + ", and " + closing;
        source_.reset();
        return readFailure_.empty();
    }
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

#pragma once
// Big-endian binary stream over a whole file. Reading loads the file, whole or
// as its reader takes its bytes, and keeps an end-of-data/error state that
// readers check; a read is whole only where it read as many bytes as the size
// its open saw and its close answered no error (a drive cut off mid-read ends
// it early with no error, and may say so only at the close). Writing builds
// the whole file in memory; Close() writes it at once to an atomic replace and
// reports failure. Either gives up the bytes of the whole file, what it held
// or was given (FileContent), for the caller to keep.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include "filecontent.h"

class AtomicSave;

class BinaryStream {
public:
    // Where a stream read as it is taken gets its bytes: read() puts up to n
    // of them at `into` and gives how many (0 at the end), or -1 with why in
    // `failure`, the system's reason; an end met before the size it was
    // opened with is a failure too. close() lets it go now: false, with why
    // in `failure`, where the close answered an error.
    class Source {
    public:
        virtual ~Source() = default;
        virtual int64_t read(char* into, size_t n, std::string& failure) = 0;
        virtual bool close(std::string& failure) = 0;
    };

    ~BinaryStream();

    // Reading. Past the end a read returns 0/empty and sets Error().
    // Inline: readers call these for every field of every record.
    int16_t ReadShort();
    double ReadDouble();
    std::string ReadPString();   // one length byte, then that many raw bytes
    // As ReadPString, the bytes left in the stream's buffer: valid while it lives.
    std::string_view ReadPStringView();
    // The next n bytes where they lie, or nullptr past the end (as any read),
    // for a reader that decodes a run of fields at once with ShortAt/DoubleAt.
    const unsigned char* ReadRaw(size_t n) { return take(n); }
    static int16_t ShortAt(const unsigned char* b) { return static_cast<int16_t>(static_cast<uint16_t>(b[0] << 8 | b[1])); }
    static double DoubleAt(const unsigned char* b);
    // The bytes not read yet, where they lie (none for a write stream), for a
    // reader that finds where a record of its own ends before taking it with
    // ReadRaw: at least `wanted` of them where the file holds that many.
    std::span<const unsigned char> Unread(size_t wanted = 0);
    bool EOF_() const { return Position() >= Length(); }   // no bytes left to read
    bool Error() const { return error_; }                  // a read ran past the end, or a write failed
    size_t Position() const { return base_ + pos_; }
    // The bytes of a read stream: for one read as it is taken, the file's size
    // as it was opened (more where more was read), what was read once its end
    // was met.
    size_t Length() const { return out_ ? pos_ : length_; }
    // Why a stream read as it is taken could not read on (the system's
    // reason, or that its read ended before the size its open saw), which ran
    // it out, or why its Close() failed; empty where nothing failed.
    const std::string& ReadFailure() const { return readFailure_; }
    // For a stream read as it is taken: reads the rest of the file, to its
    // end, for what it holds (the reader is done with it); false, with why in
    // ReadFailure(), where the read failed or the file goes on past
    // `atMost` bytes.
    bool ReadToEnd(uint64_t atMost);
    // What the file held: every byte of it, once all were read (a stream
    // read whole, or one read as it is taken to its end without a failure),
    // taken from the stream, which reads nothing more; nothing before.
    KnownContent TakeRead();

    // Writing. Inline: writers call these for every field of every record.
    void WriteShort(int32_t v);            // low 16 bits
    void WriteDouble(double v);            // bit-exact
    // Refuses (sets Error(), writes nothing) a text over 255 bytes.
    void WritePString(std::string_view s);
    // Room for the next n bytes, or nullptr (as any write that fails), for a
    // writer that encodes a run of fields at once with PutShort/PutDouble.
    char* WriteRaw(size_t n) { return room(n); }
    static void PutShort(char* b, int32_t v);
    static void PutDouble(char* b, double v);
    // Room for n bytes in all, made at once: a writer that knows the size of the
    // file saves the copies of a growing buffer.
    void Reserve(size_t n);

    // For a write stream: commits the new file over the old one; false on failure
    // (the old file is then untouched, unless the drive let it go: see
    // KeptNewCopy()). For a read stream: a file read as it is taken is closed
    // now, and false, with why in ReadFailure(), where its read failed or its
    // close answered an error: what was read may not be the file, and is
    // never to be taken for a damaged one. A stream read whole: true.
    bool Close();
    // Why a write stream's Close() failed, with the system's reason; empty
    // where the stream's own error (a refused write) failed it.
    std::string Failure() const;
    // Whether the failed Close() kept the new copy because the old file was
    // gone (see AtomicSave::keptNewCopy).
    bool KeptNewCopy() const;
    // For a write stream not closed yet: drops the save, the old file staying
    // as it was. Empty, or, where its new copy could not be removed, that it
    // could not, naming it (see AtomicSave::cancel).
    std::string Cancel();
    // For a write stream whose Close() succeeded: the bytes it wrote, the
    // file's content now, taken from the stream; nothing otherwise.
    KnownContent TakeWritten();

    // Streams are made by FolderItem.
    static std::unique_ptr<BinaryStream> forReading(std::unique_ptr<char[]> data, size_t length);
    // A stream that reads `source` as its reader takes the bytes, in pieces
    // that grow as it goes on: a reader that stops early (a damaged file) has
    // read little more than it took. `size`: the file's size, which bounds
    // what a reader may expect; the first piece is at most `firstPiece` bytes.
    static std::unique_ptr<BinaryStream> forReadingAsTaken(std::unique_ptr<Source> source, uint64_t size,
                                                           size_t firstPiece);
    static std::unique_ptr<BinaryStream> forWriting(std::unique_ptr<AtomicSave> file);

private:
    BinaryStream() = default;
    // The next n bytes, or nullptr after marking the overrun.
    const unsigned char* take(size_t n);
    // For a stream read as it is taken: reads on until at least n bytes are
    // unread in the buffer; false where the file ends (or fails) first.
    bool readOn(size_t n);
    // Room for the next n bytes written, or nullptr after marking the error.
    char* room(size_t n);
    void grow(size_t n);

    // Reading: the whole file, or, read as it is taken, the piece being read
    // (which starts `base_` bytes into the file); the pieces before it stay,
    // since what was taken from them may still be in use.
    std::unique_ptr<char[]> in_;
    size_t inLength_ = 0;
    size_t length_ = 0;
    size_t base_ = 0;
    size_t capacity_ = 0;   // of the piece being read
    std::unique_ptr<Source> source_;
    std::vector<std::unique_ptr<char[]>> taken_;
    size_t nextPiece_ = 0;
    bool sourceEnded_ = false;
    std::string readFailure_;
    bool fromSource_ = false;        // read as it is taken
    std::vector<size_t> takenUsed_;   // of each of taken_, the bytes of the file it holds
    // Writing: the bytes stay in memory until Close(); pos_ of them are written.
    std::unique_ptr<char[]> outBuffer_;
    size_t outCapacity_ = 0;
    size_t pos_ = 0;
    bool error_ = false;
    bool closed_ = false;
    std::unique_ptr<AtomicSave> out_;
};

inline const unsigned char* BinaryStream::take(size_t n)
{
    if (out_ || (n > inLength_ - pos_ && !readOn(n))) {
        error_ = true;
        if (!out_)
            pos_ = inLength_;
        return nullptr;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(in_.get()) + pos_;
    pos_ += n;
    return p;
}

inline std::span<const unsigned char> BinaryStream::Unread(size_t wanted)
{
    if (!out_ && wanted > inLength_ - pos_)
        readOn(wanted);
    if (out_ || !in_)
        return {};
    return {reinterpret_cast<const unsigned char*>(in_.get()) + pos_, inLength_ - pos_};
}

inline int16_t BinaryStream::ReadShort()
{
    const unsigned char* b = take(2);
    return b ? ShortAt(b) : 0;
}

inline double BinaryStream::ReadDouble()
{
    const unsigned char* b = take(8);
    return b ? DoubleAt(b) : 0;
}

inline double BinaryStream::DoubleAt(const unsigned char* b)
{
    uint64_t bits;
    std::memcpy(&bits, b, sizeof bits);
    if constexpr (std::endian::native == std::endian::little)
        bits = __builtin_bswap64(bits);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline char* BinaryStream::room(size_t n)
{
    if (!out_ || closed_) {
        error_ = true;
        return nullptr;
    }
    if (n > outCapacity_ - pos_)
        grow(n);
    char* p = outBuffer_.get() + pos_;
    pos_ += n;
    return p;
}

inline void BinaryStream::PutShort(char* b, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    b[0] = static_cast<char>(u >> 8 & 0xFF);
    b[1] = static_cast<char>(u & 0xFF);
}

inline void BinaryStream::PutDouble(char* b, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    if constexpr (std::endian::native == std::endian::little)
        bits = __builtin_bswap64(bits);
    std::memcpy(b, &bits, sizeof bits);
}

inline void BinaryStream::WriteShort(int32_t v)
{
    if (char* b = room(2))
        PutShort(b, v);
}

inline void BinaryStream::WriteDouble(double v)
{
    if (char* b = room(8))
        PutDouble(b, v);
}

inline void BinaryStream::WritePString(std::string_view s)
{
    // A longer text would need a length byte that disagrees with the bytes after it.
    if (s.size() > 255) {
        error_ = true;
        return;
    }
    if (char* b = room(1 + s.size())) {
        b[0] = static_cast<char>(s.size());
        if (!s.empty())
            std::memcpy(b + 1, s.data(), s.size());
    }
}

inline std::string BinaryStream::ReadPString()
{
    return std::string(ReadPStringView());
}

inline std::string_view BinaryStream::ReadPStringView()
{
    const unsigned char* len = take(1);
    if (!len)
        return {};
    const unsigned char* b = take(*len);
    if (!b)
        return {};
    return {reinterpret_cast<const char*>(b), *len};
}

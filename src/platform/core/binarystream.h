#pragma once
// Big-endian binary stream over a whole file. Reading loads the file and keeps an
// end-of-data/error state that readers check. Writing builds the whole file in
// memory; Close() writes it at once to an atomic replace and reports failure.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class AtomicSave;

class BinaryStream {
public:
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
    // ReadRaw.
    std::span<const unsigned char> Unread() const;
    bool EOF_() const { return pos_ >= Length(); }   // no bytes left to read
    bool Error() const { return error_; }            // a read ran past the end, or a write failed
    size_t Position() const { return pos_; }
    size_t Length() const { return out_ ? pos_ : inLength_; }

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
    // (the old file is then untouched). For a read stream: true.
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

    // Streams are made by FolderItem.
    static std::unique_ptr<BinaryStream> forReading(std::unique_ptr<char[]> data, size_t length);
    static std::unique_ptr<BinaryStream> forWriting(std::unique_ptr<AtomicSave> file);

private:
    BinaryStream() = default;
    // The next n bytes, or nullptr after marking the overrun.
    const unsigned char* take(size_t n);
    // Room for the next n bytes written, or nullptr after marking the error.
    char* room(size_t n);
    void grow(size_t n);

    // Reading: the whole file.
    std::unique_ptr<char[]> in_;
    size_t inLength_ = 0;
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
    if (out_ || n > inLength_ - pos_) {
        error_ = true;
        pos_ = Length();
        return nullptr;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(in_.get()) + pos_;
    pos_ += n;
    return p;
}

inline std::span<const unsigned char> BinaryStream::Unread() const
{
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

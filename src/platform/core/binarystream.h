#pragma once
// Big-endian binary stream over a whole file. Reading loads the file and keeps an
// end-of-data/error state that readers check. Writing goes to an atomic replace
// that is committed on Close(), which reports failure.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSaveFile;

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
    bool EOF_() const;           // no bytes left to read
    bool Error() const;          // a read ran past the end, or a write failed
    size_t Position() const;
    size_t Length() const;

    // Writing.
    void WriteShort(int32_t v);            // low 16 bits
    void WriteDouble(double v);            // bit-exact
    // Refuses (sets Error(), writes nothing) a text over 255 bytes.
    void WritePString(const std::string& s);

    // For a write stream: commits the new file over the old one; false on failure
    // (the old file is then untouched). For a read stream: true.
    bool Close();

    // Streams are made by FolderItem.
    static std::unique_ptr<BinaryStream> forReading(std::unique_ptr<char[]> data, size_t length);
    static std::unique_ptr<BinaryStream> forWriting(std::unique_ptr<QSaveFile> file);

private:
    BinaryStream() = default;
    // The next n bytes, or nullptr after marking the overrun.
    const unsigned char* take(size_t n);
    void append(const char* bytes, size_t n);

    // Reading: the whole file.
    std::unique_ptr<char[]> in_;
    size_t inLength_ = 0;
    // Writing: the bytes stay in memory until Close(), in blocks, since growing
    // one buffer would copy it each time it doubles.
    static constexpr size_t kWriteBlock = 16 * 1024;
    std::vector<std::string> fullBlocks_;
    std::string block_;
    size_t pos_ = 0;
    bool error_ = false;
    bool closed_ = false;
    std::unique_ptr<QSaveFile> out_;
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

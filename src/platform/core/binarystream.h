#pragma once
// Big-endian binary stream over a whole file. Reading loads the file and keeps an
// end-of-data/error state that readers check. Writing goes to an atomic replace
// that is committed on Close(), which reports failure.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSaveFile;

class BinaryStream {
public:
    ~BinaryStream();

    // Reading. Past the end a read returns 0/empty and sets Error().
    int16_t ReadShort();
    double ReadDouble();
    std::string ReadPString();   // one length byte, then that many raw bytes
    std::string Read(size_t n);
    bool EOF_() const;           // no bytes left to read
    bool Error() const;          // a read ran past the end, or a write failed
    size_t Position() const;
    size_t Length() const;

    // Writing.
    void WriteShort(int32_t v);            // low 16 bits
    void WriteDouble(double v);            // bit-exact
    // Refuses (sets Error(), writes nothing) a text over 255 bytes.
    void WritePString(const std::string& s);
    void Write(const std::string& bytes);

    // For a write stream: commits the new file over the old one; false on failure
    // (the old file is then untouched). For a read stream: true.
    bool Close();

    // Streams are made by FolderItem.
    static std::unique_ptr<BinaryStream> forReading(std::string data);
    static std::unique_ptr<BinaryStream> forWriting(std::unique_ptr<QSaveFile> file);

private:
    BinaryStream() = default;
    std::string data_;
    size_t pos_ = 0;
    bool error_ = false;
    bool closed_ = false;
    std::unique_ptr<QSaveFile> out_;
};

#pragma once
// What a file holds, known by its bytes alone: their count and a strong hash
// of them (BLAKE2b-256, the cheapest strong hash Qt gives; SHA-256 took 2.6
// times as long here). Two files with the same digest hold the same bytes,
// whatever their names, inode numbers or times say: a drive mounted again
// numbers its files anew, and some drives keep times in whole seconds.
#include <QCryptographicHash>
#include <array>
#include <cstddef>
#include <cstdint>

struct ContentDigest {
    uint64_t size = 0;
    std::array<unsigned char, 32> hash{};
    bool operator==(const ContentDigest&) const = default;
};

// The digest of bytes given in pieces, in their order.
class ContentHash {
public:
    ContentHash();
    void add(const char* data, size_t n);
    ContentDigest result() const;

private:
    QCryptographicHash hash_;
    uint64_t size_ = 0;
};

ContentDigest DigestOf(const char* data, size_t n);

/*
 * Hashes bytes with BLAKE2b-256 while counting them: ContentHash takes the bytes in pieces, in
 * order, and DigestOf is the case of a single piece.
 */
#include "contentdigest.h"

#include <algorithm>
#include <cstring>

ContentHash::ContentHash() : hash_(QCryptographicHash::Blake2b_256) {}

void ContentHash::add(const char* data, size_t n)
{
    // QByteArrayView counts in qsizetype: a very large piece goes in parts.
    for (size_t at = 0; at < n;) {
        // Each call hands Qt at most 2^30 bytes, which fits in a qsizetype: n = 3·2^30 + 5 goes in
        // as four parts, the last of them 5 bytes.
        const size_t part = std::min<size_t>(n - at, size_t{1} << 30);
        hash_.addData(QByteArrayView(data + at, static_cast<qsizetype>(part)));
        at += part;
    }
    size_ += n;
}

ContentDigest ContentHash::result() const
{
    ContentDigest digest;
    digest.size = size_;
    const QByteArrayView bytes = hash_.resultView();
    std::memcpy(digest.hash.data(), bytes.data(), std::min<size_t>(digest.hash.size(), static_cast<size_t>(bytes.size())));
    return digest;
}

ContentDigest DigestOf(const char* data, size_t n)
{
    ContentHash hash;
    hash.add(data, n);
    return hash.result();
}

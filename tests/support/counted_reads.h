#pragma once
// The bytes the reads of data files take through read(2) while one of these
// lives; given `failAfter`, the reads fail with EIO once that many were read,
// as a drive whose server goes away in the middle of a file.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <unistd.h>
#include "platform/core/folderitem.h"

class CountedReads {
public:
    explicit CountedReads(uint64_t failAfter = UINT64_MAX)
    {
        read_ = 0;
        failAfter_ = failAfter;
        FolderItem::SetReadCall(&counted);
    }
    ~CountedReads() { FolderItem::SetReadCall(nullptr); }
    CountedReads(const CountedReads&) = delete;
    CountedReads& operator=(const CountedReads&) = delete;
    uint64_t bytes() const { return read_; }

private:
    static ssize_t counted(int fd, void* into, size_t n)
    {
        if (read_ >= failAfter_) {
            errno = EIO;
            return -1;
        }
        const ssize_t got = ::read(fd, into, std::min<uint64_t>(n, failAfter_ - read_));
        if (got > 0)
            read_ += static_cast<uint64_t>(got);
        return got;
    }
    static inline uint64_t read_ = 0, failAfter_ = UINT64_MAX;
};

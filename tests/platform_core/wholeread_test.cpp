#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/core/binarystream.h"
#include "platform/core/folderitem.h"
#include "drive_folder.h"

namespace {
// A file of 361 bytes, each its own.
QByteArray fileBytes()
{
    QByteArray data(361, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 13 % 251);
    return data;
}

void makeFile(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(fileBytes()), 361);
}

// The reads of data files end (0 bytes, no error) once `cutAt` bytes were
// read, as a drive cut off answers, while one lives.
class CutReads {
public:
    explicit CutReads(uint64_t cutAt)
    {
        again();
        cutAt_ = cutAt;
        FolderItem::SetReadCall([](int fd, void* into, size_t n) -> ssize_t {
            const ssize_t got = ::read(fd, into, std::min<uint64_t>(n, cutAt_ - read_));
            if (got > 0)
                read_ += static_cast<uint64_t>(got);
            return got;
        });
    }
    ~CutReads() { FolderItem::SetReadCall(nullptr); }
    // The next read cut as the first was.
    void again() { read_ = 0; }
    CutReads(const CutReads&) = delete;
    CutReads& operator=(const CutReads&) = delete;

private:
    static inline uint64_t read_ = 0, cutAt_ = 0;
};

// What a read of `file` gave, whole or as it is taken: the bytes, or why not
// (for a stream read as it is taken, what its Close() said), and what the
// open of a whole read answered.
struct Outcome {
    bool read = false;
    std::string why;
    FolderItem::OpenAnswer answer{-1, true, true};
};

Outcome readWhole(const FolderItem& file)
{
    Outcome out;
    const auto in = file.OpenAsBinaryFile(false, FolderItem::ReadLimit{1000, "month"}, nullptr, &out.why, &out.answer);
    if (in) {
        const unsigned char* bytes = in->ReadRaw(361);
        out.read = bytes && in->EOF_() && std::memcmp(bytes, fileBytes().constData(), 361) == 0 && in->Close();
    }
    return out;
}

Outcome readAsTaken(const FolderItem& file)
{
    Outcome out;
    const auto in = file.OpenAsBinaryFile(false, FolderItem::ReadLimit{1000, "month", true}, nullptr, &out.why);
    if (!in)
        return out;
    const unsigned char* bytes = in->ReadRaw(361);
    const bool taken = bytes && std::memcmp(bytes, fileBytes().constData(), 361) == 0;
    // Nothing is said before the close, where only a close failed.
    const std::string before = in->ReadFailure();
    out.read = in->Close() && taken;
    EXPECT_EQ(in->Close(), out.read) << "a second close says the same";
    out.why = in->ReadFailure();
    EXPECT_TRUE(before.empty() || before == out.why.substr(0, before.size())) << before;
    return out;
}
}

// A read cut short (its read ends, with no error, before the size its open
// saw) is a read that failed, whole or as it is taken, and says so; never a
// file that is not there, and never a stream whose close says it was whole.
// A copy of such a file commits nothing.
TEST(WholeRead, AReadCutShortFailsAndSaysWhereItEnded)
{
    QTemporaryDir tmp;
    makeFile(tmp.path() + "/month");
    const FolderItem file(tmp.path() + "/month");
    for (const uint64_t cutAt : {uint64_t{0}, uint64_t{100}, uint64_t{360}}) {
        SCOPED_TRACE(cutAt);
        CutReads cut(cutAt);
        const std::string why = "its read ended after " + std::to_string(cutAt) + " of its 361 bytes";
        const Outcome whole = readWhole(file);
        EXPECT_FALSE(whole.read);
        EXPECT_EQ(whole.why, why);
        EXPECT_EQ(whole.answer.error, 0);
        EXPECT_FALSE(whole.answer.notThere);
        EXPECT_FALSE(whole.answer.folder);
        cut.again();
        const Outcome taken = readAsTaken(file);
        EXPECT_FALSE(taken.read);
        EXPECT_EQ(taken.why, why);
        cut.again();
        std::string failure;
        EXPECT_FALSE(file.CopyFileTo(FolderItem(tmp.path() + "/copy"), &failure));
        EXPECT_EQ(failure, "it could not be read (" + why + ")");
        EXPECT_FALSE(QFile::exists(tmp.path() + "/copy"));
    }
    // The whole file, read to its end.
    CutReads none(361);
    EXPECT_TRUE(readWhole(file).read);
    none.again();
    const Outcome taken = readAsTaken(file);
    EXPECT_TRUE(taken.read);
    EXPECT_EQ(taken.why, "");
}

namespace {
using TestSupport::FuseMount;
// A folder shown through the tests' own FUSE drive, whose faults a test switches on.
using ReadOnADrive = TestSupport::DriveFolder;
}

// As drives were seen to fail: sshfs, its connection cut, answers end-of-file
// at once while the size says 361 bytes, and says ENOTCONN only at the close;
// other drives answer an open or a read with EIO. Each read, whole or as it
// is taken, and each copy fails with the system's words, and none finds the
// file not there.
TEST_F(ReadOnADrive, AReadIsWholeOnlyWhereItReadTheWholeFileAndClosedCleanly)
{
    MOUNTED_OR_SKIP();
    const std::string cut = "its read ended after 0 of its 361 bytes";
    const std::string closing = std::string("closing it failed (") + std::strerror(ENOTCONN) + ")";
    const struct {
        const char* faults;
        std::string why;
        int error;
    } cases[] = {
        {"", "", 0},
        {"cut-reads", cut, 0},
        {"close-fails", closing, ENOTCONN},
        {"cut-reads close-fails", cut + ", and " + closing, ENOTCONN},
        {"read-eio", std::strerror(EIO), EIO},
        {"open-eio", std::strerror(EIO), EIO},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults);
        // A file of its own for each: a read cut short leaves the drive's
        // size of the file it read at what was read.
        const QString name = "/month" + QString::number(++n);
        makeFile(data + name);
        const FolderItem file(point + name);
        ASSERT_TRUE(drive->setFaults(c.faults));
        const Outcome whole = readWhole(file);
        const Outcome taken = readAsTaken(file);
        const QString copy = tmp.path() + "/copy" + QString::number(n);
        std::string copyFailure;
        const bool copied = file.CopyFileTo(FolderItem(copy), &copyFailure);
        ASSERT_TRUE(drive->setFaults(""));
        EXPECT_EQ(whole.read, c.why.empty());
        EXPECT_EQ(whole.why, c.why);
        EXPECT_EQ(whole.answer.error, c.error);
        EXPECT_FALSE(whole.answer.notThere);
        EXPECT_EQ(taken.read, c.why.empty());
        EXPECT_EQ(taken.why, c.why);
        // A copy (a damaged file kept aside) is made only of a whole read.
        EXPECT_EQ(copied, c.why.empty());
        EXPECT_EQ(copyFailure, c.why.empty() ? "" : "it could not be read (" + c.why + ")");
        EXPECT_EQ(QFile::exists(copy), c.why.empty());
        // Read again with the drive back, the file is whole.
        EXPECT_TRUE(readWhole(file).read);
    }
}

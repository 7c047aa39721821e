/*
 * Tests a binary stream that writes big-endian shorts, doubles and length-prefixed texts to a file
 * through FolderItem and reads them back. A written file changes on disk only when Close succeeds:
 * an overlong text, a stream dropped without Close, or a commit cut short by the file size limit
 * each leave the old bytes and no extra entry in the folder. Reads past the end give zero and set
 * both Error and EOF_. Each StreamFile test gets a fresh temporary folder with a "data" child, and
 * helpers to read what is on disk or to write an old file first.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <sys/resource.h>

#include "platform/core/binarystream.h"
#include "platform/core/folderitem.h"

namespace {
// Compares doubles by their bits, so -0.0 differs from 0.0 and a NaN matches itself only with the
// same payload, which == cannot tell.
uint64_t bitsOf(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

class StreamFile : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // Members are made in declaration order, so tmp exists before its path is taken here.
    FolderItemPtr dir = FolderItem::FromPath(tmp.path());
    FolderItemPtr file = dir->Child("data");

    std::string bytesOnDisk() const
    {
        // Gives "<missing>" when the file cannot be opened, a value no test expects as content.
        QFile f(file->NativePath());
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        const QByteArray b = f.readAll();
        return std::string(b.constData(), static_cast<size_t>(b.size()));
    }
    void writeOld()
    {
        // The three bytes "old" are what the failure tests check survive a save that does not
        // commit.
        QFile f(file->NativePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write("old"), 3);
    }
};

// A read stream over bytes in memory, as FolderItem makes one over a file.
std::unique_ptr<BinaryStream> streamOf(const std::string& bytes)
{
    // The stream owns its buffer, so the bytes are copied into one it can take.
    auto data = std::make_unique<char[]>(bytes.size());
    std::memcpy(data.get(), bytes.data(), bytes.size());
    return BinaryStream::forReading(std::move(data), bytes.size());
}
}

TEST_F(StreamFile, BigEndianBytes)
{
    auto s = file->CreateBinaryFile("KAVO");
    ASSERT_TRUE(s);
    s->WriteShort(258);
    s->WriteShort(-2);
    s->WriteShort(70000);   // low 16 bits: 0x1170
    s->WriteDouble(1.0);
    s->WritePString("ab");
    s->WritePString("");
    ASSERT_TRUE(s->Close());
    // The 18 bytes are 6 for three shorts, 8 for 1.0 (0x3FF0 then zeros), 3 for "ab" with its
    // length byte 2, and 1 for the empty text's length byte 0; the count is given because the
    // bytes hold zeros.
    EXPECT_EQ(bytesOnDisk(), std::string("\x01\x02\xFF\xFE\x11\x70"
                                         "\x3F\xF0\0\0\0\0\0\0"
                                         "\x02"
                                         "ab\0",
                                         18));
}

TEST_F(StreamFile, RoundTripKeepsEveryBit)
{
    const int32_t shorts[] = {0, 1, -1, 32767, -32768, 65535, 40000};
    // Read back as signed 16 bits: 65535 is 0xFFFF, so -1, and 40000 is 0x9C40, so 40000 - 65536 =
    // -25536.
    const int16_t shortsBack[] = {0, 1, -1, 32767, -32768, -1, -25536};
    double nanPayload;
    // A quiet NaN with payload bits, to show the payload survives the round trip.
    const uint64_t payloadBits = 0x7FF8000000012345ULL;
    std::memcpy(&nanPayload, &payloadBits, sizeof nanPayload);
    const double doubles[] = {0.1, -0.0, 0.0, nanPayload, -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(), 0.66};
    // Length 255 is the most a length byte holds; zero, 0xFF, carriage return and a non-UTF-8 byte
    // pass unchanged.
    const std::string texts[] = {"", "abc", std::string(255, 'x'), std::string("a\0\xFF\r", 4), "caf\x8E"};

    auto w = file->CreateBinaryFile("KAVO");
    ASSERT_TRUE(w);
    for (int32_t v : shorts) w->WriteShort(v);
    for (double v : doubles) w->WriteDouble(v);
    for (const auto& t : texts) w->WritePString(t);
    ASSERT_FALSE(w->Error());
    ASSERT_TRUE(w->Close());

    auto r = file->OpenAsBinaryFile(false);
    ASSERT_TRUE(r);
    for (int16_t v : shortsBack) EXPECT_EQ(r->ReadShort(), v);
    for (double v : doubles) EXPECT_EQ(bitsOf(r->ReadDouble()), bitsOf(v));
    for (const auto& t : texts) EXPECT_EQ(r->ReadPString(), t);
    EXPECT_TRUE(r->EOF_());
    EXPECT_FALSE(r->Error());
    EXPECT_EQ(r->Position(), r->Length());
}

TEST(BinaryStream, ReadingPastTheEndGivesZeroAndError)
{
    // The number picks the read; seven bytes are one short of a double, and "\x05ab" promises five
    // bytes but has two.
    const struct { std::string data; int what; } cases[] = {
        {"\x01", 0},                       // short
        {std::string(7, '\x40'), 1},       // double
        {"", 2},                           // length byte missing
        {"\x05" "ab", 2},                  // text shorter than its length byte
    };
    for (const auto& c : cases) {
        auto s = streamOf(c.data);
        switch (c.what) {
        case 0: EXPECT_EQ(s->ReadShort(), 0); break;
        case 1: EXPECT_EQ(s->ReadDouble(), 0.0); break;
        case 2: EXPECT_EQ(s->ReadPString(), ""); break;
        }
        EXPECT_TRUE(s->Error()) << c.what;
        EXPECT_TRUE(s->EOF_()) << c.what;
        EXPECT_EQ(s->ReadShort(), 0);   // stays at the end
    }
    // Two bytes read exactly reach EOF_ without Error.
    auto ok = streamOf(std::string("\x00\x07", 2));
    EXPECT_FALSE(ok->EOF_());
    EXPECT_EQ(ok->ReadShort(), 7);
    EXPECT_TRUE(ok->EOF_());
    EXPECT_FALSE(ok->Error());
}

TEST_F(StreamFile, OverlongTextIsRefusedAndTheOldFileKept)
{
    writeOld();
    auto s = file->CreateBinaryFile("KAVO");
    ASSERT_TRUE(s);
    s->WriteShort(1);
    // A length of 256 cannot fit in the length byte.
    s->WritePString(std::string(256, 'x'));
    EXPECT_TRUE(s->Error());
    EXPECT_EQ(s->Length(), 2u);   // nothing of the text was written
    EXPECT_FALSE(s->Close());
    EXPECT_EQ(bytesOnDisk(), "old");
}

TEST_F(StreamFile, StreamDroppedWithoutCloseCommitsNothing)
{
    writeOld();
    {
        auto s = file->CreateBinaryFile("KAVO");
        ASSERT_TRUE(s);
        s->WritePString("new");
    }
    EXPECT_EQ(bytesOnDisk(), "old");
    EXPECT_EQ(dir->Count(), 1);   // no temporary file left behind
}

TEST_F(StreamFile, FailedCommitKeepsTheOldFile)
{
    // A file size limit holds even for root: the new file cannot be written out.
    writeOld();
    auto s = file->CreateBinaryFile("KAVO");
    ASSERT_TRUE(s);
    for (int i = 0; i < 8 * 1024; ++i)   // 64 KiB
        s->WriteDouble(1.0);

    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ is ignored so that passing the limit makes the write fail instead of ending the
    // process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool closed = s->Close();
    // The limit and the handler come back before any expectation, so a failure here does not carry
    // them into later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(closed);
    EXPECT_EQ(bytesOnDisk(), "old");
    EXPECT_EQ(dir->Count(), 1);
}

// The new file takes the old one's permissions; a first file those of any new file.
TEST_F(StreamFile, SaveKeepsThePermissionsOfTheOldFile)
{
    const auto save = [this] {
        auto s = file->CreateBinaryFile("KAVO");
        ASSERT_TRUE(s);
        s->WriteShort(1);
        ASSERT_TRUE(s->Close());
    };
    const auto modeOf = [this] { return QFile::permissions(file->NativePath()); };
    save();
    // A newly made file shows the permissions any new file gets, which the first save must match.
    QFile probe(dir->Child("probe")->NativePath());
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    EXPECT_EQ(modeOf(), probe.permissions());

    using P = QFileDevice;
    const QFileDevice::Permissions kept[] = {
        P::ReadOwner | P::WriteOwner,
        P::ReadOwner | P::WriteOwner | P::ReadGroup,
        P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadGroup | P::ReadOther | P::WriteOther,
    };
    for (const auto& permissions : kept) {
        // The user running the test keeps read and write, so the save and bytesOnDisk can still
        // reach the file.
        ASSERT_TRUE(QFile::setPermissions(file->NativePath(), permissions | P::ReadUser | P::WriteUser));
        const QFileDevice::Permissions before = modeOf();
        save();
        EXPECT_EQ(modeOf(), before);
        // The save writes the short 1, big-endian 0x00 0x01.
        EXPECT_EQ(bytesOnDisk(), std::string("\0\1", 2));
    }
}

TEST_F(StreamFile, NoStreamWhereNoFileCanBe)
{
    writeOld();
    // Parent is a regular file; target is a folder; the file is missing.
    EXPECT_EQ(file->Child("x")->CreateBinaryFile("KAVO"), nullptr);
    ASSERT_TRUE(dir->Child("folder")->CreateAsFolder());
    EXPECT_EQ(dir->Child("folder")->CreateBinaryFile("KAVO"), nullptr);
    EXPECT_EQ(dir->Child("folder")->OpenAsBinaryFile(false), nullptr);
    EXPECT_EQ(dir->Child("missing")->OpenAsBinaryFile(false), nullptr);
    EXPECT_EQ(bytesOnDisk(), "old");
}

TEST_F(StreamFile, ReadOnlyFileOpensForReading)
{
    writeOld();
    ASSERT_TRUE(QFile::setPermissions(file->NativePath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    auto r = file->OpenAsBinaryFile(false);
    ASSERT_TRUE(r);
    // The first two bytes of "old", read big-endian.
    EXPECT_EQ(r->ReadShort(), 'o' << 8 | 'l');
    r->WriteShort(1);   // a read stream takes no writes
    EXPECT_TRUE(r->Error());
}

// Texts made in one block: each reads and behaves as a text of its own, copies
// outlive the batch and each other, and the block goes with its last text.
#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>
#include "common/sharedtext.h"

namespace {

TEST(TextBatchTest, TextsReadAsMadeAndActAsAnyOther)
{
    const std::vector<std::string> cases = {
        "g", "cup", std::string("nul\0inside", 10), "\xFF\x80 Mac Roman \xA5", std::string(254, 'w'),
        std::string(255, 'x'), std::string(256, 'y'), std::string(300, 'z'), "",
    };
    std::vector<SharedText> made(cases.size());
    made.back() = "replaced by the empty text";
    TextBatch batch;
    for (size_t i = 0; i < cases.size(); ++i)
        batch.add(made[i], cases[i]);
    batch.make();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].size());
        const SharedText& t = made[i];
        EXPECT_EQ(t.size(), cases[i].size());
        EXPECT_EQ(t.str(), cases[i]);
        EXPECT_EQ(t.c_str()[t.size()], '\0');
        EXPECT_EQ(t.empty(), cases[i].empty());
        EXPECT_EQ(t, SharedText(cases[i]));   // equal to the same text made alone
        SharedText copy = t;
        EXPECT_EQ(copy.data(), t.data());
        copy = "other";
        EXPECT_EQ(t.str(), cases[i]);
    }
}

TEST(TextBatchTest, CopiesOutliveTheBatchAndEachOther)
{
    SharedText kept;
    std::vector<SharedText> dropped(50);
    {
        TextBatch batch;
        std::vector<std::string> sources;   // the bytes go once made
        for (int i = 0; i < 50; ++i)
            sources.push_back("Logged food number " + std::to_string(i));
        for (int i = 0; i < 50; ++i)
            batch.add(dropped[static_cast<size_t>(i)], sources[static_cast<size_t>(i)]);
        batch.make();
        kept = dropped[37];
    }
    dropped.clear();   // every other holder of the block goes first
    EXPECT_EQ(kept, "Logged food number 37");
    SharedText again = kept;
    kept.clear();
    EXPECT_EQ(again.str(), "Logged food number 37");
    again = again;
    EXPECT_EQ(again.str(), "Logged food number 37");
}

TEST(TextBatchTest, ClearForgetsWhatWasAdded)
{
    SharedText target("before");
    TextBatch batch;
    batch.add(target, "never made");
    batch.clear();
    batch.make();
    EXPECT_EQ(target, "before");
}

TEST(TextBatchTest, ManyTextsSpanSeveralBlocks)
{
    // More than one block can hold: each text keeps its own bytes.
    const size_t n = 70000;
    std::vector<SharedText> made(n);
    std::vector<std::string> sources(n);
    TextBatch batch;
    for (size_t i = 0; i < n; ++i) {
        sources[i] = std::to_string(i) + std::string(250 - std::to_string(i).size(), static_cast<char>('a' + i % 26));
        batch.add(made[i], sources[i]);
    }
    batch.make();
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(made[i].view(), sources[i]) << i;
}

#ifndef __SANITIZE_ADDRESS__   // the sanitizer's heap is not malloc's; it reports leaks itself
TEST(TextBatchTest, TheBlockGoesWithItsLastText)
{
    auto inUse = [] { return mallinfo2().uordblks; };
    std::vector<SharedText> made(2000);
    const std::string text(200, 'n');
    const size_t before = inUse();
    {
        TextBatch batch;
        for (SharedText& t : made)
            batch.add(t, text);
        batch.make();
    }
    const size_t blockBytes = 2000 * 200;
    EXPECT_GE(inUse(), before + blockBytes);
    SharedText last = made[1234];
    made.clear();
    EXPECT_GE(inUse(), before + blockBytes);   // one text keeps the whole block
    last.clear();
    EXPECT_LT(inUse(), before + blockBytes / 10);
}
#endif

}

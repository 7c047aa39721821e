/*
 * Checks the seam behind MsgBox, Beep, Random and Keyboard::OptionKey. A recorder collects
 * messages and beeps and serves queued random numbers and the option key. Installed handlers take
 * each call instead. Reset brings back the default behaviour.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/dialogs.h"
#include "seam_recorder.h"

TEST(Seam, RecorderCollectsAndServes)
{
    Seam::Recorder& rec = Seam::Record();
    // Served front first, one per InRange call.
    rec.randoms = {7, 3};
    rec.option = true;
    MsgBox("first\rsecond");
    MsgBox("third");
    Beep();
    Beep();
    Random r;
    EXPECT_EQ(r.InRange(1, 10), 7);
    EXPECT_EQ(r.InRange(1, 10), 3);
    EXPECT_EQ(r.InRange(4, 10), 4);   // queue empty: the low bound
    EXPECT_TRUE(Keyboard::OptionKey());
    EXPECT_EQ(rec.messages, (std::vector<std::string>{"first\rsecond", "third"}));
    EXPECT_EQ(rec.beeps, 2);

    // A second Record() starts clean.
    EXPECT_TRUE(Seam::Record().messages.empty());
    Seam::Reset();
    EXPECT_FALSE(Keyboard::OptionKey());
}

TEST(Seam, InstalledHandlersAndReset)
{
    std::string shown;
    Seam::SetMsgBoxHandler([&](const std::string& t) { shown = t; });
    Seam::SetOptionKeyHandler([] { return true; });
    Seam::SetRandomHandler([](int, int high) { return high; });
    MsgBox("hello");
    EXPECT_EQ(shown, "hello");
    EXPECT_TRUE(Keyboard::OptionKey());
    EXPECT_EQ(Random().InRange(10, 2), 10);   // bounds given in either order
    Seam::Reset();
    EXPECT_FALSE(Keyboard::OptionKey());
}

TEST(Random, DefaultIsInclusive)
{
    // Reset first, so no queue or handler from an earlier test decides these draws.
    Seam::Reset();
    Random r;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.InRange(1, 3);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        seen.insert(v);
    }
    // With 2000 draws all three values should appear, which shows both bounds are reachable.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(r.InRange(5, 5), 5);
}

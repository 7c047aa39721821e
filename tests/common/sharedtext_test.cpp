// Shared texts: copies share one buffer, assignment replaces only the variable,
// bytes stay exact; the pool hands out one buffer per distinct text.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "common/sharedtext.h"

namespace {

TEST(SharedTextTest, CopiesShareAndAssignmentReplacesOnlyTheVariable)
{
    SharedText a("Oatmeal, rolled, cooked with water");
    SharedText b = a;
    EXPECT_EQ(a.data(), b.data());
    b = "Rice";
    EXPECT_EQ(a, "Oatmeal, rolled, cooked with water");
    EXPECT_EQ(b, "Rice");
    a = a;   // the last holder assigning itself keeps its text
    EXPECT_EQ(a.str(), "Oatmeal, rolled, cooked with water");
    SharedText moved = std::move(a);
    EXPECT_EQ(moved, "Oatmeal, rolled, cooked with water");
    EXPECT_TRUE(a.empty());
}

TEST(SharedTextTest, BytesStayExact)
{
    const std::vector<std::string> cases = {
        "", "g", std::string("nul\0inside", 10), "\xFF\x80 Mac Roman \xA5", std::string(255, 'x'), std::string(300, 'y'),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        const SharedText t(bytes);
        EXPECT_EQ(t.size(), bytes.size());
        EXPECT_EQ(t.str(), bytes);
        EXPECT_EQ(std::string(t), bytes);
        EXPECT_EQ(t.c_str()[t.size()], '\0');
        EXPECT_EQ(t.empty(), bytes.empty());
    }
}

TEST(SharedTextTest, ReadsAsAString)
{
    const SharedText cup("cup"), half("1/2");
    std::string t = "1 ";
    t += half;
    EXPECT_EQ(t + " " + cup, "1 1/2 cup");
    EXPECT_EQ(cup + "s", "cups");
    EXPECT_EQ("a " + cup, "a cup");
    EXPECT_TRUE(cup == std::string("cup") && cup != "cups" && cup < std::string("cups") && half < cup && !(cup < cup));
    const std::string& held = cup;   // a copy bound to the reference
    EXPECT_EQ(held, "cup");
    EXPECT_EQ(true ? cup : std::string("x"), "cup");
}

TEST(TextPoolTest, EqualTextsShareOneBufferAcrossGrowth)
{
    TextPool pool;
    std::vector<SharedText> first;
    for (int i = 0; i < 5000; ++i)   // grows several times
        first.push_back(pool.get("food " + std::to_string(i)));
    for (int i = 0; i < 5000; ++i) {
        const SharedText again = pool.get("food " + std::to_string(i));
        ASSERT_EQ(again.data(), first[static_cast<size_t>(i)].data()) << i;
        ASSERT_EQ(pool.share("food " + std::to_string(i)).data(), again.data()) << i;
    }
    EXPECT_TRUE(pool.get("").empty());
}

TEST(TextPoolTest, ShareTakesOnlyWhatWasAdded)
{
    TextPool pool;
    const SharedText listed = pool.get("Apple");
    const SharedText other = pool.share("Pear");
    EXPECT_EQ(other, "Pear");
    EXPECT_NE(pool.share("Pear").data(), other.data());   // not added
    EXPECT_EQ(pool.share("Apple").data(), listed.data());
    // Texts that agree in their first and last bytes and length stay apart.
    const SharedText a = pool.get("Chicken breast, grilled, no skin");
    const SharedText b = pool.get("Chicken breast, roasted, no skin");
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.share("Chicken breast, roasted, no skin").data(), b.data());
}

}

#pragma once
// A test that only root can run marks itself before it skips, so that where skips
// fail (KAVORA_NO_SKIPS=1) the failure asks for root rather than for packages.
#include <gtest/gtest.h>

#include <cstring>

inline constexpr char kNeedsRootProperty[] = "needs_root";

inline void markNeedsRoot() { ::testing::Test::RecordProperty(kNeedsRootProperty, "1"); }

inline bool markedNeedsRoot(const ::testing::TestResult& result)
{
    for (int i = 0; i < result.test_property_count(); ++i)
        if (std::strcmp(result.GetTestProperty(i).key(), kNeedsRootProperty) == 0)
            return true;
    return false;
}

#pragma once
// A test that only root can run marks itself before it skips, so that where skips
// fail (KAVORA_NO_SKIPS=1) the failure asks for root rather than for packages.
// A test that needs what a machine may lack by its own choice (a container
// without /dev/fuse, a person who may not mount) marks its skip excused there,
// and skips failing pass it; where it should run, it fails as any other.
#include <gtest/gtest.h>

#include <cstring>

inline constexpr char kNeedsRootProperty[] = "needs_root";
inline constexpr char kSkipExcusedProperty[] = "skip_excused";

inline void markNeedsRoot() { ::testing::Test::RecordProperty(kNeedsRootProperty, "1"); }
inline void markSkipExcused() { ::testing::Test::RecordProperty(kSkipExcusedProperty, "1"); }

inline bool markedWith(const ::testing::TestResult& result, const char* property)
{
    for (int i = 0; i < result.test_property_count(); ++i)
        if (std::strcmp(result.GetTestProperty(i).key(), property) == 0)
            return true;
    return false;
}

inline bool markedNeedsRoot(const ::testing::TestResult& result) { return markedWith(result, kNeedsRootProperty); }
inline bool markedSkipExcused(const ::testing::TestResult& result) { return markedWith(result, kSkipExcusedProperty); }

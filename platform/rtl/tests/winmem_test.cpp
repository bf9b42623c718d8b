/*
 * Follows a memory block from allocation to release, and checks that the fault hook fails just the
 * requested number of allocations.
 */
#include "winmem.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(GlobalMemory, BlocksAreZeroedSizedAndFreed)
{
    // Only the difference counts, as other blocks may be live.
    std::size_t before = GlobalBlockCount();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 7);
    ASSERT_NE(h, 0u);
    EXPECT_GE(GlobalSize(h), 7u);
    auto *p = static_cast<unsigned char *>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    // The loop runs to the reported size, so the padding beyond byte 7 must be zero too.
    for (std::uint32_t i = 0; i < GlobalSize(h); ++i)
        EXPECT_EQ(p[i], 0);
    std::memcpy(p, "abc", 3);
    // False here means the last lock has ended, not that the call failed.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(std::memcmp(GlobalLock(h), "abc", 3), 0);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0u);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalBlockCount(), before);
}

TEST(GlobalMemory, FaultHookFailsAllocation)
{
    GlobalAllocFailNext(1);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 768), 0u);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 768);
    EXPECT_NE(h, 0u);
    GlobalFree(h);
}

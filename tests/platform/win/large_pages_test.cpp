// Large-page storage of big arrays: large ones start on a large-page boundary, every array
// keeps the values it is given, and an impossible size is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "large_pages.h"

TEST(LargeArray, LargeArraysStartOnALargePageAndSmallOnesWorkAlike) {
  for (const std::size_t count : {std::size_t(10), std::size_t(3) << 20}) {
    SCOPED_TRACE(count);
    LargeArray<float> values(count, 7.0f);
    values.push_back(8.0f);
    ASSERT_EQ(values.size(), count + 1);
    EXPECT_EQ(values.front(), 7.0f);
    EXPECT_EQ(values[count - 1], 7.0f);
    EXPECT_EQ(values.back(), 8.0f);
    if (count * sizeof(float) >= large_pages::kThreshold)
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % large_pages::kPageSize, 0u);
    LargeArray<float> moved = std::move(values);
    EXPECT_EQ(moved.back(), 8.0f);
  }
}

TEST(LargeArray, AnImpossibleSizeIsRefused) {
  large_pages::Allocator<float> allocator;
  EXPECT_THROW(static_cast<void>(allocator.allocate(SIZE_MAX / 2)), std::bad_alloc);
}

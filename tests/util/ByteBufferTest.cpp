/*
 * Checks how ByteBuffer sizes, clears, moves and releases its block, and what survives a failed
 * allocation. The replaced global operator new and delete all funnel into one pair, which updates
 * the shared g_probe while a ScopedProbe is alive. A test opens a probe scope, drives the buffer
 * and then compares the counters with the allocations that step should make. The probe sees the
 * whole binary, so unrelated heap use inside an armed scope is counted as well.
 */
#include "util/ByteBuffer.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "gtest/gtest.h"

// Allocation probe: while armed, counts global allocations and frees,
// records the size of the last allocation and can make one of them fail. Replaces the global allocation functions
// of this test binary; unarmed it only forwards to malloc and free.
namespace {
// While armed, lastSize holds the last request that was not made to fail; a planned failure raises
// allocations but leaves lastSize alone.
struct AllocationProbe {
  bool armed = false;
  int failAt = 0;  // the allocation number (from 1) that throws; 0: none
  size_t lastSize = 0;
  int allocations = 0;
  int frees = 0;
};
AllocationProbe g_probe;

// Arms the probe for one scope.
class ScopedProbe {
 public:
  ScopedProbe() {
    // Clears the counters and failAt left by an earlier scope, so allocation numbers start again
    // from 1.
    g_probe = AllocationProbe();
    g_probe.armed = true;
  }
  ~ScopedProbe() { g_probe.armed = false; }
  ScopedProbe(const ScopedProbe&) = delete;
  ScopedProbe& operator=(const ScopedProbe&) = delete;
};
}  // namespace

void* operator new(size_t size) {
  if (g_probe.armed) {
    // The count goes up before the comparison, so failAt = 1 hits the first allocation after
    // arming, and failAt = 0 never matches.
    if (++g_probe.allocations == g_probe.failAt) throw std::bad_alloc();
    g_probe.lastSize = size;
  }
  // operator new must return a non-null pointer even for size 0, while malloc(0) may return null;
  // hence the request for one byte.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void operator delete(void* p) noexcept {
  // Deleting null is legal and frees nothing, so it is left out; otherwise frees could exceed
  // allocations.
  if (g_probe.armed && p != nullptr) ++g_probe.frees;
  std::free(p);
}

void operator delete(void* p, size_t) noexcept { operator delete(p); }

// The other forms share the same heap, so every pairing stays consistent.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  // This form is noexcept, so an exception from the throwing form, planned failures included, has
  // to become null here or the program would terminate.
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void* operator new[](size_t size) { return operator new(size); }
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace vemtra {
namespace {

static_assert(!std::is_copy_constructible<ByteBuffer>::value, "buffers are not copied");
static_assert(!std::is_copy_assignable<ByteBuffer>::value, "buffers are not assigned");
static_assert(std::is_standard_layout<ByteBuffer>::value, "plain fields");
static_assert(offsetof(ByteBuffer, data) < offsetof(ByteBuffer, size) &&
                  offsetof(ByteBuffer, size) < offsetof(ByteBuffer, capacity),
              "fields in the order data, size, capacity");

bool AllZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

TEST(ByteBufferTest, EmptyBufferPointsAtFourZeroBytes) {
  ScopedProbe probe;
  {
    // The inner scope ends the buffer's life while the probe is still armed, so the destructor's
    // free can be checked after it.
    ByteBuffer buffer(0);
    ASSERT_NE(nullptr, buffer.data);
    EXPECT_EQ(0u, buffer.size);
    EXPECT_EQ(0u, buffer.capacity);
    EXPECT_TRUE(AllZero(buffer.data, 4));
    EXPECT_EQ(1, g_probe.allocations);
    EXPECT_EQ(4u, g_probe.lastSize);
  }
  EXPECT_EQ(1, g_probe.frees);
}

TEST(ByteBufferTest, ConstructionZeroFillsTwiceTheSizePlus32) {
  const uint32_t sizes[] = {1, 3, 16, 1000};
  for (uint32_t n : sizes) {
    ScopedProbe probe;
    ByteBuffer buffer(n);
    EXPECT_EQ(n, buffer.size);
    EXPECT_EQ(2 * n + 32, buffer.capacity);
    // The block is four bytes longer than the capacity: for n = 3 the capacity is 2 * 3 + 32 = 38
    // and the request is 42 bytes.
    EXPECT_EQ(size_t{2 * n + 36}, g_probe.lastSize) << n;
    EXPECT_EQ(1, g_probe.frees) << "the initial 4-byte block is freed";
    EXPECT_TRUE(AllZero(buffer.data, buffer.capacity)) << n;
    EXPECT_EQ(0, buffer.data[n]);
  }
}

TEST(ByteBufferTest, ResizeGrowsCopiesOrOnlySetsTheSize) {
  ByteBuffer buffer(0);
  buffer.Resize(16);
  EXPECT_EQ(64u, buffer.capacity);
  for (uint32_t i = 0; i < 16; ++i) buffer.data[i] = static_cast<uint8_t>(i + 1);
  buffer.data[20] = 0xEE;  // beyond the contents: not carried over on growth

  ScopedProbe probe;
  buffer.Resize(100);
  EXPECT_EQ(100u, buffer.size);
  // 2 * 100 + 32 = 232, again with four more bytes in the request. Growth depends on the requested
  // size, not on the old capacity of 64.
  EXPECT_EQ(232u, buffer.capacity);
  EXPECT_EQ(236u, g_probe.lastSize);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(i + 1, buffer.data[i]);
  // Covers the 0xEE at index 20: growth copies the 16 bytes of contents, and the rest of the new
  // block is zero.
  EXPECT_TRUE(AllZero(buffer.data + 16, 232 - 16));

  // Within the capacity (growing or shrinking) nothing moves or is cleared.
  buffer.data[50] = 0xAB;
  uint8_t* const block = buffer.data;
  // Drops the allocation made by the growth above, so the count below belongs to the steps within
  // the capacity.
  g_probe.allocations = 0;
  const uint32_t steps[] = {40, 10, 232, 0};
  for (uint32_t n : steps) {
    buffer.Resize(n);
    EXPECT_EQ(n, buffer.size);
    EXPECT_EQ(232u, buffer.capacity);
    EXPECT_EQ(block, buffer.data);
  }
  EXPECT_EQ(0, g_probe.allocations);
  EXPECT_EQ(0xAB, buffer.data[50]);
  EXPECT_EQ(16u, buffer.data[15]);
}

TEST(ByteBufferTest, AtClampsOffsetsPastTheSize) {
  ByteBuffer buffer(10);
  struct Case {
    uint32_t offset;
    ptrdiff_t expected;
  };
  // Offset 10 equals the size and is still accepted; 11 is the first one that falls back to the
  // start of the data.
  const Case cases[] = {{0, 0}, {5, 5}, {10, 10}, {11, 0}, {0xFFFFFFFFu, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(buffer.data + c.expected, buffer.At(c.offset)) << c.offset;
  }
  ByteBuffer empty(0);
  EXPECT_EQ(empty.data, empty.At(0));
  EXPECT_EQ(empty.data, empty.At(1));
}

TEST(ByteBufferTest, ReleaseFreesOnceAndEmpties) {
  ScopedProbe probe;
  {
    ByteBuffer buffer(8);
    const int freesBefore = g_probe.frees;
    buffer.Release();
    EXPECT_EQ(freesBefore + 1, g_probe.frees);
    EXPECT_EQ(nullptr, buffer.data);
    EXPECT_EQ(0u, buffer.size);
    EXPECT_EQ(0u, buffer.capacity);
    buffer.Release();
    EXPECT_EQ(freesBefore + 1, g_probe.frees);
  }
  // Two blocks were allocated, the initial one and the one for the contents; the constructor freed
  // the first and Release the second.
  EXPECT_EQ(g_probe.allocations, g_probe.frees) << "the destructor frees nothing more";
}

TEST(ByteBufferTest, ResizeAfterReleaseAllocatesAFreshBlock) {
  ByteBuffer buffer(4);
  buffer.Release();
  buffer.Resize(3);
  ASSERT_NE(nullptr, buffer.data);
  // Release left a capacity of 0, so even 3 bytes need a new block: 2 * 3 + 32 = 38.
  EXPECT_EQ(38u, buffer.capacity);
  EXPECT_TRUE(AllZero(buffer.data, 38));
}

TEST(ByteBufferTest, SizesBeyondTheLimitFailWithoutWrapping) {
  // The block size 2 * n + 36 must fit in 32 bits. One past the limit it is exactly 2^32, which
  // would wrap to a request of 0 bytes; 0x80000000 would wrap to 36.
  static_assert(uint64_t{2} * ByteBuffer::kMaxSize + 36 <= 0xFFFFFFFFu, "limit fits");
  static_assert(uint64_t{2} * (ByteBuffer::kMaxSize + 1) + 36 > 0xFFFFFFFFu, "limit is tight");
  const uint32_t tooLarge[] = {ByteBuffer::kMaxSize + 1, 0x80000000u, 0xFFFFFFFFu};
  for (uint32_t n : tooLarge) {
    ByteBuffer buffer(5);
    buffer.data[0] = 0x42;
    uint8_t* const block = buffer.data;
    EXPECT_THROW(buffer.Resize(n), std::bad_alloc) << n;
    EXPECT_EQ(block, buffer.data);
    EXPECT_EQ(5u, buffer.size);
    EXPECT_EQ(42u, buffer.capacity);
    EXPECT_EQ(0x42, buffer.data[0]);
    EXPECT_THROW(ByteBuffer{n}, std::bad_alloc) << n;
  }
}

TEST(ByteBufferTest, FailedAllocationLeavesTheBufferUnchanged) {
  ByteBuffer buffer(5);
  buffer.data[4] = 0x99;
  uint8_t* const block = buffer.data;
  {
    ScopedProbe probe;
    // Set after the buffer was built, so allocation 1 is the new block Resize asks for. The old
    // block must not be freed before that succeeds.
    g_probe.failAt = 1;
    EXPECT_THROW(buffer.Resize(100), std::bad_alloc);
    EXPECT_EQ(0, g_probe.frees);
  }
  EXPECT_EQ(block, buffer.data);
  EXPECT_EQ(5u, buffer.size);
  EXPECT_EQ(42u, buffer.capacity);
  EXPECT_EQ(0x99, buffer.data[4]);
}

TEST(ByteBufferTest, FailedConstructionFreesItsFirstBlock) {
  ScopedProbe probe;
  g_probe.failAt = 2;  // the 4-byte block succeeds, the contents' block fails
  EXPECT_THROW(ByteBuffer{100}, std::bad_alloc);
  // The caller never receives an object to destroy, so the constructor's own failure path has to
  // give back the 4-byte block.
  EXPECT_EQ(1, g_probe.frees);
}

}  // namespace
}  // namespace vemtra

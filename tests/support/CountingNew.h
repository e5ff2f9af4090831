#pragma once
// Counts heap allocations. A program linked with the rb_counting_new library (tests and
// benchmarks) has its global operator new, in all its forms, replaced by one that counts every
// allocation, per thread and for the whole process. Tests assert that a phase allocates nothing;
// benchmarks report allocations per step:
//
//   const std::int64_t before = rbtest::ThreadAllocations();
//   world.Step(dt);
//   EXPECT_EQ(rbtest::ThreadAllocations() - before, 0);
//
// The per-thread count is the one to assert on: it does not see what worker threads (the log,
// web requests, the store's commits) allocate meanwhile.

#include <cstddef>
#include <cstdint>

namespace rbtest {

/// Allocations made so far by the calling thread.
std::int64_t ThreadAllocations();
/// Allocations made so far by every thread of the process.
std::int64_t ProcessAllocations();
/// The largest single allocation (bytes) the calling thread made since the last
/// ResetThreadLargestAllocation (for "refused before it allocated the pixels").
std::size_t ThreadLargestAllocation();
void ResetThreadLargestAllocation();

}  // namespace rbtest

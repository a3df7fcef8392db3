#pragma once

// The allocator's thresholds for large blocks, fixed for the whole process.
//
// glibc serves a block from a map of its own above a threshold that it raises, each time such a
// block is freed, to that block's size (up to 32 MB), and it gives a thread's arena back only once
// twice that much lies free at its top; `malloc_trim` never gives back the top of a thread's arena.
// After one buffer of tens of megabytes had been freed, every later one came from the arena of
// whichever worker made it and stayed resident there, in each arena a worker had used: a large
// import left its size behind in several arenas, and each import added to it. With the thresholds
// fixed, blocks of 4 MB and more have maps of their own that go back to the system when freed, and
// an arena keeps at most 8 MB free at its top. Blocks below 4 MB stay in the arenas: a download's
// pieces of 1 to 2 MB, made on the event loop, would otherwise cost a fresh map each.
//
// Called first thing by the start-up (and by whatever stands in for it, as the benchmarks' app
// container); later calls change nothing.

namespace zarvo {

inline constexpr long kOwnMapFromBytes = 4L << 20;
inline constexpr long kArenaKeepsAtMostBytes = 8L << 20;

void fixHeapThresholds();

}  // namespace zarvo

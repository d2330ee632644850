// The line starts of a text whose lines end in LF alone, found 128 bytes at
// a time, 32 at once, where the processor has AVX2 (asked once); else 64 at
// a time, 16 at once; else byte by byte. The offsets are written straight
// into a run of free slots.
#pragma once

#include <cstdint>

namespace sorvane {

// The ways to look, each faster than the one before.
enum class LineFeedScan { kBytes, kSse2, kAvx2 };

// The fastest way this processor and build have.
LineFeedScan FastestLineFeedScan();

// For each LF in [p, end) before the first CR, writes its place plus one,
// counted from `base`, at `out` and moves `out` on; never writes at or past
// `outEnd`. Gives where it stopped: at the first CR, at `end`, or at an LF
// for which there was no room (`out` is then `outEnd`). Reads no byte
// outside [p, end). Every offset must fit in 32 bits: `end - base` is below
// 4 GB.
const char* IndexLineFeeds(const char* base, const char* p, const char* end, uint32_t*& out,
                           const uint32_t* outEnd);

// As IndexLineFeeds, the given way, which must not be faster than the
// fastest.
const char* IndexLineFeeds(LineFeedScan way, const char* base, const char* p, const char* end,
                           uint32_t*& out, const uint32_t* outEnd);

} // namespace sorvane

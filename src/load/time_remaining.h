// The progress window's estimate of the time a load has left.
#pragma once

#include <cstdint>
#include <string>

namespace sorvane {

// The tick counter: sixtieths of a second since an arbitrary start.
int64_t TickCount();

// `total` is the last index of the file array, `current` the 0-based index of
// the file about to be opened (the number of files done), the ticks are the
// counter before the first file and now.
std::string GetTimeRemainingText(int64_t total, int64_t current, int64_t startTicks,
                                 int64_t nowTicks);

} // namespace sorvane

// How the trace a message comes from gives its times: the trace's date (SDL
// lines carry only a time of day), whether the line is an SDL line, the
// trace's UTC offset in seconds, and whether the message follows the
// preferences' default offset rather than one the trace states.
#pragma once

#include <cstdint>
#include <string_view>

namespace sorvane {

struct TraceTimeContext {
  std::string_view date;
  bool sdl = false;
  int64_t gmtOffset = 0;
  bool useDefaultOffset = true;

  // An SDI line: its own date and time, on the default offset `defaultOffset`.
  static constexpr TraceTimeContext Sdi(int64_t defaultOffset = 0) {
    return {{}, false, defaultOffset, true};
  }
  // An SDL line's time of day on the trace's `date`, with the offset its
  // header gives (or the default offset when `useDefaultOffset`).
  static constexpr TraceTimeContext Sdl(std::string_view date, int64_t gmtOffset,
                                        bool useDefaultOffset) {
    return {date, true, gmtOffset, useDefaultOffset};
  }
};

} // namespace sorvane

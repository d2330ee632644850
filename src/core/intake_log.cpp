/*
 * Stamps a message with the local time and appends it to the log, so it lands in the calling
 * thread's open capture if there is one.
 */
#include "core/intake_log.h"

#include <cstdio>

#include "core/debug_log.h"
#include "core/time_model.h"

namespace sorvane {

std::string NowText() {
  const CivilTime t = CurrentLocalCivil();
  char text[32];
  // Fields are zero-padded, as in "2024-05-07 09:03:05"; snprintf cuts anything beyond the buffer.
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld",
                static_cast<long long>(t.year), static_cast<long long>(t.month),
                static_cast<long long>(t.day), static_cast<long long>(t.hour),
                static_cast<long long>(t.minute), static_cast<long long>(t.second));
  return text;
}

void LogIntake(DebugLog& log, std::string_view message) {
  std::string line = NowText();
  line.append(message);
  log.Append(line);
}

} // namespace sorvane

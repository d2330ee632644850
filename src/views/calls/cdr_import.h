// Import of Unified CM CDR files (comma-separated, plain or gzip) into a
// call list: every call record (record type "1") of every file becomes a
// call, its UTC times shifted once into the load's trace time (kept as UTC
// without a trace). Bytes above 127 stay as they are (CDR files are UTF-8).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cdr/call_list.h"

namespace sorvane {

class MessageList;

// The UTC offset (seconds) that the load's traces state; none when every
// message follows the default offset.
std::optional<int64_t> StatedTraceUtcOffset(const MessageList* messages);
// The UTC offset found for the first CDR of `calls` that came from a trace
// line with a readable time and disconnect time; none without one.
std::optional<int64_t> TraceCdrUtcOffset(const CallList* calls);
// The offset that imported CDRs move by: the load's trace CDRs' first, then
// the one its traces state; none leaves the times in UTC.
std::optional<int64_t> CdrImportUtcOffset(const CallList* calls, const MessageList* messages);

struct CdrImportResult {
  int64_t callsAdded = 0;
  // "name: reason" of each file that could not be opened or read to its end.
  std::vector<std::string> failedFiles;
};

// Folders stand for every file below them. Records are appended to `calls`
// (not sorted). `offset`: the trace time's UTC offset; none: no trace
// clock, the times stay UTC as the file states them, whatever the machine's
// zone. `times` writes the display texts of call
// times (none: the fixed form). `pulse` runs between files.
CdrImportResult ImportRawCdrFiles(const std::vector<std::filesystem::path>& items, CallList& calls,
                                  std::optional<int64_t> offset,
                                  const CdrTimeFormatter* times = nullptr,
                                  const std::function<void()>& pulse = {});

// The one message that names every file that failed; "" when none did.
std::string CdrImportFailureText(const std::vector<std::string>& failedFiles);

} // namespace sorvane

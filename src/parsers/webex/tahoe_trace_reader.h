// The WebEx Tahoe server trace: one log entry per SIP message sent or
// received ("Send message ==>", "Receive message <==",
// "| Transmitting to ==> V4", "| incoming from <== V4"), the message's lines
// after the entry line up to the next bracketed log entry. One call record
// per Cisco GUID.
#pragma once

#include <string_view>

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"
#include "input/array_iterator.h"

namespace sorvane {

// The entry markers of a SIP message sent or received, by which kind
// detection and the reader both know an entry.
inline constexpr Needle kTahoeMarkers[] = {
    {.text = "Send message ==>", .meaning = 1},
    {.text = "Receive message <==", .meaning = 1},
    {.text = "| Transmitting to ==> V", .meaning = 1},
    {.text = "| incoming from <== V", .meaning = 1},
};

struct ParseContext;

void ParseWebExTahoeTraceFile(const ParseContext& ctx, ArrayIterator& lines,
                              const SourceFileRef& file, const MessagesToRead& switches);

// A line that opens a log entry: "[YYYYMMDD-hhmmss.mmm", anything, then
// "] " and a level in capitals (INFO, WARN, DEBUG, ERROR, ...) and a blank.
bool IsTahoeEntryLine(std::string_view line);

} // namespace sorvane

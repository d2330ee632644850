// The reader of Camelot logs (trace kind 16): IOS-style SIP debug blocks.
#pragma once

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"

namespace sorvane {

// The marker by which a Camelot log is known: its SIP transport's lines.
inline constexpr Needle kCamelotMarkers[] = {
    {.text = "| info     | siptransp    | sipx2: [", .meaning = 1},
};

struct ParseContext;
class ArrayIterator;

// One SIP message per "ccsipDisplayMsg" block (up to the next time-stamped
// debug line); messages with a name go to the load with one call record per
// Cisco GUID. The switches are not read: SIP messages are always made.
void ParseCamelotTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                           const MessagesToRead& switches);

} // namespace sorvane

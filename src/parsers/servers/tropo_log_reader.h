// The scan of Tropo logs (trace kind 14): lines carrying "/#SIP#: (o)" are
// recognised; no message is made of them yet.
#pragma once

#include <string_view>

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"

namespace sorvane {

// The marker by which kind detection knows the log: the tail of the Tropo
// platform's server host names (13 bytes) followed by " PRISM".
inline constexpr std::string_view kTropoMarker = ".us.tropo.com PRISM";
inline constexpr std::string_view kTropoHostSuffix = kTropoMarker.substr(0, 13);
inline constexpr Needle kTropoMarkers[] = {
    {.text = kTropoMarker, .meaning = 1},
};

struct ParseContext;
class ArrayIterator;

// Counts the file's lines; a SIP line takes the line after it along. Adds
// no message and no call record. The switches are not read.
void ParseTropoTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                         const MessagesToRead& switches);

} // namespace sorvane

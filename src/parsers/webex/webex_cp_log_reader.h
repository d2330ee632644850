// The Webex cloud-proxy event log: one JSON event per line after "SAEVENT ";
// the proxy's SIP events become SIP messages, every other event is passed
// over. Events that cannot be read are skipped and counted in one debug-log
// row per file.
#pragma once

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"
#include "input/array_iterator.h"

namespace sorvane {

// The marker by which kind detection knows the log: an event line's start.
inline constexpr Needle kWebexCpMarkers[] = {
    {.text = "SAEVENT {\"ts\":", .meaning = 1},
};

struct ParseContext;

void ParseWebexCpLog(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                     const MessagesToRead& switches);

} // namespace sorvane

// The reader of BroadWorks / WxCAS logs (trace kind 24): " | Sip | " and
// " | SipMedia | " (any " | Sip…" category) entries, stamped in the server's
// zone, whose address line a few lines on names the far end ("SIP Bytes OUT
// to A:p", "SIP Bytes IN from A:p"), followed by the SIP message.
#pragma once

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"

namespace sorvane {

// The marker by which kind detection knows the log: the SIP entry of a call
// half's input adapter.
inline constexpr Needle kBroadworksMarkers[] = {
    {.text = "| Sip | Call Half Input Adapter", .meaning = 1},
};

struct ParseContext;
class ArrayIterator;

// One SIP message per entry: the message lines after the address line up to
// the entry's second empty line, the next entry line or the end of the file,
// the empty line before the body kept once. Times are UTC: a stamp is read in
// the zone named after it (an unknown name as UTC, with one debug-log row); an
// entry without a stamp or zone name takes the time of the entry before. Messages with a name go to
// the load with one call record per Cisco GUID. The host name of the log's "Hostname: " line
// becomes the learnt description of the last message's node address. The
// switches are not read.
void ParseBroadworkLog(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                       const MessagesToRead& switches);

} // namespace sorvane

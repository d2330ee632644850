// The reader of BroadWorks / WxCAS logs (trace kind 24): " | Sip | " entries
// whose second line names the far end ("SIP Bytes OUT to A:p", "SIP Bytes
// IN from A:p"), followed by the SIP message.
#pragma once

#include "core/message.h"
#include "core/message_kinds.h"

namespace sorvane {

struct ParseContext;
class arrayIterator;

// One SIP message per entry: the message lines up to the entry's second
// empty line, the next entry line or the end of the file, the empty line
// before the body kept once. Messages with a name go to the load with one
// call record per Cisco GUID. The host name of the log's "Hostname: " line
// becomes the learnt description of the last message's node address. The
// switches are not read.
void ParseBroadworkLog(const ParseContext& ctx, arrayIterator& lines, const SourceFileRef& file,
                       const messagesToRead& switches);

} // namespace sorvane

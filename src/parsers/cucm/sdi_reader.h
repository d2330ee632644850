// The reader of Unified CM SDI trace files (trace kinds 1 and 2).
#pragma once

#include "core/message.h"
#include "core/message_kinds.h"

namespace sorvane {

struct ParseContext;
class arrayIterator;

// Reads one SDI trace in one pass: Q.931 (and H.225), MGCP backhaul, SCCP,
// MGCP, SIP and H.245 messages into state.msgList, H.225 dumps into
// state.h225msgList, CDR lines into state.parseCallList and H.245 transport
// addresses into state.h245pidToTransportMap. A kind whose switch is off is
// not extracted. Lines that cannot be cut as expected are skipped and counted
// in the debug log; the rest of the file is still read.
void ParseSdiTraceFile(const ParseContext& ctx, arrayIterator& lines, const SourceFileRef& file,
                       const messagesToRead& switches);

} // namespace sorvane

// The reader of Unified CM SDI trace files (trace kinds 1 and 2).
#pragma once

#include "core/message.h"
#include "intake/message_kinds.h"

namespace sorvane {

class App;
class arrayIterator;

// Reads one SDI trace in one pass: Q.931 (and H.225), MGCP backhaul, SCCP,
// MGCP, SIP and H.245 messages into app.msgList, H.225 dumps into
// app.h225msgList, CDR lines into app.parseCallList and H.245 transport
// addresses into app.h245pidToTransportMap. A kind whose switch is off is
// not extracted. Lines that cannot be cut as expected are skipped and counted
// in the debug log; the rest of the file is still read.
void ParseSdiTraceFile(App& app, arrayIterator& lines, const SourceFileRef& file,
                       const messagesToRead& switches);

} // namespace sorvane

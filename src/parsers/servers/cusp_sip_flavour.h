// The SIP wrappers of CUSP: an entry of the SIP log ("Request received at
// ... on port ... from the Remote IP ...") and a line of the SIP trace with a
// TX or RX column.
#pragma once

#include <string_view>

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

class Regex;

extern const SipTraceFlavour kCuspLogSipFlavour;
extern const SipTraceFlavour kCuspTraceSipFlavour;
// A column entry as the trace reader cut it: taken for a trace text whether
// or not a column marker is left in it.
extern const SipTraceFlavour kCuspTraceEntrySipFlavour;

// The pattern of a CUSP "Request received at ..." entry line.
const Regex& CuspEntryPattern();
// Whether CuspEntryPattern matches within this one line, decided in linear
// steps.
bool CuspEntryCanMatch(std::string_view line);

class Message;

// The time of a CUSP log entry line ("... at DD Mon YYYY hh:mm:ss,mmm ...").
void SetCuspLogTimestamp(Message& message, std::string_view entry);
// The time of a CUSP trace line ("YYYY-MM-DD hh:mm:ss.mmm ... TX|RX").
void SetCuspTimestamp(Message& message, std::string_view text);

} // namespace sorvane

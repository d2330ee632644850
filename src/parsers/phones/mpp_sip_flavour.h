// The SIP wrapper of the MPP phone log: a "voice- =====> Send" or
// "voice- <===== Recv" entry naming the far end before "SIP MSG::", each line
// ended by a printed "^M".
#pragma once

#include <string_view>

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

// The far end and the start line of an entry line, as the groups of
// `\(T..\) \[(.*)\]:\d* SIP MSG::  (.*)` (any case) give them for lines that
// end at LF alone: on the first line with both, after the first "(T..) [",
// up to the last "]:" that port digits and " SIP MSG::  " follow; then the
// rest of that line. False when no line has them.
bool ReadMppAddressLine(std::string_view text, std::string_view& address,
                        std::string_view& startLine);

extern const SipTraceFlavour kMppSipFlavour;

} // namespace sorvane

// The Synergy Lite phone log: "JAVA-sipio-" blocks ended by
// "::End-Of-Sip-Message::", the device address on the
// "JAVA-[[MESSAGE_1.0]]:" line that follows.
#pragma once

#include "core/message.h"
#include "core/message_kinds.h"
#include "input/array_iterator.h"

namespace sorvane {

struct ParseContext;

void ParseSynergyLiteTraceFile(const ParseContext& ctx, ArrayIterator& lines,
                               const SourceFileRef& file, const MessagesToRead& switches);

} // namespace sorvane

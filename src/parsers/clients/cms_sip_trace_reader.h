// The conference server (CMS) SIP trace: blocks opened by the MPP phone
// markers, read like the Synergy Lite log (end marker, then the device
// address on the "JAVA-[[MESSAGE_1.0]]:" line). No trace kind selects it.
#pragma once

#include "core/message.h"
#include "core/message_kinds.h"
#include "input/array_iterator.h"

namespace sorvane {

struct ParseContext;

void ParseCmsSipTrace(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                      const MessagesToRead& switches);

} // namespace sorvane

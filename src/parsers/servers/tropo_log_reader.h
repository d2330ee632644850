// The scan of Tropo logs (trace kind 14): lines carrying "/#SIP#: (o)" are
// recognised; no message is made of them yet.
#pragma once

#include "core/message.h"
#include "core/message_kinds.h"

namespace sorvane {

struct ParseContext;
class ArrayIterator;

// Counts the file's lines; a SIP line takes the line after it along. Adds
// no message and no call record. The switches are not read.
void ParseTropoTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                         const MessagesToRead& switches);

} // namespace sorvane

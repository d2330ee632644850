// The Jabber (CSF) client log: "[platform_print_sip_msg]" blocks ended by
// "::End-Of-Sip-Message::", the far end's address on the "[[MESSAGE_1.0]]:"
// line that follows. Masked values are unmasked as each line is taken.
#pragma once

#include "core/message.h"
#include "core/message_kinds.h"
#include "input/array_iterator.h"

namespace sorvane {

struct ParseContext;

void ParseCsfTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                       const MessagesToRead& switches);

} // namespace sorvane

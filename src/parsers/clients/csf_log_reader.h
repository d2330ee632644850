// The Jabber (CSF) client log: "[platform_print_sip_msg]" blocks ended by
// "::End-Of-Sip-Message::", the far end's address on the "[[MESSAGE_1.0]]:"
// line that follows. Masked values are unmasked as each line is taken.
#pragma once

#include <string_view>

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"
#include "input/array_iterator.h"

namespace sorvane {

// The block marker, by which kind detection and the reader both know a block.
inline constexpr std::string_view kCsfBlockMarker = "[platform_print_sip_msg]";
inline constexpr Needle kCsfMarkers[] = {
    {.text = kCsfBlockMarker, .meaning = 1},
};

struct ParseContext;

void ParseCsfTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                       const MessagesToRead& switches);

} // namespace sorvane

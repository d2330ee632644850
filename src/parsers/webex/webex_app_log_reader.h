// The Webex App (Webex Calling) calling log: SIP messages written and
// received by the client's TCP transport, each after its transport line,
// with the peer taken from socket lines and the client's own address from
// its outgoing requests and incoming responses. Redacted session
// descriptions are filled from the separately logged ones. Lines are
// unmasked with the calling environment as they are taken.
#pragma once

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"
#include "input/array_iterator.h"

namespace sorvane {

// The marker by which kind detection knows the log: the client's internal
// transport lines.
inline constexpr Needle kWebexAppMarkers[] = {
    {.text = ":BWC:INTERNAL: ", .meaning = 1},
};

struct ParseContext;

void ParseWebexAppWxCalling(const ParseContext& ctx, ArrayIterator& lines,
                            const SourceFileRef& file, const MessagesToRead& switches);

} // namespace sorvane

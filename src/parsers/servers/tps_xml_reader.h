// The reader of TPS protocol logs (trace kind 13): one XML document whose
// "message" elements carry a captured SIP message with its addresses, time
// and direction, the text split over the "Value" attributes of the SIP
// element's children.
#pragma once

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"

namespace sorvane {

// The marker by which kind detection knows the log: its root element.
inline constexpr Needle kTpsMarkers[] = {
    {.text = "<call_protocol_messages>", .meaning = 1},
};

struct ParseContext;
class ArrayIterator;

// Parses the file's text (a compressed file already inflated) as XML and
// makes one SIP message per SIP "message" element; messages with a name go
// to the load with one call record per Cisco GUID, all with line number 0.
// A document the XML parser rejects gives no message and is reported with
// the file's name and the line of the fault. No DTD is processed and no
// entity but the five predefined ones is expanded. The switches are not read.
// On the file's last reading the text read is given back as the reader goes.
void ParseTpsProtocolLog(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                         const MessagesToRead& switches);

} // namespace sorvane

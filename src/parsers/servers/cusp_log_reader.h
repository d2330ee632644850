// The reader of CUSP logs (trace kind 17): "DsSipLlApi.Wire" packet lines
// and the packet each one sent or received.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"

namespace sorvane {

// The packet line's marker, by which kind detection and the reader both know
// a packet line.
inline constexpr std::string_view kCuspWireMarker = "DsSipLlApi.Wire";
inline constexpr Needle kCuspLogMarkers[] = {
    {.text = kCuspWireMarker, .meaning = 1},
};

struct ParseContext;
class CivilDayMemo;
class ArrayIterator;

// One SIP message per packet line: the packet is every line up to the next
// packet line or the end of the file, its SDP after the empty line included.
// Messages with a name go to the load with one call record per Cisco GUID.
void ParseCuspLogTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                           const MessagesToRead& switches);

// What one packet line tells: views of the line.
struct CuspPacketLine {
  std::string_view direction; // "TX" sent, "RX" received, empty when neither is named
  std::string_view sourceIp, sourcePort, destinationIp, destinationPort;
  int64_t epochMsec = 0; // ms since 1970, the line's clock taken as written
};
// Reads a packet line ("DEBUG 2024.05.01 10:20:30:123 DsSipLlApi.Wire -
// Sending UDP packet on A:p, destination B:q"); addresses and time stay
// empty and 0 when the line is not of that shape.
CuspPacketLine ReadCuspPacketLine(std::string_view line);
// The same, the date's start kept in `days` for the next line.
CuspPacketLine ReadCuspPacketLine(std::string_view line, CivilDayMemo& days);

} // namespace sorvane

// The MPP phone log: "voice- =====> Send" and "voice- <===== Recv" blocks
// ended by "::End-Of-Sip-Message::", lines ended by a printed "^M" and
// wrapped lines continued after ") voice-". The phone's own address comes
// from the TLS Via of the first message it sent.
#pragma once

#include <string>
#include <string_view>

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"
#include "input/array_iterator.h"

namespace sorvane {

// The block markers of a message sent and received.
inline constexpr std::string_view kMppSendMarker = "voice- =====> Send";
inline constexpr std::string_view kMppRecvMarker = "voice- <===== Recv";

// The log's markers, as kind detection finds them (in their letter case).
inline constexpr Needle kMppMarkers[] = {
    {.text = kMppSendMarker, .meaning = 1},
    {.text = kMppRecvMarker, .meaning = 1},
};

class DebugLog;
struct ParseContext;

// What a line holds of the log's markers: an opening (either marker, letter
// case ignored), the end marker, and where the first ") voice-" that
// continues a wrapped line stands (npos: none).
struct MppLineMarkers {
  bool opens = false;
  bool ends = false;
  size_t continuation = std::string_view::npos;
};
MppLineMarkers ReadMppLineMarkers(std::string_view line);

// Does the line open an MPP block (either marker, letter case ignored)?
bool OpensMppBlock(std::string_view line);

// The phone's address: the TLS Via host of the line after the first
// "voice- =====> Send" line that has one; empty when none does. Reads from
// the iterator's position on; counts no lines.
std::string FindMppPhoneIpAddress(ArrayIterator& lines, DebugLog& log);

// Reads the blocks of the file, made with `phoneAddress` unless an
// address line after a "sipio-" block names the device.
void ParseSynergyLiteMppTraceFile(const ParseContext& ctx, ArrayIterator& lines,
                                  const SourceFileRef& file, std::string_view phoneAddress);

// The reader of kind 19: the phone-address pre-scan, then the file read
// again from its first line.
void ParseMppPhoneLog(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                      const MessagesToRead& switches);

} // namespace sorvane

// The reader of IOS voice-gateway debug logs (trace kind 4), and the line
// scan of IOS event-trace text files (kind 9, which no reader takes).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"

namespace sorvane {

// The entry markers of the debug log: a SIP block's, then the Q.931 blocks'.
inline constexpr std::string_view kIosSipMarker = "ccsipDisplayMsg";
inline constexpr std::string_view kIosQ931TxMarker = " Q931: TX -> ";
inline constexpr std::string_view kIosQ931RxMarker = " Q931: RX <- ";

enum IosMarker : uint64_t {
  kIosSipEntry = uint64_t{1} << 0,
  kIosQ931Entry = uint64_t{1} << 1,
};

// The debug log's markers, in the order kind detection tries them; letter
// case aside, as the reader finds them.
inline constexpr Needle kIosTextMarkers[] = {
    {.text = kIosSipMarker, .ignoreCase = true, .meaning = kIosSipEntry},
    {.text = kIosQ931TxMarker, .ignoreCase = true, .meaning = kIosQ931Entry},
    {.text = kIosQ931RxMarker, .ignoreCase = true, .meaning = kIosQ931Entry},
};

// The marker of an IOS event-trace text file.
inline constexpr Needle kIosEventTextMarkers[] = {
    {.text = ": This ccCallid = ", .meaning = 1},
};

struct ParseContext;
class ArrayIterator;

// SIP messages from "ccsipDisplayMsg" blocks, Q.931 messages from
// " Q931: TX -> " / " Q931: RX <- " blocks (node id: the gateway's address
// from the SIP messages of the file) and cover-buffer blocks. The call record
// of every initial INVITE goes to state.tempIosCdrData under its Call-ID, and
// each Call-ID is linked to the correlation id of its debug path. The
// switches are not read.
void ParseIosTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                       const MessagesToRead& switches);

// The correlation id of a debug block's first line: the second field of its
// path "//<id>/<correlation id>/SIP/Msg/ccsipDisplayMsg" (letter case aside),
// as the first such path gives it; empty when there is none.
std::string_view IosDebugPathCorrelationId(std::string_view line);

// Whether a line starts an entry of the gateway's time-stamped output, which
// ends the SIP or Q.931 block before it.
bool StartsIosStampedLine(std::string_view line);

// Counts the lines of an IOS event-trace text file; keeps nothing.
void ParseIosEventTrace(const ParseContext& ctx, ArrayIterator& lines);

} // namespace sorvane

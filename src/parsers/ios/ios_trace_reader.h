// The reader of IOS voice-gateway debug logs (trace kind 4), and the line
// scan of IOS event-trace text files (kind 9, which no reader takes).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"
#include "parsers/carried_state.h"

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
class Q931Message;

// What the debug log's reader carries from one entry to the next: through
// the pieces of a file read in pieces, never from one file to the next (a
// file's first line starts it afresh).
struct IosLogState {
  static constexpr std::string_view kName = "IOS log state";

  // The node id of the last SIP block with addresses, which the Q.931
  // blocks after it take.
  CarriedValue<std::string> gateway;
  // The Q.931 blocks read before any gateway, in file order: the file's end
  // adds them with its last gateway.
  std::vector<std::shared_ptr<Q931Message>> held;
  // The lines read went on from a piece before and reached the file's end,
  // which adds the blocks held before them only when they were given them.
  bool endsFile = false;

  // The file read from an empty state used no gateway that this state would
  // have given, and its end, if it reached it, had every held block.
  bool ReadsAlike(const IosLogState& part) const;
  // The gateway the file wrote, else the one the state held; the blocks it
  // held after those held before.
  void CarryOn(const IosLogState& part);
};

// SIP messages from "ccsipDisplayMsg" blocks, Q.931 messages from
// " Q931: TX -> " / " Q931: RX <- " blocks (node id: the gateway's address
// from the SIP messages of the file) and cover-buffer blocks. The call record
// of every initial INVITE goes to state.tempIosCdrData under its Call-ID, and
// each Call-ID is linked to the correlation id of its debug path. A piece
// of the file goes on from the gateway the load carries (see IosLogState).
// The switches are not read.
void ParseIosTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                       const MessagesToRead& switches);

// The correlation id of a debug block's first line: the second field of its
// path "//<id>/<correlation id>/SIP/Msg/ccsipDisplayMsg" (letter case aside),
// as the first such path gives it; empty when there is none.
std::string_view IosDebugPathCorrelationId(std::string_view line);

// Whether a line starts an entry of the gateway's time-stamped output, which
// ends the SIP or Q.931 block before it.
bool StartsIosStampedLine(std::string_view line);

// Whether every entry before the line ends there and the line starts a SIP
// block: a stamped SIP block line that no cover-buffer block takes as its
// last line. A piece of a large log may begin there.
bool StartsIosPiece(std::string_view line);

// Counts the lines of an IOS event-trace text file; keeps nothing.
void ParseIosEventTrace(const ParseContext& ctx, ArrayIterator& lines);

} // namespace sorvane

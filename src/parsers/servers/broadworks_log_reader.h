// The reader of BroadWorks / WxCAS logs (trace kind 24): " | Sip | " and
// " | SipMedia | " (any " | Sip…" category) entries, stamped in the server's
// zone, whose address line a few lines on names the far end ("SIP Bytes OUT
// to A:p", "SIP Bytes IN from A:p"), followed by the SIP message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"
#include "parsers/carried_state.h"

namespace sorvane {

// The marker by which kind detection knows the log: the SIP entry of a call
// half's input adapter.
inline constexpr Needle kBroadworksMarkers[] = {
    {.text = "| Sip | Call Half Input Adapter", .meaning = 1},
};

struct ParseContext;
class ArrayIterator;

// What the reader carries from one entry to the next: through the pieces of
// a file read in pieces, never from one file to the next (a file's first
// line starts it afresh).
struct BroadworksLogState {
  static constexpr std::string_view kName = "BroadWorks log state";

  // The name of the last "Hostname: " line and the node of the last
  // message, used only at the file's end.
  CarriedValue<std::string> hostName;
  CarriedValue<std::string> lastNodeId;
  // The time of the last entry that gave a message, ms since 1970 (UTC).
  CarriedValue<int64_t> lastTime;
  // The row of an unknown zone went to the debug log.
  CarriedValue<bool> unknownZoneLogged;

  // The file read from an empty state used no value that this one would
  // have given otherwise.
  bool ReadsAlike(const BroadworksLogState& part) const;
  // What the file wrote, else what the state held.
  void CarryOn(const BroadworksLogState& part);
};

// One SIP message per entry: the message lines after the address line up to
// the entry's second empty line, the next entry line or the end of the file,
// the empty line before the body kept once. Times are UTC: a stamp is read in
// the zone named after it (an unknown name as UTC, with one debug-log row); an
// entry without a stamp or zone name takes the time of the entry before. Messages with a name go to
// the load with one call record per Cisco GUID. The host name of the log's "Hostname: " line
// becomes the learnt description of the last message's node address. A
// piece of the file goes on from the state the load carries (see
// BroadworksLogState), the file's first line starts it afresh. The switches
// are not read.
void ParseBroadworkLog(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                       const MessagesToRead& switches);

// Whether the line ends every entry before it (a stamped entry line of any
// category, or one with a SIP entry marker); a piece of a large log may
// begin there.
bool StartsBroadworksEntry(std::string_view line);

// The end step of a file read in pieces, once its last piece is merged: the
// host name describes the last message's node, as the pieces left them (the
// last piece alone may lack either).
void EndBroadworksPieces(const ParseContext& ctx);

} // namespace sorvane

// The reader of Unified CM SDI trace files (trace kinds 1 and 2).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"
#include "parsers/cucm/cucm_line_tests.h"

namespace sorvane {

// What a marker of an SDI line tells: the reader's branch, or a text that
// rules a branch in or out.
enum SdiMarker : uint64_t {
  kSdiHeader = uint64_t{1} << 0, // the release-8 file header
  kSdiIsdnMsgData = uint64_t{1} << 1,
  kSdiInMessage = uint64_t{1} << 2,
  kSdiOutMessage = uint64_t{1} << 3,
  kSdiMManId = uint64_t{1} << 4,
  kSdiBhReceiving = uint64_t{1} << 5,
  kSdiBhSending = uint64_t{1} << 6,
  kSdiStationInit = uint64_t{1} << 7,
  kSdiSipStationInit = uint64_t{1} << 8,
  kSdiKeepAlive = uint64_t{1} << 9,
  kSdiStationD = uint64_t{1} << 10,
  kSdiSipStationD = uint64_t{1} << 11,
  kSdiDebug = uint64_t{1} << 12,
  kSdiInfo = uint64_t{1} << 13,
  kSdiMgcpHandler = uint64_t{1} << 14,
  kSdiSipMessage = uint64_t{1} << 15,
  kSdiH245ClientSession = uint64_t{1} << 16,
  kSdiH245Interface = uint64_t{1} << 17,
  kSdiWaitTransport = uint64_t{1} << 18,
  kSdiFastStart = uint64_t{1} << 19,
  kSdiH245Asn = uint64_t{1} << 20,
  kSdiValueH323 = uint64_t{1} << 21,
  kSdiAsnAssignment = uint64_t{1} << 22,
  kSdiCdr = uint64_t{1} << 23,
  kSdiNodeIdTag = uint64_t{1} << 24,
};

// The release-8 file header's mark, and the tag that names the node.
inline constexpr std::string_view kSdiHeaderMark = " HDR|";
inline constexpr std::string_view kSdiNodeIdTagText = "<NID::";

// The marker texts of SDI traces, in the order kind detection tries them:
// the release-8 header, then the markers of every release. Kind detection
// and the reader both find markers by this table.
inline constexpr Needle kSdiMarkers[] = {
    {.text = kSdiHeaderMark, .meaning = kSdiHeader},
    {.text = "IsdnMsgData", .meaning = kSdiIsdnMsgData},
    {.text = "In  Message -- ", .meaning = kSdiInMessage},
    {.text = "Out Message -- ", .meaning = kSdiOutMessage},
    {.text = "MMan_Id", .meaning = kSdiMManId},
    {.text = "MGCPBhHandler - Receiving ", .meaning = kSdiBhReceiving},
    {.text = "MGCPBhHandler - Sending ", .meaning = kSdiBhSending},
    {.text = kStationInitMarker, .meaning = kSdiStationInit},
    {.text = kSipStationInitMarker, .meaning = kSdiSipStationInit},
    {.text = kKeepAliveMarker, .meaning = kSdiKeepAlive},
    {.text = kStationDMarker, .meaning = kSdiStationD},
    {.text = kSipStationDMarker, .meaning = kSdiSipStationD},
    {.text = "EBUG", .meaning = kSdiDebug},
    {.text = "INFO", .meaning = kSdiInfo},
    {.text = kMgcpReceivedMarker, .meaning = kSdiMgcpHandler},
    {.text = kMgcpSentMarker, .meaning = kSdiMgcpHandler},
    {.text = "ing SIP UDP message", .meaning = kSdiSipMessage},
    {.text = "ing SIP TCP message", .meaning = kSdiSipMessage},
    {.text = "ing SIP message", .meaning = kSdiSipMessage},
    {.text = "(H245Client session) ", .ignoreCase = true, .meaning = kSdiH245ClientSession},
    {.text = "H245Interface", .ignoreCase = true, .meaning = kSdiH245Interface},
    {.text = "waitTransportAddress", .ignoreCase = true, .meaning = kSdiWaitTransport},
    {.text = "fastStart_H245TransportAddress", .ignoreCase = true, .meaning = kSdiFastStart},
    {.text = "H245ASN - TtPid", .meaning = kSdiH245Asn},
    {.text = "value H323", .meaning = kSdiValueH323},
    {.text = "::=", .meaning = kSdiAsnAssignment},
    {.text = "EnvProcessCdr::outputCdrData", .meaning = kSdiCdr},
    {.text = kSdiNodeIdTagText, .meaning = kSdiNodeIdTag},
};

// The fields of a release-8 header line that the reader takes.
struct SdiHeader {
  std::string_view date; // trimmed, without a trailing "CCM"
  std::string_view node; // trimmed; may be empty
};

// Reads the header that follows " HDR|" at `mark` in `text`, up to the next
// "|" on the same line. False when the line has no such "|" (`*unclosed` is
// then set) or the header has fewer than five comma-separated fields.
bool ReadSdiHeader(std::string_view text, size_t mark, SdiHeader& header, bool* unclosed = nullptr);

struct ParseContext;
class ArrayIterator;

// Reads one SDI trace in one pass: Q.931 (and H.225), MGCP backhaul, SCCP,
// MGCP, SIP and H.245 messages into state.msgList, H.225 dumps into
// state.h225msgList, CDR lines into state.parseCallList and H.245 transport
// addresses into state.h245pidToTransportMap. A kind whose switch is off is
// not extracted. Lines that cannot be cut as expected are skipped and counted
// in the debug log; the rest of the file is still read.
void ParseSdiTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                       const MessagesToRead& switches);

} // namespace sorvane

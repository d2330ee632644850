/*
 * Sorts an AppInfo text into the branch that reads it. One pass over the text turns the markers
 * into a bit mask, and the tests then run over that mask in a fixed order, the first that holds
 * deciding. A protocol that is not asked for does not end the search: its test fails and the later
 * ones still get their turn.
 */
#include "parsers/cucm/app_info_branch.h"

#include <cstdint>

#include "core/needle_set.h"
#include "core/text.h"
#include "parsers/cucm/cucm_line_tests.h"

namespace sorvane {

namespace {

// One bit for each decision, not for each text: both SIP transports share a bit, as do MGCP sent
// and received.
enum Marker : uint64_t {
  kSipMarker = 1u << 0,
  kCdrMarker = 1u << 1,
  kIsdn = 1u << 2,
  kKeepAlive = 1u << 3,
  kStationInit = 1u << 4,
  kSipStationInit = 1u << 5,
  kStationD = 1u << 6,
  kSipStationD = 1u << 7,
  kMgcpMarker = 1u << 8,
  kBackhaulMarker = 1u << 9,
  kH245Client = 1u << 10,
  kH245Interface = 1u << 11,
  kWaitTransport = 1u << 12,
  kH245Asn = 1u << 13,
};

// The markers of an AppInfo text. "EBUG" and "INFO" count only beside
// "StationD: " and are looked for there.
constexpr Needle kAppInfoMarkers[] = {
    {.text = "ing SIP UDP message", .meaning = kSipMarker},
    {.text = "ing SIP TCP message", .meaning = kSipMarker},
    {.text = "EnvProcessCdr::outputCdrData", .meaning = kCdrMarker},
    {.text = "|IsdnMsgData", .meaning = kIsdn},
    {.text = kKeepAliveMarker, .meaning = kKeepAlive},
    {.text = kStationInitMarker, .meaning = kStationInit},
    {.text = kSipStationInitMarker, .meaning = kSipStationInit},
    {.text = kStationDMarker, .meaning = kStationD},
    {.text = kSipStationDMarker, .meaning = kSipStationD},
    {.text = kMgcpReceivedMarker, .meaning = kMgcpMarker},
    {.text = kMgcpSentMarker, .meaning = kMgcpMarker},
    {.text = "MGCPBhHandler - ", .meaning = kBackhaulMarker},
    {.text = "(H245Client session) ", .meaning = kH245Client},
    {.text = "H245Interface-", .meaning = kH245Interface},
    {.text = "waitTransportAddress", .meaning = kWaitTransport},
    {.text = "H245ASN - TtPid", .meaning = kH245Asn},
};

// Built on the first call and shared by the later ones.
const NeedleSet& Markers() {
  static const NeedleSet markers(kAppInfoMarkers);
  return markers;
}

} // namespace

AppInfoBranch ClassifyAppInfo(std::string_view text, const MessagesToRead& toRead) {
  // A SIP marker decides alone: the pass ends at the first.
  const uint64_t found = Markers().FindAll(text, toRead.sip ? uint64_t{kSipMarker} : 0);
  const auto has = [found](uint64_t bits) { return (found & bits) != 0; };

  // The early stop can leave other bits unset, which does no harm as this test comes first. With
  // SIP not wanted the pass runs to the end, and the text may still fall to a later branch.
  if (has(kSipMarker) && toRead.sip)
    return AppInfoBranch::kSip;
  if (has(kCdrMarker))
    return AppInfoBranch::kCdr;
  if (has(kIsdn) && toRead.q931)
    return AppInfoBranch::kQ931;
  if (toRead.sccp) {
    // As FindSccpLineMarkers: the ruling-out markers count only next to
    // the marker they rule out.
    SccpLineMarkers m;
    m.keepAlive = has(kKeepAlive);
    m.stationInit = has(kStationInit);
    // "SIPStationInit:" contains "StationInit:", so a SIP line sets both bits; the longer marker
    // is what keeps it out of SCCP.
    m.sipStationInit = m.stationInit && has(kSipStationInit);
    m.stationD = has(kStationD);
    m.sipStationD = m.stationD && has(kSipStationD);
    m.debug = m.stationD && Contains(text, "EBUG");
    m.info = m.stationD && Contains(text, "INFO");
    if (IsSccpLine(m))
      return AppInfoBranch::kSccp;
  }
  if (has(kMgcpMarker) && toRead.mgcp)
    return AppInfoBranch::kMgcp;
  if (has(kBackhaulMarker) && toRead.mgcpBh)
    return AppInfoBranch::kBackhaul;
  // The client session marker is enough alone, while the interface marker needs the wait marker in
  // the same text.
  if (has(kH245Client) || (has(kH245Interface) && has(kWaitTransport)))
    return AppInfoBranch::kTransport;
  if (has(kH245Asn) && toRead.h245)
    return AppInfoBranch::kH245;
  return AppInfoBranch::kNone;
}

} // namespace sorvane

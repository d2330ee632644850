#include "parsers/cucm/app_info_branch.h"

#include <cstdint>

#include "core/text.h"
#include "parsers/cucm/cucm_line_tests.h"
#include "parsers/cucm/marker_scan.h"

namespace sorvane {

namespace {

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

// The markers with their anchors, in a window of eight bytes. "EBUG" and
// "INFO" count only beside "StationD: " and are looked for there.
const MarkerScan& Markers() {
  static const MarkerScan scan(8, {
                                      {"ing SIP UDP message", 4, kSipMarker},
                                      {"ing SIP TCP message", 4, kSipMarker},
                                      {"EnvProcessCdr::outputCdrData", 8, kCdrMarker},
                                      {"|IsdnMsgData", 1, kIsdn},
                                      {kKeepAliveMarker, 14, kKeepAlive},
                                      {kStationInitMarker, 4, kStationInit},
                                      {kSipStationInitMarker, 7, kSipStationInit},
                                      {kStationDMarker, 1, kStationD},
                                      {kSipStationDMarker, 4, kSipStationD},
                                      {kMgcpReceivedMarker, 1, kMgcpMarker},
                                      {kMgcpSentMarker, 1, kMgcpMarker},
                                      {"MGCPBhHandler - ", 0, kBackhaulMarker},
                                      {"(H245Client session) ", 12, kH245Client},
                                      {"H245Interface-", 6, kH245Interface},
                                      {"waitTransportAddress", 2, kWaitTransport},
                                      {"H245ASN - TtPid", 0, kH245Asn},
                                  });
  return scan;
}

} // namespace

AppInfoBranch ClassifyAppInfo(std::string_view text, const messagesToRead& toRead) {
  const uint64_t found = Markers().Scan(text);
  const auto has = [found](uint64_t bits) { return (found & bits) != 0; };

  if (has(kSipMarker) && toRead.SIP)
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
    m.sipStationInit = m.stationInit && has(kSipStationInit);
    m.stationD = has(kStationD);
    m.sipStationD = m.stationD && has(kSipStationD);
    m.debug = m.stationD && Contains(text, "EBUG");
    m.info = m.stationD && Contains(text, "INFO");
    if (IsSccpLine(m))
      return AppInfoBranch::kSccp;
  }
  if (has(kMgcpMarker) && toRead.MGCP)
    return AppInfoBranch::kMgcp;
  if (has(kBackhaulMarker) && toRead.MGCPBH)
    return AppInfoBranch::kBackhaul;
  if (has(kH245Client) || (has(kH245Interface) && has(kWaitTransport)))
    return AppInfoBranch::kTransport;
  if (has(kH245Asn) && toRead.H245)
    return AppInfoBranch::kH245;
  return AppInfoBranch::kNone;
}

} // namespace sorvane

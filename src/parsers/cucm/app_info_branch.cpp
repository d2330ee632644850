#include "parsers/cucm/app_info_branch.h"

#include <cstdint>

#include "core/needle_set.h"
#include "parsers/cucm/cucm_line_tests.h"

namespace sorvane {

namespace {

// The marker texts with their bits in one needle set.
struct AppInfoNeedles {
  NeedleSet set;
  uint64_t sipUdp = set.Add({"ing SIP UDP message"});
  uint64_t sipTcp = set.Add({"ing SIP TCP message"});
  uint64_t cdr = set.Add({"EnvProcessCdr::outputCdrData"});
  uint64_t isdn = set.Add({"|IsdnMsgData"});
  uint64_t keepAlive = set.Add({kKeepAliveMarker});
  uint64_t stationInit = set.Add({kStationInitMarker});
  uint64_t sipStationInit = set.Add({kSipStationInitMarker});
  uint64_t stationD = set.Add({kStationDMarker});
  uint64_t sipStationD = set.Add({kSipStationDMarker});
  uint64_t debug = set.Add({"EBUG"});
  uint64_t info = set.Add({"INFO"});
  uint64_t mgcpReceived = set.Add({kMgcpReceivedMarker});
  uint64_t mgcpSent = set.Add({kMgcpSentMarker});
  uint64_t backhaul = set.Add({"MGCPBhHandler - "});
  uint64_t h245Client = set.Add({"(H245Client session) "});
  uint64_t h245Interface = set.Add({"H245Interface-"});
  uint64_t waitTransport = set.Add({"waitTransportAddress"});
  uint64_t h245Asn = set.Add({"H245ASN - TtPid"});
};

const AppInfoNeedles& Needles() {
  static const AppInfoNeedles needles;
  return needles;
}

} // namespace

AppInfoBranch ClassifyAppInfo(std::string_view text, const messagesToRead& toRead) {
  const AppInfoNeedles& n = Needles();
  const uint64_t found = n.set.FindAll(text);
  const auto has = [found](uint64_t bits) { return (found & bits) != 0; };

  if (has(n.sipUdp | n.sipTcp) && toRead.SIP)
    return AppInfoBranch::kSip;
  if (has(n.cdr))
    return AppInfoBranch::kCdr;
  if (has(n.isdn) && toRead.q931)
    return AppInfoBranch::kQ931;
  if (toRead.sccp) {
    // As FindSccpLineMarkers: the ruling-out markers count only next to
    // the marker they rule out.
    SccpLineMarkers m;
    m.keepAlive = has(n.keepAlive);
    m.stationInit = has(n.stationInit);
    m.sipStationInit = m.stationInit && has(n.sipStationInit);
    m.stationD = has(n.stationD);
    m.sipStationD = m.stationD && has(n.sipStationD);
    m.debug = m.stationD && has(n.debug);
    m.info = m.stationD && has(n.info);
    if (IsSccpLine(m))
      return AppInfoBranch::kSccp;
  }
  if (has(n.mgcpReceived | n.mgcpSent) && toRead.MGCP)
    return AppInfoBranch::kMgcp;
  if (has(n.backhaul) && toRead.MGCPBH)
    return AppInfoBranch::kBackhaul;
  if (has(n.h245Client) || (has(n.h245Interface) && has(n.waitTransport)))
    return AppInfoBranch::kTransport;
  if (has(n.h245Asn) && toRead.H245)
    return AppInfoBranch::kH245;
  return AppInfoBranch::kNone;
}

} // namespace sorvane

#include "parsers/cucm/cucm_line_tests.h"

#include "core/text.h"

namespace sorvane {

SccpLineMarkers FindSccpLineMarkers(std::string_view text) {
  SccpLineMarkers m;
  m.keepAlive = Contains(text, kKeepAliveMarker);
  m.stationInit = Contains(text, kStationInitMarker);
  m.stationD = Contains(text, kStationDMarker);
  // The markers that rule a line out are looked for only where they matter.
  if (m.stationInit)
    m.sipStationInit = Contains(text, kSipStationInitMarker);
  if (m.stationD) {
    m.sipStationD = Contains(text, kSipStationDMarker);
    m.debug = Contains(text, "EBUG");
    m.info = Contains(text, "INFO");
  }
  return m;
}

bool IsMgcpLine(std::string_view text) {
  return Contains(text, kMgcpReceivedMarker) || Contains(text, kMgcpSentMarker);
}

} // namespace sorvane

// The tests that pick out SCCP and MGCP message lines, the same in Unified CM
// SDI and SDL traces: the marker texts and the rule over them.
#pragma once

#include <string_view>

namespace sorvane {

inline constexpr std::string_view kKeepAliveMarker = "InboundStim - KeepAliveMessage";
inline constexpr std::string_view kStationInitMarker = "StationInit:";
inline constexpr std::string_view kSipStationInitMarker = "SIPStationInit:";
inline constexpr std::string_view kStationDMarker = "StationD: ";
inline constexpr std::string_view kSipStationDMarker = "SIPStationD: ";
inline constexpr std::string_view kMgcpReceivedMarker = "MGCPHandler received msg";
inline constexpr std::string_view kMgcpSentMarker = "MGCPHandler send msg";

// Which of the markers that decide an SCCP line a line holds.
struct SccpLineMarkers {
  bool keepAlive = false;
  bool stationInit = false;
  bool sipStationInit = false;
  bool stationD = false;
  bool sipStationD = false;
  bool debug = false; // "EBUG"
  bool info = false;  // "INFO"
};

// Looks for the markers anywhere in `text`; the SIP, debug and INFO markers
// only where the marker they rule out is there.
SccpLineMarkers FindSccpLineMarkers(std::string_view text);

// An SCCP message line: a keepalive, a StationInit line that is not a
// SIPStationInit one, or a StationD line that is neither a SIPStationD line
// nor debug or INFO output.
constexpr bool IsSccpLine(const SccpLineMarkers& m) {
  return m.keepAlive || (m.stationInit && !m.sipStationInit) ||
         (m.stationD && !m.sipStationD && !m.debug && !m.info);
}

// An MGCP message line: the handler received or sent a message.
bool IsMgcpLine(std::string_view text);

} // namespace sorvane

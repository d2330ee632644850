// The SIP wrapper of the Webex cloud-proxy event log: a SIP message taken
// apart into the fields of a JSON event
//   SAEVENT {"ts":1709648530512,"type":"ProtocolEvents","id":"CloudproxyEvent",
//            "level":"info","dataParam":{"direction":"IN","sipMsgType":"Request",
//            "localIPAddress":...,"method":"INVITE","requestURI":...,"Via":...,
//            ...,"sdp":"v=0\n o=..."}}
// and put back together as SIP text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sorvane {

inline constexpr std::string_view kCloudProxyEventMarker = "SAEVENT ";

// The SIP message of one event, ready for the pre-split SIP constructor.
struct CloudProxySip {
  std::string text; // start line, headers, then an empty line and the SDP
  bool received = false;
  std::string localIp, localPort, remoteIp, remotePort;
  int64_t epochMsec = 0; // ms since 1970 (UTC)
};

enum class CloudProxyEvent {
  kSip,        // a SIP message: `out` is filled
  kPassedOver, // another event, or a SIP event that is neither request nor response
  kMalformed,  // not a JSON object, a required key missing or of the wrong kind
};

// Reads the JSON text of one event (what follows the marker). Keys are
// looked up as written; type, id, level, direction and sipMsgType values
// are compared without regard to letter case.
CloudProxyEvent ReadCloudProxyEvent(std::string_view json, CloudProxySip& out);

// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD; `text`
// itself (nothing copied) when it is well formed.
std::string_view WellFormedUtf8(std::string_view text, std::string& buffer);

} // namespace sorvane

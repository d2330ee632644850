#include "parsers/ios/ios_sip_flavour.h"

#include <cstdint>
#include <string>

#include "core/debug_log.h"
#include "core/regex.h"
#include "core/text.h"
#include "protocols/sip/ios_trace_buffer_element.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr std::string_view kDebugMarker = "ccsipDisplayMsg";
// Milliseconds from 1970 to 10000-01-01: later record times are not dates.
constexpr uint64_t kEventTimeLimit = 253'402'300'800'000;

bool MatchesEvent(std::string_view, const SipFlavourInput& in) {
  return in.iosElement != nullptr;
}

void ApplyEvent(SIPMessage& message, SipFlavourInput& s) {
  s.endpointFlavour = true;
  s.Split();
  if (s.lineCount > 0) {
    s.Trim();
    message.direction = s.iosElement->is_sent != 0 ? "Out" : "In";
  }
  if (s.iosElement->timestamp < kEventTimeLimit) {
    message.SetIosEventTimestamp(s.iosElement->timestamp);
  } else {
    // Kept with no time.
    s.log.Append("IOS event record time out of range: " + std::to_string(s.iosElement->timestamp));
  }
  // A debug entry inside the record keeps its two wrapper lines.
  s.headerLine = Contains(s.text, kDebugMarker) ? 2 : 0;
}

// Either letter case, as the readers find the block.
constexpr Needle kDebugNeedles[] = {{kDebugMarker, true}};

bool MatchesDebug(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kDebugNeedles);
}

void ApplyDebug(SIPMessage& message, SipFlavourInput& s) {
  static const Regex addressLine(
      R"((Sent|Received): SIP (TCP|UDP|TLS) message from ([\d\.]*):\d* to ([\d\.]*):\d*)");
  s.endpointFlavour = true;
  s.headerLine = 2;
  message.SetIosTimestamp(s.text);
  s.Split();
  s.Trim();
  if (s.lines.size() < 2)
    return;
  std::string_view l = s.lines[1];
  auto readDirection = [&](std::string_view line) {
    if (Contains(line, "Received")) {
      message.direction = "In";
      return true;
    }
    if (Contains(line, "Sent")) {
      message.direction = "Out";
      return true;
    }
    return false;
  };
  if (!readDirection(l) && s.lineCount > 2) {
    l = s.lines[2];
    readDirection(l);
  }
  Match m;
  if (!addressLine.Search(l, m))
    return;
  if (EqualsNoCase(m.Group(1), "Received")) {
    message.SetIpAddress(m.Group(3));
    s.deviceIp.assign(m.Group(4));
  } else {
    message.SetIpAddress(m.Group(4));
    s.deviceIp.assign(m.Group(3));
  }
  message.SetNodeId(s.deviceIp);
  s.peerAddressSet = true;
  std::string row;
  row.reserve(64 + message.GetIPAddress().size() + s.deviceIp.size());
  row.append("Setting ipAddress to ")
      .append(message.GetIPAddress())
      .append(" and remoteIpAddr to ")
      .append(s.deviceIp);
  s.log.Append(row);
}

} // namespace

void TrimDebugBlockAddresses(SIPMessage& message) {
  const std::string_view node = Trim(message.GetNodeId());
  if (node.size() != message.GetNodeId().size())
    message.SetNodeId(std::string(node));
  const std::string_view ip = Trim(message.GetIPAddress());
  if (ip.size() != message.GetIPAddress().size())
    message.SetIpAddress(std::string(ip));
}

const SipTraceFlavour kIosEventSipFlavour{"ios-event", MatchesEvent, ApplyEvent};
const SipTraceFlavour kIosDebugSipFlavour{"ios-debug", MatchesDebug, ApplyDebug, kDebugNeedles};

} // namespace sorvane

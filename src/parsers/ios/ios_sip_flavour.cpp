#include "parsers/ios/ios_sip_flavour.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/debug_log.h"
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
    message.direction = s.iosElement->isSent != 0 ? "Out" : "In";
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
  const std::optional<IosAddressLine> a = ReadIosAddressLine(l);
  if (!a)
    return;
  if (a->received) {
    message.SetIpAddress(a->from);
    s.deviceIp.assign(a->to);
  } else {
    message.SetIpAddress(a->to);
    s.deviceIp.assign(a->from);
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

// From p, a run of digits and dots then a colon: gives the run's end (the
// colon), npos when no colon follows the run.
size_t AddressEnd(std::string_view l, size_t p) {
  while (p < l.size() && (IsDigit(l[p]) || l[p] == '.'))
    ++p;
  return p < l.size() && l[p] == ':' ? p : std::string_view::npos;
}

// The rest of an address line after "Sent: SIP " or "Received: SIP " at i.
std::optional<IosAddressLine> AddressLineAt(std::string_view l, size_t i, bool received) {
  size_t p = i + (received ? 14 : 10);
  const std::string_view transport = l.substr(std::min(p, l.size()), 3);
  if (!EqualsNoCase(transport, "TCP") && !EqualsNoCase(transport, "UDP") &&
      !EqualsNoCase(transport, "TLS"))
    return std::nullopt;
  p += 3;
  constexpr std::string_view kFrom = " message from ";
  if (!StartsWithNoCase(l.substr(p), kFrom))
    return std::nullopt;
  p += kFrom.size();
  const size_t fromEnd = AddressEnd(l, p);
  if (fromEnd == std::string_view::npos)
    return std::nullopt;
  IosAddressLine a{received, l.substr(p, fromEnd - p), {}};
  p = fromEnd + 1;
  while (p < l.size() && IsDigit(l[p]))
    ++p;
  constexpr std::string_view kTo = " to ";
  if (!StartsWithNoCase(l.substr(p), kTo))
    return std::nullopt;
  p += kTo.size();
  const size_t toEnd = AddressEnd(l, p);
  if (toEnd == std::string_view::npos)
    return std::nullopt;
  a.to = l.substr(p, toEnd - p);
  return a;
}

} // namespace

std::optional<IosAddressLine> ReadIosAddressLine(std::string_view line) {
  // Every match has ": SIP " right after its first word; the earlier start of
  // the two words at each place comes first.
  constexpr std::string_view kSip = ": SIP ";
  for (size_t c = FindNoCase(line, kSip); c != std::string_view::npos;
       c = FindNoCase(line, kSip, c + 1)) {
    if (c >= 8 && EqualsNoCase(line.substr(c - 8, 8), "Received")) {
      if (auto a = AddressLineAt(line, c - 8, true))
        return a;
    }
    if (c >= 4 && EqualsNoCase(line.substr(c - 4, 4), "Sent")) {
      if (auto a = AddressLineAt(line, c - 4, false))
        return a;
    }
  }
  return std::nullopt;
}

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

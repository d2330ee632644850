#include "parsers/phones/mpp_sip_flavour.h"

#include <optional>
#include <string>

#include "core/regex.h"
#include "core/text.h"
#include "parsers/endpoint_sip_entry.h"
#include "parsers/phones/mpp_log_reader.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr Needle kNeedles[] = {{kMppSendMarker, true}, {kMppRecvMarker, true}};

bool Matches(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kNeedles);
}

void Apply(SIPMessage& message, SipFlavourInput& s) {
  static const Regex addressLine(R"(\(T..\) \[(.*)\]:\d* SIP MSG::  (.*))");
  message.SetSynergyLiteTimestamp(s.text, &s.log);
  const std::optional<std::string_view> entry =
      OpenEndpointSipEntry(message, s, kMppRecvMarker, kMppSendMarker);
  if (!entry)
    return;
  std::string_view l0 = StripCaretM(*entry);
  Match m;
  if (addressLine.Search(l0, m)) {
    // The start line follows the far end's address on the entry line.
    message.SetIpAddress(m.Group(1));
    l0 = m.Group(2);
    message.SetNodeId(s.deviceIp);
    s.headerLine = 0;
    s.peerAddressSet = true;
    s.startLineFirst = true;
  }
  RebuildFromLines(message, s, l0, s.lineCount, StripCaretM);
}

} // namespace

const SipTraceFlavour kMppSipFlavour{"mpp", Matches, Apply, kNeedles};

} // namespace sorvane

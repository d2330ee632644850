#include "parsers/phones/mpp_sip_flavour.h"

#include <string>

#include "core/regex.h"
#include "core/text.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr Needle kNeedles[] = {{"voice- =====> Send", true}, {"voice- <===== Recv", true}};

bool Matches(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kNeedles);
}

void Apply(SIPMessage& message, SipFlavourInput& s) {
  static const Regex addressLine(R"(\(T..\) \[(.*)\]:\d* SIP MSG::  (.*))");
  s.endpointFlavour = true;
  message.SetSynergyLiteTimestamp(s.text, &s.log);
  s.Split();
  s.Trim();
  // A start line logged alone is a message too.
  if (s.lines.empty())
    return;
  std::string_view l0 = s.lines[0];
  const int64_t p = TakeEntryDirection(message, l0, "voice- <===== Recv", "voice- =====> Send");
  l0 = StripCaretM(Mid(l0, p + 15));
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

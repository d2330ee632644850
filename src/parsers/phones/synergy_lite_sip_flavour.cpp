#include "parsers/phones/synergy_lite_sip_flavour.h"

#include <string>

#include "core/text.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

bool Matches(std::string_view text, const SipFlavourInput&) {
  return Contains(text, "JAVA-sipio-");
}

void Apply(SIPMessage& message, SipFlavourInput& s) {
  s.endpointFlavour = true;
  s.headerLine = 0;
  message.SetSynergyLiteTimestamp(s.text, &s.log);
  s.Split();
  s.Trim();
  if (s.lines.size() < 2)
    return;
  std::string_view l0 = s.lines[0];
  int64_t p = InStr(l0, "sipio-recv");
  if (p > 0) {
    message.direction = "In";
  } else {
    p = InStr(l0, "sipio-sent");
    if (p > 0)
      message.direction = "Out";
  }
  l0 = StripCaretM(Mid(l0, p + 15));
  s.lines[0] = l0;
  std::string rebuilt;
  rebuilt.reserve(s.text.size() + s.lineCount * kLineEnd.size());
  rebuilt.append(l0).append(kLineEnd);
  // The entry's last line is not part of the message.
  for (size_t i = 1; i < s.lineCount - 1; ++i) {
    s.lines[i] = StripCaretM(s.lines[i]);
    rebuilt.append(s.lines[i]).append(kLineEnd);
  }
  message.SetMsgText(std::move(rebuilt));
}

} // namespace

const SipTraceFlavour kSynergyLiteSipFlavour{"synergy-lite", Matches, Apply};

} // namespace sorvane

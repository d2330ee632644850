#include "parsers/phones/synergy_lite_sip_flavour.h"

#include <string>

#include "core/text.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr Needle kNeedles[] = {{"JAVA-sipio-"}};

bool Matches(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kNeedles);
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
  const int64_t p = TakeEntryDirection(message, l0, "sipio-recv", "sipio-sent");
  l0 = StripCaretM(Mid(l0, p + 15));
  // The entry's last line is not part of the message.
  RebuildFromLines(message, s, l0, s.lineCount - 1, StripCaretM);
}

} // namespace

const SipTraceFlavour kSynergyLiteSipFlavour{"synergy-lite", Matches, Apply, kNeedles};

} // namespace sorvane

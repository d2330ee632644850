#include "parsers/phones/synergy_lite_sip_flavour.h"

#include <string>

#include "core/text.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr Needle kNeedles[] = {{"JAVA-sipio-"}};
constexpr std::string_view kEndMarker = "::End-Of-Sip-Message::";

bool Matches(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kNeedles);
}

void Apply(SIPMessage& message, SipFlavourInput& s) {
  s.endpointFlavour = true;
  s.headerLine = 0;
  message.SetSynergyLiteTimestamp(s.text, &s.log);
  s.Split();
  s.Trim();
  // A start line logged alone is a message too.
  if (s.lines.empty())
    return;
  std::string_view l0 = s.lines[0];
  const int64_t p = TakeEntryDirection(message, l0, "sipio-recv", "sipio-sent");
  l0 = StripCaretM(Mid(l0, p + 15));
  s.startLineFirst = true;
  // An end marker left at the end is no part of the message; the readers
  // take it off, so the last line is mostly the message's own.
  const bool endMarker = s.lineCount > 1 && Contains(s.lines[s.lineCount - 1], kEndMarker);
  RebuildFromLines(message, s, l0, endMarker ? s.lineCount - 1 : s.lineCount, StripCaretM);
}

} // namespace

const SipTraceFlavour kSynergyLiteSipFlavour{"synergy-lite", Matches, Apply, kNeedles};

} // namespace sorvane

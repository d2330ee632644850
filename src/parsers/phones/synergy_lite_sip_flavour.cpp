#include "parsers/phones/synergy_lite_sip_flavour.h"

#include <optional>
#include <string>

#include "core/text.h"
#include "parsers/endpoint_sip_entry.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr Needle kNeedles[] = {{"JAVA-sipio-"}};
constexpr std::string_view kEndMarker = "::End-Of-Sip-Message::";

bool Matches(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kNeedles);
}

void Apply(SIPMessage& message, SipFlavourInput& s) {
  s.headerLine = 0;
  message.SetSynergyLiteTimestamp(s.text, &s.log);
  const std::optional<std::string_view> entry =
      OpenEndpointSipEntry(message, s, "sipio-recv", "sipio-sent");
  if (!entry)
    return;
  const std::string_view l0 = StripCaretM(*entry);
  s.startLineFirst = true;
  // An end marker left at the end is no part of the message; the readers
  // take it off, so the last line is mostly the message's own.
  const bool endMarker = s.lineCount > 1 && Contains(s.lines[s.lineCount - 1], kEndMarker);
  RebuildFromLines(message, s, l0, endMarker ? s.lineCount - 1 : s.lineCount, StripCaretM);
}

} // namespace

const SipTraceFlavour kSynergyLiteSipFlavour{"synergy-lite", Matches, Apply, kNeedles};

} // namespace sorvane

/*
 * Recognises an entry by the CSF block marker, takes its time from the entry text and rebuilds the
 * SIP message from the entry's lines. The time is set before the entry is opened, so it stays set
 * when opening fails and no lines are rebuilt.
 */
#include "parsers/clients/csf_sip_flavour.h"

#include <iterator>
#include <optional>
#include <string>

#include "core/regex.h"
#include "core/text.h"
#include "core/time_model.h"
#include "parsers/clients/csf_log_reader.h"
#include "parsers/endpoint_sip_entry.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

void SetCsfTimestamp(Message& message, std::string_view text) {
  static const Regex withYear(R"((\d\d\d\d)-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d).(\d\d\d) DEBUG)");
  static const Regex noYear(R"((\d\d)-(\d\d) (\d\d):(\d\d):(\d\d).(\d\d\d) )");
  Match m;
  FoundTime f;
  // The dated form goes first because the yearless one also matches inside it: "2024-03-05
  // 10:11:12.345 DEBUG" holds "03-05 10:11:12.345 ", which would lose the year.
  if (withYear.Search(text, m)) {
    f = {!m.Group(1).empty(), m.Group(1), m.Group(2), m.Group(3),
         m.Group(4),          m.Group(5), m.Group(6), m.Group(7)};
  } else if (noYear.Search(text, m)) {
    f = {false, {}, m.Group(1), m.Group(2), m.Group(3), m.Group(4), m.Group(5), m.Group(6)};
  }
  const int64_t secs = ComposeSeconds(f, LeadingNumber(f.month));
  message.SetWallClockTime(secs * 1000 + LeadingNumber(f.msec));
}

namespace {

constexpr Needle kNeedles[] = {{kCsfBlockMarker}};

bool Matches(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kNeedles);
}

void Apply(SIPMessage& message, SipFlavourInput& s) {
  s.headerLine = 0;
  SetCsfTimestamp(message, s.text);
  const std::optional<std::string_view> l0 =
      OpenEndpointSipEntry(message, s, "sipio-recv", "sipio-sent");
  if (!l0)
    return;
  s.startLineFirst = true;
  RebuildFromLines(message, s, *l0, s.lineCount, [](std::string_view line) {
    static constexpr std::string_view kPrefix = "csf.sip-call-control: ";
    // Positions count from 1. A prefix found at 11 is 22 characters long, so the text kept starts
    // at 33; a line without the prefix is kept whole.
    const int64_t q = InStr(line, kPrefix);
    return q > 0 ? Mid(line, q + std::ssize(kPrefix)) : line;
  });
}

} // namespace

const SipTraceFlavour kCsfSipFlavour{"csf", Matches, Apply, kNeedles};

} // namespace sorvane

#include "parsers/webex/webex_sip_flavour.h"

#include "core/regex.h"
#include "core/text.h"
#include "core/time_model.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

bool SetWebExTimestamp(Message& message, std::string_view text) {
  static const Regex re(R"(\[(\d\d\d\d)(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d).(\d\d\d) .*\] INFO .*)");
  Match m;
  if (!re.Search(text, m))
    return false;
  const FoundTime f{true,       m.Group(1), m.Group(2), m.Group(3),
                    m.Group(4), m.Group(5), m.Group(6), m.Group(7)};
  message.SetWallClockTime(ComposeSeconds(f, LeadingNumber(f.month)) * 1000 +
                           LeadingNumber(f.msec));
  return true;
}

namespace {

constexpr Needle kNeedles[] = {{"Send message ==>"},
                               {"Receive message <=="},
                               {"| Transmitting to ==> V"},
                               {"| incoming from <== V"}};

bool Matches(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kNeedles);
}

void Apply(SIPMessage& message, SipFlavourInput& s) {
  static const Regex receive(R"(.* <== (.*):(.*))");
  static const Regex send(R"(.* ==> (.*):(.*))");
  static const Regex transmitting(R"(.* ==> V[46] ([\[\]:\d\.]*):(\d*))");
  static const Regex incoming(R"(.* <== V[46] ([\[\]:\d\.]*):(\d*))");
  s.tahoeFlavour = true;
  SetWebExTimestamp(message, s.text);
  s.Split();
  if (s.lineCount == 0)
    return;
  s.Trim();
  const std::string_view l0 = s.lines[0];
  const Regex* pattern = nullptr;
  if (Contains(l0, "Receive")) {
    message.direction = "In";
    pattern = &receive;
  } else if (Contains(l0, "Send")) {
    message.direction = "Out";
    pattern = &send;
  } else if (Contains(l0, "Transmitting to")) {
    message.direction = "Out";
    pattern = &transmitting;
  } else if (Contains(l0, "incoming from")) {
    message.direction = "In";
    pattern = &incoming;
  }
  Match m;
  if (pattern && pattern->Search(s.text, m))
    message.SetIpAddress(m.Group(1));
}

} // namespace

const SipTraceFlavour kWebexSipFlavour{"webex", Matches, Apply, kNeedles};

} // namespace sorvane

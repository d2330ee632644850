/*
 * Recognises SIP text from a VCS log entry by its module marker and fills in the message's time,
 * direction, far-end address and port from the wrapper. Both flavours run the same Apply and
 * differ in their test: the entry flavour accepts whatever text it is handed.
 */
#include "parsers/servers/vcs_sip_flavour.h"

#include "core/regex.h"
#include "core/text.h"
#include "core/time_model.h"
#include "protocols/sip/sip_message.h"
#include "protocols/vcs_far_end.h"

namespace sorvane {

namespace {

constexpr Needle kNeedles[] = {{R"(Module="network.sip" )"}};

bool Matches(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kNeedles);
}

void Apply(SIPMessage& message, SipFlavourInput& s) {
  s.vcsFlavour = true;
  s.headerLine = 2;
  message.SetVcsTimestamp(s.text);
  s.Split();
  static const Regex addresses(R"re((Src|Dst)-ip="(\d*.\d*.\d*.\d*)" +(Src|Dst)-port="(\d*)")re");
  VcsFarEnd far;
  std::string_view localIp;
  // The direction, the port and the node's own address mostly repeat from
  // one entry to the next.
  thread_local LastInterned in, out, port, local;
  if (FindVcsAddresses(s.text, addresses, far, localIp)) {
    // The far end being the source means the message came in.
    message.direction = EqualsNoCase(far.side, "Src") ? in.Get("In") : out.Get("Out");
    message.SetIpAddress(far.ip);
    message.portNumber = port.Get(far.port);
  }
  // Tested apart from the match result; an empty address leaves the node address as it was.
  if (!localIp.empty())
    s.wrapperNodeIp = local.Get(localIp);
}

} // namespace

const SipTraceFlavour kVcsSipFlavour{"vcs", Matches, Apply, kNeedles};
const SipTraceFlavour kVcsEntrySipFlavour{
    "vcs-entry", [](std::string_view, const SipFlavourInput&) { return true; }, Apply};

} // namespace sorvane

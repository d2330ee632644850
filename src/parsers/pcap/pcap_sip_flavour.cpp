#include "parsers/pcap/pcap_sip_flavour.h"

#include <string>

#include "core/regex.h"
#include "core/text.h"
#include "core/time_model.h"
#include "protocols/sip/pcap_header_data.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

void SetPcapTimestamp(Message& message, uint32_t seconds, uint32_t microseconds) {
  const int64_t ms = microseconds / 1000;
  const int64_t secs = static_cast<int64_t>(seconds) + kSeconds1904To1970;
  // A malformed microsecond field: show what the record says.
  message.SetUtcTime(secs * 1000 + ms,
                     ms < 1000 ? std::string() : FormatTimestamp(SecondsToCivil1904(secs), ms));
}

namespace {

bool Matches(std::string_view, const SipFlavourInput& in) {
  return in.pcapHeader != nullptr;
}

void Apply(SIPMessage& message, SipFlavourInput& s) {
  const PcapHeaderData& pcap = *s.pcapHeader;
  SetPcapTimestamp(message, pcap.timestamp, pcap.timestamp_usec);
  message.SetNodeId(pcap.srcIp);
  message.SetIpAddress(pcap.dstIp);
  message.direction = "Out";
  s.Split();
  s.Trim();
  // An IOS debug entry carried in the packet keeps its two wrapper lines.
  s.headerLine = Contains(s.text, "ccsipDisplayMsg") ? 2 : 0;
  const std::string srcPort = std::to_string(pcap.srcPort);
  const std::string dstPort = std::to_string(pcap.dstPort);
  const std::string& text = s.text; // the normalised text
  std::string heading;
  heading.reserve(64 + text.size());
  heading.append(pcap.protocol)
      .append(" SIP Message from ")
      .append(pcap.srcIp)
      .append(":")
      .append(srcPort)
      .append(" to ")
      .append(pcap.dstIp)
      .append(":")
      .append(dstPort)
      .append("\n\n")
      .append(text);
  message.SetMsgText(std::move(heading));
}

} // namespace

const SipTraceFlavour kPcapSipFlavour{"pcap", Matches, Apply};

} // namespace sorvane

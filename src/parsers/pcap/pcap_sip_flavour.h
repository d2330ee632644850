// The SIP payload of a captured packet: the capture record gives addresses
// and time, and a heading naming them goes before the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/interned_text.h"
#include "protocols/sip/pcap_header_data.h"
#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

class Message;

// The UTC time of a capture record: seconds and microseconds since 1970
// (unsigned 32-bit each).
void SetPcapTimestamp(Message& message, uint32_t seconds, uint32_t microseconds);

// Appends the heading line of a captured packet and the blank line after it.
void AppendPcapHeading(std::string& out, const PcapHeaderData& pcap);

// A captured packet's text: the heading is put in front of it.
extern const SipTraceFlavour kPcapSipFlavour;

// A captured packet's text as the capture reader writes it, heading and
// normalised text in one copy: its record, and the SIP lines of the text,
// trimmed, noted as they were written.
struct PcapHeadedText : PcapHeaderData {
  // The first `lineCount` of `lines`, which keeps its room from one text
  // to the next.
  std::vector<std::string_view> lines;
  size_t lineCount = 0;
  const char* text = nullptr; // where the text the lines are of was written
  size_t textSize = 0;
  size_t body = 0;  // where the lines after the heading start
  InternedText out; // "Out", interned once
  // srcIp and dstIp interned by the reader; empty in a record it did not make.
  InternedText srcIpText;
  InternedText dstIpText;
};

// The same for a text that begins with its heading already: the two heading
// lines are not SIP lines, and the text is kept as it is. The packet's
// header must be a PcapHeadedText; a text other than the one its lines were
// noted in is split here.
extern const SipTraceFlavour kPcapHeadedSipFlavour;

} // namespace sorvane

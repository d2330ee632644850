// The SIP payload of a captured packet: the capture record gives addresses
// and time, and a heading naming them goes before the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

class Message;
struct PcapHeaderData;

// The UTC time of a capture record: seconds and microseconds since 1970
// (unsigned 32-bit each).
void SetPcapTimestamp(Message& message, uint32_t seconds, uint32_t microseconds);

// Appends the heading line of a captured packet and the blank line after it.
void AppendPcapHeading(std::string& out, const PcapHeaderData& pcap);

// A captured packet's text: the heading is put in front of it.
extern const SipTraceFlavour kPcapSipFlavour;

// The same for a text that begins with its heading already (the capture
// reader writes heading and normalised text in one copy): the two heading
// lines are not SIP lines, and the text is kept as it is.
extern const SipTraceFlavour kPcapHeadedSipFlavour;

} // namespace sorvane

// What the capture reader knows of one captured SIP packet.
#pragma once

#include <cstdint>
#include <string>

namespace sorvane {

struct PcapHeaderData {
  std::string srcIp; // dotted IPv4
  std::string dstIp;
  int64_t srcPort = 0;
  int64_t dstPort = 0;
  std::string protocol;       // "UDP" or "TCP"
  uint32_t timestamp = 0;     // seconds since 1970-01-01 00:00 UTC
  uint32_t timestampUsec = 0; // microseconds within that second
};

} // namespace sorvane

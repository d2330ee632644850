// The addresses an SDL trace gives in its H.245 transport and MGCP backhaul
// lines, read by hand. Each reads what one pattern of the trace tools' engine
// (letters in either case, the first match in the text) would:
//   FindH245Pid:          H245Interface-\((\d+)\)::
//   FindH245Address:      ip = \((\d+\.\d+\.\d+\.\d+)\), port = (\d+),
//                         (a blank after the last comma)
//   FindBackhaulHex:      IpAddr=([a-f0-9]+) IpPort=2427
//   FindBackhaulDotted:   MGCPBhHandler (\d*\.\d*\.\d*\.\d*) - TCP msg available from Device
// The views point into `text`.
#pragma once

#include <optional>
#include <string_view>

namespace sorvane {

std::optional<std::string_view> FindH245Pid(std::string_view text);

struct H245IpPort {
  std::string_view ip;
  std::string_view port;
};
std::optional<H245IpPort> FindH245Address(std::string_view text);

std::optional<std::string_view> FindBackhaulHex(std::string_view text);
std::optional<std::string_view> FindBackhaulDotted(std::string_view text);

} // namespace sorvane

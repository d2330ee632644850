// The device address and name that a Unified CM trace line carries in its
// tags or in its last "|" field.
#pragma once

#include <string>
#include <string_view>

namespace sorvane {

// Device address of a trace line: its "<IP::" tag, else the second "^" part
// of its last "|" field; empty when none.
std::string FindIpAddr(std::string_view line);
// Device name of a trace line: its "<DEV::" tag (any case), else the third
// "^" part of its last "|" field; empty when none.
std::string FindDeviceName(std::string_view line);

} // namespace sorvane

// The far end's address a VCS entry names: `Src-ip="d.d.d.d" Src-port="d"`
// for what it received, `Dst-ip=… Dst-port=…` for what it sent.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/regex.h"

namespace sorvane {

struct VcsFarEnd {
  std::string_view side, ip, port; // side: "Src" or "Dst" as the text has it
};

// The first match in `text` of `pattern`: a pattern whose every match starts
// with `Src-ip="` or `Dst-ip="` (either case) and stays within one line, with
// the side, the address and the port its groups 1, 2 and 4. `blanks`: the
// blanks the pattern takes between the address and the port, 0 for one or
// more. The common shape is read by hand, anything else by the pattern on
// the rest of the line.
bool FindVcsFarEnd(std::string_view text, const Regex& pattern, size_t blanks, VcsFarEnd& out);

// FindVcsFarEnd with one blank or more before the port, and from the same
// marks `localIp`: the digits and dots of the first `Local-ip="d.d.d.d"`
// ("Local" in any case), empty when none.
bool FindVcsAddresses(std::string_view text, const Regex& pattern, VcsFarEnd& out,
                      std::string_view& localIp);

// The first place at or after `from` of `-ip="`, "ip" in any case, or npos:
// where an address attribute's name ends. Reads no byte outside the text.
size_t FindVcsIpMark(std::string_view text, size_t from);

} // namespace sorvane

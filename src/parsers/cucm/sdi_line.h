// Small pieces shared by the Unified CM trace readers: clamped cuts between
// 1-based positions.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/text.h"
#include "protocols/q931/h323_maps.h"

namespace sorvane {

// The text from 1-based position `from` up to, not including, position `to`;
// `to` of 0 (not found) runs to the end of the text, and an end before the
// start gives the empty text.
inline std::string_view CutUpTo(std::string_view s, int64_t from, int64_t to) {
  if (from < 1)
    from = 1;
  if (to <= 0)
    return Mid(s, from);
  if (to <= from)
    return {};
  return Mid(s, from, to - from);
}

// The part of a line before its first "|"; the whole line when it has none.
inline std::string_view BeforeFirstBar(std::string_view line) {
  const size_t p = line.find('|');
  return p == npos ? line : line.substr(0, p);
}

// The part of a line after its first "|"; the whole line when it has none.
inline std::string_view AfterFirstBar(std::string_view line) {
  const size_t p = line.find('|');
  return p == npos ? line : line.substr(p + 1);
}

// "H225" when the text holds "H225" in any case, else "Q931".
std::string_view FindProtocol(std::string_view text);
// True when the SDI line ends a multi-line message (its trailer of tags).
bool FoundEndOfMessage(std::string_view line);
// True when the line opens a new trace entry: in a file with a " HDR|"
// header it begins with its time "HH:MM:SS.mmm", in a file without one with
// its date and time "MM/DD/YYYY HH:MM:SS.mmm".
bool StartsSdiEntry(std::string_view line, bool headerFile);
// Local milliseconds from 1904 of the time stamp that begins an SDI line.
int64_t GetTimestamp(std::string_view line);
// The H.245 address that an H.225 dump announces after "h245Address ipAddress :".
H245TransportIpPort ExtractH245Address(std::string_view dump);
// The Q.931 message name of an H.225 UUIE name ("setup" -> "SETUP"), else "UNKNOWN".
std::string_view H225UuieNameToMessageName(std::string_view uuieName);

} // namespace sorvane

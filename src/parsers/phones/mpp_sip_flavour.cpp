/*
 * Recognises SIP text by the send and receive markers of the phone log and fills a message from
 * it. The timestamp is set first, then the entry is opened; if that fails nothing further is done.
 * Otherwise the far end's address and the start line are split out of the entry, by a hand-written
 * scan or a regex, before the message is rebuilt from its lines.
 */
#include "parsers/phones/mpp_sip_flavour.h"

#include <optional>
#include <string>

#include "core/regex.h"
#include "core/text.h"
#include "parsers/endpoint_sip_entry.h"
#include "parsers/phones/mpp_log_reader.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

bool ReadMppAddressLine(std::string_view text, std::string_view& address,
                        std::string_view& startLine) {
  constexpr std::string_view kTail = " SIP MSG::  ";
  constexpr size_t kOpen = 7; // "(T..) ["
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == npos)
      end = text.size();
    const std::string_view line = text.substr(start, end - start);
    size_t open = npos;
    // The size test keeps p + 6 inside the line. The first opening is enough: a later one would
    // leave fewer closings to try.
    for (size_t p = line.find('('); p != npos && line.size() - p >= kOpen;
         p = line.find('(', p + 1)) {
      if (ToLowerAscii(line[p + 1]) == 't' && line[p + 4] == ')' && line[p + 5] == ' ' &&
          line[p + 6] == '[') {
        open = p;
        break;
      }
    }
    for (size_t b = open == npos ? npos : line.rfind(']'); b != npos && b >= open + kOpen;
         b = b == 0 ? npos : line.rfind(']', b - 1)) {
      if (b + 1 >= line.size() || line[b + 1] != ':')
        continue;
      size_t d = b + 2;
      while (d < line.size() && IsDigit(line[d]))
        ++d;
      if (line.size() - d >= kTail.size() && EqualsNoCase(line.substr(d, kTail.size()), kTail)) {
        address = line.substr(open + kOpen, b - open - kOpen);
        startLine = line.substr(d + kTail.size());
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

namespace {

constexpr Needle kNeedles[] = {{kMppSendMarker, true}, {kMppRecvMarker, true}};

bool Matches(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kNeedles);
}

void Apply(SIPMessage& message, SipFlavourInput& s) {
  static const Regex addressLine(R"(\(T..\) \[(.*)\]:\d* SIP MSG::  (.*))");
  message.SetSynergyLiteTimestamp(s.text, &s.log);
  const std::optional<std::string_view> entry =
      OpenEndpointSipEntry(message, s, kMppRecvMarker, kMppSendMarker);
  if (!entry)
    return;
  std::string_view l0 = StripCaretM(*entry);
  std::string_view address, startLine;
  bool read = false;
  // The scan breaks lines at LF alone, so it replaces the regex only where the regex does the
  // same.
  if (Regex::LinesEndAtLfOnly()) {
    read = ReadMppAddressLine(l0, address, startLine);
  } else if (Match m; addressLine.Search(l0, m)) {
    read = true;
    address = m.Group(1);
    startLine = m.Group(2);
  }
  if (read) {
    // The start line follows the far end's address on the entry line.
    message.SetIpAddress(address);
    l0 = startLine;
    message.SetNodeId(s.deviceIp);
    s.headerLine = 0;
    s.peerAddressSet = true;
    s.startLineFirst = true;
  }
  // An entry without an address is still rebuilt, with l0 as it was opened.
  RebuildFromLines(message, s, l0, s.lineCount, StripCaretM);
}

} // namespace

const SipTraceFlavour kMppSipFlavour{"mpp", Matches, Apply, kNeedles};

} // namespace sorvane

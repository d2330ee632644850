// Helpers that read one item out of a Unified CM trace line or dump.
#include "parsers/cucm/sdi_line.h"

#include "core/conversions.h"
#include "core/text.h"
#include "core/time_model.h"

namespace sorvane {

std::string_view FindProtocol(std::string_view text) {
  return ContainsNoCase(text, "H225") ? "H225" : "Q931";
}

bool FoundEndOfMessage(std::string_view line) {
  // Each text looked for holds a '|' or a '^': most lines have neither.
  const bool bar = line.find('|') != npos;
  const bool caret = line.find('^') != npos;
  if (bar && caret && (line.find(",100,") != npos || line.find(",200,") != npos))
    return true;
  return (caret && line.find("^*^") != npos) || (bar && line.find("|<CLID::") != npos);
}

bool StartsSdiEntry(std::string_view line, bool headerFile) {
  // '9' stands for any digit; every other byte must be there as it is.
  static constexpr std::string_view kDateTime = "99/99/9999 99:99:99.999";
  static constexpr std::string_view kTime = "99:99:99.999";
  const std::string_view shape = headerFile ? kTime : kDateTime;
  if (line.size() < shape.size())
    return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const char c = line[i];
    if (shape[i] == '9' ? (c < '0' || c > '9') : c != shape[i])
      return false;
  }
  return true;
}

int64_t GetTimestamp(std::string_view line) {
  // The stamp ends at a component name ("CCM") before the first "|", else at
  // that "|"; a line without "|" has no stamp.
  size_t c = npos;
  const size_t b = line.find('|');
  for (size_t i = 0; b != npos && i < b; ++i) {
    if (line[i] == 'C' || line[i] == 'c') {
      c = i;
      break;
    }
  }
  size_t n = 0;
  if (c != npos)
    n = c;
  else if (b != npos)
    n = b;
  const std::string_view stamp = Trim(line.substr(0, n));
  const size_t s = stamp.find(' ');
  const std::string_view datePart = s == npos ? std::string_view() : stamp.substr(0, s);
  const std::string_view timePart = s == npos ? stamp : stamp.substr(s + 1);
  int64_t hour = 0, minute = 0, second = 0, msec = 0;
  if (timePart.size() == 12) {
    hour = LeadingNumber(timePart.substr(0, 2));
    minute = LeadingNumber(timePart.substr(3, 2));
    second = LeadingNumber(timePart.substr(6, 2));
    msec = LeadingNumber(timePart.substr(9, 3));
  }
  int64_t year = 0, month = 0, day = 0;
  if (datePart.size() == 10) {
    month = LeadingNumber(datePart.substr(0, 2));
    day = LeadingNumber(datePart.substr(3, 2));
    year = LeadingNumber(datePart.substr(6, 4));
  }
  return CivilToSeconds1904(year, month, day, hour, minute, second) * 1000 + msec;
}

H245TransportIpPort ExtractH245Address(std::string_view dump) {
  H245TransportIpPort address;
  const size_t a = dump.find("h245Address ipAddress :");
  static constexpr std::string_view kIp = "ip '";
  static constexpr std::string_view kPort = "port ";
  const size_t i = dump.find(kIp, a == npos ? 0 : a);
  if (i == npos)
    return address;
  const size_t hexStart = i + kIp.size();
  const size_t e = dump.find("'H", hexStart);
  const std::string_view hex =
      e == npos ? dump.substr(hexStart) : dump.substr(hexStart, e - hexStart);
  address.ipAddr = IntelToDecimalReverse(hex);
  if (e == npos)
    return address;
  const size_t p = dump.find(kPort, e);
  if (p == npos)
    return address;
  const std::string_view rest = dump.substr(p + kPort.size());
  // The port runs to the end of its line, whichever line end the text uses.
  address.port.assign(rest.substr(0, rest.find_first_of("\r\n")));
  return address;
}

std::string_view H225UuieNameToMessageName(std::string_view uuieName) {
  struct Row {
    std::string_view uuie;
    std::string_view name;
  };
  static constexpr Row kNames[] = {
      {"setup", "SETUP"},
      {"callProceeding", "CALL_PROC"},
      {"connect", "CONNECT"},
      {"alerting", "ALERTING"},
      {"information", "INFORMATION"},
      {"releaseComplete", "RELEASE_COMP"},
      {"facility", "FACILITY"},
      {"progress", "PROGRESS"},
      {"empty", "EMPTY"},
      {"status", "STATUS"},
      {"statusInquiry", "STATUS_ENQ"},
      {"setupAcknowledge", "SETUP_ACK"},
      {"notify", "NOTIFY"},
  };
  for (const Row& row : kNames) {
    if (EqualsNoCase(uuieName, row.uuie))
      return row.name;
  }
  return "UNKNOWN";
}

} // namespace sorvane

// The device address and name that a Unified CM trace line carries.
#include "protocols/sccp_mgcp/device_tags.h"

#include "core/text.h"

namespace sorvane {

namespace {

// The tag's value up to the next ">" when it has two characters or more.
bool TagValue(std::string_view line, size_t tag, size_t tagLength, bool noCase,
              std::string_view& out) {
  if (tag == npos)
    return false;
  const size_t start = tag + tagLength;
  const size_t end = noCase ? FindNoCase(line, ">", start) : line.find('>', start);
  if (end == npos || end <= start || end - start < 2)
    return false;
  out = line.substr(start, end - start);
  return true;
}

// The n-th (0-based) "^" part of the last "|" field, when the line has three
// "|" parts or more and that field three "^" parts or more.
std::string_view CaretPart(std::string_view line, size_t n) {
  const size_t first = line.find('|');
  if (first == npos || line.find('|', first + 1) == npos)
    return {};
  const std::string_view last = line.substr(line.rfind('|') + 1);
  if (CountFields(last, '^') < 3)
    return {};
  return Field(last, '^', n);
}

} // namespace

std::string FindIpAddr(std::string_view line) {
  std::string_view value;
  if (TagValue(line, line.find("<IP::"), 5, false, value))
    return std::string(value);
  value = CaretPart(line, 1);
  return value.size() >= 3 ? std::string(value) : std::string();
}

std::string FindDeviceName(std::string_view line) {
  std::string_view value;
  if (TagValue(line, FindNoCase(line, "<DEV::"), 6, true, value))
    return std::string(value);
  value = CaretPart(line, 2);
  return value.size() >= 2 ? std::string(value) : std::string();
}

} // namespace sorvane

#include "parsers/cucm/sdl_address_scan.h"

#include "core/text.h"

namespace sorvane {

namespace {

// Whether `literal` (lower case) stands at `at`, letters in either case.
bool LiteralAt(std::string_view text, size_t at, std::string_view literal) {
  return at <= text.size() && literal.size() <= text.size() - at &&
         EqualsNoCase(text.substr(at, literal.size()), literal);
}

// The end of the run of bytes from `at` that `in` takes.
template <typename In> size_t RunEnd(std::string_view text, size_t at, In in) {
  while (at < text.size() && in(text[at]))
    ++at;
  return at;
}

// `count` runs of digits from `at`, a "." between each two; runs of one
// digit or more unless `emptyRuns`. The end, or npos when they are not there.
size_t DottedEnd(std::string_view text, size_t at, int count, bool emptyRuns) {
  for (int part = 0; part < count; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.')
        return npos;
      ++at;
    }
    const size_t end = RunEnd(text, at, IsDigit);
    if (end == at && !emptyRuns)
      return npos;
    at = end;
  }
  return at;
}

// Calls `tryAt(start)` for each place where `head` (lower case) stands, in
// text order, until it gives a value: the first match of a pattern that
// opens with `head`.
template <typename T, typename Try>
std::optional<T> FirstAfterHead(std::string_view text, std::string_view head, Try tryAt) {
  for (size_t at = FindNoCase(text, head); at != npos; at = FindNoCase(text, head, at + 1))
    if (std::optional<T> found = tryAt(at + head.size()))
      return found;
  return std::nullopt;
}

} // namespace

std::optional<std::string_view> FindH245Pid(std::string_view text) {
  return FirstAfterHead<std::string_view>(text, "h245interface-(",
                                          [&](size_t at) -> std::optional<std::string_view> {
                                            const size_t end = RunEnd(text, at, IsDigit);
                                            if (end == at || !LiteralAt(text, end, ")::"))
                                              return std::nullopt;
                                            return text.substr(at, end - at);
                                          });
}

std::optional<H245IpPort> FindH245Address(std::string_view text) {
  return FirstAfterHead<H245IpPort>(text, "ip = (", [&](size_t at) -> std::optional<H245IpPort> {
    static constexpr std::string_view kPort = "), port = ";
    const size_t ipEnd = DottedEnd(text, at, 4, false);
    if (ipEnd == npos || !LiteralAt(text, ipEnd, kPort))
      return std::nullopt;
    const size_t port = ipEnd + kPort.size();
    const size_t portEnd = RunEnd(text, port, IsDigit);
    if (portEnd == port || !LiteralAt(text, portEnd, ", "))
      return std::nullopt;
    return H245IpPort{text.substr(at, ipEnd - at), text.substr(port, portEnd - port)};
  });
}

std::optional<std::string_view> FindBackhaulHex(std::string_view text) {
  return FirstAfterHead<std::string_view>(
      text, "ipaddr=", [&](size_t at) -> std::optional<std::string_view> {
        const size_t end = RunEnd(text, at, IsHexDigit);
        if (end == at || !LiteralAt(text, end, " ipport=2427"))
          return std::nullopt;
        return text.substr(at, end - at);
      });
}

std::optional<std::string_view> FindBackhaulDotted(std::string_view text) {
  return FirstAfterHead<std::string_view>(
      text, "mgcpbhhandler ", [&](size_t at) -> std::optional<std::string_view> {
        const size_t end = DottedEnd(text, at, 4, true);
        if (end == npos || !LiteralAt(text, end, " - tcp msg available from device"))
          return std::nullopt;
        return text.substr(at, end - at);
      });
}

} // namespace sorvane

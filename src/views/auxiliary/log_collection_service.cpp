/*
 * Checks the host a user types, builds the service's URLs from it, and reads the service's name
 * and endpoint out of a WSDL reply. ForHost sorts the text into IPv6, IPv4 or host name with the
 * three Is functions and returns an object only for text that passes. The URLs build on one
 * another, from UrlHost to EndpointUrl to DescriptionUrl. ReadDescription takes a reply body
 * already fetched and stores its results in the object.
 */
#include "views/auxiliary/log_collection_service.h"

#include <pugixml.hpp>

#include "core/text.h"

namespace sorvane {

namespace {

constexpr std::string_view kHostRule =
    "Type only the host name or the IPv4 or IPv6 address of the Unified CM publisher, "
    "without a scheme, port, path, user name or spaces.";

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The name after any namespace prefix.
std::string_view LocalName(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only. Without a match it returns a null node, on which pugixml's
// lookups give null nodes and empty strings, so callers can chain calls and test just the final
// value.
pugi::xml_node FirstChildNamed(const pugi::xml_node& node, std::string_view localName) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && LocalName(child) == localName)
      return child;
  return {};
}

} // namespace

bool LogCollectionService::IsIpv4Address(std::string_view text) {
  int parts = 0;
  size_t i = 0;
  while (true) {
    const size_t start = i;
    int value = 0;
    // Takes at most three digits; a fourth is left in place, where it fails the test for a dot or
    // for the end of the text.
    while (i < text.size() && IsDigit(text[i]) && i - start < 3)
      value = value * 10 + (text[i++] - '0');
    const size_t digits = i - start;
    // No leading zeros: "010" could be read as octal.
    if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0'))
      return false;
    if (++parts == 4)
      return i == text.size();
    if (i == text.size() || text[i] != '.')
      return false;
    ++i;
  }
}

bool LogCollectionService::IsIpv6Address(std::string_view text) {
  int groups = 0;
  bool compressed = false;
  size_t i = 0;
  if (text.starts_with("::")) {
    compressed = true;
    i = 2;
  } else if (text.starts_with(":")) {
    return false;
  }
  while (i < text.size()) {
    size_t end = i;
    while (end < text.size() && IsHexDigit(text[end]))
      ++end;
    if (end < text.size() && text[end] == '.') {
      // A dotted IPv4 address ends the text and stands for two groups.
      if (!IsIpv4Address(text.substr(i)))
        return false;
      groups += 2;
      break;
    }
    if (end == i || end - i > 4)
      return false;
    ++groups;
    if (end == text.size())
      break;
    if (text[end] != ':')
      return false;
    if (end + 1 < text.size() && text[end + 1] == ':') {
      if (compressed)
        return false;
      compressed = true;
      i = end + 2;
    } else {
      i = end + 1;
      if (i == text.size())
        return false; // a lone colon at the end
    }
  }
  // The double colon stands for at least one group of zeros, so at most seven may be written
  // beside it; without it all eight must be there.
  return compressed ? groups <= 7 : groups == 8;
}

bool LogCollectionService::IsHostName(std::string_view text) {
  if (text.empty() || text.size() > 253)
    return false;
  bool allNumeric = true;
  size_t start = 0;
  // Equality matters for a text ending in a dot: start then equals the size, the label is empty,
  // and the name is refused.
  while (start <= text.size()) {
    size_t end = text.find('.', start);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view label = text.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (char c : label) {
      if (IsLetter(c) || c == '-')
        allNumeric = false;
      else if (!IsDigit(c))
        return false;
    }
    start = end + 1;
  }
  // Digits and dots alone are an IPv4 address or nothing.
  return !allNumeric;
}

std::optional<LogCollectionService> LogCollectionService::ForHost(std::string_view text, int port,
                                                                  std::string* reason) {
  auto refuse = [&](std::string why) -> std::optional<LogCollectionService> {
    if (reason)
      *reason = std::move(why);
    return std::nullopt;
  };
  if (text.empty())
    return refuse("Type the host name or IP address of the Unified CM publisher.");
  if (port < 1 || port > 65535)
    return refuse("The port must lie between 1 and 65535.");
#pragma GCC diagnostic push
// GCC 12 at -O2 takes "literal" + std::string for an overlapping copy (a false positive).
#pragma GCC diagnostic ignored "-Wrestrict"
  const std::string refused = "\"" + std::string(text) +
                              "\" is not a host name or an IP address. " + std::string(kHostRule);
#pragma GCC diagnostic pop
  std::string_view host = text;
  // Brackets are taken off for the check and for host_, and UrlHost puts them back. They also
  // commit the text to IPv6, so a bracketed name is refused.
  const bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
  if (bracketed)
    host = host.substr(1, host.size() - 2);
  // No host name or IPv4 address holds a colon, so one decides for IPv6; a name or IPv4 address
  // typed with a port is thereby refused.
  if (host.find(':') != std::string_view::npos || bracketed) {
    if (!IsIpv6Address(host))
      return refuse(refused);
    return LogCollectionService(std::string(host), true, port);
  }
  if (!IsIpv4Address(host) && !IsHostName(host))
    return refuse(refused);
  return LogCollectionService(std::string(host), false, port);
}

std::string LogCollectionService::UrlHost() const {
  // Without brackets the address's own colons would run into the one before the port.
  return ipv6_ ? "[" + host_ + "]" : host_;
}

std::string LogCollectionService::EndpointUrl() const {
  return "https://" + UrlHost() + ":" + std::to_string(port_) + std::string(kServicePath);
}

std::string LogCollectionService::DescriptionUrl() const {
  return EndpointUrl() + std::string(kDescriptionQuery);
}

bool LogCollectionService::ReadDescription(std::string_view body, std::string* reason) {
  // Cleared first, so a refused reply leaves no name or endpoint from an earlier one.
  serviceName_.clear();
  endpoint_.clear();
  auto refuse = [&](std::string why) {
    if (reason)
      *reason = std::move(why);
    return false;
  };
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed)
    return refuse(std::string("The reply is not valid XML: ") + parsed.description() + " at byte " +
                  std::to_string(parsed.offset) + ".");
  const pugi::xml_node root = doc.document_element();
  if (!root || LocalName(root) != "definitions")
    return refuse("The reply is not a service description (WSDL).");
  const pugi::xml_node service = FirstChildNamed(root, "service");
  const std::string_view name = service.attribute("name").value();
  if (name.empty())
    return refuse("The service description names no service.");
  serviceName_.assign(name);
  const pugi::xml_node port = FirstChildNamed(service, "port");
  // Reads the first port only; without a port, address or location the endpoint stays empty and
  // the call still returns true.
  endpoint_ = FirstChildNamed(port, "address").attribute("location").value();
  return true;
}

} // namespace sorvane

// The log-collection service of a Unified CM publisher as "Connect to Server"
// reaches it: the typed host, the address of its description (WSDL) on port
// 8443, the description read as XML, and the endpoint later calls would use.
// One object lives for one press of "Connect"; nothing is kept or logged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

class LogCollectionService {
public:
  static constexpr int kPort = 8443;
  static constexpr std::string_view kServicePath =
      "/logcollectionservice/services/LogCollectionPort";
  static constexpr std::string_view kDescriptionQuery = "?wsdl";
  // A real description is some tens of kilobytes.
  static constexpr std::int64_t kMaxDescriptionBytes = std::int64_t(4) << 20;

  // The typed text as a host name (letters, digits, hyphens; dot-separated
  // labels), a dotted IPv4 address or an IPv6 address (bare or in brackets).
  // Anything else (a scheme, port, path, user name, space, empty text) gives
  // nullopt and the reason.
  static std::optional<LogCollectionService> ForHost(std::string_view text, int port,
                                                     std::string* reason);
  static bool IsIpv4Address(std::string_view text);
  static bool IsIpv6Address(std::string_view text);
  static bool IsHostName(std::string_view text);

  // The host as it goes into an address (an IPv6 address in brackets).
  std::string UrlHost() const;
  // "https://HOST:PORT" and the service path, with "?wsdl".
  std::string DescriptionUrl() const;
  // The same without the query.
  std::string EndpointUrl() const;

  // Reads the fetched description: well-formed XML whose root is a WSDL
  // `definitions` element naming a service. False with the reason.
  bool ReadDescription(std::string_view body, std::string* reason);
  // The name of the description's first service.
  const std::string& ServiceName() const { return serviceName_; }

  // Where calls would be sent: the description's own address until set.
  const std::string& Endpoint() const { return endpoint_; }
  void SetEndpoint(std::string url) { endpoint_ = std::move(url); }

private:
  LogCollectionService(std::string host, bool ipv6, int port)
      : host_(std::move(host)), ipv6_(ipv6), port_(port) {}

  std::string host_;
  bool ipv6_ = false;
  int port_ = kPort;
  std::string serviceName_;
  std::string endpoint_;
};

} // namespace sorvane

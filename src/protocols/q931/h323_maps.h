// Correlation maps of H.323 calls, part of a load's parse state: H.245
// process id to transport, transport to the Q.931 message that announced it,
// H.225 conference id to call reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/text.h"

namespace sorvane {

class Q931Message;

struct H245TransportIpPort {
  std::string ipAddr;
  std::string port;
};

class H245PidIpPortMap {
public:
  // A later assignment to the same pid replaces the earlier one.
  void AssignIpPortToH245Pid(std::string_view pid, std::string_view ip, std::string_view port);
  void Clear() { h245PidToIpPortList.clear(); }
  bool Empty() const { return h245PidToIpPortList.empty(); }
  // Takes every entry of a map filled later (a later file's): its entries win.
  void AssignAll(const H245PidIpPortMap& later);
  // nullptr when the pid is unknown.
  const H245TransportIpPort* GetH245TransportGivenPid(std::string_view pid) const;

private:
  std::unordered_map<std::string, H245TransportIpPort, NoCaseHash, NoCaseEqual> h245PidToIpPortList;
};

class H245IpPortH225MessageMap {
public:
  // Keyed by ip + ":" + port, compared as text.
  void AssignH225MessageToIpPort(std::string_view ip, std::string_view port,
                                 std::shared_ptr<Q931Message> message);
  void Clear() { h245IpPortToH225Map.clear(); }
  bool Empty() const { return h245IpPortToH225Map.empty(); }
  void AssignAll(const H245IpPortH225MessageMap& later);
  std::shared_ptr<Q931Message> GetH225MessageGivenIpPort(std::string_view ip,
                                                         std::string_view port) const;

private:
  std::unordered_map<std::string, std::shared_ptr<Q931Message>, NoCaseHash, NoCaseEqual>
      h245IpPortToH225Map;
};

class H225ConferenceIdToCallRefMap {
public:
  void AssignCallRefToConfId(std::string_view confId, int64_t callRef);
  void Clear() { theMap.clear(); }
  void AssignAll(const H225ConferenceIdToCallRefMap& later);
  // 0 when the id is unknown.
  int64_t GetCallRefGivenH225ConfId(std::string_view confId) const;

private:
  std::unordered_map<std::string, int64_t, NoCaseHash, NoCaseEqual> theMap;
};

} // namespace sorvane

/*
 * Stores and looks up the links between H.323 messages: a process id leads to an address and port,
 * these lead to a Q.931 message, and a conference id leads to a call reference. Assigning to an
 * existing key overwrites its value, and AssignAll does so entry by entry, so maps must be merged
 * in the order of their files.
 */
#include "protocols/q931/h323_maps.h"

namespace sorvane {

namespace {

// Storing and lookup both build their key here and so agree on its form.
std::string IpPortKey(std::string_view ip, std::string_view port) {
  std::string key;
  key.reserve(ip.size() + 1 + port.size());
  key.append(ip).append(":").append(port);
  return key;
}

} // namespace

void H245PidIpPortMap::AssignIpPortToH245Pid(std::string_view pid, std::string_view ip,
                                             std::string_view port) {
  h245PidToIpPortList[std::string(pid)] = H245TransportIpPort{std::string(ip), std::string(port)};
}

void H245PidIpPortMap::AssignAll(const H245PidIpPortMap& later) {
  for (const auto& [pid, transport] : later.h245PidToIpPortList)
    h245PidToIpPortList[pid] = transport;
}

// The pointer leads into the map: adding entries keeps it valid, Clear does not, and reassigning
// the pid changes what it points to.
const H245TransportIpPort* H245PidIpPortMap::GetH245TransportGivenPid(std::string_view pid) const {
  const auto it = h245PidToIpPortList.find(pid);
  return it == h245PidToIpPortList.end() ? nullptr : &it->second;
}

void H245IpPortH225MessageMap::AssignH225MessageToIpPort(std::string_view ip, std::string_view port,
                                                         std::shared_ptr<Q931Message> message) {
  h245IpPortToH225Map[IpPortKey(ip, port)] = std::move(message);
}

void H245IpPortH225MessageMap::AssignAll(const H245IpPortH225MessageMap& later) {
  for (const auto& [key, message] : later.h245IpPortToH225Map)
    h245IpPortToH225Map[key] = message;
}

std::shared_ptr<Q931Message>
H245IpPortH225MessageMap::GetH225MessageGivenIpPort(std::string_view ip,
                                                    std::string_view port) const {
  const auto it = h245IpPortToH225Map.find(IpPortKey(ip, port));
  // The caller gets a share in the message, which therefore survives a Clear of the map.
  return it == h245IpPortToH225Map.end() ? nullptr : it->second;
}

void H225ConferenceIdToCallRefMap::AssignCallRefToConfId(std::string_view confId, int64_t callRef) {
  theMap[std::string(confId)] = callRef;
}

void H225ConferenceIdToCallRefMap::AssignAll(const H225ConferenceIdToCallRefMap& later) {
  for (const auto& [confId, callRef] : later.theMap)
    theMap[confId] = callRef;
}

int64_t H225ConferenceIdToCallRefMap::GetCallRefGivenH225ConfId(std::string_view confId) const {
  const auto it = theMap.find(confId);
  return it == theMap.end() ? 0 : it->second;
}

} // namespace sorvane

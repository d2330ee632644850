#include "core/ip_addr_description_map.h"

namespace sorvane {

void IpAddrDescriptionMap::AddIpList(const std::vector<std::string>& addresses) {
  for (const std::string& ip : addresses) {
    if (Descriptions.find(ip) != Descriptions.end())
      continue;
    auto entry = std::make_shared<IpAddrDescription>();
    entry->ipAddr = ip;
    Descriptions.emplace(ip, std::move(entry));
  }
}

std::vector<IpAddrDescriptionMap::Entry> IpAddrDescriptionMap::GetAllItems() const {
  std::vector<Entry> items;
  items.reserve(Descriptions.size());
  for (const auto& [ip, entry] : Descriptions)
    items.push_back(entry);
  return items;
}

std::string IpAddrDescriptionMap::GetDescriptionForIp(std::string_view ip) const {
  auto it = Descriptions.find(ip);
  return it == Descriptions.end() ? std::string() : it->second->description;
}

void IpAddrDescriptionMap::SetDescriptionForIp(std::string_view ip, std::string_view description) {
  auto entry = std::make_shared<IpAddrDescription>();
  entry->ipAddr.assign(ip);
  entry->description.assign(description);
  entry->userDescribed = true;
  Descriptions.erase(std::string(ip));
  Descriptions.emplace(entry->ipAddr, std::move(entry));
}

void IpAddrDescriptionMap::SetLearntDescriptionForIp(std::string_view ip,
                                                     std::string_view description) {
  if (ip.empty() || description.empty())
    return;
  auto it = Descriptions.find(ip);
  // The same name learnt again changes nothing (and needs no replay: this
  // map had it from an earlier row of the same record).
  if (it != Descriptions.end() && !it->second->userDescribed && it->second->ipAddr == ip &&
      it->second->description == description)
    return;
  if (recording_)
    learnt_.push_back({std::string(ip), std::string(description)});
  if (it != Descriptions.end() && it->second->userDescribed && !it->second->description.empty())
    return;
  auto entry = std::make_shared<IpAddrDescription>();
  entry->ipAddr.assign(ip);
  entry->description.assign(description);
  if (it != Descriptions.end())
    Descriptions.erase(it);
  Descriptions.emplace(entry->ipAddr, std::move(entry));
}

} // namespace sorvane

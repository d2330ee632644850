#include "core/ip_addr_description_map.h"

#include "core/text_spill.h"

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

void IpAddrDescriptionMap::SpillTo(TextSpill& spill) {
  spill.PutCount(Descriptions.size());
  for (const auto& [ip, entry] : Descriptions) {
    // 0: made again; 1, 2: made again, described by a trace / by the user;
    // 3: held elsewhere, kept as it is.
    const bool held = entry.use_count() > 1;
    spill.PutCount(held ? 3 : entry->userDescribed ? 2 : 1);
    if (held) {
      held_.push_back(entry);
      continue;
    }
    spill.PutText(entry->ipAddr);
    spill.PutText(entry->description);
  }
  Descriptions = decltype(Descriptions)(); // "= {}" would keep the buckets
}

void IpAddrDescriptionMap::RefillFrom(TextSpill& spill) {
  const uint64_t count = spill.TakeCount();
  Descriptions.reserve(Descriptions.size() + static_cast<size_t>(count));
  size_t held = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t how = spill.TakeCount();
    Entry entry;
    if (how == 3) {
      if (held >= held_.size())
        continue;
      entry = std::move(held_[held++]);
    } else {
      entry = std::make_shared<IpAddrDescription>();
      entry->ipAddr.assign(spill.TakeText());
      entry->description.assign(spill.TakeText());
      entry->userDescribed = how == 2;
    }
    const std::string& ip = entry->ipAddr;
    Descriptions.emplace(ip, std::move(entry));
  }
  held_ = std::vector<Entry>();
}

} // namespace sorvane

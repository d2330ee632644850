// Descriptions (aliases) of device addresses: shown in the call-flow
// diagram's column headings. Filled by the trace readers and the SCCP
// address learning, edited by the user; entries are never removed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/text.h"

namespace sorvane {

class TextSpill;

struct IpAddrDescription {
  std::string description;
  std::string ipAddr; // always the entry's key
  // True when the description was typed by the user; learnt names keep off it.
  bool userDescribed = false;
};

class IpAddrDescriptionMap {
public:
  using Entry = std::shared_ptr<IpAddrDescription>;

  // Adds every address not yet present, with an empty description.
  void AddIpList(const std::vector<std::string>& addresses);
  // The entries themselves: changing one changes the map.
  std::vector<Entry> GetAllItems() const;
  // Empty when the address has no entry; nothing is added.
  std::string GetDescriptionForIp(std::string_view ip) const;
  // A description the user gave: stored under the address, replacing any
  // earlier entry, an empty description included.
  void SetDescriptionForIp(std::string_view ip, std::string_view description);
  // A description that a trace revealed (SDL host names, SIP SPI and SCCP
  // device names): stored unless the address is empty, the description is
  // empty or the user has described the address.
  void SetLearntDescriptionForIp(std::string_view ip, std::string_view description);
  size_t Count() const { return Descriptions.size(); }
  // Writes the entries to `spill` and frees them; RefillFrom makes them
  // again. An entry held outside the map stays the same object.
  void SpillTo(TextSpill& spill);
  void RefillFrom(TextSpill& spill);

  // While recording, every learnt description that changes this map is also
  // kept, in order (a worker's map of a parallel load, empty when recording
  // begins; the load gives them to the real map).
  struct Learnt {
    std::string ip;
    std::string description;
  };
  void RecordLearnt() { recording_ = true; }
  const std::vector<Learnt>& LearntRecorded() const { return learnt_; }

private:
  std::unordered_map<std::string, Entry, NoCaseHash, NoCaseEqual> Descriptions;
  bool recording_ = false;
  std::vector<Learnt> learnt_;
  // Entries held outside the map while it is spilled.
  std::vector<Entry> held_;
};

} // namespace sorvane

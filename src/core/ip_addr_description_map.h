// Descriptions (aliases) of device addresses: shown in the call-flow
// diagram's column headings. Filled by the trace readers and the SCCP
// address learning, edited by the user; entries are never removed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
  // The entries themselves: changing one changes the map. An entry held
  // keeps its block of entries alive.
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
  size_t Count() const { return count_; }
  // Writes the entries to `spill` and frees them; RefillFrom makes them
  // again (into the map SpillTo emptied). An entry held outside the map
  // stays the same object.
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
  // Entries stand in blocks that never move, each a few dozen entries with
  // one control block between them, found through an open-addressed table
  // of their places; an entry is never removed.
  static constexpr size_t kBlock = 64;
  struct Block {
    std::array<IpAddrDescription, kBlock> items;
    size_t used = 0;
  };
  struct Slot {
    uint32_t hash = 0;
    uint32_t position = 0; // block * kBlock + item, 1-based; 0 = empty
  };
  IpAddrDescription& At(uint32_t position) const {
    return blocks_[(position - 1) / kBlock]->items[(position - 1) % kBlock];
  }
  // The slot that holds `ip`, or the empty one where it would go.
  size_t Find(std::string_view ip, uint32_t tag) const;
  // The entry of `ip`, or null; `tag` is the high half of its hash.
  IpAddrDescription* Lookup(std::string_view ip) const;
  IpAddrDescription* Lookup(std::string_view ip, uint32_t tag) const;
  // A new entry for `ip` in the last block, or a new block, and its slot.
  IpAddrDescription& Insert(std::string_view ip);
  IpAddrDescription& Insert(std::string_view ip, uint32_t tag);
  void Place(uint32_t tag, uint32_t position);
  // A block held outside while the map was spilled, back among the blocks.
  void Adopt(std::shared_ptr<Block> block);
  void Rehash(size_t slots);

  std::vector<std::shared_ptr<Block>> blocks_;
  std::vector<Slot> slots_;
  size_t count_ = 0;
  bool recording_ = false;
  std::vector<Learnt> learnt_;
  // Blocks held outside the map while it is spilled.
  std::vector<std::shared_ptr<Block>> held_;
};

} // namespace sorvane

/*
 * Keeps entries in blocks of 64 and finds them, whatever their letter case, through a
 * linear-probing table of hash tags and 1-based positions. The setters look an address up first
 * and insert only on a miss, because inserting makes no check for duplicates. Spilling empties
 * blocks and table, setting aside the blocks that outside holders share; refilling must read the
 * values back in the order they were written, and builds the table anew.
 */
#include "core/ip_addr_description_map.h"

#include "core/text_spill.h"

namespace sorvane {

namespace {
uint32_t Tag(std::string_view ip) {
  return static_cast<uint32_t>(HashNoCase(ip) >> 32);
}
} // namespace

// Needs a non-empty table whose size is a power of two, as the mask replaces a modulo. The loop
// ends because at least half the slots are empty.
size_t IpAddrDescriptionMap::Find(std::string_view ip, uint32_t tag) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = tag & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.position == 0 || (s.hash == tag && EqualsNoCase(At(s.position).ipAddr, ip)))
      return i;
  }
}

IpAddrDescription* IpAddrDescriptionMap::Lookup(std::string_view ip) const {
  return Lookup(ip, Tag(ip));
}

IpAddrDescription* IpAddrDescriptionMap::Lookup(std::string_view ip, uint32_t tag) const {
  if (slots_.empty())
    return nullptr;
  const Slot& s = slots_[Find(ip, tag)];
  return s.position == 0 ? nullptr : &At(s.position);
}

void IpAddrDescriptionMap::Rehash(size_t slots) {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(slots, Slot{});
  // The stored tags are enough to place every entry again, so no address is read or hashed.
  for (const Slot& s : old) {
    if (s.position != 0)
      Place(s.hash, s.position);
  }
}

void IpAddrDescriptionMap::Place(uint32_t tag, uint32_t position) {
  const size_t mask = slots_.size() - 1;
  size_t i = tag & mask;
  while (slots_[i].position != 0)
    i = (i + 1) & mask;
  slots_[i] = {tag, position};
}

IpAddrDescription& IpAddrDescriptionMap::Insert(std::string_view ip) {
  return Insert(ip, Tag(ip));
}

// The caller must know that the address is absent. Growth comes before placing: with 16 slots the
// ninth entry gives 18 > 16 and doubles the table.
IpAddrDescription& IpAddrDescriptionMap::Insert(std::string_view ip, uint32_t tag) {
  // At most half the slots in use: probes stay short.
  if ((count_ + 1) * 2 > slots_.size())
    Rehash(slots_.empty() ? 16 : slots_.size() * 2);
  if (blocks_.empty() || blocks_.back()->used == kBlock)
    blocks_.push_back(std::make_shared<Block>());
  Block& block = *blocks_.back();
  IpAddrDescription& entry = block.items[block.used++];
  entry.ipAddr.assign(ip);
  ++count_;
  // `used` is already raised, which makes the position 1-based: the first item of the second block
  // gets 1 * 64 + 1 = 65, and At(65) finds block 1, item 0.
  Place(tag, static_cast<uint32_t>((blocks_.size() - 1) * kBlock + block.used));
  return entry;
}

void IpAddrDescriptionMap::AddIpList(const std::vector<std::string>& addresses) {
  for (const std::string& ip : addresses) {
    if (!Lookup(ip))
      Insert(ip);
  }
}

std::vector<IpAddrDescriptionMap::Entry> IpAddrDescriptionMap::GetAllItems() const {
  std::vector<Entry> items;
  items.reserve(count_);
  for (const std::shared_ptr<Block>& block : blocks_) {
    for (size_t i = 0; i < block->used; ++i)
      items.emplace_back(block, &block->items[i]);
  }
  return items;
}

std::string IpAddrDescriptionMap::GetDescriptionForIp(std::string_view ip) const {
  const IpAddrDescription* entry = Lookup(ip);
  return entry ? entry->description : std::string();
}

void IpAddrDescriptionMap::SetDescriptionForIp(std::string_view ip, std::string_view description) {
  IpAddrDescription* entry = Lookup(ip);
  if (!entry)
    entry = &Insert(ip);
  // Takes over the new spelling; it differs at most in letter case, so the slot's tag stays right.
  entry->ipAddr.assign(ip);
  entry->description.assign(description);
  entry->userDescribed = true;
}

void IpAddrDescriptionMap::SetLearntDescriptionForIp(std::string_view ip,
                                                     std::string_view description) {
  if (ip.empty() || description.empty())
    return;
  const uint32_t tag = Tag(ip);
  IpAddrDescription* entry = Lookup(ip, tag);
  // The same name learnt again changes nothing (and needs no replay: this
  // map had it from an earlier row of the same record).
  if (entry && !entry->userDescribed && entry->ipAddr == ip && entry->description == description)
    return;
  if (recording_)
    learnt_.push_back({std::string(ip), std::string(description)});
  // A blank description from the user does not block a learnt one, which then clears the user's
  // mark.
  if (entry && entry->userDescribed && !entry->description.empty())
    return;
  if (!entry)
    entry = &Insert(ip, tag);
  else
    entry->ipAddr.assign(ip);
  entry->description.assign(description);
  entry->userDescribed = false;
}

void IpAddrDescriptionMap::SpillTo(TextSpill& spill) {
  spill.PutCount(blocks_.size());
  for (std::shared_ptr<Block>& block : blocks_) {
    // A block held elsewhere is kept as it is; the others are made again.
    const bool held = block.use_count() > 1;
    // 0 marks a held block, so the others write their count plus one: 64 entries give 65, an empty
    // block 1.
    spill.PutCount(held ? 0 : block->used + 1);
    if (held) {
      held_.push_back(std::move(block));
      continue;
    }
    for (size_t i = 0; i < block->used; ++i) {
      const IpAddrDescription& e = block->items[i];
      spill.PutCount(e.userDescribed ? 1 : 0);
      spill.PutText(e.ipAddr);
      spill.PutText(e.description);
    }
  }
  blocks_ = decltype(blocks_)();
  slots_ = decltype(slots_)();
  count_ = 0;
}

void IpAddrDescriptionMap::RefillFrom(TextSpill& spill) {
  const uint64_t blocks = spill.TakeCount();
  size_t held = 0;
  for (uint64_t b = 0; b < blocks; ++b) {
    const uint64_t record = spill.TakeCount();
    if (record == 0) {
      if (held < held_.size())
        Adopt(std::move(held_[held++]));
      continue;
    }
    for (uint64_t i = 1; i < record; ++i) {
      const bool typed = spill.TakeCount() == 1;
      const std::string_view ip = spill.TakeText();
      const std::string_view description = spill.TakeText();
      // All three values are taken before this test, so skipping a present address leaves the
      // spill at the next entry.
      if (Lookup(ip))
        continue;
      IpAddrDescription& entry = Insert(ip);
      entry.description.assign(description);
      entry.userDescribed = typed;
    }
  }
  held_ = decltype(held_)();
}

void IpAddrDescriptionMap::Adopt(std::shared_ptr<Block> block) {
  blocks_.push_back(std::move(block));
  const Block& adopted = *blocks_.back();
  const size_t base = (blocks_.size() - 1) * kBlock;
  // May double more than once: a full block adopted into an empty map takes the table from 16 to
  // 128 slots.
  while ((count_ + adopted.used) * 2 > slots_.size())
    Rehash(slots_.empty() ? 16 : slots_.size() * 2);
  for (size_t i = 0; i < adopted.used; ++i)
    Place(Tag(adopted.items[i].ipAddr), static_cast<uint32_t>(base + i + 1));
  count_ += adopted.used;
}

} // namespace sorvane

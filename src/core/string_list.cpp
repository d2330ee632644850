/*
 * Keeps distinct texts in a vector in the order first added, with a hash table of their positions
 * beside it. A text not recognised by its address is hashed, and Find then ends at its slot or at
 * the empty one that PutTagged fills. Probing relies on a table whose size is a power of two and
 * which has free slots; Reserve and PutTagged grow it by doubling before a slot is filled.
 */
#include "core/string_list.h"

#include <algorithm>
#include <utility>

#include "core/text.h"
#include "core/text_spill.h"

namespace sorvane {

uint64_t StringList::HashNoCase(std::string_view text) {
  return sorvane::HashNoCase(text);
}

size_t StringList::Find(std::string_view text, uint32_t tag) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = tag & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.position == 0)
      return i;
    if (s.hash == tag && EqualsNoCase(values_[s.position - 1], text))
      return i;
  }
}

// Moves the slots by their stored tags alone: no text is read or compared, since the entries are
// already distinct and the first free slot will do.
void StringList::Rehash(size_t slots) {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(slots, Slot{});
  const size_t mask = slots - 1;
  for (const Slot& s : old) {
    if (s.position == 0)
      continue;
    size_t i = s.hash & mask; // the slot's part of the hash places it
    while (slots_[i].position != 0)
      i = (i + 1) & mask;
    slots_[i] = s;
  }
}

bool StringList::Contains(std::string_view text) const {
  return !slots_.empty() && slots_[Find(text, Tag(HashNoCase(text)))].position != 0;
}

void StringList::Reserve(size_t count) {
  // Starting at 16 and doubling keeps the size a power of two, as the masks need: 20 texts ask for
  // 40 slots and get 64.
  size_t slots = slots_.empty() ? 16 : slots_.size();
  while (count * 2 > slots)
    slots *= 2;
  if (slots != slots_.size())
    Rehash(slots);
  // Growing by half at least: a load of many files reserves once per file.
  if (count > values_.capacity())
    values_.reserve(std::max(count, values_.capacity() + values_.capacity() / 2));
}

template <typename Text> void StringList::Put(Text&& text) {
  const std::string_view view(text);
  PutTagged(std::forward<Text>(text), Tag(HashNoCase(view)));
}

template <typename Text> void StringList::PutTagged(Text&& text, uint32_t tag) {
  const std::string_view view(text);
  // At most half the slots in use: probes stay short.
  if ((values_.size() + 1) * 2 > slots_.size())
    Rehash(slots_.empty() ? 16 : slots_.size() * 2);
  // Looked up only after the growth above, which would leave this reference pointing into the old
  // table.
  Slot& slot = slots_[Find(view, tag)];
  Recent& recent = recent_[RecentSlot(view.data())];
  if (slot.position != 0) {
    std::string& value = values_[slot.position - 1];
    if (value != view)
      value = std::forward<Text>(text);
    // Just the address is kept, so it does not matter that the text may have been moved out by
    // now.
    recent = {view.data(), slot.position};
    return;
  }
  values_.emplace_back(std::forward<Text>(text));
  slot.hash = tag;
  slot.position = static_cast<uint32_t>(values_.size());
  recent = {view.data(), slot.position};
}

void StringList::SpillTo(TextSpill& spill) {
  spill.PutCount(values_.size());
  for (const std::string& v : values_)
    spill.PutText(v);
  values_ = std::vector<std::string>(); // "= {}" would keep the storage
  slots_ = std::vector<Slot>();
  recent_ = {};
}

void StringList::RefillFrom(TextSpill& spill) {
  const uint64_t count = spill.TakeCount();
  Reserve(Count() + static_cast<size_t>(count));
  for (uint64_t i = 0; i < count; ++i)
    Add(spill.TakeText());
}

void StringList::AddByHash(std::string_view text) {
  Put(text);
}

void StringList::Take(std::string&& text) {
  if (!AddedLast(text))
    Put(std::move(text));
}

void StringList::TakeAll(StringList&& later) {
  // Slots stand in hash order, so the tags are first laid out by position to pair each with its
  // text.
  std::vector<uint32_t> tags(later.values_.size());
  for (const Slot& s : later.slots_) {
    if (s.position != 0)
      tags[s.position - 1] = s.hash;
  }
  Reserve(Count() + later.Count());
  for (size_t i = 0; i < tags.size(); ++i)
    PutTagged(std::move(later.values_[i]), tags[i]);
  later.TakeValues();
}

} // namespace sorvane

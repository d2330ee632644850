#include "core/string_list.h"

#include <algorithm>
#include <cstring>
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
    if (s.hash == tag && EqualsNoCase(At(s.position - 1), text))
      return i;
  }
}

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
  size_t slots = slots_.empty() ? 16 : slots_.size();
  while (count * 2 > slots)
    slots *= 2;
  if (slots != slots_.size())
    Rehash(slots);
  // Growing by half at least: a load of many files reserves once per file.
  if (count > ends_.capacity())
    ends_.reserve(std::max(count, ends_.capacity() + ends_.capacity() / 2));
}

std::vector<std::string> StringList::GetList() const {
  std::vector<std::string> texts;
  texts.reserve(Count());
  for (size_t i = 0; i < Count(); ++i)
    texts.emplace_back(At(i));
  return texts;
}

void StringList::Clear() {
  bytes_ = std::string(); // "= {}" or clear() would keep the storage
  ends_ = std::vector<uint64_t>();
  slots_ = std::vector<Slot>();
  recent_ = {};
}

std::vector<std::string> StringList::TakeValues() {
  std::vector<std::string> texts = GetList();
  Clear();
  return texts;
}

void StringList::Add(std::string_view text) {
  Recent& recent = recent_[(reinterpret_cast<uintptr_t>(text.data()) >> 3) & (kRecent - 1)];
  if (recent.data == text.data() && recent.position != 0 && recent.position <= Count() &&
      At(recent.position - 1) == text)
    return; // present, with this very value
  PutTagged(text, Tag(HashNoCase(text)));
}

void StringList::PutTagged(std::string_view text, uint32_t tag) {
  // At most half the slots in use: probes stay short.
  if ((Count() + 1) * 2 > slots_.size())
    Rehash(slots_.empty() ? 16 : slots_.size() * 2);
  Slot& slot = slots_[Find(text, tag)];
  Recent& recent = recent_[(reinterpret_cast<uintptr_t>(text.data()) >> 3) & (kRecent - 1)];
  if (slot.position != 0) {
    // The same text but for letter case: as long, so it is written over.
    const size_t from = slot.position == 1 ? 0 : ends_[slot.position - 2];
    if (!text.empty())
      std::memmove(bytes_.data() + from, text.data(), text.size());
    recent = {text.data(), slot.position};
    return;
  }
  bytes_.append(text);
  ends_.push_back(bytes_.size());
  slot.hash = tag;
  slot.position = static_cast<uint32_t>(ends_.size());
  recent = {text.data(), slot.position};
}

void StringList::SpillTo(TextSpill& spill) {
  spill.PutCount(Count());
  spill.PutCount(bytes_.size());
  for (size_t i = 0; i < Count(); ++i)
    spill.PutText(At(i));
  Clear();
}

void StringList::RefillFrom(TextSpill& spill) {
  const uint64_t count = spill.TakeCount();
  const uint64_t bytes = spill.TakeCount();
  Reserve(Count() + static_cast<size_t>(count));
  bytes_.reserve(bytes_.size() + static_cast<size_t>(bytes));
  for (uint64_t i = 0; i < count; ++i)
    Add(spill.TakeText());
}

void StringList::TakeAll(StringList&& later) {
  std::vector<uint32_t> tags(later.Count());
  for (const Slot& s : later.slots_) {
    if (s.position != 0)
      tags[s.position - 1] = s.hash;
  }
  Reserve(Count() + later.Count());
  bytes_.reserve(bytes_.size() + later.bytes_.size());
  for (size_t i = 0; i < tags.size(); ++i)
    PutTagged(later.At(i), tags[i]);
  later.Clear();
}

} // namespace sorvane

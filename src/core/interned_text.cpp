#include "core/interned_text.h"

#include <array>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace sorvane {

SORVANE_EMPTY_TEXT_CONSTINIT const std::string InternedText::kEmpty{};

namespace {

// A share of the program's texts: a deque keeps each string where it was
// put, so the pointers handed out stay valid. An open-addressed table of
// them, with each text's hash, finds a text again.
class InternPool {
public:
  const std::string& Intern(std::string_view text, size_t hash) {
    const std::lock_guard lock(mutex_);
    size_t i = hash & (slots_.size() - 1);
    for (;; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[i];
      if (!slot.text)
        break;
      if (slot.hash == hash && *slot.text == text)
        return *slot.text;
    }
    const std::string& copy = texts_.emplace_back(text);
    slots_[i] = {hash, &copy};
    if (texts_.size() * 2 > slots_.size())
      Grow();
    return copy;
  }
  size_t Count() {
    const std::lock_guard lock(mutex_);
    return texts_.size();
  }

private:
  struct Slot {
    size_t hash = 0;
    const std::string* text = nullptr; // null: empty
  };
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (!slot.text)
        continue;
      size_t i = slot.hash & mask;
      while (slots_[i].text)
        i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::mutex mutex_;
  std::deque<std::string> texts_;
  std::vector<Slot> slots_ = std::vector<Slot>(256); // a power of two
};

// Readers on several threads intern at once: the texts are spread over
// pools by the top bits of their hash, each with its own lock.
constexpr size_t kPoolBits = 6;
std::array<InternPool, size_t{1} << kPoolBits>& Pools() {
  static std::array<InternPool, size_t{1} << kPoolBits> pools;
  return pools;
}

InternPool& PoolOf(size_t hash) {
  return Pools()[hash >> (sizeof(size_t) * 8 - kPoolBits)];
}

// Per thread, the copies found last by hash: most lookups end here without
// taking the pool's lock.
constexpr size_t kCacheSlots = 4096;

} // namespace

const std::string& InternText(std::string_view text) {
  if (text.empty())
    return InternedText().str();
  thread_local std::array<const std::string*, kCacheSlots> cache{};
  const size_t hash = std::hash<std::string_view>{}(text);
  const std::string*& slot = cache[hash & (kCacheSlots - 1)];
  if (!slot || *slot != text)
    slot = &PoolOf(hash).Intern(text, hash);
  return *slot;
}

size_t InternedTextCount() {
  size_t count = 0;
  for (InternPool& pool : Pools())
    count += pool.Count();
  return count;
}

} // namespace sorvane

#include "core/interned_text.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "core/no_inline.h"
#include "core/same_bytes.h"
#include "core/word_hash.h"

namespace sorvane {

SORVANE_EMPTY_TEXT_CONSTINIT const std::string InternedText::kEmpty{};

namespace {

// What every live pool holds, for the counts below.
std::atomic<size_t> liveTexts{0};
std::atomic<size_t> liveBytes{0};
std::atomic<uint64_t> nextSerial{1};

// Readers on several threads intern at once: a pool's texts are spread over
// shares by the top bits of their hash, each with its own lock.
constexpr size_t kShareBits = 6;
constexpr size_t kShares = size_t{1} << kShareBits;

} // namespace

// A share of a pool's texts. The strings stand in blocks of a fixed count,
// built in place and never moved, so the references handed out stay valid;
// a text too long for a string's own room has its bytes apart. An
// open-addressed table of 8-byte slots (part of the hash and the text's
// number) finds a text again.
class InternPool::Share {
public:
  const std::string& Intern(std::string_view text, size_t hash) {
    const std::lock_guard lock(mutex_);
    const auto tag = static_cast<uint32_t>(hash);
    const size_t mask = slots_.size() - 1;
    size_t i = tag & mask;
    for (;; i = (i + 1) & mask) {
      const Slot slot = slots_[i];
      if (slot.number == 0)
        break;
      if (slot.tag == tag) {
        const std::string& held = Text(slot.number - 1);
        if (SameBytes(held, text))
          return held;
      }
    }
    size_t added = 0;
    if ((count_ & (kBlockTexts - 1)) == 0) {
      blocks_.push_back(std::make_unique_for_overwrite<Block>());
      added += sizeof(Block);
    }
    std::string* const copy =
        new (blocks_.back()->bytes + (count_ & (kBlockTexts - 1)) * sizeof(std::string))
            std::string(text);
    ++count_;
    slots_[i] = {tag, static_cast<uint32_t>(count_)};
    added += HeapBytes(*copy);
    textBytes_ += added;
    liveTexts.fetch_add(1, std::memory_order_relaxed);
    liveBytes.fetch_add(added, std::memory_order_relaxed);
    if (count_ * 2 > slots_.size())
      Grow();
    return *copy;
  }
  size_t Count() const {
    const std::lock_guard lock(mutex_);
    return count_;
  }
  size_t Bytes() const {
    const std::lock_guard lock(mutex_);
    return textBytes_ + slots_.size() * sizeof(Slot);
  }
  Share() { liveBytes.fetch_add(slots_.size() * sizeof(Slot), std::memory_order_relaxed); }
  ~Share() {
    for (size_t i = 0; i < count_; ++i)
      std::destroy_at(&Text(i));
    liveTexts.fetch_sub(count_, std::memory_order_relaxed);
    liveBytes.fetch_sub(textBytes_ + slots_.size() * sizeof(Slot), std::memory_order_relaxed);
  }
  Share(const Share&) = delete;
  Share& operator=(const Share&) = delete;

private:
  // Texts per block: a power of two.
  static constexpr size_t kBlockTexts = 64;
  struct Block {
    alignas(std::string) unsigned char bytes[kBlockTexts * sizeof(std::string)];
  };
  struct Slot {
    uint32_t tag = 0;    // the hash's low half; its low bits place the slot
    uint32_t number = 0; // 1-based; 0: empty
  };
  static_assert(sizeof(Slot) == 8);

  std::string& Text(size_t i) const {
    return *std::launder(reinterpret_cast<std::string*>(
        blocks_[i / kBlockTexts]->bytes + (i & (kBlockTexts - 1)) * sizeof(std::string)));
  }
  // Bytes a string holds apart from itself: a short text sits inside it.
  static size_t HeapBytes(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    liveBytes.fetch_add(slots_.size() * sizeof(Slot), std::memory_order_relaxed);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.number == 0)
        continue;
      size_t i = slot.tag & mask;
      while (slots_[i].number != 0)
        i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Block>> blocks_;
  size_t count_ = 0;
  std::vector<Slot> slots_ = std::vector<Slot>(16); // a power of two
  size_t textBytes_ = 0;                            // the blocks and the long texts' bytes
};

InternPool::InternPool()
    : shares_(std::make_unique<Share[]>(kShares)),
      serial_(nextSerial.fetch_add(1, std::memory_order_relaxed)) {}

InternPool::~InternPool() = default;

const std::string& InternPool::Intern(std::string_view text, size_t hash) {
  return shares_[hash >> (sizeof(size_t) * 8 - kShareBits)].Intern(text, hash);
}

size_t InternPool::Count() const {
  size_t count = 0;
  for (size_t i = 0; i < kShares; ++i)
    count += shares_[i].Count();
  return count;
}

size_t InternPool::Bytes() const {
  size_t bytes = sizeof(InternPool);
  for (size_t i = 0; i < kShares; ++i)
    bytes += sizeof(Share) + shares_[i].Bytes();
  return bytes;
}

namespace {

// The program's pool: made on first use and never freed, so that texts
// interned outside a load stay valid until the end, static destructors too.
InternPool& ProgramPool() {
  static InternPool* const pool = new InternPool();
  return *pool;
}

// The calling thread's pool while a scope is open; null: the program's.
thread_local InternPool* currentPool = nullptr;
// That pool's serial; 0: the program's.
thread_local uint64_t currentSerial = 0;

// Per thread, the copies found last by hash: most lookups end here without
// taking a share's lock. It holds copies of one pool at a time, the one of
// `serial` (0: the program's).
constexpr size_t kCacheSlots = 4096;
struct Cache {
  uint64_t serial = 0;
  std::array<const std::string*, kCacheSlots> slots{};
};
thread_local Cache cache;

} // namespace

InternScope::InternScope(std::shared_ptr<InternPool> pool)
    : pool_(std::move(pool)), previous_(currentPool) {
  currentPool = pool_.get();
  currentSerial = currentPool ? currentPool->Serial() : 0;
}

InternScope::~InternScope() {
  currentPool = previous_;
  currentSerial = previous_ ? previous_->Serial() : 0;
}

namespace {

// Both the top bits (the share) and the low bits (the slots) vary.
size_t TextHash(std::string_view text) {
  return static_cast<size_t>(HashWords(text, [](uint64_t w) { return w; }));
}

// The cache did not hold `text`: the pool's copy, remembered in its place.
// Apart from InternText so that the common path saves no registers.
SORVANE_NOINLINE const std::string& InternMissed(std::string_view text, size_t hash) {
  InternPool& pool = currentPool ? *currentPool : ProgramPool();
  if (cache.serial != currentSerial) {
    cache.slots.fill(nullptr);
    cache.serial = currentSerial;
  }
  const std::string*& slot = cache.slots[hash & (kCacheSlots - 1)];
  slot = &pool.Intern(text, hash);
  return *slot;
}

} // namespace

const std::string& InternText(std::string_view text) {
  if (text.empty())
    return InternedText().str();
  const size_t hash = TextHash(text);
  const std::string* const held = cache.slots[hash & (kCacheSlots - 1)];
  if (held && cache.serial == currentSerial && SameBytes(*held, text))
    return *held;
  return InternMissed(text, hash);
}

uint64_t CurrentInternSerial() {
  return currentSerial;
}

size_t InternedTextCount() {
  return liveTexts.load(std::memory_order_relaxed);
}

size_t InternedTextBytes() {
  return liveBytes.load(std::memory_order_relaxed);
}

} // namespace sorvane

/*
 * Storage is cut from an open block by moving next_ towards end_, and a new block is opened when a
 * request no longer fits. Release can only move next_ back over the newest cut. Own records
 * objects in runs that lie in these same blocks, linked newest first, and the destructor walks
 * that chain while the blocks still exist. Apart from the atomic byte total, the state has no
 * lock, so one thread at a time may allocate.
 */
#include "core/message_arena.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>

namespace sorvane {

namespace {

// Blocks grow from 64 KB (a small file stays small) to 4 MB.
constexpr size_t kFirstBlock = size_t{64} << 10;
constexpr size_t kLargestBlock = 2 * PageBuffer::kLargePage;

// Runs of owned objects grow from 16 entries to 512 while one destructor
// serves them all.
constexpr uint32_t kFirstRun = 16;
constexpr uint32_t kLargestRun = 512;

std::atomic<size_t> liveBytesReserved{0};

} // namespace

struct MessageArena::OwnedRun {
  OwnedRun* previous;
  void (*destroy)(void*);
  uint32_t count;
  uint32_t capacity;
  // `capacity` object pointers follow the run.
  void** Objects() { return reinterpret_cast<void**>(this + 1); }
};

MessageArena::MessageArena() = default;

MessageArena::~MessageArena() {
  for (OwnedRun* run = owned_; run; run = run->previous) {
    for (uint32_t i = run->count; i > 0; --i)
      run->destroy(run->Objects()[i - 1]);
  }
  liveBytesReserved.fetch_sub(reserved_, std::memory_order_relaxed);
}

size_t MessageArena::LiveBytesReserved() {
  return liveBytesReserved.load(std::memory_order_relaxed);
}

void MessageArena::Reserved(size_t bytes) {
  reserved_ += bytes;
  liveBytesReserved.fetch_add(bytes, std::memory_order_relaxed);
}

// A new run opens when the destructor differs or the run is full: with one destructor, capacities
// go 16, 32, 64 up to 512. Allocate comes before any change to owned_, so if it throws, the object
// is not recorded and stays the caller's to destroy.
void MessageArena::Own(void* object, void (*destroy)(void*)) {
  OwnedRun* run = owned_;
  if (!run || run->destroy != destroy || run->count == run->capacity) {
    const uint32_t capacity =
        run && run->destroy == destroy ? std::min(kLargestRun, run->capacity * 2) : kFirstRun;
    void* at = Allocate(sizeof(OwnedRun) + capacity * sizeof(void*), alignof(OwnedRun));
    run = ::new (at) OwnedRun{owned_, destroy, 0, capacity};
    owned_ = run;
  }
  run->Objects()[run->count++] = object;
}

void* MessageArena::Allocate(size_t bytes, size_t alignment) {
  assert(std::this_thread::get_id() == owner_ && "arena allocation off its owner thread");
  bytes = std::max<size_t>(bytes, 1);
  auto aligned = [alignment](char* p) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<char*>((at + alignment - 1) & ~(uintptr_t{alignment} - 1));
  };
  if (next_) {
    char* p = aligned(next_);
    // Aligning can carry p past end_; without the first test the negative difference would turn
    // into a huge size.
    if (p <= end_ && static_cast<size_t>(end_ - p) >= bytes) {
      next_ = p + bytes;
      return p;
    }
  }
  // A large object gets a block of its own; the open block stays open.
  if (bytes > kLargestBlock / 4) {
    PageBuffer own(bytes + alignment);
    Reserved(own.capacity());
    char* p = aligned(own.data());
    // Goes in before the last block, because Release and the growth step take blocks_.back() as
    // the open one.
    blocks_.insert(blocks_.end() - (blocks_.empty() ? 0 : 1), std::move(own));
    return p;
  }
  // A block always holds the request, however early in the load it comes.
  const size_t grown =
      blocks_.empty() ? kFirstBlock : std::min(kLargestBlock, blocks_.back().capacity() * 4);
  blocks_.emplace_back(std::max(grown, bytes + alignment));
  Reserved(blocks_.back().capacity());
  next_ = blocks_.back().data();
  end_ = next_ + blocks_.back().capacity();
  char* p = aligned(next_);
  next_ = p + bytes;
  return p;
}

void MessageArena::Release(void* p, size_t bytes) {
  bytes = std::max<size_t>(bytes, 1);
  if (std::this_thread::get_id() != owner_ || !next_)
    return;
  const auto at = reinterpret_cast<uintptr_t>(p);
  const auto open = reinterpret_cast<uintptr_t>(blocks_.back().data());
  // The second test keeps next_ from moving into an older block that happens to end where the open
  // one starts.
  if (at + bytes == reinterpret_cast<uintptr_t>(next_) && at >= open)
    next_ = static_cast<char*>(p);
}

} // namespace sorvane

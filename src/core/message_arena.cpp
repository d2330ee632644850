#include "core/message_arena.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace sorvane {

namespace {

// Blocks grow from 64 KB (a small file stays small) to 4 MB.
constexpr size_t kFirstBlock = size_t{64} << 10;
constexpr size_t kLargestBlock = 2 * PageBuffer::kLargePage;

} // namespace

void* MessageArena::Allocate(size_t bytes, size_t alignment) {
  assert(std::this_thread::get_id() == owner_ && "arena allocation off its owner thread");
  bytes = std::max<size_t>(bytes, 1);
  auto aligned = [alignment](char* p) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<char*>((at + alignment - 1) & ~(uintptr_t{alignment} - 1));
  };
  if (next_) {
    char* p = aligned(next_);
    if (p <= end_ && static_cast<size_t>(end_ - p) >= bytes) {
      next_ = p + bytes;
      return p;
    }
  }
  // A large object gets a block of its own; the open block stays open.
  if (bytes > kLargestBlock / 4) {
    PageBuffer own(bytes + alignment);
    reserved_ += own.capacity();
    char* p = aligned(own.data());
    blocks_.insert(blocks_.end() - (blocks_.empty() ? 0 : 1), std::move(own));
    return p;
  }
  // A block always holds the request, however early in the load it comes.
  const size_t grown =
      blocks_.empty() ? kFirstBlock : std::min(kLargestBlock, blocks_.back().capacity() * 4);
  blocks_.emplace_back(std::max(grown, bytes + alignment));
  reserved_ += blocks_.back().capacity();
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
  if (at + bytes == reinterpret_cast<uintptr_t>(next_) && at >= open)
    next_ = static_cast<char*>(p);
}

} // namespace sorvane

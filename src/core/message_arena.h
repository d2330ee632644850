// Memory for the messages and records of one load. Objects are placed one
// after the other in large blocks (2 MB pages where the platform offers them)
// and never freed one by one: a block goes when the arena does, and every
// object made here keeps the arena alive. Filling fresh memory page by page
// costs more than parsing into it, and dropping a replaced load is cheap.
// One arena serves one thread: the one that made it, or the one that took it
// over (debug builds check).
#pragma once

#include <cstddef>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "core/interned_text.h"
#include "core/page_buffer.h"

namespace sorvane {

class MessageArena {
public:
  MessageArena() = default;
  MessageArena(const MessageArena&) = delete;
  MessageArena& operator=(const MessageArena&) = delete;

  // `bytes` of storage aligned to `alignment` (a power of two, at most 64).
  void* Allocate(size_t bytes, size_t alignment);
  // Storage given back: only the newest allocation, freed on the owner
  // thread, is taken back (a message made and dropped at once costs
  // nothing); anything else stays until the arena goes.
  void Release(void* p, size_t bytes);
  // The calling thread allocates here from now on.
  void SetOwner() { owner_ = std::this_thread::get_id(); }
  // Bytes taken from the platform so far.
  size_t BytesReserved() const { return reserved_; }
  // The pool the texts of this arena's objects are interned in: it lives as
  // long as the arena.
  void HoldTexts(std::shared_ptr<InternPool> pool) { texts_ = std::move(pool); }

private:
  std::thread::id owner_ = std::this_thread::get_id();
  std::shared_ptr<InternPool> texts_; // freed after the blocks
  std::vector<PageBuffer> blocks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  size_t reserved_ = 0;
};

// Hands out arena storage to std::allocate_shared; the copy kept in each
// object's control block holds the arena.
template <typename T> class ArenaAllocator {
public:
  using value_type = T;

  explicit ArenaAllocator(std::shared_ptr<MessageArena> arena) : arena_(std::move(arena)) {}
  template <typename U> ArenaAllocator(const ArenaAllocator<U>& other) : arena_(other.Arena()) {}

  T* allocate(size_t n) { return static_cast<T*>(arena_->Allocate(n * sizeof(T), alignof(T))); }
  void deallocate(T* p, size_t n) noexcept { arena_->Release(p, n * sizeof(T)); }

  const std::shared_ptr<MessageArena>& Arena() const { return arena_; }
  template <typename U> bool operator==(const ArenaAllocator<U>& other) const {
    return arena_ == other.Arena();
  }

private:
  std::shared_ptr<MessageArena> arena_;
};

// Makes a T in `arena`, or on the heap when there is none.
template <typename T, typename... Args>
std::shared_ptr<T> MakeInArena(const std::shared_ptr<MessageArena>& arena, Args&&... args) {
  if (!arena)
    return std::make_shared<T>(std::forward<Args>(args)...);
  return std::allocate_shared<T>(ArenaAllocator<T>(arena), std::forward<Args>(args)...);
}

} // namespace sorvane

// Memory for the messages and records of one load. Objects are placed one
// after the other in large blocks (2 MB pages where the platform offers them)
// and never freed one by one: a block goes when the arena does, and every
// object made here keeps the arena alive. Filling fresh memory page by page
// costs more than parsing into it, and dropping a replaced load is cheap.
// An object the arena owns (MakeOwnedByArena) has no count of its own: its
// pointers share the arena's, and its destructor runs when the arena goes.
// One arena serves one thread: the one that made it, or the one that took it
// over (debug builds check).
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/interned_text.h"
#include "core/page_buffer.h"

namespace sorvane {

class MessageArena {
public:
  MessageArena();
  // Runs the destructors of the objects it owns, newest first.
  ~MessageArena();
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
  // The arena runs `destroy(object)` when it goes; objects given with one
  // `destroy` after another take one word each.
  void Own(void* object, void (*destroy)(void*));
  // Bytes taken from the platform so far.
  size_t BytesReserved() const { return reserved_; }
  // Bytes taken by all the arenas alive now, on any thread.
  static size_t LiveBytesReserved();
  // The pool the texts of this arena's objects are interned in: it lives as
  // long as the arena.
  void HoldTexts(std::shared_ptr<InternPool> pool) { texts_ = std::move(pool); }

private:
  // The objects owned, in runs of one destructor, kept in the blocks.
  struct OwnedRun;
  void Reserved(size_t bytes);

  std::thread::id owner_ = std::this_thread::get_id();
  std::shared_ptr<InternPool> texts_; // freed after the blocks
  std::vector<PageBuffer> blocks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  size_t reserved_ = 0;
  OwnedRun* owned_ = nullptr; // the newest run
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

// Makes a T in `arena`, or on the heap when there is none. The object has
// its own count and goes with its last pointer.
template <typename T, typename... Args>
std::shared_ptr<T> MakeInArena(const std::shared_ptr<MessageArena>& arena, Args&&... args) {
  if (!arena)
    return std::make_shared<T>(std::forward<Args>(args)...);
  return std::allocate_shared<T>(ArenaAllocator<T>(arena), std::forward<Args>(args)...);
}

namespace arena_detail {
template <typename T> void Destroy(void* object) {
  static_cast<T*>(object)->~T();
}

// Storage for one T, given back unless the object was made in it.
template <typename T> struct Slot {
  MessageArena& arena;
  void* at = arena.Allocate(sizeof(T), alignof(T));
  bool made = false;
  ~Slot() {
    if (!made)
      arena.Release(at, sizeof(T));
  }
};
} // namespace arena_detail

// Makes a T in `arena` that the arena owns: destroyed, as a `Base` (a base
// with a virtual destructor, or T), when the arena goes, not when its last
// pointer does. Its pointers count for the arena: no count of its own.
template <typename T, typename Base = T, typename... Args>
std::shared_ptr<T> MakeOwnedByArena(const std::shared_ptr<MessageArena>& arena, Args&&... args) {
  static_assert(std::is_same_v<T, Base> || std::has_virtual_destructor_v<Base>);
  arena_detail::Slot<T> slot{*arena};
  T* made = ::new (slot.at) T(std::forward<Args>(args)...);
  slot.made = true;
  Base* base = made;
  try {
    arena->Own(base, &arena_detail::Destroy<Base>);
  } catch (...) {
    made->~T(); // not owned: nothing else would run it
    slot.made = false;
    throw;
  }
  return std::shared_ptr<T>(arena, made);
}

// A T made in an arena and not yet kept: while the draft holds it, it is
// the draft's alone, and a draft dropped on the arena's thread destroys it
// and gives its storage back (all of it when it is the newest allocation).
// Keep hands it to the arena (see MakeOwnedByArena).
template <typename T> class ArenaDraft {
public:
  template <typename... Args>
  explicit ArenaDraft(std::shared_ptr<MessageArena> arena, Args&&... args)
      : arena_(std::move(arena)) {
    arena_detail::Slot<T> slot{*arena_};
    object_ = ::new (slot.at) T(std::forward<Args>(args)...);
    slot.made = true;
  }
  ArenaDraft(ArenaDraft&& other) noexcept
      : arena_(std::move(other.arena_)), object_(std::exchange(other.object_, nullptr)) {}
  ArenaDraft& operator=(ArenaDraft&&) = delete;
  ~ArenaDraft() {
    if (object_) {
      object_->~T();
      arena_->Release(object_, sizeof(T));
    }
  }

  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }

  template <typename Base = T> std::shared_ptr<T> Keep() && {
    static_assert(std::is_same_v<T, Base> || std::has_virtual_destructor_v<Base>);
    Base* base = object_;
    // Should Own throw, the draft still holds the object and destroys it.
    arena_->Own(base, &arena_detail::Destroy<Base>);
    T* made = std::exchange(object_, nullptr);
    return std::shared_ptr<T>(std::move(arena_), made);
  }

private:
  std::shared_ptr<MessageArena> arena_;
  T* object_ = nullptr;
};

} // namespace sorvane

// Large blocks of memory: the byte buffer that holds a whole file's text,
// the blocks of a message arena, big line indexes. Large blocks are aligned
// to 2 MB and asked to be backed by 2 MB pages where the platform offers
// them: filling hundreds of megabytes 4 KB page by page costs more than
// reading them. Only the whole 2 MB pages within the size asked are: a
// last, partly filled one takes small pages, not 2 MB for a few bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sorvane {

class PageBuffer {
public:
  static constexpr size_t kLargePage = size_t{2} << 20;

  PageBuffer() = default;
  // The last `smallEnd` bytes of the `capacity` asked take small pages too.
  explicit PageBuffer(size_t capacity, size_t smallEnd = 0);
  PageBuffer(PageBuffer&& other) noexcept;
  PageBuffer& operator=(PageBuffer&& other) noexcept;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;
  ~PageBuffer();

  char* data() const { return data_; }
  size_t capacity() const { return capacity_; }
  // Room for at least `capacity` bytes; the first `keep` bytes stay. Where
  // the platform can (Linux), a large buffer's pages move: nothing is copied
  // and the old and the new buffer are never held at once.
  void Grow(size_t capacity, size_t keep);
  // Gives the whole pages of [from, to) back to the system where the
  // platform can (a large buffer on Linux); the bytes there are not to be
  // read afterwards (they fault in builds with AddressSanitizer, which mark
  // every byte of the range). The bytes are not the buffer's own state (data()
  // hands them out from a const buffer too), hence const.
  void Release(size_t from, size_t to) const;
  // The same for bytes anywhere in the buffer, apart from any release from
  // the start: only the large pages wholly inside [from, to) and the small
  // pages inside it; every byte in builds with AddressSanitizer. Ranges that
  // do not overlap may be given back from several threads at once.
  void ReleaseInside(size_t from, size_t to) const;
  // How many passed bytes are worth a Release: large steps (few system
  // calls); none in builds with AddressSanitizer, so that tests catch any
  // late read of passed bytes.
  static size_t ReleaseStep();
  // Where bytes read from the start up to `to`, of which those before
  // `released` are given back already, are best given back up to now (at
  // least `released`): the large pages whole, as splitting one costs more
  // than its bytes; the small-page end in steps of 256 KB (2 MB on a load's
  // workers, see WideThreadHeaps::Join), so that little of a file's end stays
  // held while its last messages are made. Every byte
  // before `to` in builds with AddressSanitizer.
  size_t ReleaseEnd(size_t released, size_t to) const;
  // The least `to` past `released` for which ReleaseEnd gives more than
  // `released`: every `to` between them gives `released`.
  size_t ReleaseFrom(size_t released) const;

#if !defined(_WIN32)
  // A buffer of at least `capacity` bytes whose first `size` are those of the
  // open file `fd`, mapped copy-on-write: nothing is copied and no page is
  // cleared, and a byte written changes only the buffer. Only a large file,
  // and only on Linux; an empty buffer otherwise or when the mapping is
  // refused. Should the file be cut short while it is mapped, its bytes past
  // the new end read as zeros instead of faulting (as does a page the disk
  // cannot give). A byte the file's writer
  // changes in place may show through until the buffer writes it.
  static PageBuffer MapFile(int fd, size_t size, size_t capacity);
#endif
  // Whether a page of the file this buffer maps has read as zeros so far.
  bool MappingFaulted() const;

private:
  char* data_ = nullptr;
  size_t capacity_ = 0;
  size_t largeEnd_ = 0; // the bytes from the start backed by large pages
  size_t mapped_ = 0;   // the bytes from the start that map a file
};

// Storage in large pages for big vectors of plain records (line indexes):
// from 4 MB on, aligned to 2 MB and backed by 2 MB pages where offered.
void* AllocateLargePages(size_t bytes);
void FreeLargePages(void* p);

// A block of whole pages of its own (a mapping on Linux, from 64 KB on), so
// that freeing it gives its memory back to the system at once; smaller
// blocks and other platforms take the C library's memory. `bytes` is the
// size asked, also when freeing.
void* AllocatePages(size_t bytes);
void FreePages(void* p, size_t bytes);

// Marks bytes given back as unreadable in builds with AddressSanitizer, so
// that a later read aborts; readable again before the memory is freed or
// used anew. Nothing in other builds.
void MarkReleased(const void* p, size_t bytes);
void UnmarkReleased(const void* p, size_t bytes);

template <typename T> struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <typename U> LargePageAllocator(const LargePageAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateLargePages(n * sizeof(T))); }
  void deallocate(T* p, size_t) noexcept { FreeLargePages(p); }
  template <typename U> bool operator==(const LargePageAllocator<U>&) const { return true; }
};

// Gives the memory freed so far back to the system where the C library
// would keep it for itself (glibc keeps much of it between live blocks);
// nothing elsewhere.
void ReturnFreedMemory();
// Keeps the C library from raising the sizes from which it maps blocks of
// their own and gives a heap's free top back (glibc raises them as large
// blocks are freed, and a thread's heap then keeps what it freed); nothing
// elsewhere. Once per process; loads call it before they read.
void FixFreedMemoryThresholds();

// While a load reads on worker threads, the C library's heaps of those
// threads open in large steps and 2 MB pages, and keep a free top, rather
// than a page at a time with a fault and an address-space lock each; what
// they keep goes back when this ends. glibc on Linux only, nothing
// elsewhere. One at a time, ended after the workers.
class WideThreadHeaps {
public:
  WideThreadHeaps();
  ~WideThreadHeaps();
  WideThreadHeaps(const WideThreadHeaps&) = delete;
  WideThreadHeaps& operator=(const WideThreadHeaps&) = delete;

  // On a worker thread, before each job: marks the thread's heap for giving
  // back at the end, and asks for 2 MB pages over it where that heap can be
  // told for sure (a mapping of its own, opening with the heap's header).
  // Until this ends, the thread gives buffers' small-page ends back in
  // steps of 2 MB (PageBuffer::ReleaseEnd) instead of 256 KB; on every
  // platform.
  void Join();

private:
  uint64_t serial_;
  // A block from each worker's heap; freeing it at the end gives that
  // heap's free top back.
  [[maybe_unused]] std::mutex mutex_;
  [[maybe_unused]] std::vector<void*> keys_;
};

template <typename T> using LargePageVector = std::vector<T, LargePageAllocator<T>>;

} // namespace sorvane

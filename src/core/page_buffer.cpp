#include "core/page_buffer.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(_WIN32)
#include <malloc.h>
#elif defined(__linux__)
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif
#if defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define SORVANE_OWN_MALLOC 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SORVANE_OWN_MALLOC 1
#endif
// glibc's allocator on Linux, whose heaps a load opens wide.
#if defined(__GLIBC__) && defined(__linux__) && !defined(SORVANE_OWN_MALLOC)
#define SORVANE_GLIBC_HEAPS 1
#endif

namespace sorvane {

namespace {

// The small-page end of a buffer goes back in steps of this much; on the
// threads of a load's workers in larger ones, as each release makes the
// other threads of the program flush their address translations.
constexpr size_t kSmallStep = size_t{256} << 10;
constexpr size_t kWorkerSmallStep = size_t{2} << 20;

// The WideThreadHeaps alive (0: none), and the one the calling thread joined.
std::atomic<uint64_t> liveWideHeaps{0};
std::atomic<uint64_t> nextWideHeaps{1};
thread_local uint64_t joinedWideHeaps = 0;

size_t SmallStep() {
  const uint64_t joined = joinedWideHeaps;
  return joined != 0 && joined == liveWideHeaps.load(std::memory_order_relaxed) ? kWorkerSmallStep
                                                                                : kSmallStep;
}

// The system's page size; 4 KB where it cannot be asked.
size_t SmallPageSize() {
#if defined(__linux__)
  static const size_t size = [] {
    const long asked = sysconf(_SC_PAGESIZE);
    return asked > 0 ? static_cast<size_t>(asked) : size_t{4096};
  }();
  return size;
#else
  return 4096;
#endif
}

// Buffers from this size on take whole large pages.
constexpr size_t kLargeFrom = 2 * PageBuffer::kLargePage;

// The whole large pages within the `wanted` bytes: a buffer's last, partly
// filled 2 MB would be held whole for a few bytes, so it takes small pages.
size_t LargePagesWithin(size_t wanted) {
  return wanted & ~(PageBuffer::kLargePage - 1);
}

char* Allocate(size_t& capacity) {
  capacity = std::max<size_t>(capacity, 64);
  const size_t wanted = capacity;
  const bool large = capacity >= kLargeFrom;
  if (large)
    capacity = (capacity + PageBuffer::kLargePage - 1) & ~(PageBuffer::kLargePage - 1);
  const size_t alignment = large ? PageBuffer::kLargePage : 64;
#if defined(_WIN32)
  void* p = _aligned_malloc(capacity, alignment);
#else
  void* p = std::aligned_alloc(alignment, (capacity + alignment - 1) & ~(alignment - 1));
#endif
  if (!p)
    throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (large)
    madvise(p, LargePagesWithin(wanted), MADV_HUGEPAGE); // advice only: plain pages when refused
#else
  (void)wanted;
#endif
  return static_cast<char*>(p);
}

void Free(char* p) {
#if defined(_WIN32)
  _aligned_free(p);
#else
  std::free(p);
#endif
}

#if defined(__linux__)
// A large buffer is a mapping of its own, so that growing it moves its pages
// instead of copying them: a buffer grown to n bytes never holds 2n, and its
// memory goes back to the system when it is freed. `span` bytes of address
// space at `p`, of which `capacity` from the first 2 MB boundary are kept.
char* KeepAligned(void* p, size_t span, size_t capacity) {
  const auto base = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (base + PageBuffer::kLargePage - 1) & ~(PageBuffer::kLargePage - 1);
  if (aligned > base)
    munmap(p, aligned - base);
  const uintptr_t used = aligned + capacity, end = base + span;
  if (end > used)
    munmap(reinterpret_cast<void*>(used), end - used);
  return reinterpret_cast<char*>(aligned);
}

void AdviseLarge(char* p, size_t wanted) {
#if defined(MADV_HUGEPAGE)
  if (LargePagesWithin(wanted) > 0)
    madvise(p, LargePagesWithin(wanted), MADV_HUGEPAGE); // advice only: plain pages when refused
#else
  (void)p, (void)wanted;
#endif
}

// `capacity` rounded up to whole large pages, of which the `wanted` bytes
// asked for are backed by large ones.
char* MapLarge(size_t capacity, size_t wanted) {
  const size_t span = capacity + PageBuffer::kLargePage;
  void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED)
    throw std::bad_alloc();
  char* kept = KeepAligned(p, span, capacity);
  AdviseLarge(kept, wanted);
  return kept;
}

// Moves the 2 MB pieces of `old` to `to` one by one: a mapping whose advice
// split it in two moves only so. On failure the pieces moved go back.
bool MovePieces(char* old, size_t oldCapacity, char* to) {
  constexpr size_t kPiece = PageBuffer::kLargePage;
  for (size_t at = 0; at < oldCapacity; at += kPiece) {
    if (mremap(old + at, kPiece, kPiece, MREMAP_MAYMOVE | MREMAP_FIXED, to + at) != MAP_FAILED)
      continue;
    for (size_t back = 0; back < at; back += kPiece)
      mremap(to + back, kPiece, kPiece, MREMAP_MAYMOVE | MREMAP_FIXED, old + back);
    return false;
  }
  return true;
}

// Moves the pages of `old` to a new place of `capacity` bytes on a 2 MB
// boundary; what lies past `oldCapacity` is fresh.
char* RemapLarge(char* old, size_t oldCapacity, size_t capacity, size_t wanted) {
  const size_t span = capacity + PageBuffer::kLargePage;
  void* place = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (place == MAP_FAILED)
    throw std::bad_alloc();
  const auto base = reinterpret_cast<uintptr_t>(place);
  const uintptr_t aligned = (base + PageBuffer::kLargePage - 1) & ~(PageBuffer::kLargePage - 1);
  char* const to = reinterpret_cast<char*>(aligned);
  bool moved = mremap(old, oldCapacity, capacity, MREMAP_MAYMOVE | MREMAP_FIXED, to) != MAP_FAILED;
  if (!moved && MovePieces(old, oldCapacity, to)) {
    moved = mmap(to + oldCapacity, capacity - oldCapacity, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED;
    if (!moved)
      MovePieces(to, oldCapacity, old);
  }
  if (!moved) {
    munmap(place, span);
    throw std::bad_alloc();
  }
  char* kept = KeepAligned(place, span, capacity);
  AdviseLarge(kept, wanted);
  return kept;
}
#endif

// A PageBuffer's own storage: large buffers are mappings where the platform
// can move them.
// Of a large one, the first `large` bytes asked (whole large pages) are
// backed by large pages.
char* AllocateBuffer(size_t& capacity, size_t large) {
#if defined(__linux__)
  capacity = std::max<size_t>(capacity, 64);
  if (capacity >= kLargeFrom) {
    capacity = (capacity + PageBuffer::kLargePage - 1) & ~(PageBuffer::kLargePage - 1);
    return MapLarge(capacity, large);
  }
#else
  (void)large;
#endif
  return Allocate(capacity);
}

#if defined(__linux__)
// The file mappings in use, for the bus-error handler: a file cut short
// under its mapping faults past its new end. Lock-free, as the handler may
// run on any thread at any point.
struct MappedRange {
  std::atomic<uintptr_t> start{0}, end{0};
  std::atomic<bool> faulted{false}; // a page of the range read as zeros
};
constexpr size_t kMappedRanges = 256;
MappedRange gMappedRanges[kMappedRanges];
struct sigaction gPreviousBusAction {};

// A fault inside a mapped file's range maps a page of zeros where it
// struck, and the faulting read goes on with them: only the pages that fault
// are lost (past a cut, or one the disk cannot give). Any other bus error is
// the previous handler's, or ends the program as it would have.
void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  if (info->si_code > 0) {
    for (MappedRange& range : gMappedRanges) {
      const uintptr_t start = range.start.load(std::memory_order_acquire);
      const uintptr_t end = range.end.load(std::memory_order_acquire);
      if (start == 0 || at < start || at >= end)
        continue;
      const uintptr_t page = at & ~static_cast<uintptr_t>(SmallPageSize() - 1);
      if (mmap(reinterpret_cast<void*>(page), SmallPageSize(), PROT_READ | PROT_WRITE,
               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
        range.faulted.store(true, std::memory_order_release);
        return;
      }
    }
  }
  const struct sigaction& previous = gPreviousBusAction;
  if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
    previous.sa_sigaction(signal, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
    return;
  }
  // The default action: a fault recurs once this returns, a bus error sent
  // by another process is raised again.
  ::signal(signal, SIG_DFL);
  if (info->si_code <= 0)
    raise(signal);
}

bool WatchBusErrors() {
  static const bool installed = [] {
    SmallPageSize(); // known before the handler asks for it
    struct sigaction action {};
    action.sa_sigaction = &OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGBUS, &action, &gPreviousBusAction) == 0;
  }();
  return installed;
}

// A slot for the range [start, end); false when all are taken.
bool AddMappedRange(uintptr_t start, uintptr_t end) {
  for (MappedRange& range : gMappedRanges) {
    uintptr_t expected = 0;
    if (range.start.compare_exchange_strong(expected, start, std::memory_order_acq_rel)) {
      range.faulted.store(false, std::memory_order_release);
      range.end.store(end, std::memory_order_release);
      return true;
    }
  }
  return false;
}

bool MappedRangeFaulted(uintptr_t start) {
  for (const MappedRange& range : gMappedRanges)
    if (range.start.load(std::memory_order_acquire) == start)
      return range.faulted.load(std::memory_order_acquire);
  return false;
}

void RemoveMappedRange(uintptr_t start) {
  for (MappedRange& range : gMappedRanges)
    if (range.start.load(std::memory_order_acquire) == start) {
      range.end.store(0, std::memory_order_release);
      range.start.store(0, std::memory_order_release);
      return;
    }
}
#endif

void FreeBuffer(char* p, size_t capacity, size_t mapped = 0) {
  if (!p)
    return;
  UnmarkReleased(p, capacity);
#if defined(__linux__)
  if (mapped)
    RemoveMappedRange(reinterpret_cast<uintptr_t>(p));
#else
  (void)mapped;
#endif
#if defined(__linux__)
  if (capacity >= kLargeFrom) {
    munmap(p, capacity);
    return;
  }
#else
  (void)capacity;
#endif
  Free(p);
}

} // namespace

void MarkReleased(const void* p, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  if (p && bytes)
    __asan_poison_memory_region(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

void UnmarkReleased(const void* p, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  if (p && bytes)
    __asan_unpoison_memory_region(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

namespace {
// Blocks from this size on are mappings of their own.
constexpr size_t kPagesFrom = size_t{64} << 10;
} // namespace

void* AllocatePages(size_t bytes) {
#if defined(__linux__)
  if (bytes >= kPagesFrom) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
      throw std::bad_alloc();
    return p;
  }
#endif
  void* p = std::malloc(std::max<size_t>(bytes, 1));
  if (!p)
    throw std::bad_alloc();
  return p;
}

void FreePages(void* p, size_t bytes) {
  if (!p)
    return;
  UnmarkReleased(p, bytes);
#if defined(__linux__)
  if (bytes >= kPagesFrom) {
    munmap(p, bytes);
    return;
  }
#endif
  std::free(p);
}

void FixFreedMemoryThresholds() {
#if defined(__GLIBC__)
  // glibc raises its thresholds with every large block freed (the trim
  // threshold up to 64 MB), and a worker thread's heap keeps a free top below
  // the trim threshold even through malloc_trim: the memory of a dropped
  // load stays with the threads that read it. Fixed thresholds let it go.
  static const bool fixed =
      mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 4 << 20) == 1;
  (void)fixed;
#endif
}

#if defined(SORVANE_GLIBC_HEAPS)
namespace {

// A thread's heap in glibc: a mapping of 64 MB aligned to its size, opening
// with this header.
constexpr uintptr_t kHeapBytes = uintptr_t{64} << 20;
struct HeapHeader {
  void* arena;
  HeapHeader* previous;
  size_t size;
};

// A load's heaps keep 16 MB free at their tops; glibc's own default after.
constexpr int kWideTopPad = 16 << 20;
constexpr int kDefaultTopPad = 128 << 10;
// glibc trims a heap when a block of 64 KB or more is freed into it.
constexpr size_t kTrimKeyBytes = size_t{64} << 10;

struct MapsLine {
  unsigned long start = 0, end = 0;
  bool writable = false, anonymous = false;
};

bool ReadMapsLine(FILE* maps, MapsLine& m) {
  char line[512];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long inode = 0;
    char perms[5] = {};
    int pathAt = 0;
    if (std::sscanf(line, "%lx-%lx %4s %*s %*s %lu %n", &m.start, &m.end, perms, &inode, &pathAt) <
        4)
      continue;
    m.writable = perms[0] == 'r' && perms[1] == 'w';
    m.anonymous = inode == 0 && (line[pathAt] == '\n' || line[pathAt] == '\0');
    return true;
  }
  return false;
}

// The bytes from `base` on that anonymous mappings cover without a gap, up
// to one heap's size, where a writable one starts at `base` and holds `at`;
// 0 otherwise.
size_t OwnMappingAt(uintptr_t base, uintptr_t at) {
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps)
    return 0;
  size_t span = 0;
  MapsLine m;
  while (ReadMapsLine(maps, m)) {
    if (at < m.start || at >= m.end)
      continue;
    if (m.start != base || !m.writable || !m.anonymous)
      break;
    uintptr_t end = m.end;
    while (end < base + kHeapBytes && ReadMapsLine(maps, m) && m.start == end && m.anonymous)
      end = m.end;
    span = std::min<uintptr_t>(end, base + kHeapBytes) - base;
    break;
  }
  std::fclose(maps);
  return span;
}

} // namespace
#endif

WideThreadHeaps::WideThreadHeaps() : serial_(nextWideHeaps.fetch_add(1)) {
  liveWideHeaps.store(serial_, std::memory_order_relaxed);
#if defined(SORVANE_GLIBC_HEAPS)
  mallopt(M_TOP_PAD, kWideTopPad);
#endif
}

WideThreadHeaps::~WideThreadHeaps() {
  uint64_t live = serial_;
  liveWideHeaps.compare_exchange_strong(live, 0, std::memory_order_relaxed);
#if defined(SORVANE_GLIBC_HEAPS)
  mallopt(M_TOP_PAD, kDefaultTopPad);
  // A block this size freed makes glibc trim its heap's top to the pad.
  for (void* key : keys_)
    std::free(key);
#endif
}

void WideThreadHeaps::Join() {
  joinedWideHeaps = serial_;
#if defined(SORVANE_GLIBC_HEAPS)
  thread_local const WideThreadHeaps* joined = nullptr;
  thread_local uintptr_t advised = 0;
  if (joined != this) {
    void* key = std::malloc(kTrimKeyBytes);
    if (!key)
      return;
    std::lock_guard lock(mutex_);
    try {
      keys_.push_back(key);
    } catch (...) {
      std::free(key);
      return;
    }
    joined = this;
  }
  void* probe = std::malloc(64);
  if (!probe)
    return;
  const auto at = reinterpret_cast<uintptr_t>(probe);
  std::free(probe);
  const uintptr_t base = at & ~(kHeapBytes - 1);
  // The main heap lies below the program break.
  if (base == advised || at < reinterpret_cast<uintptr_t>(sbrk(0)))
    return;
  const size_t span = OwnMappingAt(base, at);
  if (span == 0)
    return;
  const auto* header = reinterpret_cast<const HeapHeader*>(base);
  if (!header->arena || header->size > span || at >= base + header->size)
    return;
  if (madvise(reinterpret_cast<void*>(base), span, MADV_HUGEPAGE) == 0)
    advised = base;
#endif
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  FixFreedMemoryThresholds();
  malloc_trim(0);
#endif
}

void* AllocateLargePages(size_t bytes) {
  return Allocate(bytes);
}

void FreeLargePages(void* p) {
  Free(static_cast<char*>(p));
}

PageBuffer::PageBuffer(size_t capacity, size_t smallEnd) : capacity_(capacity) {
  const size_t large = LargePagesWithin(capacity - std::min(smallEnd, capacity));
  data_ = AllocateBuffer(capacity_, large);
  largeEnd_ = capacity_ >= kLargeFrom ? large : 0;
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)),
      largeEnd_(std::exchange(other.largeEnd_, 0)), mapped_(std::exchange(other.mapped_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
  if (this != &other) {
    FreeBuffer(data_, capacity_, mapped_);
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    largeEnd_ = std::exchange(other.largeEnd_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

PageBuffer::~PageBuffer() {
  FreeBuffer(data_, capacity_, mapped_);
}

#if !defined(_WIN32)
PageBuffer PageBuffer::MapFile(int fd, size_t size, size_t capacity) {
  PageBuffer buffer;
#if defined(__linux__)
  if (size < kLargeFrom || size > SIZE_MAX - 2 * kLargePage || !WatchBusErrors())
    return buffer;
  capacity = (std::max(capacity, size) + kLargePage - 1) & ~(kLargePage - 1);
  char* p = MapLarge(capacity, 0);
  const size_t page = SmallPageSize();
  const size_t mapped = (size + page - 1) & ~(page - 1);
  const auto start = reinterpret_cast<uintptr_t>(p);
  if (!AddMappedRange(start, start + mapped)) {
    munmap(p, capacity);
    return buffer;
  }
  if (mmap(p, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
    RemoveMappedRange(start);
    munmap(p, capacity);
    return buffer;
  }
  buffer.data_ = p;
  buffer.capacity_ = capacity;
  buffer.mapped_ = mapped;
#else
  (void)fd, (void)size, (void)capacity;
#endif
  return buffer;
}
#endif

bool PageBuffer::MappingFaulted() const {
#if defined(__linux__)
  return mapped_ && MappedRangeFaulted(reinterpret_cast<uintptr_t>(data_));
#else
  return false;
#endif
}

void PageBuffer::Grow(size_t capacity, size_t keep) {
  if (capacity <= capacity_)
    return;
  UnmarkReleased(data_, capacity_);
#if defined(__linux__)
  if (data_ && capacity_ >= kLargeFrom && !mapped_) {
    const size_t wanted = capacity;
    capacity = (capacity + kLargePage - 1) & ~(kLargePage - 1);
    data_ = RemapLarge(data_, capacity_, capacity, wanted);
    capacity_ = capacity;
    largeEnd_ = LargePagesWithin(wanted);
    return;
  }
#endif
  const size_t wanted = capacity;
  char* bigger = AllocateBuffer(capacity, LargePagesWithin(wanted));
  keep = std::min(keep, capacity_);
  if (keep)
    std::memcpy(bigger, data_, keep);
  FreeBuffer(data_, capacity_, mapped_);
  data_ = bigger;
  mapped_ = 0;
  capacity_ = capacity;
  largeEnd_ = capacity_ >= kLargeFrom ? LargePagesWithin(wanted) : 0;
}

size_t PageBuffer::ReleaseStep() {
#if defined(__SANITIZE_ADDRESS__)
  return 0;
#else
  return kLargePage;
#endif
}

size_t PageBuffer::ReleaseEnd(size_t released, size_t to) const {
  if (to <= released)
    return released;
  if (ReleaseStep() == 0)
    return to;
  if (to <= largeEnd_)
    return std::max(released, to & ~(kLargePage - 1));
  const size_t from = std::max(released, largeEnd_);
  // At a page's start: the next release begins where this one ends, and no
  // page between two releases is left held.
  const size_t end = to & ~(SmallPageSize() - 1);
  return end > from && end - from >= SmallStep() ? end : from;
}

size_t PageBuffer::ReleaseFrom(size_t released) const {
  if (ReleaseStep() == 0)
    return released + 1;
  // The next large page's end, if it is one; else the first page end a
  // small step past what is back.
  const size_t large = (released & ~(kLargePage - 1)) + kLargePage;
  if (large <= largeEnd_)
    return large;
  const size_t page = SmallPageSize();
  return (std::max(released, largeEnd_) + SmallStep() + page - 1) & ~(page - 1);
}

void PageBuffer::ReleaseInside(size_t from, size_t to) const {
  to = std::min(to, capacity_);
  if (from >= to)
    return;
  if (ReleaseStep() == 0) {
    Release(from, to);
    return;
  }
  // A large page is never split: splitting one costs more than its bytes.
  const size_t largeFrom = (from + kLargePage - 1) & ~(kLargePage - 1);
  const size_t largeTo = std::min(to, largeEnd_) & ~(kLargePage - 1);
  if (largeFrom < largeTo)
    Release(largeFrom, largeTo);
  const size_t smallFrom = std::max(from, largeEnd_);
  if (smallFrom < to)
    Release(smallFrom, to);
}

void PageBuffer::Release(size_t from, size_t to) const {
  to = std::min(to, capacity_);
  if (!data_ || from >= to)
    return;
  MarkReleased(data_ + from, to - from);
#if defined(__linux__) && defined(MADV_DONTNEED)
  // Only a buffer that is a mapping of its own: a smaller one shares its
  // pages with the C library's other blocks.
  if (capacity_ >= kLargeFrom) {
    const size_t page = SmallPageSize();
    const size_t first = (from + page - 1) / page * page;
    const size_t last = to / page * page;
    if (first < last)
      madvise(data_ + first, last - first, MADV_DONTNEED); // advice: kept when refused
  }
#endif
}

} // namespace sorvane

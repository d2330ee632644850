#include "core/page_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(_WIN32)
#include <malloc.h>
#elif defined(__linux__)
#include <sys/mman.h>
#endif

namespace sorvane {

namespace {

// Buffers from this size on take whole large pages.
constexpr size_t kLargeFrom = 2 * PageBuffer::kLargePage;

char* Allocate(size_t& capacity) {
  capacity = std::max<size_t>(capacity, 64);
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
    madvise(p, capacity, MADV_HUGEPAGE); // advice only: plain pages when refused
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

} // namespace

void* AllocateLargePages(size_t bytes) {
  return Allocate(bytes);
}

void FreeLargePages(void* p) {
  Free(static_cast<char*>(p));
}

PageBuffer::PageBuffer(size_t capacity) : capacity_(capacity) {
  data_ = Allocate(capacity_);
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
  if (this != &other) {
    Free(data_);
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

PageBuffer::~PageBuffer() {
  Free(data_);
}

void PageBuffer::Grow(size_t capacity, size_t keep) {
  if (capacity <= capacity_)
    return;
  char* bigger = Allocate(capacity);
  keep = std::min(keep, capacity_);
  if (keep)
    std::memcpy(bigger, data_, keep);
  Free(data_);
  data_ = bigger;
  capacity_ = capacity;
}

} // namespace sorvane

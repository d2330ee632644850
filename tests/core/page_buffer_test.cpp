#include "core/page_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SORVANE_OWN_MALLOC 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SORVANE_OWN_MALLOC 1
#endif
// The C library's allocator, which tells what its heaps hold.
#if defined(__GLIBC__) && !defined(SORVANE_OWN_MALLOC)
#include <malloc.h>
#if __GLIBC_PREREQ(2, 33)
#define SORVANE_GLIBC_HEAPS 1
#endif
#endif

namespace sorvane {
namespace {

// A buffer keeps its bytes through every growth step, just under, at and
// just over the size from which it takes large pages, and large buffers
// stay on a 2 MB boundary.
TEST(PageBuffer, GrowthKeepsTheBytesAcrossEveryStep) {
  const size_t large = 2 * PageBuffer::kLargePage;
  const std::vector<size_t> steps = {64,        4096,      large - 1,     large,
                                     large + 1, 3 * large, 3 * large + 1, 7 * large};
  PageBuffer buffer(16);
  size_t filled = 0;
  for (size_t step : steps) {
    buffer.Grow(step, filled);
    ASSERT_GE(buffer.capacity(), step);
    if (buffer.capacity() >= large) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % PageBuffer::kLargePage, 0u) << step;
    }
    for (size_t i = 0; i < filled; ++i)
      ASSERT_EQ(buffer.data()[i], static_cast<char>(i * 31 % 251)) << step << " " << i;
    for (size_t i = filled; i < step; ++i)
      buffer.data()[i] = static_cast<char>(i * 31 % 251);
    filled = step;
  }
  const size_t before = buffer.capacity();
  buffer.Grow(before - 1, filled); // never shrinks
  EXPECT_EQ(buffer.capacity(), before);
  PageBuffer moved = std::move(buffer);
  EXPECT_EQ(moved.data()[filled - 1], static_cast<char>((filled - 1) * 31 % 251));
}

// A release leaves every byte outside its range as it was, in small and
// large buffers, at page edges and off them; what stays is kept through
// growth, and a buffer made after a released one is whole.
TEST(PageBuffer, ReleaseKeepsTheBytesAroundIt) {
  const size_t large = 2 * PageBuffer::kLargePage;
  struct Case {
    size_t capacity, from, to;
  };
  const std::vector<Case> cases = {{100, 10, 20},
                                   {100, 0, 100},
                                   {100, 50, 500},
                                   {100, 60, 40},
                                   {large, 4096, 8192},
                                   {large, 1, 3 * 4096 - 1},
                                   {large, 0, large / 2},
                                   {large + 1, 77, large},
                                   {3 * large, large - 5, 2 * large + 5},
                                   {3 * large, 0, 3 * large}};
  for (const Case& c : cases) {
    PageBuffer buffer(c.capacity);
    const size_t capacity = buffer.capacity();
    for (size_t i = 0; i < capacity; ++i)
      buffer.data()[i] = static_cast<char>(i * 31 % 251 + 1);
    buffer.Release(c.from, c.to);
    const size_t end = std::min(c.to, capacity);
    auto intact = [&](const PageBuffer& b) {
      for (size_t i = 0; i < capacity; ++i) {
        if (i >= c.from && i < end)
          continue;
        if (b.data()[i] != static_cast<char>(i * 31 % 251 + 1))
          return false;
      }
      return true;
    };
    EXPECT_TRUE(intact(buffer)) << c.capacity << " " << c.from << " " << c.to;
    buffer.Grow(capacity * 2, capacity);
    EXPECT_TRUE(intact(buffer)) << c.capacity << " " << c.from << " " << c.to;
    for (size_t i = capacity; i < buffer.capacity(); i += 4096)
      buffer.data()[i] = 'x'; // the grown part is writable
  }
  for (const Case& c : cases) {
    PageBuffer again(c.capacity);
    for (size_t i = 0; i < again.capacity(); ++i)
      again.data()[i] = 'y';
  }
}

#if defined(SORVANE_GLIBC_HEAPS)
// Free bytes the C library holds in all its heaps.
size_t HeldFreeBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.arena - info.uordblks;
}
#endif

// What a worker thread freed goes back with ReturnFreedMemory, also after a
// large block was freed (which raises the C library's own thresholds).
// Only where the C library's allocator runs (not under the sanitizers).
#if defined(__linux__)
// A mapped file cut short: the bytes before the cut stay, a byte past it
// reads as zero instead of faulting, and the mapping tells that a page read
// as zeros; a mapping whose pages all came from its file tells nothing.
TEST(PageBuffer, AMappedFileCutShortReadsZerosAndTellsOfIt) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "sorvane_page_buffer_map";
  std::filesystem::create_directories(dir);
  constexpr size_t kSize = size_t{5} << 20, kCut = size_t{1} << 20;
  const std::string bytes(kSize, 'm');
  for (const bool cut : {false, true}) {
    const std::filesystem::path path = dir / (cut ? "cut" : "whole");
    {
      std::ofstream out(path, std::ios::binary);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const PageBuffer buffer = PageBuffer::MapFile(fd, kSize, kSize + 1);
    ::close(fd);
    ASSERT_NE(buffer.data(), nullptr);
    const volatile char* p = buffer.data();
    EXPECT_EQ(p[kSize - 1], 'm');
    if (cut)
      std::filesystem::resize_file(path, kCut);
    EXPECT_EQ(p[kCut - 1], 'm');
    EXPECT_EQ(p[3 * kCut + 5], cut ? '\0' : 'm');
    EXPECT_EQ(p[3 * kCut + 6], cut ? '\0' : 'm');
    EXPECT_EQ(buffer.MappingFaulted(), cut);
  }
  std::filesystem::remove_all(dir);
}
#endif

TEST(ReturnFreedMemory, GivesBackWhatAWorkerThreadFreed) {
#if defined(SORVANE_GLIBC_HEAPS)
  FixFreedMemoryThresholds();
  ReturnFreedMemory();
  const size_t before = HeldFreeBytes();
  std::thread worker([] {
    void* large = std::malloc(size_t{24} << 20);
    ASSERT_NE(large, nullptr);
    static_cast<char*>(large)[0] = 1;
    std::free(large);
    std::vector<void*> blocks;
    for (int i = 0; i < 8192; ++i) {
      blocks.push_back(std::malloc(1000));
      static_cast<char*>(blocks.back())[0] = 1;
    }
    for (void* b : blocks)
      std::free(b);
  });
  worker.join();
  ReturnFreedMemory();
  EXPECT_LT(HeldFreeBytes(), before + (size_t{1} << 20));
#else
  GTEST_SKIP() << "another allocator";
#endif
}

// Passed bytes go back as whole large pages, the small-page end in 256 KB
// steps of whole pages, never past what was read, never behind what is back
// already; with no release step (sanitizer builds) every passed byte at once.
TEST(PageBuffer, ReleaseEndKeepsLargePagesWhole) {
  constexpr size_t kLarge = PageBuffer::kLargePage;
  constexpr size_t kStep = size_t{256} << 10;
  // 10 MB asked, its last 3 MB in small pages: large pages end at 6 MB.
  const PageBuffer buffer(10 * (size_t{1} << 20), 3 * (size_t{1} << 20));
  struct Case {
    size_t released, to, expected;
  };
  const Case cases[] = {
      {0, 0, 0},                                // nothing read
      {0, kLarge - 1, 0},                       // a large page not yet whole
      {0, kLarge, kLarge},                      // one whole
      {0, 2 * kLarge + 77, 2 * kLarge},         // two whole, a part left
      {2 * kLarge, 2 * kLarge + 5, 2 * kLarge}, // back already
      {kLarge, 0, kLarge},                      // behind what is back
      {2 * kLarge, 3 * kLarge + 10, 3 * kLarge},
      {2 * kLarge, 3 * kLarge + kStep, 3 * kLarge + kStep}, // into the small end
      {3 * kLarge, 3 * kLarge + kStep - 1, 3 * kLarge},     // less than a step
      {3 * kLarge + kStep, 3 * kLarge + 2 * kStep, 3 * kLarge + 2 * kStep},
      {3 * kLarge + kStep, 3 * kLarge + 2 * kStep - 1, 3 * kLarge + kStep},
      // In the small end a release stops at a page's start, so that the next
      // one starts there and no page between the two stays held.
      {3 * kLarge, 3 * kLarge + kStep + 4097, 3 * kLarge + kStep + 4096},
      {3 * kLarge + kStep + 4096, 3 * kLarge + 2 * kStep + 4095, 3 * kLarge + kStep + 4096},
      {3 * kLarge + kStep + 4096, 3 * kLarge + 2 * kStep + 4096, 3 * kLarge + 2 * kStep + 4096},
  };
  for (const Case& c : cases) {
    const size_t want = PageBuffer::ReleaseStep() == 0 ? std::max(c.released, c.to) : c.expected;
    EXPECT_EQ(buffer.ReleaseEnd(c.released, c.to), want) << c.released << " " << c.to;
  }
}

// Below the offset ReleaseFrom names nothing goes back, at it something
// does: from releases before, at and between the large pages' ends, at the
// large end and in the small-page end.
TEST(PageBuffer, ReleaseFromNamesTheFirstOffsetThatGivesBack) {
  constexpr size_t kLarge = PageBuffer::kLargePage;
  constexpr size_t kStep = size_t{256} << 10;
  const PageBuffer buffer(10 * (size_t{1} << 20), 3 * (size_t{1} << 20));
  for (const size_t released :
       {size_t{0}, size_t{4096}, kLarge - 4096, kLarge, 2 * kLarge, 3 * kLarge, 3 * kLarge + kStep,
        3 * kLarge + kStep + 4096, 4 * kLarge + 3 * 4096}) {
    const size_t from = buffer.ReleaseFrom(released);
    ASSERT_GT(from, released);
    EXPECT_GT(buffer.ReleaseEnd(released, from), released) << released;
    for (size_t page = released / 4096 * 4096; page < from + 4096; page += 4096)
      for (const size_t to : {page - 1, page, page + 1}) {
        if (to > released && to < from) {
          ASSERT_EQ(buffer.ReleaseEnd(released, to), released) << released << " " << to;
        }
      }
  }
}

#if defined(SORVANE_GLIBC_HEAPS) && defined(__linux__)
// What /proc tells of the mapping that holds `p`.
struct Mapping {
  std::string flags; // " rd wr mr ... "
  size_t residentKb = 0;
};

Mapping MappingOf(const void* p) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<uintptr_t>(p);
  bool holds = false;
  Mapping m;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long start = 0, end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2)
      holds = at >= start && at < end;
    else if (holds && line.rfind("Rss:", 0) == 0)
      m.residentKb = std::stoul(line.substr(4));
    else if (holds && line.rfind("VmFlags:", 0) == 0)
      m.flags = line.substr(8) + " ";
  }
  return m;
}
#endif

// A load's worker threads ask for 2 MB pages over their own heaps; the main
// heap, which a load's one thread shares with the program, is left alone.
TEST(WideThreadHeaps, AdvisesAWorkerThreadsHeapOnly) {
#if defined(SORVANE_GLIBC_HEAPS) && defined(__linux__)
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage"))
    GTEST_SKIP() << "no 2 MB pages";
  WideThreadHeaps wide;
  std::string onWorker;
  std::thread worker([&] {
    wide.Join();
    void* block = std::malloc(100);
    onWorker = MappingOf(block).flags;
    std::free(block);
  });
  worker.join();
  EXPECT_NE(onWorker.find(" hg "), std::string::npos) << onWorker;
  wide.Join();
  void* block = std::malloc(100);
  const std::string onMain = MappingOf(block).flags;
  std::free(block);
  EXPECT_FALSE(onMain.empty());
  EXPECT_EQ(onMain.find(" hg "), std::string::npos) << onMain;
#else
  GTEST_SKIP() << "another allocator";
#endif
}

// While a load's workers read, the threads that joined them give a buffer's
// small-page end back in 2 MB steps; other threads, and those threads once
// the workers are done, in 256 KB steps.
TEST(WideThreadHeaps, JoinedThreadsGiveSmallPagesBackInLargerSteps) {
  if (PageBuffer::ReleaseStep() == 0)
    GTEST_SKIP() << "every byte goes back at once";
  static constexpr size_t kStep = size_t{256} << 10;
  static constexpr size_t kWide = size_t{2} << 20;
  const PageBuffer buffer(10 * (size_t{1} << 20), 10 * (size_t{1} << 20)); // small pages only
  struct Steps {
    size_t atStep, atWide, from;
  };
  auto steps = [&] {
    return Steps{buffer.ReleaseEnd(0, kStep), buffer.ReleaseEnd(0, kWide), buffer.ReleaseFrom(0)};
  };
  auto expectSteps = [](const Steps& s, size_t step, const char* where) {
    EXPECT_EQ(s.atStep, step == kStep ? kStep : 0) << where;
    EXPECT_EQ(s.atWide, kWide) << where;
    EXPECT_EQ(s.from, step) << where;
  };
  expectSteps(steps(), kStep, "before");
  {
    WideThreadHeaps wide;
    Steps onWorker{};
    std::thread worker([&] {
      wide.Join();
      onWorker = steps();
    });
    worker.join();
    expectSteps(onWorker, kWide, "on a worker");
    expectSteps(steps(), kStep, "on a thread that did not join");
    wide.Join();
    expectSteps(steps(), kWide, "on a thread that joined");
  }
  expectSteps(steps(), kStep, "after the workers");
}

// What a worker's heap kept free while the workers read goes back when they
// are done.
TEST(WideThreadHeaps, GiveBackWhatTheWorkersKept) {
#if defined(SORVANE_GLIBC_HEAPS) && defined(__linux__)
  FixFreedMemoryThresholds();
  void* held = nullptr; // a block the worker keeps, in its heap
  {
    WideThreadHeaps wide;
    std::thread worker([&] {
      wide.Join();
      held = std::malloc(100);
      std::vector<void*> blocks;
      for (int i = 0; i < 24576; ++i) {
        blocks.push_back(std::malloc(1000));
        static_cast<char*>(blocks.back())[0] = 1;
      }
      for (void* b : blocks)
        std::free(b);
    });
    worker.join();
    EXPECT_GT(MappingOf(held).residentKb, size_t{8} << 10); // kept for the next job
  }
  EXPECT_LT(MappingOf(held).residentKb, size_t{8} << 10);
  std::free(held);
#else
  GTEST_SKIP() << "another allocator";
#endif
}

} // namespace
} // namespace sorvane

#include "core/message_arena.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/message_text.h"

namespace sorvane {
namespace {

struct Counted {
  explicit Counted(int& alive, size_t fill) : alive_(alive) {
    ++alive_;
    std::memset(bytes.data(), static_cast<int>(fill), bytes.size());
  }
  ~Counted() { --alive_; }
  int& alive_;
  alignas(32) std::array<unsigned char, 40> bytes{};
};

// Objects made in an arena outlive the arena's owner, are aligned, do not
// overlap, run their destructors, and a small load stays in a small block.
TEST(MessageArena, ObjectsKeepTheArenaAndStayApart) {
  int alive = 0;
  std::vector<std::shared_ptr<Counted>> made;
  std::weak_ptr<MessageArena> watch;
  {
    auto arena = std::make_shared<MessageArena>();
    watch = arena;
    for (size_t i = 0; i < 200; ++i) {
      made.push_back(MakeInArena<Counted>(arena, alive, i));
      arena->Allocate(1 + i % 7, 1); // odd sizes between the objects
    }
    EXPECT_LE(arena->BytesReserved(), size_t{64} << 10);
  }
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(alive, 200);
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(made[i].get()) % alignof(Counted), 0u) << i;
    for (unsigned char b : made[i]->bytes)
      ASSERT_EQ(b, static_cast<unsigned char>(i)) << i;
  }
  made.resize(1);
  EXPECT_EQ(alive, 1);
  EXPECT_FALSE(watch.expired());
  made.clear();
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(watch.expired());
}

// Blocks grow as the load does; an object larger than a block gets its own
// without closing the block being filled.
TEST(MessageArena, LargeRequestsAndGrowth) {
  MessageArena arena;
  char* first = static_cast<char*>(arena.Allocate(100, 8));
  char* big = static_cast<char*>(arena.Allocate(size_t{3} << 20, 64));
  std::memset(big, 'x', size_t{3} << 20);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 64, 0u);
  char* next = static_cast<char*>(arena.Allocate(100, 8));
  EXPECT_EQ(next, first + 104); // still the first block
  size_t total = 0;
  for (int i = 0; i < 20000; ++i) {
    char* p = static_cast<char*>(arena.Allocate(1000, 8));
    p[0] = p[999] = 'y';
    total += 1000;
  }
  EXPECT_GE(arena.BytesReserved(), total);
  EXPECT_LT(arena.BytesReserved(), total + (size_t{3} << 20) + (size_t{9} << 20));
}

// A text placed in an arena reads as before; changing it afterwards gives
// it its own copy again and leaves the arena's bytes alone.
TEST(MessageText, PlacedTextReadsTheSameAndRewritesApart) {
  MessageArena arena;
  MessageText text(std::string("INVITE sip:a@b SIP/2.0\nCall-ID: 1\n"));
  const std::string before(text.view());
  text.PlaceIn(arena);
  EXPECT_EQ(text.view(), before);
  const std::string_view placed = text.view();
  text.append("v=0");
  EXPECT_EQ(text.view(), before + "v=0");
  EXPECT_EQ(placed, before);
  text.assign("other");
  EXPECT_EQ(text.view(), "other");

  MessageText empty;
  empty.PlaceIn(arena);
  EXPECT_TRUE(empty.empty());
}

} // namespace
} // namespace sorvane

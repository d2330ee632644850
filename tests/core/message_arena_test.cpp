#include "core/message_arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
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

// An object dropped while it is the newest allocation gives its storage back
// to the next one; an older one, or one dropped on another thread, does not.
TEST(MessageArena, NewestObjectDroppedOnItsThreadIsTakenBack) {
  int alive = 0;
  auto arena = std::make_shared<MessageArena>();
  auto kept = MakeInArena<Counted>(arena, alive, 1);
  const void* at = nullptr;
  for (int i = 0; i < 10'000; ++i) {
    auto dropped = MakeInArena<Counted>(arena, alive, 2);
    if (!at)
      at = dropped.get();
    EXPECT_EQ(dropped.get(), at) << i;
  }
  EXPECT_LE(arena->BytesReserved(), size_t{64} << 10);

  auto older = MakeInArena<Counted>(arena, alive, 3);
  auto newer = MakeInArena<Counted>(arena, alive, 4);
  const void* olderAt = older.get();
  older.reset();
  EXPECT_NE(MakeInArena<Counted>(arena, alive, 5).get(), olderAt);
  auto elsewhere = MakeInArena<Counted>(arena, alive, 6);
  const void* elsewhereAt = elsewhere.get();
  std::thread([&elsewhere] { elsewhere.reset(); }).join();
  auto next = MakeInArena<Counted>(arena, alive, 7);
  EXPECT_NE(next.get(), elsewhereAt);
  for (unsigned char b : kept->bytes)
    ASSERT_EQ(b, 1);
  for (unsigned char b : newer->bytes)
    ASSERT_EQ(b, 4);
}

// Objects the arena owns share its count: they outlive their pointers and go,
// newest first, with the arena, through a base's virtual destructor where one
// is given. Runs of one destructor and runs broken by another are met at
// every growth step of the list of owned objects.
TEST(MessageArena, OwnedObjectsGoWithTheArenaNewestFirst) {
  struct Base {
    virtual ~Base() = default;
  };
  struct Logged : Base {
    Logged(std::vector<int>& log, int id) : log_(log), id_(id) {}
    ~Logged() override { log_.push_back(id_); }
    std::vector<int>& log_;
    int id_;
    std::string heap = std::string(100, 'h'); // freed by its destructor alone
  };
  struct Plain {
    Plain(std::vector<int>& log, int id) : log_(log), id_(id) {}
    ~Plain() { log_.push_back(id_); }
    std::vector<int>& log_;
    int id_;
  };
  const int counts[] = {0, 1, 15, 16, 17, 47, 48, 49, 1007, 1008, 1009, 3000};
  for (int n : counts) {
    for (bool mixed : {false, true}) {
      SCOPED_TRACE(std::to_string(n) + (mixed ? " mixed" : " one kind"));
      std::vector<int> log;
      std::weak_ptr<MessageArena> watch;
      std::shared_ptr<Base> last;
      {
        auto arena = std::make_shared<MessageArena>();
        watch = arena;
        for (int i = 0; i < n; ++i) {
          if (mixed && i % 3 == 1) {
            auto p = MakeOwnedByArena<Plain>(arena, log, i);
            EXPECT_EQ(p->id_, i);
          } else {
            last = MakeOwnedByArena<Logged, Base>(arena, log, i);
            EXPECT_EQ(static_cast<Logged&>(*last).id_, i);
          }
          ASSERT_TRUE(log.empty());
        }
        EXPECT_EQ(watch.use_count(), last ? 2 : 1);
      }
      EXPECT_TRUE(log.empty());
      EXPECT_EQ(watch.expired(), last == nullptr);
      last.reset();
      EXPECT_TRUE(watch.expired());
      ASSERT_EQ(log.size(), static_cast<size_t>(n));
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(log[static_cast<size_t>(i)], n - 1 - i);
    }
  }
}

// A draft dropped on the arena's thread goes at once and its storage serves
// the next one; a kept draft stays with the arena; one dropped on another
// thread goes too, its storage left behind.
TEST(MessageArena, DraftsGoAtOnceUnlessKept) {
  int alive = 0;
  auto arena = std::make_shared<MessageArena>();
  const void* at = nullptr;
  for (int i = 0; i < 10'000; ++i) {
    ArenaDraft<Counted> dropped(arena, alive, size_t{2});
    EXPECT_EQ(alive, 1);
    if (!at)
      at = &*dropped;
    EXPECT_EQ(&*dropped, at) << i;
  }
  EXPECT_EQ(alive, 0);
  EXPECT_LE(arena->BytesReserved(), size_t{64} << 10);

  ArenaDraft<Counted> draft(arena, alive, size_t{3});
  ArenaDraft<Counted> moved(std::move(draft));
  const Counted* kept = std::move(moved).Keep().get();
  EXPECT_EQ(kept, at);
  EXPECT_EQ(alive, 1);
  auto elsewhere = std::make_unique<ArenaDraft<Counted>>(arena, alive, size_t{4});
  const void* elsewhereAt = &**elsewhere;
  std::thread([&elsewhere] { elsewhere.reset(); }).join();
  EXPECT_EQ(alive, 1);
  ArenaDraft<Counted> next(arena, alive, size_t{5});
  EXPECT_NE(&*next, elsewhereAt);
  for (unsigned char b : kept->bytes)
    ASSERT_EQ(b, 3);
  std::weak_ptr<MessageArena> watch = arena;
  arena.reset();
  EXPECT_FALSE(watch.expired()); // the open draft holds it
  { ArenaDraft<Counted> last(std::move(next)); }
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(alive, 0);
}

// What the live arenas took is counted while they live, on any thread.
TEST(MessageArena, LiveBytesFollowTheArenas) {
  const size_t before = MessageArena::LiveBytesReserved();
  auto arena = std::make_unique<MessageArena>();
  arena->Allocate(100, 8);
  EXPECT_EQ(MessageArena::LiveBytesReserved() - before, arena->BytesReserved());
  std::thread([&arena] { arena.reset(); }).join();
  EXPECT_EQ(MessageArena::LiveBytesReserved(), before);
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

// A request of any size gets room for all of its bytes, whichever block the
// arena has reached: fresh, at each fourfold step, and at the largest block.
// Every object is written end to end, the next one made after it, and both
// read back.
TEST(MessageArena, EveryRequestSizeFitsAtEveryGrowthStep) {
  constexpr size_t K = size_t{1} << 10;
  constexpr size_t M = size_t{1} << 20;
  // Bytes filled before the request: none, then into the 64 KB, 256 KB,
  // 1 MB and 4 MB blocks.
  const size_t warmUps[] = {
      0, 1 * K, 64 * K + 1 * K, 320 * K + 1 * K, 1344 * K + 1 * K, 5440 * K + 1 * K};
  const size_t sizes[] = {1,     64 * K - 1, 64 * K + 1, 256 * K + 1, 300 * K,
                          M - 1, M,          M + 1,      4 * M + 1};
  std::string pattern(sizes[std::size(sizes) - 1], '\0');
  for (size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = static_cast<char>(i * 7 + 3);
  size_t round = 0;
  for (size_t warmUp : warmUps) {
    ++round; // each size meets both alignments
    for (size_t size : sizes) {
      const size_t alignment = ++round % 2 ? 64 : 1;
      SCOPED_TRACE(std::to_string(warmUp) + " bytes before a request of " + std::to_string(size) +
                   ", aligned to " + std::to_string(alignment));
      MessageArena arena;
      for (size_t filled = 0; filled < warmUp; filled += 1000)
        std::memset(arena.Allocate(1000, 8), 'w', 1000);
      auto* object = static_cast<char*>(arena.Allocate(size, alignment));
      ASSERT_EQ(reinterpret_cast<uintptr_t>(object) % alignment, 0u);
      std::memcpy(object, pattern.data(), size);
      auto* after = static_cast<char*>(arena.Allocate(64, 1));
      std::memset(after, '\xEE', 64);
      EXPECT_GE(arena.BytesReserved(), warmUp + size + 64);
      EXPECT_EQ(std::memcmp(object, pattern.data(), size), 0);
      EXPECT_EQ(std::string(after, 64), std::string(64, '\xEE'));
    }
  }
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

// Every change of state, from empty, own and placed, reads as its text says;
// the text takes two words whatever it holds.
TEST(MessageText, EmptyOwnAndPlacedTextsChangeAndReadAlike) {
  static_assert(sizeof(MessageText) == 2 * sizeof(void*));
  MessageArena arena;
  struct Case {
    const char* name;
    std::string start;
    bool place;
  };
  const Case cases[] = {{"empty", "", false},
                        {"empty placed", "", true},
                        {"own", "ACK sip:a@b SIP/2.0", false},
                        {"placed", "ACK sip:a@b SIP/2.0", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageText text(c.start);
    if (c.place)
      text.PlaceIn(arena);
    EXPECT_EQ(text.view(), c.start);
    EXPECT_EQ(text.empty(), c.start.empty());
    text.append("");
    text.append("\n");
    EXPECT_EQ(text.view(), c.start + "\n");
    EXPECT_EQ(text.size(), c.start.size() + 1);
    text.PlaceIn(arena);
    EXPECT_EQ(text.view(), c.start + "\n");
    text = std::string();
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.view(), "");
    text.PlaceIn(arena);
    text.assign(c.start);
    EXPECT_EQ(text.view(), c.start);
  }
}

// Texts built one after another in the room the ones placed before left:
// each reads as it was built once placed, growing or shrinking, the room
// handed out is empty, and a room past the kept size is not held.
TEST(MessageText, RoomOfAPlacedTextServesTheNextText) {
  MessageArena arena;
  std::vector<std::unique_ptr<MessageText>> texts;
  std::vector<std::string> wanted;
  for (const size_t size : {size_t{40}, size_t{3000}, size_t{10}, size_t{70000}, size_t{500},
                            size_t{0}, size_t{2999}}) {
    std::string room = TakeTextRoom();
    EXPECT_TRUE(room.empty());
    room.assign(size, static_cast<char>('a' + texts.size()));
    wanted.push_back(room);
    texts.push_back(std::make_unique<MessageText>(std::move(room)));
    texts.back()->PlaceIn(arena);
  }
  for (size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(texts[i]->view(), wanted[i]) << i;
  // The last text's room is kept for the next; the 70,000 bytes were not.
  const std::string room = TakeTextRoom();
  EXPECT_GE(room.capacity(), wanted.back().size());
  EXPECT_LT(room.capacity(), 70000u);
}

// A reader's body and the message text made from it are built at once:
// once the text is placed and the body given back, both find their room
// again; a room past the kept size is not held.
TEST(MessageText, ABodyAndItsTextBothFindRoomAgain) {
  MessageArena arena;
  for (int round = 0; round < 3; ++round) {
    std::string body = TakeTextRoom(), text = TakeTextRoom();
    EXPECT_TRUE(body.empty() && text.empty());
    if (round > 0) {
      EXPECT_GE(std::max(body.capacity(), text.capacity()), 2000u) << round;
      EXPECT_GE(std::min(body.capacity(), text.capacity()), 1500u) << round;
    }
    body.assign(2000, 'b');
    text.assign(1500, 't');
    MessageText placed(std::move(text));
    placed.PlaceIn(arena);
    EXPECT_EQ(placed.view(), std::string(1500, 't'));
    GiveTextRoom(std::move(body));
  }
  std::string huge(100000, 'h');
  GiveTextRoom(std::move(huge));
  const std::string first = TakeTextRoom(), second = TakeTextRoom();
  EXPECT_LT(std::max(first.capacity(), second.capacity()), 100000u);
}

} // namespace
} // namespace sorvane

#include "input/line_feed_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace sorvane {
namespace {

std::vector<LineFeedScan> Ways() {
  std::vector<LineFeedScan> ways = {LineFeedScan::kBytes};
  if (FastestLineFeedScan() >= LineFeedScan::kSse2)
    ways.push_back(LineFeedScan::kSse2);
  if (FastestLineFeedScan() >= LineFeedScan::kAvx2)
    ways.push_back(LineFeedScan::kAvx2);
  return ways;
}

struct Found {
  std::vector<uint32_t> starts;
  size_t stop = 0; // where the scan stopped, from the run's start
  bool operator==(const Found&) const = default;
};

void PrintTo(const Found& f, std::ostream* os) {
  *os << "stop " << f.stop << ", starts " << ::testing::PrintToString(f.starts);
}

// One past each LF before the first CR, from `base`.
Found Naive(const char* base, const char* p, const char* end) {
  Found f;
  const char* q = p;
  for (; q < end && *q != '\r'; ++q)
    if (*q == '\n')
      f.starts.push_back(static_cast<uint32_t>(q + 1 - base));
  f.stop = static_cast<size_t>(q - p);
  return f;
}

// The starts written with room for all, into a block of exactly that room.
Found Scan(LineFeedScan way, const char* base, const char* p, const char* end) {
  const size_t room = static_cast<size_t>(end - p);
  auto slots = std::make_unique<uint32_t[]>(room ? room : 1);
  uint32_t* out = slots.get();
  Found f;
  f.stop = static_cast<size_t>(IndexLineFeeds(way, base, p, end, out, slots.get() + room) - p);
  f.starts.assign(slots.get(), out);
  return f;
}

// A text of `size` bytes at the end of its own block, `lead` bytes after
// the block's start; filler holds bytes one bit off LF and CR.
struct TextRun {
  TextRun(size_t offset, size_t size)
      : block(new char[offset + size ? offset + size : 1]), lead(offset) {
    const char filler[] = {'a', '\x8a', '\x8d', '\x0b', '\x0c', ' ', '\x09', 'z'};
    for (size_t i = 0; i < lead + size; ++i)
      block[i] = filler[i % sizeof filler];
    end = block.get() + lead + size;
  }
  char* begin() const { return block.get() + lead; }
  std::unique_ptr<char[]> block;
  size_t lead;
  char* end;
};

// Runs of every length up to past three steps, starting on a word and
// off it, with one LF at every place (and none), and then with LFs
// throughout and the first CR at every place (and none): each run ends
// where its block ends, so a read past it is caught.
TEST(LineFeedIndex, FindsEveryLfBeforeTheFirstCrInRunsOfEveryLength) {
  for (const LineFeedScan way : Ways())
    for (const size_t lead : {size_t{0}, size_t{3}})
      for (size_t size = 0; size <= 200; ++size)
        for (size_t at = 0; at <= size; ++at) {
          SCOPED_TRACE(::testing::Message() << "way " << static_cast<int>(way) << ", lead " << lead
                                            << ", size " << size << ", at " << at);
          TextRun one(lead, size);
          if (at < size)
            one.begin()[at] = '\n';
          ASSERT_EQ(Scan(way, one.block.get(), one.begin(), one.end),
                    Naive(one.block.get(), one.begin(), one.end));
          TextRun many(lead, size);
          for (size_t i = 0; i < size; ++i)
            if (i % 5 == 1 || i % 64 == 63 || i % 64 == 0)
              many.begin()[i] = '\n';
          if (at < size)
            many.begin()[at] = '\r';
          if (at + 9 < size)
            many.begin()[at + 9] = '\r'; // past the first: never looked at
          ASSERT_EQ(Scan(way, many.block.get(), many.begin(), many.end),
                    Naive(many.block.get(), many.begin(), many.end));
        }
}

// With room for fewer starts than the text has, the scan stops at the
// first LF without room and writes nothing past the room; going on from
// there, one start put by hand each time, gives every start.
TEST(LineFeedIndex, StopsAtTheFirstLfWithoutRoomAndGoesOnFromThere) {
  for (const LineFeedScan way : Ways())
    for (const size_t size : {size_t{63}, size_t{64}, size_t{65}, size_t{200}, size_t{1000}})
      for (const int density : {1, 2, 7, 64}) {
        TextRun run(0, size);
        for (size_t i = 0; i < size; ++i)
          if (i % static_cast<size_t>(density) == 0)
            run.begin()[i] = '\n';
        const Found all = Naive(run.begin(), run.begin(), run.end);
        for (size_t room = 0; room <= all.starts.size() + 1; ++room) {
          SCOPED_TRACE(::testing::Message() << "way " << static_cast<int>(way) << ", size " << size
                                            << ", every " << density << ", room " << room);
          std::vector<uint32_t> got;
          const char* p = run.begin();
          for (;;) {
            auto slots = std::make_unique<uint32_t[]>(room ? room : 1);
            uint32_t* out = slots.get();
            p = IndexLineFeeds(way, run.begin(), p, run.end, out, slots.get() + room);
            ASSERT_LE(out - slots.get(), static_cast<ptrdiff_t>(room));
            got.insert(got.end(), slots.get(), out);
            if (p == run.end)
              break;
            ASSERT_EQ(*p, '\n');
            ASSERT_EQ(out, slots.get() + room);
            got.push_back(static_cast<uint32_t>(p + 1 - run.begin()));
            ++p;
          }
          ASSERT_EQ(got, all.starts);
        }
      }
}

TEST(LineFeedIndex, EmptyRunAndTheFastestWayIsTheDefault) {
  uint32_t slot = 0;
  uint32_t* out = &slot;
  EXPECT_EQ(IndexLineFeeds(nullptr, nullptr, nullptr, out, &slot + 1), nullptr);
  EXPECT_EQ(out, &slot);
  const std::string text = std::string(100, 'x') + "\n" + std::string(70, 'y') + "\n\r\n";
  std::vector<uint32_t> slots(text.size());
  out = slots.data();
  const char* stop =
      IndexLineFeeds(text.data(), text.data(), text.data() + text.size(), out, slots.data() + 8);
  EXPECT_EQ(stop, text.data() + text.size() - 2);
  EXPECT_EQ(std::vector<uint32_t>(slots.data(), out), (std::vector<uint32_t>{101, 172}));
}

} // namespace
} // namespace sorvane

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/byte_scan.h"

namespace sorvane {
namespace {

std::vector<size_t> Found(const char* begin, const char* end, char c) {
  std::vector<size_t> at;
  ForEachByte(begin, end, c, [&](const char* p) { at.push_back(static_cast<size_t>(p - begin)); });
  return at;
}

std::vector<size_t> FoundInLine(const char* begin, const char* end, char c) {
  std::vector<size_t> at;
  ForEachByteInLine(begin, end, c,
                    [&](const char* p) { at.push_back(static_cast<size_t>(p - begin)); });
  return at;
}

std::vector<size_t> Naive(const char* begin, const char* end, char c) {
  std::vector<size_t> at;
  for (const char* p = begin; p < end; ++p)
    if (*p == c)
      at.push_back(static_cast<size_t>(p - begin));
  return at;
}

// Runs of every length around the 16- and 64-byte steps, the byte at the
// first and last place, everywhere, nowhere; each run ends where its buffer
// ends, so that ASan sees a read past it, and a neighbour's byte just past
// the end is never counted.
TEST(ByteScan, FindsEveryPlaceInRunsAroundEachStep) {
  for (size_t size = 0; size <= 200; ++size) {
    for (int pattern = 0; pattern < 5; ++pattern) {
      SCOPED_TRACE(::testing::Message() << "size " << size << ", pattern " << pattern);
      auto buffer = std::make_unique<char[]>(size + 1);
      char* const run = buffer.get();
      for (size_t i = 0; i < size; ++i) {
        const bool at = pattern == 0   ? false
                        : pattern == 1 ? true
                        : pattern == 2 ? i == 0 || i + 1 == size
                        : pattern == 3 ? i % 63 == 62
                                       : (i * 7919) % 13 == 0;
        run[i] = at ? '\n' : static_cast<char>('a' + i % 26);
      }
      run[size] = '\n'; // past the run
      EXPECT_EQ(Found(run, run + size, '\n'), Naive(run, run + size, '\n'));
      EXPECT_EQ(FoundInLine(run, run + size, '\n'), Naive(run, run + size, '\n'));
      // The run ends at the buffer's end: nothing past it is read.
      auto exact = std::make_unique<char[]>(size ? size : 1);
      if (size)
        std::memcpy(exact.get(), run, size);
      EXPECT_EQ(Found(exact.get(), exact.get() + size, '\n'), Naive(run, run + size, '\n'));
      EXPECT_EQ(FoundInLine(exact.get(), exact.get() + size, '\n'), Naive(run, run + size, '\n'));
      // Nor before it: the run starts where its buffer starts.
      EXPECT_EQ(FoundInLine(exact.get(), exact.get() + size, 'a'),
                Naive(exact.get(), exact.get() + size, 'a'));
    }
  }
}

TEST(ByteScan, HighBytesAndAnEmptyRun) {
  const char text[] = "\xff\x80\n\xff\n";
  EXPECT_EQ(Found(text, text + 5, '\xff'), (std::vector<size_t>{0, 3}));
  EXPECT_EQ(Found(text, text + 5, '\x80'), (std::vector<size_t>{1}));
  EXPECT_TRUE(Found(nullptr, nullptr, '\n').empty());
  EXPECT_EQ(FoundInLine(text, text + 5, '\xff'), (std::vector<size_t>{0, 3}));
  EXPECT_TRUE(FoundInLine(nullptr, nullptr, '\n').empty());
}

// Up to the first stop byte, on runs around each step, with the stop
// nowhere, first, last, and anywhere; each run ends where its buffer ends.
TEST(ByteScan, StopsAtTheFirstStopByteHavingReportedEveryByteBefore) {
  for (size_t size = 0; size <= 200; ++size) {
    for (size_t stopAt : {size, size_t{0}, size ? size - 1 : 0, size / 2, size_t{63}, size_t{64}}) {
      if (stopAt > size)
        continue;
      SCOPED_TRACE(::testing::Message() << "size " << size << ", stop at " << stopAt);
      auto exact = std::make_unique<char[]>(size ? size : 1);
      char* const run = exact.get();
      for (size_t i = 0; i < size; ++i)
        run[i] = i % 5 == 1 ? '\n' : static_cast<char>('a' + i % 26);
      for (size_t i = stopAt; i < size; i += 7)
        run[i] = '\r'; // the first at stopAt; later ones are past the stop
      std::vector<size_t> at;
      const char* stop = ForEachByteBefore(run, run + size, '\n', '\r', [&](const char* p) {
        at.push_back(static_cast<size_t>(p - run));
      });
      EXPECT_EQ(stop, run + stopAt);
      EXPECT_EQ(at, Naive(run, run + stopAt, '\n'));
    }
  }
}

// The first place of a byte with its partner `gap` on, from every start, in
// texts of every length around the 16-byte step, each at the very end of its
// buffer; the byte alone, in pairs at other gaps, and in high bytes.
TEST(ByteScan, FindsTheFirstPairAtAGapFromEveryStart) {
  uint64_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return seed >> 33;
  };
  const char pool[] = {':', ':', ':', '1', 'a', ' ', '\xba'};
  for (size_t length = 0; length <= 70; ++length)
    for (int round = 0; round < 30; ++round) {
      std::unique_ptr<char[]> buffer(new char[length]);
      for (size_t i = 0; i < length; ++i)
        buffer[i] = pool[next() % sizeof pool];
      const std::string_view text(buffer.get(), length);
      for (const size_t gap : {size_t{1}, size_t{3}, size_t{5}})
        for (const char c : {':', '\xba'})
          for (size_t from = 0; from <= length + 1; ++from) {
            size_t naive = std::string_view::npos;
            for (size_t i = from; i + gap < length && naive == std::string_view::npos; ++i)
              if (text[i] == c && text[i + gap] == c)
                naive = i;
            ASSERT_EQ(FindBytePair(text, c, gap, from), naive)
                << "length " << length << " gap " << gap << " from " << from;
          }
    }
}

// The bytes before the first stop byte copied, from texts of every length
// around the 16-byte step with the stop at every place or nowhere; source
// and room each a block of exactly their size, so a read or write past
// either is caught.
TEST(ByteScan, CopiesTheBytesBeforeTheFirstStop) {
  for (size_t length = 0; length <= 70; ++length)
    for (size_t stop = 0; stop <= length; ++stop) {
      std::unique_ptr<char[]> text(new char[length]);
      for (size_t i = 0; i < length; ++i)
        text[i] = i == stop ? '\r' : static_cast<char>('a' + i % 26);
      if (stop + 7 < length)
        text[stop + 7] = '\r'; // a later stop is not reached
      std::unique_ptr<char[]> room(new char[length]);
      char* out = room.get();
      const char* at = CopyBefore(text.get(), text.get() + length, '\r', out);
      const size_t copied = static_cast<size_t>(out - room.get());
      ASSERT_EQ(static_cast<size_t>(at - text.get()), stop) << length;
      ASSERT_EQ(copied, stop) << length;
      EXPECT_EQ(std::string_view(room.get(), copied), std::string_view(text.get(), stop));
    }
}

} // namespace
} // namespace sorvane

#include "input/array_iterator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/event_pump.h"
#include "core/page_buffer.h"

namespace sorvane {
namespace {

TEST(ArrayIterator, EmptyOneAndPastTheEnd) {
  ArrayIterator empty = ArrayIterator::FromText("");
  EXPECT_EQ(empty.size, -1);
  EXPECT_TRUE(empty.eof());
  EXPECT_EQ(empty.ReadLine(), "");
  EXPECT_EQ(empty.counter, 1);

  ArrayIterator one = ArrayIterator::FromText("only");
  EXPECT_FALSE(one.eof());
  EXPECT_EQ(one.ReadLine(), "only");
  EXPECT_TRUE(one.eof());
  EXPECT_EQ(one.ReadLine(), "");

  ArrayIterator three = ArrayIterator::FromText("a\n\nc");
  const char* expected[] = {"a", "", "c", "", ""};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(three.eof(), i >= 3) << i;
    EXPECT_EQ(three.ReadLine(), expected[i]) << i;
  }
  EXPECT_EQ(three.counter, 5);
  three.Reset();
  EXPECT_FALSE(three.eof());
  EXPECT_EQ(three.ReadLine(), "a");
  EXPECT_EQ(three.LineNumber(), 1);
}

TEST(ArrayIterator, TrailingLineEndGivesEmptyLastLine) {
  ArrayIterator it = ArrayIterator::FromText("a\r\nb\r\n");
  EXPECT_EQ(it.LineCount(), 3);
  EXPECT_EQ(it.ReadLine(), "a");
  EXPECT_EQ(it.ReadLine(), "b");
  EXPECT_FALSE(it.eof());
  EXPECT_EQ(it.ReadLine(), "");
  EXPECT_TRUE(it.eof());
}

TEST(ArrayIterator, LinesOutliveTheIteratorThatMadeThem) {
  std::string_view view;
  std::shared_ptr<const LineStore> keep;
  {
    ArrayIterator it = ArrayIterator::FromText("first\nsecond");
    keep = it.Lines();
    view = it.ReadLine();
  }
  EXPECT_EQ(view, "first");
  // Copies share one buffer: no line is copied.
  ArrayIterator a(keep), b(keep);
  EXPECT_EQ(a.ReadLine().data(), b.ReadLine().data());
}

// How often a pump with no budget yields while `read` reads 5000 short
// lines to their end.
int YieldsReading5000Lines(const std::function<void(ArrayIterator&)>& read) {
  std::string text;
  for (int i = 0; i < 5000; ++i)
    text += "x\n";
  ArrayIterator it = ArrayIterator::FromText(text);
  int yields = 0;
  EventPump pump([&yields] { ++yields; }, std::chrono::milliseconds(0));
  it.SetEventPump(&pump);
  read(it);
  return yields;
}

TEST(ArrayIterator, ReadingLetsEventsRunOnItsBudget) {
  const int yields = YieldsReading5000Lines([](ArrayIterator& it) {
    while (!it.eof())
      it.ReadLine();
  });
  // Once per 1024 lines at most, not per line.
  EXPECT_GE(yields, 4);
  EXPECT_LE(yields, 5);
}

// Passed lines go back only where the load allowed it, in steps, never the
// line read last or any after it; a text past the step on either side of it.
TEST(ArrayIterator, PassedLinesAreGivenBackOnlyWhereAllowed) {
  const size_t step = PageBuffer::ReleaseStep();
  std::string text;
  std::vector<std::string> expected;
  for (size_t i = 0; text.size() < 3 * step + 5000; ++i) {
    expected.push_back("line " + std::to_string(i) + std::string(i % 97, 'x'));
    text += expected.back() + "\r\n";
  }
  expected.push_back("");
  for (const bool allowed : {false, true}) {
    ArrayIterator it = ArrayIterator::FromText(text);
    if (allowed)
      it.AllowRelease();
    std::vector<std::string_view> kept;
    size_t lastReleased = 0;
    while (!it.eof()) {
      it.Passed();
      kept.push_back(it.ReadLine());
      const size_t released = it.Lines()->ReleasedBytes();
      ASSERT_GE(released, lastReleased);
      lastReleased = released;
      const std::string_view last = kept.back();
      // Never the line read last.
      ASSERT_LE(released, static_cast<size_t>(last.data() - it.Lines()->Text().data()));
    }
    if (!allowed) {
      EXPECT_EQ(lastReleased, 0u);
      // A reading again finds every line.
      it.Reset();
      for (const std::string& line : expected)
        ASSERT_EQ(it.ReadLine(), line);
      continue;
    }
    // All but the last step's lines went back.
    EXPECT_GE(lastReleased + step + 200, text.size() - 2 * expected.size());
    // The lines from the first kept byte on read as they were.
    for (size_t i = 0; i < kept.size(); ++i) {
      if (static_cast<size_t>(kept[i].data() - it.Lines()->Text().data()) >= lastReleased) {
        ASSERT_EQ(kept[i], expected[i]) << i;
      }
    }
  }
  // Nothing to give back: the empty text, one line, passing before the start.
  for (const char* small : {"", "one", "a\nb"}) {
    ArrayIterator it = ArrayIterator::FromText(small);
    it.AllowRelease();
    it.Passed();
    it.PassedBefore(-3);
    it.ReadLine();
    it.Passed();
    EXPECT_EQ(it.Lines()->ReleasedBytes(), 0u) << small;
  }
}

// A run reads what ReadLine would from the same place, to the same end, and
// leaves the iterator where ReadLine would have.
TEST(LineRun, ReadsWhatReadLineReads) {
  std::string longText;
  for (int i = 0; i < 2500; ++i)
    longText += "line " + std::to_string(i) + "\n";
  struct Case {
    const char* name;
    std::string text;
    bool noStore;
    int64_t counter; // -1: as made
    int64_t size;    // -2: as made
  } cases[] = {
      {"no store", "", true, -1, -2},
      {"empty text", "", false, -1, -2},
      {"one line", "only", false, -1, -2},
      {"blank lines and a trailing line end", "a\n\n\r\nb\r\n", false, -1, -2},
      {"a piece inside the text", "a\nb\nc\nd\ne", false, 1, 2},
      {"a piece past the text's end", "a\nb", false, 1, 5},
      {"the cursor past the end", "a\nb", false, 4, -2},
      {"longer than a stretch", longText, false, -1, -2},
      {"a piece across stretches", longText, false, 1000, 2100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto make = [&c] {
      ArrayIterator it = c.noStore ? ArrayIterator() : ArrayIterator::FromText(c.text);
      if (c.counter >= 0)
        it.counter = c.counter;
      if (c.size != -2)
        it.size = c.size;
      return it;
    };
    ArrayIterator byLine = make();
    std::vector<std::string_view> expected;
    while (!byLine.eof())
      expected.push_back(byLine.ReadLine());
    ArrayIterator it = make();
    LineRun run(it);
    std::vector<std::string_view> read;
    while (run.More()) {
      read.push_back(run.Take());
      ASSERT_EQ(run.Next(), it.counter + static_cast<int64_t>(read.size()));
    }
    EXPECT_EQ(read, expected);
    EXPECT_FALSE(run.More());
    run.Sync();
    EXPECT_EQ(it.counter, byLine.counter);
    EXPECT_TRUE(it.eof());
  }
}

TEST(LineRun, ReadingLetsEventsRunOnItsBudget) {
  size_t read = 0;
  const int yields = YieldsReading5000Lines([&read](ArrayIterator& it) {
    LineRun run(it);
    while (run.More()) {
      run.Take();
      ++read;
    }
  });
  EXPECT_EQ(read, 5001u);
  // Once per 1024 lines, not per line.
  EXPECT_GE(yields, 4);
  EXPECT_LE(yields, 5);
}

} // namespace
} // namespace sorvane

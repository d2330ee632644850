#include "input/array_iterator.h"

#include <gtest/gtest.h>

#include <string>

#include "core/event_pump.h"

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

TEST(ArrayIterator, ReadingLetsEventsRunOnItsBudget) {
  std::string text;
  for (int i = 0; i < 5000; ++i)
    text += "x\n";
  ArrayIterator it = ArrayIterator::FromText(text);
  int yields = 0;
  EventPump pump([&yields] { ++yields; }, std::chrono::milliseconds(0));
  it.SetEventPump(&pump);
  while (!it.eof())
    it.ReadLine();
  // Once per 1024 lines at most, not per line.
  EXPECT_GE(yields, 4);
  EXPECT_LE(yields, 5);
}

} // namespace
} // namespace sorvane

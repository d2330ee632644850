// A list's time order taken span by span and merged equals one stable sort
// of the whole list: ties keep the order of the spans and, within a span,
// of the entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/message_list.h"
#include "core/time_order.h"

namespace sorvane {
namespace {

class TimedMessage : public Message {
public:
  TimedMessage(int64_t local, int64_t gmt, int64_t id) : id_(id) {
    epochMsecTimestamp = local;
    epochMsecTimestampGmt = gmt;
  }
  std::string GetMsgName() const override { return std::to_string(id_); }

private:
  int64_t id_;
};

std::vector<uint32_t> Positions(const std::vector<TimeKey>& keys) {
  std::vector<uint32_t> out;
  for (const TimeKey& k : keys)
    out.push_back(k.position);
  return out;
}

// Splits [0, count) into spans of random sizes (empty ones too).
std::vector<std::pair<size_t, size_t>> RandomSpans(size_t count, std::mt19937& random) {
  std::vector<std::pair<size_t, size_t>> spans;
  for (size_t at = 0; at < count;) {
    const size_t size = std::min(count - at, size_t{random() % 40});
    spans.emplace_back(at, at + size);
    at += size;
  }
  return spans;
}

TEST(TimeOrderTest, MergedSpansGiveTheStableSortOfTheWhole) {
  std::mt19937 random(7);
  for (const size_t count :
       {size_t{0}, size_t{1}, size_t{2}, size_t{11}, size_t{12}, size_t{500}, size_t{5000}}) {
    for (const int64_t distinctTimes : {1, 3, 50, 100000}) {
      for (const bool withGaps : {false, true}) {
        SCOPED_TRACE(testing::Message() << count << " entries, " << distinctTimes
                                        << " distinct times, gaps " << withGaps);
        std::vector<int64_t> times(count);
        for (int64_t& t : times)
          t = static_cast<int64_t>(random() % static_cast<uint64_t>(distinctTimes));
        std::vector<TimeKey> whole;
        for (size_t i = 0; i < count; ++i)
          whole.push_back({times[i], static_cast<uint32_t>(i)});
        std::stable_sort(whole.begin(), whole.end(),
                         [](const TimeKey& a, const TimeKey& b) { return a.time < b.time; });

        std::vector<TimeRun> runs;
        for (const auto& [from, to] : RandomSpans(count, random)) {
          // Some spans left out: sorted by the merge itself.
          if (withGaps && random() % 3 == 0)
            continue;
          TimeRun run{.first = from, .keys = {}};
          for (size_t i = from; i < to; ++i)
            run.keys.push_back({times[i], static_cast<uint32_t>(i - from)});
          SortTimeKeys(run.keys);
          runs.push_back(std::move(run));
        }
        const std::vector<uint32_t> merged =
            MergeTimeRuns(count, std::move(runs), [&](size_t i) { return times[i]; });
        EXPECT_EQ(merged, Positions(whole));
      }
    }
  }
}

// The spans' orders tell whether the list is in order only where they
// cover it end to end; ties keep their order.
TEST(TimeOrderTest, SpanOrdersTellAListInOrderOnlyWhereTheyCoverIt) {
  auto run = [](size_t first, std::vector<int64_t> times, std::vector<uint32_t> positions) {
    TimeRun r{.first = first, .keys = {}};
    for (size_t i = 0; i < times.size(); ++i)
      r.keys.push_back({times[i], positions[i]});
    return r;
  };
  struct Case {
    const char* what;
    size_t count;
    std::vector<TimeRun> runs;
    std::optional<bool> expected;
  };
  const Case cases[] = {
      {"no runs, no entries", 0, {}, true},
      {"no runs", 3, {}, std::nullopt},
      {"one run in order", 3, {run(0, {1, 2, 2}, {0, 1, 2})}, true},
      {"one run out of order", 3, {run(0, {1, 2, 3}, {0, 2, 1})}, false},
      {"runs rising", 4, {run(0, {1, 2}, {0, 1}), run(2, {2, 5}, {0, 1})}, true},
      {"an empty run between",
       4,
       {run(0, {1, 2}, {0, 1}), run(2, {}, {}), run(2, {3, 4}, {0, 1})},
       true},
      {"a later run starting earlier", 4, {run(0, {1, 5}, {0, 1}), run(2, {4, 6}, {0, 1})}, false},
      {"a gap before a run", 4, {run(1, {1, 2, 3}, {0, 1, 2})}, std::nullopt},
      {"a gap at the end", 4, {run(0, {1, 2, 3}, {0, 1, 2})}, std::nullopt},
      {"runs past the end", 2, {run(0, {1, 2, 3}, {0, 1, 2})}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InTimeOrder(c.count, c.runs), c.expected) << c.what;
}

// Files read apart, each list's order taken on its own, then joined end to
// end: the list sorted from those orders equals the list sorted whole, by
// GMT and by local time, for files in any order and files in time order.
TEST(TimeOrderTest, ListSortedFromSpanOrdersEqualsOneSort) {
  std::mt19937 random(11);
  for (const auto& [byGmt, rising] :
       {std::pair{true, false}, std::pair{false, false}, std::pair{true, true}}) {
    SCOPED_TRACE(std::string(byGmt ? "GMT" : "local") + (rising ? ", rising" : ""));
    MessageList whole, merged;
    std::vector<TimeRun> runs;
    int64_t id = 0;
    for (int file = 0; file < 60; ++file) {
      MessageList part;
      const size_t count = random() % 30;
      for (size_t i = 0; i < count; ++i) {
        const auto local = rising ? id / 3 : static_cast<int64_t>(random() % 8);
        const auto gmt = rising ? id / 3 : static_cast<int64_t>(random() % 8);
        part.AddMessage(std::make_shared<TimedMessage>(local, gmt, id++));
      }
      runs.push_back({static_cast<size_t>(merged.GetNumMessages()), part.TimeOrder(byGmt)});
      for (size_t i = 0; i < static_cast<size_t>(part.GetNumMessages()); ++i) {
        whole.AddMessage(part.At(i));
        merged.AddMessage(part.At(i));
      }
    }
    whole.SortByTimestamp(byGmt);
    merged.SortByTimestamp(byGmt, std::move(runs));
    ASSERT_EQ(merged.GetNumMessages(), whole.GetNumMessages());
    for (size_t i = 0; i < static_cast<size_t>(whole.GetNumMessages()); ++i) {
      EXPECT_EQ(merged.At(i), whole.At(i)) << i;
      EXPECT_EQ(merged.IndexAt(i), static_cast<int64_t>(i) + 1);
    }
  }
}

} // namespace
} // namespace sorvane

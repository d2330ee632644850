#include "core/parallel_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace sorvane {
namespace {

TEST(ParallelWorkTest, WorkerCapIsBetweenOneAndEight) {
  EXPECT_GE(WorkerCap(), 1u);
  EXPECT_LE(WorkerCap(), 8u);
}

// Counts the jobs running at once.
struct Overlap {
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  void Enter() {
    const int now = ++running;
    for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  void Leave() { --running; }
};

TEST(ParallelWorkTest, RunParallelRunsEveryJobOnceWithinTheCap) {
  for (const size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{40}}) {
    for (const size_t threads : {size_t{1}, size_t{2}, size_t{3}, size_t{64}}) {
      SCOPED_TRACE(testing::Message() << count << " jobs, " << threads << " threads");
      std::vector<std::atomic<int>> runs(count);
      std::vector<size_t> results(count, 0);
      Overlap overlap;
      const std::vector<JobFailure> failures = RunParallel(count, threads, [&](size_t i) {
        overlap.Enter();
        ++runs[i];
        results[i] = i * i;
        overlap.Leave();
      });
      EXPECT_TRUE(failures.empty());
      for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(runs[i].load(), 1) << i;
        EXPECT_EQ(results[i], i * i) << i;
      }
      EXPECT_LE(static_cast<size_t>(overlap.most.load()), std::min<size_t>(threads, WorkerCap()));
    }
  }
}

TEST(ParallelWorkTest, RunParallelReportsThrowingJobsAndRunsTheRest) {
  std::vector<std::atomic<int>> runs(12);
  const std::vector<JobFailure> failures = RunParallel(12, 4, [&](size_t i) {
    ++runs[i];
    if (i == 3)
      throw std::runtime_error("bad record");
    if (i == 9)
      throw 42;
  });
  for (size_t i = 0; i < runs.size(); ++i)
    EXPECT_EQ(runs[i].load(), 1) << i;
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].index, 3u);
  EXPECT_EQ(failures[0].reason, "bad record");
  EXPECT_EQ(failures[1].index, 9u);
  EXPECT_EQ(failures[1].reason, "unknown exception");
}

TEST(ParallelWorkTest, ParallelWorkGivesEachResultInItsTurn) {
  for (const size_t count : {size_t{0}, size_t{1}, size_t{9}, size_t{30}}) {
    for (const size_t threads : {size_t{1}, size_t{3}, size_t{64}}) {
      SCOPED_TRACE(testing::Message() << count << " jobs, " << threads << " threads");
      std::vector<std::atomic<int>> runs(count);
      std::vector<size_t> results(count, 0);
      Overlap overlap;
      std::vector<size_t> merged;
      {
        ParallelWork work(count, threads, [&](size_t i) {
          overlap.Enter();
          ++runs[i];
          results[i] = i + 100;
          overlap.Leave();
          if (i % 4 == 2)
            throw std::runtime_error("job " + std::to_string(i));
        });
        for (size_t i = 0; i < count; ++i) {
          while (!work.WaitFor(i, std::chrono::milliseconds(10))) {
          }
          merged.push_back(results[i]);
          EXPECT_EQ(work.Failure(i), i % 4 == 2
                                         ? std::optional<std::string>("job " + std::to_string(i))
                                         : std::nullopt);
        }
      }
      ASSERT_EQ(merged.size(), count);
      for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(merged[i], i + 100);
        EXPECT_EQ(runs[i].load(), 1) << i;
      }
      EXPECT_LE(static_cast<size_t>(overlap.most.load()), std::min<size_t>(threads, WorkerCap()));
    }
  }
}

TEST(ParallelWorkTest, ParallelWorkLeftEarlyStopsAndJoins) {
  std::atomic<int> started{0};
  {
    ParallelWork work(1000, 2, [&](size_t) {
      ++started;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!work.WaitFor(0, std::chrono::milliseconds(10))) {
    }
  }
  const int after = started.load();
  EXPECT_LT(after, 1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(started.load(), after);
}

// Jobs begin only once admitted; the owner admits more as it takes results,
// and leaving with jobs never admitted does not wait for them.
TEST(ParallelWorkTest, JobsWaitUntilAdmitted) {
  for (const size_t threads : {size_t{1}, size_t{3}, size_t{8}}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    constexpr size_t kCount = 24;
    std::vector<std::atomic<int>> runs(kCount);
    std::atomic<size_t> mostAhead{0};
    std::atomic<size_t> admitted{2};
    {
      ParallelWork work(
          kCount, threads,
          [&](size_t i) {
            ++runs[i];
            if (i >= admitted.load())
              mostAhead = i;
          },
          admitted.load());
      for (size_t i = 0; i < kCount; ++i) {
        while (!work.WaitFor(i, std::chrono::milliseconds(10))) {
        }
        if (i + 3 > admitted.load()) {
          admitted = std::min(kCount, i + 3);
          work.Admit(admitted.load());
        }
      }
    }
    EXPECT_EQ(mostAhead.load(), 0u);
    for (size_t i = 0; i < kCount; ++i)
      EXPECT_EQ(runs[i].load(), 1) << i;

    std::atomic<int> started{0};
    {
      ParallelWork work(
          kCount, threads, [&](size_t) { ++started; }, 1);
      while (!work.WaitFor(0, std::chrono::milliseconds(10))) {
      }
    }
    EXPECT_EQ(started.load(), 1);
  }
}

// Jobs marked as following begin only once no admitted job without the mark
// waits, each kind in index order; a follower still begins while the next
// job without the mark is not admitted. One thread shows the order; more
// run every job once.
TEST(ParallelWorkTest, FollowingJobsBeginAfterTheOthersAdmitted) {
  const std::vector<char> follows = {0, 1, 1, 0, 1, 0, 0, 1};
  const size_t count = follows.size();
  const struct {
    size_t admitted; // at first; all once job 2 is done
    std::vector<size_t> order;
  } cases[] = {
      {count, {0, 3, 5, 6, 1, 2, 4, 7}},
      {3, {0, 1, 2, 3, 5, 6, 4, 7}},
  };
  for (const auto& c : cases) {
    for (const size_t threads : {size_t{1}, size_t{3}, size_t{8}}) {
      SCOPED_TRACE(testing::Message() << c.admitted << " admitted, " << threads << " threads");
      std::mutex mutex;
      std::vector<size_t> begun;
      {
        ParallelWork work(
            count, threads,
            [&](size_t i) {
              const std::lock_guard lock(mutex);
              begun.push_back(i);
            },
            c.admitted, follows);
        while (!work.WaitFor(2, std::chrono::milliseconds(10))) {
        }
        work.Admit(count);
        for (size_t i = 0; i < count; ++i) {
          while (!work.WaitFor(i, std::chrono::milliseconds(10))) {
          }
        }
      }
      if (threads == 1) {
        EXPECT_EQ(begun, c.order);
      }
      std::sort(begun.begin(), begun.end());
      EXPECT_EQ(begun, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    }
  }
}

// The jobs beside run on other threads while the calling thread runs its own;
// every job runs once whatever fails, and the calling thread's failure is
// the one thrown, else the first job's in order.
TEST(ParallelWorkTest, RunBesideRunsEveryJobAndThrowsTheFirstFailure) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> ran{0};
  std::thread::id hereOn;
  RunBeside({[&] { ++ran; }, [&] { ++ran; }}, [&] {
    hereOn = std::this_thread::get_id();
    ++ran;
  });
  EXPECT_EQ(ran.load(), 3);
  EXPECT_EQ(hereOn, caller);

  struct Case {
    bool hereThrows;
    const char* expected;
  };
  for (const Case& c : {Case{false, "first"}, Case{true, "here"}}) {
    ran = 0;
    try {
      RunBeside({[&] {
                   ++ran;
                   throw std::runtime_error("first");
                 },
                 [&] {
                   ++ran;
                   throw std::runtime_error("second");
                 }},
                [&] {
                  ++ran;
                  if (c.hereThrows)
                    throw std::runtime_error("here");
                });
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.expected);
    }
    EXPECT_EQ(ran.load(), 3);
  }
}

} // namespace
} // namespace sorvane

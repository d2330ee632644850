/*
 * Hands job indexes to a bounded number of threads in two ways. RunParallel shares an atomic
 * counter and lets the calling thread work too. ParallelWork guards its state with a mutex: a
 * worker takes an index through NextJob, runs it unlocked, then records the outcome and wakes the
 * owner in WaitFor, while Admit raises the limit below which jobs may begin. RunBeside stands
 * apart and tries to give each function its own thread. A job's exception is caught where it ran
 * and kept until the threads are joined or the owner asks.
 */
#include "core/parallel_work.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace sorvane {

namespace {

constexpr unsigned kMostWorkers = 8;

// The reason of the exception being handled.
std::string CurrentReason() {
  // The bare throw raises the current exception again to reach its type, so this may be called
  // only inside a handler; elsewhere it ends the program.
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

// With a cap of 4, 100 jobs and 16 threads give 4, 3 jobs and 0 threads give 1, and no jobs give
// 0.
size_t Threads(size_t count, size_t threads) {
  return std::min({count, std::max<size_t>(threads, 1), size_t{WorkerCap()}});
}

} // namespace

unsigned WorkerCap() {
  // hardware_concurrency may give 0 when the count is unknown; the clamp makes that 1.
  static const unsigned cap = std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers);
  return cap;
}

std::vector<JobFailure> RunParallel(size_t count, size_t threads,
                                    const std::function<void(size_t)>& job) {
  std::vector<std::optional<std::string>> reasons(count);
  std::atomic<size_t> next{0};
  auto work = [&] {
    // fetch_add gives each index to one thread, so no two write the same slot of `reasons` and no
    // lock is needed; the slots are read only after the joins.
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        job(i);
      } catch (...) {
        reasons[i] = CurrentReason();
      }
    }
  };
  {
    std::vector<std::jthread> workers;
    const size_t n = Threads(count, threads);
    for (size_t t = 1; t < n; ++t)
      workers.emplace_back(work);
    work();
  }
  std::vector<JobFailure> failures;
  for (size_t i = 0; i < count; ++i) {
    if (reasons[i])
      failures.push_back({i, std::move(*reasons[i])});
  }
  return failures;
}

void RunBeside(const std::vector<std::function<void()>>& apart, const std::function<void()>& here) {
  std::vector<std::exception_ptr> failures(apart.size());
  std::vector<char> left(apart.size(), 0); // no thread could be started for it
  std::exception_ptr hereFailed;
  {
    std::vector<std::jthread> helpers;
    for (size_t i = 0; i < apart.size(); ++i) {
      try {
        // `i` is copied because the loop moves on while the helper runs.
        helpers.emplace_back([&, i] {
          try {
            apart[i]();
          } catch (...) {
            failures[i] = std::current_exception();
          }
        });
      } catch (const std::system_error&) {
        left[i] = 1;
      }
    }
    try {
      if (here)
        here();
      for (size_t i = 0; i < apart.size(); ++i) {
        if (left[i])
          apart[i]();
      }
    } catch (...) {
      hereFailed = std::current_exception();
    }
  } // joins the helpers
  if (hereFailed)
    std::rethrow_exception(hereFailed);
  for (const std::exception_ptr& failure : failures) {
    if (failure)
      std::rethrow_exception(failure);
  }
}

ParallelWork::ParallelWork(size_t count, size_t threads, std::function<void(size_t)> job)
    : ParallelWork(count, threads, std::move(job), count) {}

ParallelWork::ParallelWork(size_t count, size_t threads, std::function<void(size_t)> job,
                           size_t admitted)
    : ParallelWork(count, threads, std::move(job), admitted, {}) {}

ParallelWork::ParallelWork(size_t count, size_t threads, std::function<void(size_t)> job,
                           size_t admitted, std::vector<char> follows)
    : job_(std::move(job)), count_(count), follows_(std::move(follows)), admitted_(admitted),
      done_(count, 0), failures_(count) {
  // Marks shorter than `count` are filled up with 0; an empty list stays empty, which SkipTo takes
  // as no followers.
  follows_.resize(follows_.empty() ? 0 : count, 0);
  nextLead_ = SkipTo(0, false);
  nextFollower_ = SkipTo(0, true);
  const size_t n = Threads(count, threads);
  threads_.reserve(n);
  for (size_t t = 0; t < n; ++t)
    threads_.emplace_back([this] { Work(); });
}

ParallelWork::~ParallelWork() {
  {
    // Set under the lock, so that a worker between testing its condition and falling asleep cannot
    // miss the wake-up.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  admittedChanged_.notify_all();
  threads_.clear(); // joins
}

void ParallelWork::Admit(size_t end) {
  {
    std::lock_guard lock(mutex_);
    if (end <= admitted_)
      return;
    admitted_ = end;
  }
  admittedChanged_.notify_all();
}

size_t ParallelWork::SkipTo(size_t from, bool follows) const {
  if (follows_.empty())
    return follows ? count_ : from;
  while (from < count_ && (follows_[from] != 0) != follows)
    ++from;
  return from;
}

std::optional<size_t> ParallelWork::NextJob() {
  // With marks 0 1 0 0 and 2 jobs admitted, the calls give 0, then 1, as lead 2 is still held
  // back, then none; after Admit(4) they give 2, 3 and then 4, the count, which ends the worker.
  if (nextLead_ < admitted_ && nextLead_ < count_) {
    const size_t i = nextLead_;
    nextLead_ = SkipTo(i + 1, false);
    return i;
  }
  if (nextFollower_ < admitted_ && nextFollower_ < count_) {
    const size_t i = nextFollower_;
    nextFollower_ = SkipTo(i + 1, true);
    return i;
  }
  if (nextLead_ >= count_ && nextFollower_ >= count_)
    return count_;
  return std::nullopt;
}

void ParallelWork::Work() {
  for (;;) {
    size_t i = count_;
    {
      std::unique_lock lock(mutex_);
      std::optional<size_t> next;
      // The condition itself takes the job, so testing and taking are one step under the lock.
      // `stop_` comes first: once it is set no job is taken and `next` is not read.
      admittedChanged_.wait(lock, [&] { return stop_.load() || (next = NextJob()); });
      if (stop_.load() || *next >= count_)
        return;
      i = *next;
    }
    std::optional<std::string> reason;
    try {
      job_(i);
    } catch (...) {
      reason = CurrentReason();
    }
    {
      // Both are set under one lock, so an owner that saw the job done also finds its failure.
      std::lock_guard lock(mutex_);
      done_[i] = 1;
      failures_[i] = std::move(reason);
    }
    finished_.notify_all();
  }
}

bool ParallelWork::WaitFor(size_t i, std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  return finished_.wait_for(lock, wait, [&] { return done_[i] != 0; });
}

std::optional<std::string> ParallelWork::Failure(size_t i) const {
  std::lock_guard lock(mutex_);
  return failures_[i];
}

} // namespace sorvane

// The one way work runs on threads: indexed jobs taken in index order by a
// few worker threads (ParallelWork may hold some back behind the others). A
// job that throws is reported with its reason; the other jobs still run.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sorvane {

// The most threads any parallel work uses: the machine's cores, at least
// one, at most eight. Read once.
unsigned WorkerCap();

// Why a job ended by an exception.
struct JobFailure {
  size_t index = 0;
  std::string reason; // what(), or "unknown exception"
};

// Runs job(i) once for every i in [0, count) on at most `threads` threads
// (clamped to WorkerCap()), the calling thread among them; returns when all
// have run. Failures come back in index order.
std::vector<JobFailure> RunParallel(size_t count, size_t threads,
                                    const std::function<void(size_t)>& job);

// Runs each of `apart` on a thread of its own (on the calling thread, after
// `here`, when no thread can be started) while the calling thread runs
// `here`; returns when all have run, then throws the first failure, of
// `here` or else of `apart` in order.
void RunBeside(const std::vector<std::function<void()>>& apart, const std::function<void()>& here);

// The same jobs run by worker threads only, while the owner waits for each
// result in its turn (and may do other work between waits). Destroying it
// stops the jobs not yet begun and joins the workers.
// The owner may hold the workers back: a job begins only once it is
// admitted (all are, unless `admitted` says fewer), so that the results
// waiting for the owner stay bounded.
class ParallelWork {
public:
  ParallelWork(size_t count, size_t threads, std::function<void(size_t)> job);
  ParallelWork(size_t count, size_t threads, std::function<void(size_t)> job, size_t admitted);
  // `follows[i]` set: job i is begun only once no admitted job without the
  // mark waits, so that the jobs that only share another's work fill the
  // workers that the others leave idle. Each kind is begun in index order.
  ParallelWork(size_t count, size_t threads, std::function<void(size_t)> job, size_t admitted,
               std::vector<char> follows);
  ~ParallelWork();
  ParallelWork(const ParallelWork&) = delete;
  ParallelWork& operator=(const ParallelWork&) = delete;

  // True once job i has finished, waiting at most `wait` for it.
  bool WaitFor(size_t i, std::chrono::milliseconds wait);
  // Why job i threw, once it has finished; none when it returned.
  std::optional<std::string> Failure(size_t i) const;
  // Lets the jobs below `end` begin (a smaller `end` than before changes nothing).
  void Admit(size_t end);

private:
  void Work();
  // The next job to begin, under the lock: none yet while the next of each
  // kind is not admitted; `count_` once all have begun.
  std::optional<size_t> NextJob();
  // The first job from `from` on that has the mark `follows`, or `count_`.
  size_t SkipTo(size_t from, bool follows) const;

  std::function<void(size_t)> job_;
  size_t count_;
  std::vector<char> follows_; // empty: none follows
  size_t nextLead_ = 0;       // the first job not begun, of those without the mark
  size_t nextFollower_ = 0;   // and of those with it
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::condition_variable finished_;
  std::condition_variable admittedChanged_;
  size_t admitted_ = 0;
  std::vector<char> done_;
  std::vector<std::optional<std::string>> failures_;
  std::vector<std::jthread> threads_; // last: joined before the rest goes
};

} // namespace sorvane

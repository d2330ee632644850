// The in-memory debug log: one text row per logged line, only ever appended.
// The debug-log window shows it and saves it on demand.
#pragma once

#include <cassert>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

namespace sorvane {

class TextSpill;

// Rows appended on a thread while a capture is open there go to the capture,
// not to the log: a worker of a parallel load keeps its file's rows apart,
// and the load appends them in file order. Messages built on the worker keep
// the real log for what they report later.
class DebugLogCapture {
public:
  DebugLogCapture() : outer_(current_) { current_ = this; }
  ~DebugLogCapture() { current_ = outer_; }
  DebugLogCapture(const DebugLogCapture&) = delete;
  DebugLogCapture& operator=(const DebugLogCapture&) = delete;

  // The capture open on the calling thread, or none.
  static DebugLogCapture* Current() { return current_; }
  void Add(std::string_view row) { rows_.emplace_back(row); }
  size_t Count() const { return rows_.size(); }
  std::vector<std::string> Take() { return std::move(rows_); }

private:
  static inline thread_local DebugLogCapture* current_ = nullptr;
  DebugLogCapture* outer_;
  std::vector<std::string> rows_;
};

// Rows go to the log on the thread that made it (its owner); other threads
// append only while a capture is open there.
class DebugLog {
public:
  void Append(std::string_view row) {
    if (DebugLogCapture* capture = DebugLogCapture::Current()) {
      capture->Add(row);
      return;
    }
    assert(std::this_thread::get_id() == owner_ && "debug log appended off its owner thread");
    auto held = texts_.find(row);
    if (held == texts_.end())
      held = texts_.emplace(row).first;
    rows_.push_back(&*held);
    if (onAppend_)
      onAppend_(rows_.size());
  }
  // Row `i` (0-based, below Count()).
  const std::string& Row(size_t i) const { return *rows_[i]; }
  // A copy of every row, in order.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    rows.reserve(rows_.size());
    for (const std::string* row : rows_)
      rows.push_back(*row);
    return rows;
  }
  size_t Count() const { return rows_.size(); }
  // Writes the rows to `spill` and frees them; RefillFrom makes them again,
  // the same rows in the same order. On the owner thread.
  void SpillTo(TextSpill& spill);
  void RefillFrom(TextSpill& spill);
  // Called after each append with the new row count (the window batches its updates).
  void SetListener(std::function<void(size_t)> f) { onAppend_ = std::move(f); }

private:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };

  std::thread::id owner_ = std::this_thread::get_id();
  // A parser may log the same row for every message: each text is held once
  // and the rows point at it (set nodes never move).
  std::unordered_set<std::string, TextHash, std::equal_to<>> texts_;
  std::vector<const std::string*> rows_;
  std::function<void(size_t)> onAppend_;
};

// The internal failure report: shows nothing, but leaves the text as a row
// of the log when one is given.
inline void DebugMsgBox(DebugLog* log, std::string_view text) {
  if (log)
    log->Append(text);
}

} // namespace sorvane

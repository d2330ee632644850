// The in-memory debug log: one text row per logged line, only ever appended.
// The debug-log window shows it and saves it on demand.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

class DebugLog {
public:
  void Append(std::string_view row) {
    rows_.emplace_back(row);
    if (onAppend_)
      onAppend_(rows_.size());
  }
  const std::vector<std::string>& Rows() const { return rows_; }
  size_t Count() const { return rows_.size(); }
  // Called after each append with the new row count (the window batches its updates).
  void SetListener(std::function<void(size_t)> f) { onAppend_ = std::move(f); }

private:
  std::vector<std::string> rows_;
  std::function<void(size_t)> onAppend_;
};

// The internal failure report: shows nothing, but leaves the text as a row
// of the log when one is given.
inline void DebugMsgBox(DebugLog* log, std::string_view text) {
  if (log)
    log->Append(text);
}

} // namespace sorvane

// What the trace-line viewer shows of its lines: every line, or the lines
// that pass the find text and the keep-alive exclusion, as line numbers into
// the one text (no line is copied). Also the error rows it steps between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "views/auxiliary/trace_line_list.h"

namespace sorvane {

class TraceLineView {
public:
  // Shows every line of the list; no filter applies until the next pass.
  void SetNewMessageList(std::shared_ptr<const TraceLineList> lines);
  const std::shared_ptr<const TraceLineList>& GetLines() const { return lines_; }

  // The filter pass: a line is shown unless the find text is on and the line
  // lacks it, or keep-alives are excluded and the line holds "KeepAlive"
  // (letter case ignored in both). Without lines nothing changes.
  void FilterList(bool useFilterText, std::string_view filterText, bool excludeKeepAlives);

  size_t RowCount() const;
  // The line (0-based) that row r shows; the row of a line, -1 when hidden.
  size_t LineOfRow(size_t row) const { return all_ ? row : shown_[row]; }
  int64_t RowOfLine(size_t line) const;
  std::string_view RowText(size_t row) const;

  // A line holding "error" in any letter case.
  static bool IsErrorText(std::string_view text);
  // The first error row after `selected` (from row 0 when -1), or -1.
  int64_t NextError(int64_t selected) const;
  // The first error row before `selected` (from the last row when -1), or -1.
  int64_t PreviousError(int64_t selected) const;

private:
  std::shared_ptr<const TraceLineList> lines_;
  bool all_ = true;
  std::vector<uint32_t> shown_;
};

} // namespace sorvane

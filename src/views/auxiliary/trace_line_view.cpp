/*
 * Maps viewer rows to lines of a shared list: one to one while all_ is set, otherwise through
 * shown_, a rising list of line numbers. A list must be set before FilterList has any effect, and
 * each pass starts again from all lines, not from the last result. Row texts and the error steps
 * go through this mapping, so hidden lines are not visited.
 */
#include "views/auxiliary/trace_line_view.h"

#include <algorithm>

#include "core/text.h"

namespace sorvane {

void TraceLineView::SetNewMessageList(std::shared_ptr<const TraceLineList> lines) {
  lines_ = std::move(lines);
  all_ = true;
  shown_.clear();
  shown_.shrink_to_fit();
}

void TraceLineView::FilterList(bool useFilterText, std::string_view filterText,
                               bool excludeKeepAlives) {
  if (!lines_)
    return;
  static const Searcher keepAlive("KeepAlive", true);
  const Searcher find(filterText, true);
  // An empty find text counts as no text filter, even when the option is on.
  const bool byText = useFilterText && !filterText.empty();
  std::vector<uint32_t> shown;
  const size_t count = lines_->LineCount();
  if (!byText && !excludeKeepAlives) {
    all_ = true;
    shown_.clear();
    shown_.shrink_to_fit();
    return;
  }
  // A starting guess, not a limit: 8000 lines with a find text reserve 1000 entries, and push_back
  // grows the vector if more match.
  shown.reserve(byText ? count / 8 : count);
  for (size_t i = 0; i < count; ++i) {
    const std::string_view line = lines_->Line(i);
    if (byText && !find.In(line))
      continue;
    if (excludeKeepAlives && keepAlive.In(line))
      continue;
    shown.push_back(static_cast<uint32_t>(i));
  }
  shown.shrink_to_fit();
  shown_ = std::move(shown);
  all_ = false;
}

size_t TraceLineView::RowCount() const {
  if (!lines_)
    return 0;
  return all_ ? lines_->LineCount() : shown_.size();
}

int64_t TraceLineView::RowOfLine(size_t line) const {
  if (!lines_)
    return -1;
  if (all_)
    return line < lines_->LineCount() ? static_cast<int64_t>(line) : -1;
  auto it = std::lower_bound(shown_.begin(), shown_.end(), line);
  if (it == shown_.end() || *it != line)
    return -1;
  return it - shown_.begin();
}

std::string_view TraceLineView::RowText(size_t row) const {
  // LineOfRow does not check its index, so the bound is kept here; without lines RowCount is 0 and
  // this returns early too.
  if (row >= RowCount())
    return {};
  return lines_->Line(LineOfRow(row));
}

bool TraceLineView::IsErrorText(std::string_view text) {
  static const Searcher error("error", true);
  return error.In(text);
}

int64_t TraceLineView::NextError(int64_t selected) const {
  const auto rows = static_cast<int64_t>(RowCount());
  for (int64_t r = selected < 0 ? 0 : selected + 1; r < rows; ++r) {
    if (IsErrorText(RowText(static_cast<size_t>(r))))
      return r;
  }
  return -1;
}

int64_t TraceLineView::PreviousError(int64_t selected) const {
  const auto rows = static_cast<int64_t>(RowCount());
  // A selection past the end is cut back: with 10 rows and 50 selected, the search starts at row
  // 9. From row 0 it finds nothing, as it does not wrap.
  for (int64_t r = selected < 0 ? rows - 1 : std::min(selected, rows) - 1; r >= 0; --r) {
    if (IsErrorText(RowText(static_cast<size_t>(r))))
      return r;
  }
  return -1;
}

} // namespace sorvane

#include "input/array_iterator.h"

#include "core/event_pump.h"
#include "core/page_buffer.h"

#include <algorithm>

namespace sorvane {

ArrayIterator::ArrayIterator(std::shared_ptr<const LineStore> lines)
    : size(lines ? static_cast<int64_t>(lines->LineCount()) - 1 : -1),
      savedArray(std::move(lines)) {}

ArrayIterator ArrayIterator::FromText(std::string_view text) {
  return ArrayIterator(LineStore::FromText(text));
}

void ArrayIterator::ReleaseInside(int64_t line) {
  if (!savedArray)
    return;
  const LineStore& store = *savedArray;
  const auto end = static_cast<size_t>(std::min(line, size + 1));
  if (end >= store.LineCount())
    return; // the piece's end gives the rest back (LineStore::ReleaseLines)
  // A release step at a time, each from the piece's second line: what a
  // step left at its edges goes with a later one.
  const auto offset = static_cast<size_t>(store.Line(end).data() - store.Text().data());
  if (offset < insideReleasedTo_ + PageBuffer::ReleaseStep())
    return;
  insideReleasedTo_ = offset;
  store.ReleaseLines(static_cast<size_t>(insideFrom_), end);
}

const LineStore* LineRun::EmptyStore() {
  static const std::shared_ptr<const LineStore> empty = LineStore::FromText({});
  return empty.get();
}

bool LineRun::NextStretch() {
  if (next_ >= end_)
    return false;
  if (pump_)
    pump_->Check();
  stop_ = end_ - next_ > kPulseLines ? next_ + kPulseLines : end_;
  return true;
}

} // namespace sorvane

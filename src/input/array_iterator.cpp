#include "input/array_iterator.h"

#include "core/event_pump.h"

#include <algorithm>

namespace sorvane {

ArrayIterator::ArrayIterator(std::shared_ptr<const LineStore> lines)
    : size(lines ? static_cast<int64_t>(lines->LineCount()) - 1 : -1),
      savedArray(std::move(lines)) {}

ArrayIterator ArrayIterator::FromText(std::string_view text) {
  return ArrayIterator(LineStore::FromText(text));
}

std::string_view ArrayIterator::ReadLine() {
  if (pump_)
    pump_->Pulse();
  if (counter > size || counter < 0) {
    ++counter;
    return {};
  }
  return savedArray->Line(static_cast<size_t>(counter++));
}

void ArrayIterator::ReleaseBefore(int64_t line, bool withStarts) {
  if (savedArray)
    savedArray->ReleaseBefore(static_cast<size_t>(std::min(line, size + 1)), withStarts);
}

} // namespace sorvane

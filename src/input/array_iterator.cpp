#include "input/array_iterator.h"

#include "core/event_pump.h"

namespace sorvane {

arrayIterator::arrayIterator(std::shared_ptr<const LineStore> lines)
    : size(lines ? static_cast<int64_t>(lines->LineCount()) - 1 : -1),
      savedArray(std::move(lines)) {}

arrayIterator arrayIterator::FromText(std::string_view text) {
  return arrayIterator(LineStore::FromText(text));
}

std::string_view arrayIterator::ReadLine() {
  if (pump_)
    pump_->Pulse();
  if (counter > size || counter < 0) {
    ++counter;
    return {};
  }
  return savedArray->Line(static_cast<size_t>(counter++));
}

} // namespace sorvane

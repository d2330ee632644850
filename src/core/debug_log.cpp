/*
 * Moves the log's rows out to a spill and back. Both directions must keep the same sequence: text
 * count, texts, row count, then one text number per row. Neither calls the append listener.
 */
#include "core/debug_log.h"

#include <algorithm>

#include "core/text_spill.h"

namespace sorvane {

void DebugLog::SpillTo(TextSpill& spill) {
  assert(std::this_thread::get_id() == owner_ && "debug log spilled off its owner thread");
  // Each distinct text once, by its place in `texts`; each row by its text's place.
  std::vector<const std::string*> texts;
  texts.reserve(texts_.size());
  for (const std::string& text : texts_)
    texts.push_back(&text);
  // Sorted by address, not by content, so that the binary search below turns a row's pointer into
  // its place. Each row points into texts_, so it is always found.
  std::sort(texts.begin(), texts.end());
  spill.PutCount(texts.size());
  for (const std::string* text : texts)
    spill.PutText(*text);
  spill.PutCount(rows_.size());
  for (const std::string* row : rows_)
    spill.PutCount(
        static_cast<uint64_t>(std::lower_bound(texts.begin(), texts.end(), row) - texts.begin()));
  texts = std::vector<const std::string*>(); // "= {}" would keep the storage
  rows_ = decltype(rows_)();
  texts_ = decltype(texts_)();
}

void DebugLog::RefillFrom(TextSpill& spill) {
  assert(std::this_thread::get_id() == owner_ && "debug log refilled off its owner thread");
  const auto count = static_cast<size_t>(spill.TakeCount());
  std::vector<const std::string*> texts;
  texts.reserve(count);
  texts_.reserve(texts_.size() + count);
  // A text already held yields the existing node, so numbers still match their texts.
  for (size_t i = 0; i < count; ++i)
    texts.push_back(&*texts_.emplace(spill.TakeText()).first);
  const auto rows = static_cast<size_t>(spill.TakeCount());
  rows_.reserve(rows_.size() + rows);
  for (size_t i = 0; i < rows; ++i) {
    const auto at = static_cast<size_t>(spill.TakeCount());
    // A number outside the texts read is skipped, and its row with it.
    if (at < texts.size())
      rows_.push_back(texts[at]);
  }
}

} // namespace sorvane

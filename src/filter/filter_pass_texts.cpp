#include "filter/filter_pass_texts.h"

#include "core/text.h"

namespace sorvane {

uint32_t FilterPassTexts::Add(std::string_view text) {
  std::string folded = ToLower(text);
  const auto [it, added] = ids_.try_emplace(folded, static_cast<uint32_t>(texts_.size()));
  if (added)
    texts_.push_back(std::move(folded));
  built_ = false;
  return it->second;
}

bool FilterPassTexts::Build(size_t mostCells) {
  built_ = false;
  table_.clear();
  ends_.clear();
  nextEnd_.clear();

  // One class per folded byte that stands in a text; every other byte is
  // class 0, which leads back towards the start.
  std::array<uint16_t, 256> classOfFolded{};
  uint16_t classes = 1;
  for (const std::string& text : texts_)
    for (const char c : text) {
      const auto b = static_cast<unsigned char>(c);
      if (classOfFolded[b] == 0)
        classOfFolded[b] = classes++;
    }
  for (int b = 0; b < 256; ++b)
    classOf_[b] = classOfFolded[static_cast<unsigned char>(ToLowerAscii(static_cast<char>(b)))];
  classes_ = classes;
  const size_t c = classes_;

  // The trie of the texts; 0 marks a missing edge, as no edge leads to the start.
  table_.assign(c, 0);
  ends_.assign(1, kNone);
  for (uint32_t id = 0; id < texts_.size(); ++id) {
    uint32_t s = 0;
    for (const char ch : texts_[id]) {
      const size_t cell = s * c + classOf_[static_cast<unsigned char>(ch)];
      if (table_[cell] == 0) {
        if (table_.size() + c > mostCells || ends_.size() >= (size_t{1} << 31)) {
          table_.clear();
          ends_.clear();
          return false;
        }
        table_[cell] = static_cast<uint32_t>(ends_.size());
        table_.resize(table_.size() + c, 0);
        ends_.push_back(kNone);
      }
      s = table_[cell];
    }
    ends_[s] = id;
  }

  // Breadth first: each state's missing edges follow its fall-back state,
  // whose row is complete by then.
  const size_t states = ends_.size();
  std::vector<uint32_t> fail(states, 0);
  nextEnd_.assign(states, kNone);
  std::vector<uint32_t> queue;
  queue.reserve(states);
  for (size_t k = 0; k < c; ++k)
    if (table_[k] != 0)
      queue.push_back(table_[k]);
  for (size_t head = 0; head < queue.size(); ++head) {
    const uint32_t s = queue[head];
    const size_t row = s * c;
    const size_t fallRow = static_cast<size_t>(fail[s]) * c;
    for (size_t k = 0; k < c; ++k) {
      const uint32_t t = table_[row + k];
      if (t == 0) {
        table_[row + k] = table_[fallRow + k];
        continue;
      }
      const uint32_t f = table_[fallRow + k];
      fail[t] = f;
      nextEnd_[t] = ends_[f] != kNone ? f : nextEnd_[f];
      queue.push_back(t);
    }
  }

  // Each cell carries whether a text ends at (or falls back through) its
  // target, so the scan looks further only there.
  for (uint32_t& cell : table_) {
    const uint32_t t = cell;
    cell = t << 1 | ((ends_[t] != kNone || nextEnd_[t] != kNone) ? 1u : 0u);
  }
  built_ = true;
  return true;
}

bool FilterPassTexts::AnyIn(std::string_view hay, const std::vector<uint64_t>* wanted) const {
  if (!built_)
    return false;
  uint32_t state = 0;
  for (const char ch : hay) {
    const uint32_t cell = Next(state, static_cast<unsigned char>(ch));
    state = cell >> 1;
    if ((cell & 1) == 0)
      continue;
    for (uint32_t e = ends_[state] != kNone ? state : nextEnd_[state]; e != kNone;
         e = nextEnd_[e]) {
      const uint32_t id = ends_[e];
      if (!wanted || ((*wanted)[id >> 6] >> (id & 63) & 1) != 0)
        return true;
    }
  }
  return false;
}

} // namespace sorvane

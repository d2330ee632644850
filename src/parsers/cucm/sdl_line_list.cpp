/*
 * Keeps numbered lines as small records of offset, numbers and file line, and hands out views that
 * cut out fields on demand. Adding a line appends a record and marks the order and index stale;
 * the next read goes through Settle, which sorts arrival indexes and rebuilds the index of ".000"
 * lines. Records stay in arrival order, because a line's text ends where the next record's offset
 * says. Cursor and lookups use 1-based positions in the sorted order, 0 for none. Text comes from
 * the caller's buffer until a line does not follow the last one there, then from the list's own
 * copy.
 */
#include "parsers/cucm/sdl_line_list.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "core/text.h"

namespace sorvane {

namespace {

// "00001234.002 " -> 1234 and 2, read leniently; anything else 0 and 0.
void ReadLineNumber(std::string_view numberField, int64_t& lineNum, int64_t& subNum) {
  lineNum = subNum = 0;
  // Both numbers stay 0 unless the field has exactly one "."; "12" and "1.2.3" give 0 and 0.
  if (CountFields(numberField, '.') != 2)
    return;
  lineNum = LeadingNumber(Field(numberField, '.', 0));
  subNum = LeadingNumber(Field(numberField, '.', 1));
}

} // namespace

namespace {

// True when none of the 13 bytes at p is a "|": two overlapping words, each
// tested for a zero byte after the bars became zeros.
bool NoBar13(const char* p) {
  constexpr uint64_t kBars = 0x7C7C7C7C7C7C7C7C;
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighs = 0x8080808080808080;
  uint64_t a;
  uint64_t b;
  std::memcpy(&a, p, 8);
  // Bytes 5 to 12: with the first word's 0 to 7 they cover all 13, and bytes 5 to 7 are merely
  // tested twice.
  std::memcpy(&b, p + 5, 8);
  a ^= kBars;
  b ^= kBars;
  // Subtracting one from a zero byte borrows into its top bit, and `& ~a` drops bytes whose top
  // bit was set before. A borrow can also mark the byte above a zero byte, but no mark appears
  // without a zero byte, so the yes or no is exact.
  return ((((a - kOnes) & ~a) | ((b - kOnes) & ~b)) & kHighs) == 0;
}

bool FitsNarrow(int64_t v) {
  return v >= 0 && v <= static_cast<int64_t>(std::numeric_limits<uint32_t>::max());
}

// A narrow file line leaves its top bit to the one-line mark.
bool FitsNarrowFileLine(int64_t v) {
  return v >= 0 && v <= static_cast<int64_t>(std::numeric_limits<uint32_t>::max() >> 1);
}

} // namespace

// The whole of `line` counts as the numbered line, since no line feed is looked for here. Null
// data becomes "" so that the scans have a real pointer. A line without a "|" keeps the numbers 0
// and 0.
SdlTraceLine::SdlTraceLine(std::string_view line, int64_t fileLineNumber)
    : fileLineNum(fileLineNumber), text_(line.data() ? line.data() : ""), lineSize_(line.size()),
      size_(line.size()) {
  if (HasFields(2))
    ReadLineNumber(sorvane::Field(line, '|', 0), lineNum, lineSubNum);
}

std::string_view SdlTraceLine::Field(size_t n) const {
  return sorvane::Field(Line(), '|', n);
}

size_t SdlTraceLine::FieldCount() const {
  return CountFields(Line(), '|');
}

bool SdlTraceLine::HasFields(size_t n) const {
  // Even an empty line has one field, so no scan is needed.
  if (n <= 1)
    return true;
  const char* p = text_;
  const char* const end = text_ + lineSize_;
  for (size_t seen = 1; p < end; ++p) {
    p = static_cast<const char*>(std::memchr(p, '|', static_cast<size_t>(end - p)));
    if (!p)
      return false;
    // Each bar opens one more field: with n = 3 the scan stops at the second bar.
    if (++seen >= n)
      return true;
  }
  return false;
}

std::optional<std::string_view> SdlTraceLine::FieldIfAnyByScan(size_t n) const {
  const char* p = text_; // where field k starts
  const char* const end = text_ + lineSize_;
  size_t k = 0;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  // 64 bytes at a time, the last 64 ending with the line, of which only the
  // bytes not yet seen count.
  if (lineSize_ >= 64) {
    for (size_t at = 0; at < lineSize_; at += 64) {
      // The last block is moved back so that the load stays inside the line. With 100 bytes, `at`
      // = 64 reads from 36, and the shift by 28 drops the bytes the first block covered; bit 0
      // then stands for byte 64 again.
      const size_t block = at + 64 <= lineSize_ ? at : lineSize_ - 64;
      for (uint64_t bars = sdl_line_detail::BarMask64(text_ + block) >> (at - block); bars;
           bars &= bars - 1, ++k) {
        const char* const next = text_ + at + std::countr_zero(bars);
        if (k == n)
          return std::string_view(p, static_cast<size_t>(next - p));
        // `p` and `k` carry over from block to block, so a field may begin in one block and end in
        // a later one.
        p = next + 1;
      }
    }
    // All bars are passed, so `k` is the number of the last field, which has no bar after it and
    // runs to the end of the line.
    return k == n ? std::optional<std::string_view>(std::string_view(p, end - p)) : std::nullopt;
  }
#endif
  // The usual layout, "dddddddd.ddd |hh:mm:ss.mmm |", has its first two bars
  // at 13 and 27.
  if (n >= 2 && lineSize_ > 27 && text_[13] == '|' && text_[27] == '|' && NoBar13(text_) &&
      NoBar13(text_ + 14)) {
    // With no other bar before byte 27, field 2 is known to start at 28 and the first two searches
    // are saved.
    p = text_ + 28;
    k = 2;
  }
  for (; k < n; ++k) {
    // After a bar at the very end `p` equals `end`. That last field exists and is empty, so "a|"
    // has a field 1 but no field 2.
    const void* bar = p < end ? std::memchr(p, '|', static_cast<size_t>(end - p)) : nullptr;
    if (!bar)
      return std::nullopt;
    p = static_cast<const char*>(bar) + 1;
  }
  const void* next = p < end ? std::memchr(p, '|', static_cast<size_t>(end - p)) : nullptr;
  return std::string_view(p, next ? static_cast<const char*>(next) - p : end - p);
}

void SdlTraceLine::AppendText(std::string& out) const {
  ForEachTraceLine([&](std::string_view l) {
    out.append(l);
    out.push_back('\r');
  });
}

void SdlTraceLine::AppendLines(std::string& out, std::string_view lineEnd) const {
  // The stored text already has '\n' between its lines, so one append does the work of the walk.
  if (lineEnd == "\n") {
    out.append(Lines());
    return;
  }
  bool first = true;
  ForEachTraceLine([&](std::string_view l) {
    if (!first)
      out.append(lineEnd);
    first = false;
    out.append(l);
  });
}

std::string SdlTraceLine::Text() const {
  std::string out;
  // The text has one line feed fewer than it has lines; each becomes a carriage return and one
  // more follows the last line, which makes size_ + 1 bytes.
  out.reserve(size_ + 2);
  AppendText(out);
  return out;
}

namespace {

// The three parts of a correlation field into `out`, in the strings it has.
void ReadCorrelation(std::string_view field, CorrelationData& out) {
  // The strings are cleared and not replaced, so the list's one CorrelationData can reuse their
  // storage from group to group. Clearing first also means that a field of the wrong shape leaves
  // all three empty.
  out.correlationTag.clear();
  out.correlationIpAddr.clear();
  out.correlationDevice.clear();
  // Exactly two carets: three parts.
  const size_t first = field.find('^');
  const size_t second = first == npos ? npos : field.find('^', first + 1);
  // "a^b" and "a^b^c^d" both stop here.
  if (second == npos || field.find('^', second + 1) != npos)
    return;
  auto part = [](std::string& to, std::string_view p) {
    p = Trim(p);
    // A lone "*" leaves the string as cleared: "x^*^dev" gives "x", "" and "dev".
    if (p != "*")
      to.assign(p);
  };
  part(out.correlationTag, field.substr(0, first));
  part(out.correlationIpAddr, field.substr(first + 1, second - first - 1));
  part(out.correlationDevice, field.substr(second + 1));
}

} // namespace

CorrelationData::CorrelationData(std::string_view field) {
  ReadCorrelation(field, *this);
}

void SdlLineList::Reserve(size_t lines) {
  lines = std::min(lines, kMaxLines);
  if (wide_)
    wideLines_.reserve(lines);
  else
    lines_.reserve(lines);
}

void SdlLineList::AddTraceLine(std::string_view line, int64_t fileLineNumber) {
  int64_t number = 0;
  int64_t subNumber = 0;
  // The fixed layout is tried first because it needs no search for bars. Any other line goes
  // through a temporary view only for its numbers; when it has none it is still added, under
  // number 0.
  if (!ReadFixedLineNumber(line, number, subNumber)) {
    const SdlTraceLine lenient(line, 0);
    number = lenient.lineNum;
    subNumber = lenient.lineSubNum;
  }
  AddTraceLine(line, fileLineNumber, number, subNumber);
}

void SdlLineList::NoteOtherOrder(int64_t number) {
  // The record is not pushed yet, so lines_.size() is the arrival index it will get.
  NoteNumber(number, lines_.size());
  if (!order_.empty()) {
    // Once `order_` is in use it must name the new line too, or the line would have no position.
    // It goes to the end and the next Settle moves it to its place.
    order_.push_back(static_cast<uint32_t>(lines_.size()));
    ordered_ = false;
  }
}

void SdlLineList::AddOtherLine(std::string_view line, int64_t fileLineNumber, int64_t number,
                               int64_t subNumber) {
  // A full list drops the line without a sign to the caller.
  if (Count() >= kMaxLines)
    return;
  if (!ownText_) {
    // Kept as an offset when it lies in the buffer: anywhere for the first
    // line, else right after the last line's text and one line feed.
    const auto begin = reinterpret_cast<uintptr_t>(buffer_.data());
    // Addresses are compared as integers, since the line may lie outside the buffer. The sizes are
    // tested by subtraction, so no sum can overflow.
    const auto at = reinterpret_cast<uintptr_t>(line.data());
    const bool inBuffer = !buffer_.empty() && line.data() && at >= begin &&
                          at - begin <= buffer_.size() &&
                          line.size() <= buffer_.size() - (at - begin);
    const size_t offset = at - begin;
    // Later lines must start one byte after the tail, with a line feed between, because a view
    // takes the next record's offset minus one as the end of its text. A gap would become part of
    // the earlier line.
    if (inBuffer && (Count() == 0 || (offset == tailEnd_ + 1 && buffer_[tailEnd_] == '\n'))) {
      tailEnd_ = offset + line.size();
      Push(offset, number, subNumber, fileLineNumber);
      // Refollow comes after Push, because Push may widen the records, and the inline path is only
      // for narrow ones.
      Refollow();
      return;
    }
    CopyToOwnText();
  }
  // The line feed keeps the same rule in `own_`: a line's text ends one byte before the next
  // offset.
  if (Count() > 0)
    own_.push_back('\n');
  const size_t offset = own_.size();
  own_.append(line);
  tailEnd_ = own_.size();
  Push(offset, number, subNumber, fileLineNumber);
  Refollow();
}

void SdlLineList::AppendOtherLine(std::string_view physicalLine) {
  // There is no line to join, so the text is dropped.
  if (Count() == 0)
    return;
  // The mark must go: while it is set, a view skips the search for '\n' and would take the joined
  // text as part of the numbered line.
  if (wide_)
    wideLines_.back().oneLine = false;
  else
    lines_.back().fileLine &= ~kOneLine;
  if (!ownText_) {
    const auto begin = reinterpret_cast<uintptr_t>(buffer_.data());
    const auto at = reinterpret_cast<uintptr_t>(physicalLine.data());
    if (!buffer_.empty() && physicalLine.data() && at > begin && at - begin == tailEnd_ + 1 &&
        tailEnd_ < buffer_.size() && buffer_[tailEnd_] == '\n' &&
        physicalLine.size() <= buffer_.size() - (at - begin)) {
      // Moving the tail is enough, because the last record's text has no end of its own. Numbers
      // and positions do not change, so the order and the index stand.
      tailEnd_ = at - begin + physicalLine.size();
      Refollow();
      return;
    }
    CopyToOwnText();
  }
  own_.push_back('\n');
  own_.append(physicalLine);
  tailEnd_ = own_.size();
  Refollow();
}

// Adds the record and its place in the order. The caller sets `tailEnd_`, since the new last
// line's text ends there.
void SdlLineList::Push(uint64_t offset, int64_t number, int64_t subNumber, int64_t fileLine) {
  // One value outside the narrow range moves the whole list to wide records: a negative number, an
  // offset above 4294967295 or a file line of 2147483648. This comes before NoteNumber, whose keys
  // hold only 32-bit numbers.
  if (!wide_ && !(offset <= std::numeric_limits<uint32_t>::max() && FitsNarrow(number) &&
                  FitsNarrow(subNumber) && FitsNarrowFileLine(fileLine)))
    Widen();
  const size_t index = Count();
  NoteNumber(number, index);
  if (!order_.empty()) {
    order_.push_back(static_cast<uint32_t>(index));
    ordered_ = false;
  }
  if (wide_)
    wideLines_.push_back({offset, number, subNumber, fileLine, true});
  else
    lines_.push_back({static_cast<uint32_t>(offset), static_cast<uint32_t>(number),
                      static_cast<uint32_t>(subNumber),
                      static_cast<uint32_t>(fileLine) | kOneLine});
  indexValid_ = false;
  ForgetLookups();
}

void SdlLineList::Widen() {
  // Leaves room for at least the line that caused the change.
  wideLines_.reserve(std::max(lines_.capacity(), lines_.size() + 1));
  for (const NarrowRecord& r : lines_)
    wideLines_.push_back(
        {r.offset, r.number, r.subNumber, r.fileLine & ~kOneLine, (r.fileLine & kOneLine) != 0});
  lines_.clear();
  lines_.shrink_to_fit();
  // The set-aside keys serve only the narrow sort; the wide one compares the records themselves.
  aside_.clear();
  aside_.shrink_to_fit();
  wide_ = true;
}

// Moves the text from the first line to the tail into `own_`. It must run before `tailEnd_` takes
// in a new line, as it copies up to the old tail. The list reads from its copy until ClearList.
void SdlLineList::CopyToOwnText() {
  ownText_ = true;
  own_.clear();
  if (Count() == 0) {
    tailEnd_ = 0;
    return;
  }
  // Lines follow each other without gaps, so the first record's offset is the start of all the
  // text held. With lines at 500 and 620, the offsets become 0 and 120.
  const uint64_t start = wide_ ? wideLines_[0].offset : lines_[0].offset;
  own_.assign(buffer_.substr(start, tailEnd_ - start));
  tailEnd_ -= start;
  // Only one of the two vectors holds records, so one of these loops does nothing.
  for (NarrowRecord& r : lines_)
    r.offset -= static_cast<uint32_t>(start);
  for (WideRecord& r : wideLines_)
    r.offset -= start;
}

SdlTraceLine SdlLineList::WideView(size_t index) const {
  const std::string_view text = Text();
  const WideRecord& r = wideLines_[index];
  // `index` counts arrivals, not positions: the neighbour in the text is the next record that
  // came, wherever the sort puts it.
  size_t end = index + 1 < wideLines_.size() ? wideLines_[index + 1].offset - 1 : tailEnd_;
  // Both bounds are cut to the text, so `end - offset` cannot go below zero.
  end = std::min(end, text.size());
  const size_t offset = std::min<size_t>(r.offset, end);
  return SdlTraceLine(text.substr(offset, end - offset), r.fileLine, r.number, r.subNumber,
                      r.oneLine);
}

// Gives the memory back as well, and ends views into `own_`. `buffer_` stays set, and the first
// line added next may start anywhere in it.
void SdlLineList::ClearList() {
  lines_.clear();
  lines_.shrink_to_fit();
  wideLines_.clear();
  wideLines_.shrink_to_fit();
  wide_ = false;
  order_.clear();
  order_.shrink_to_fit();
  signalIndex_.clear();
  signalIndex_.shrink_to_fit();
  own_.clear();
  own_.shrink_to_fit();
  ownText_ = false;
  tailEnd_ = 0;
  followAt_ = kNoFollow;
  ordered_ = true;
  // The lowest value, so that the first line added cannot count as out of order.
  topNumber_ = std::numeric_limits<int64_t>::min();
  aside_.clear();
  aside_.shrink_to_fit();
  indexValid_ = false;
  ForgetLookups();
  ForgetKept();
  cursor_ = savedPosition_ = 0;
}

size_t SdlLineList::LowestIndexFrom(size_t from) {
  const size_t n = order_.size();
  if (keptBlockLowest_.empty()) {
    // Each block's lowest index and those of all the blocks after it.
    const size_t blocks = (n + kKeptBlock - 1) / kKeptBlock;
    keptBlockLowest_.assign(blocks + 1, std::numeric_limits<uint32_t>::max());
    // Going backwards lets each block start from the result of the one after it; the extra last
    // entry stands for "nothing after".
    for (size_t b = blocks; b-- > 0;) {
      uint32_t lowest = keptBlockLowest_[b + 1];
      for (size_t p = b * kKeptBlock; p < std::min(n, (b + 1) * kKeptBlock); ++p)
        lowest = std::min(lowest, order_[p]);
      keptBlockLowest_[b] = lowest;
    }
  }
  const size_t block = from / kKeptBlock;
  // `from` is 0-based. With 5000 in a list of 10000, the stored value covers 8192 on and the loop
  // below reads 5000 to 8191.
  uint32_t lowest = keptBlockLowest_[block + 1];
  for (size_t p = from; p < std::min(n, (block + 1) * kKeptBlock); ++p)
    lowest = std::min(lowest, order_[p]);
  return lowest;
}

// Needed whenever positions or the order change, since all of this scan state is held by position.
void SdlLineList::ForgetKept() {
  keptBlockLowest_.clear();
  keptBlockLowest_.shrink_to_fit();
  keptScan_ = keptGroupStart_ = keptFirst_ = 0;
  keptPassedTo_ = 1;
  keptPassed_.clear();
  keptPassed_.shrink_to_fit();
}

size_t SdlLineList::GroupStart(size_t position) {
  Settle();
  if (position == 0 || position > Size())
    return 0;
  const int64_t number = NumberAt(Index(position));
  // Walks back over equal numbers, so the cost grows with the part of the group before `position`.
  // If positions 4 to 6 share a number, 6 gives 4.
  while (position > 1 && NumberAt(Index(position - 1)) == number)
    --position;
  return position;
}

int64_t SdlLineList::FirstKeptFileLine(size_t position) {
  Settle();
  const size_t size = Size();
  if (position == 0 || position > size)
    return 0;
  // The scan only moves forward, so an earlier position starts it again from the first line.
  if (position < keptScan_)
    ForgetKept();
  if (keptScan_ == 0)
    keptScan_ = keptGroupStart_ = 1;
  if (order_.empty() && !wide_) {
    // `keptScan_` is a 1-based position already read, which makes it the 0-based slot of the next
    // one. When the two numbers differ, a new group starts at keptScan_ + 1. The loops differ only
    // in how they reach a number, a choice made once per call.
    for (; keptScan_ < position; ++keptScan_)
      if (lines_[keptScan_].number != lines_[keptScan_ - 1].number)
        keptGroupStart_ = keptScan_ + 1;
  } else if (!wide_) {
    for (; keptScan_ < position; ++keptScan_)
      if (lines_[order_[keptScan_]].number != lines_[order_[keptScan_ - 1]].number)
        keptGroupStart_ = keptScan_ + 1;
  } else {
    for (; keptScan_ < position; ++keptScan_)
      if (NumberAt(Index(keptScan_ + 1)) != NumberAt(Index(keptScan_)))
        keptGroupStart_ = keptScan_ + 1;
  }
  size_t first; // arrival index
  if (order_.empty()) {
    // In arrival order the group's first position is also its lowest arrival index, plus one.
    first = keptGroupStart_ - 1;
  } else if (order_.size() == Count()) {
    // Every arrival index stands at one position: the lowest one not
    // before the group is the lowest from the group on.
    first = LowestIndexFrom(keptGroupStart_ - 1);
  } else {
    // Out of order: the lowest arrival index that no position before the
    // group holds.
    if (keptPassed_.size() != Count())
      keptPassed_.assign(Count(), 0);
    for (; keptPassedTo_ < keptGroupStart_; ++keptPassedTo_)
      keptPassed_[order_[keptPassedTo_ - 1]] = 1;
    // Marks are only added while the scan moves on, so the lowest free index cannot fall and the
    // search goes on from where it stopped. A removed line's index gets no mark and holds the
    // result there.
    while (keptFirst_ < keptPassed_.size() && keptPassed_[keptFirst_])
      ++keptFirst_;
    first = keptFirst_;
  }
  if (first >= Count())
    return 0;
  // The narrow file line is returned without its one-line mark.
  return wide_ ? wideLines_[first].fileLine
               : static_cast<int64_t>(lines_[first].fileLine & ~kOneLine);
}

void SdlLineList::Resettle() {
  // The group index takes the positions in line-number order, so that a
  // later ".000" line of the same number replaces an earlier one.
  // The index is written in place, then cut to the groups it holds.
  uint32_t lastSignal = 0; // the number of the last group in the index
  uint32_t* signals = nullptr;
  size_t signalCount = 0;
  // Room for the case in which each line opens a group, so that noteSignal can write without
  // checks.
  auto openIndex = [&](size_t n) {
    signalIndex_.clear();
    signalIndex_.resize(n);
    signals = signalIndex_.data();
    signalCount = 0;
  };
  // Must be called with positions in rising order, as it compares only with the last group. Two
  // ".000" lines of one number at positions 3 and 4 leave a single slot that holds 4.
  auto noteSignal = [&](size_t position, uint32_t number) {
    if (signalCount > 0 && lastSignal == number) {
      signals[signalCount - 1] = static_cast<uint32_t>(position);
    } else {
      signals[signalCount++] = static_cast<uint32_t>(position);
      lastSignal = number;
    }
  };
  // A sort does not touch the cursor or the saved position: they keep their place in the order,
  // not their line.
  if (!ordered_) {
    const size_t n = order_.empty() ? Count() : order_.size();
    if (!wide_) {
      // Number and arrival index in one key: a plain sort keeps equal
      // numbers in arrival order.
      // A trace is nearly in order: the keys that keep rising stay where
      // they are, the few others are sorted on their own and merged in.
      // The rising keys are found again in the merge rather than kept; the
      // others were set aside as the lines came, unless a sort or a removal
      // came between.
      // The group index is built as the merge passes the lines.
      LargePageVector<uint32_t> source;
      // The old order moves to `source`, which is read while the new one is written into `order_`.
      source.swap(order_);
      const NarrowRecord* const records = lines_.data();
      const uint32_t* const from = source.empty() ? nullptr : source.data();
      auto keyAt = [&](size_t p) {
        const size_t i = from ? from[p] : p;
        return static_cast<uint64_t>(records[i].number) << 32 | i;
      };
      std::vector<uint64_t> aside;
      aside.swap(aside_);
      uint64_t top = 0;
      if (from) {
        // Keys set aside on arrival describe arrival order only. With an order in place they are
        // worked out again against that order.
        aside.clear();
        for (size_t p = 0; p < n; ++p) {
          const uint64_t key = keyAt(p);
          // Numbers 5, 6, 4, 7 keep 5, 6 and 7 in place and set 4 aside; the merge then gives 4,
          // 5, 6, 7.
          if (p == 0 || key > top)
            top = key;
          else
            aside.push_back(key);
        }
      }
      std::sort(aside.begin(), aside.end());
      // No key reaches this: it ends the merge of the keys set aside.
      aside.push_back(std::numeric_limits<uint64_t>::max());
      order_.resize(n);
      openIndex(n);
      ForgetLookups();
      uint32_t* const to = order_.data();
      size_t at = 0;
      auto put = [&](uint64_t key) {
        // The low half of the key is the arrival index.
        const auto i = static_cast<uint32_t>(key);
        to[at++] = i;
        // `at` was already moved on, so it is the 1-based position of the line just written.
        if (records[i].subNumber == 0)
          noteSignal(at, records[i].number);
      };
      auto a = aside.begin();
      top = 0;
      for (size_t p = 0; p < n; ++p) {
        const uint64_t key = keyAt(p);
        // Must pick out the very keys that were set aside. In arrival order an equal number has a
        // higher index, so its key still rises, just as NoteNumber lets an equal number pass.
        if (p > 0 && key <= top)
          continue;
        top = key;
        for (; *a < key; ++a)
          put(*a);
        put(key);
      }
      for (; a + 1 != aside.end(); ++a)
        put(*a);
      signalIndex_.resize(signalCount);
      // Order and index are both done here, so the rebuild below is not needed.
      ordered_ = true;
      indexValid_ = true;
      ForgetKept();
      return;
    }
    if (order_.empty()) {
      order_.resize(n);
      for (size_t i = 0; i < n; ++i)
        order_[i] = static_cast<uint32_t>(i);
    }
    // Stable, so that equal numbers keep their arrival order. The index is left stale and is built
    // below.
    std::stable_sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
      return wideLines_[a].number < wideLines_[b].number;
    });
    ordered_ = true;
    indexValid_ = false;
  }
  // Reached without a sort when lines came in order or one was removed: positions are right and
  // only the index is old.
  if (!indexValid_) {
    signalIndex_.clear();
    signalIndex_.reserve(Size());
    ForgetLookups();
    const size_t n = Size();
    if (wide_) {
      // Wide numbers are compared in 64 bits, which noteSignal cannot do.
      int64_t lastWide = 0;
      for (size_t p = 1; p <= n; ++p) {
        const WideRecord& r = wideLines_[Index(p)];
        if (r.subNumber != 0)
          continue;
        if (!signalIndex_.empty() && lastWide == r.number) {
          signalIndex_.back() = static_cast<uint32_t>(p);
        } else {
          signalIndex_.push_back(static_cast<uint32_t>(p));
          lastWide = r.number;
        }
      }
    } else {
      const NarrowRecord* const records = lines_.data();
      const uint32_t* const order = order_.empty() ? nullptr : order_.data();
      openIndex(n);
      for (size_t p = 1; p <= n; ++p) {
        const NarrowRecord& r = records[order ? order[p - 1] : p - 1];
        if (r.subNumber == 0)
          noteSignal(p, r.number);
      }
      signalIndex_.resize(signalCount);
    }
    indexValid_ = true;
    ForgetKept();
  }
}

size_t SdlLineList::SignalPosition(int64_t lineNum) {
  Settle();
  // Repeated questions for one group end here, also when the answer was "none".
  if (lastLookupValid_ && lastLookup_ == lineNum)
    return lastLookupPosition_;
  auto numberAt = [&](size_t slot) { return NumberAt(Index(signalIndex_[slot])); };
  // A walk asks for its groups in order: past the last one asked for, the
  // search gallops on from it (1, 2, 4... slots) to the range that holds
  // the group.
  size_t lo = 0;
  size_t hi = signalIndex_.size();
  // If the last slot is 10 and the group is in slot 14, the probes are 11, 13 and 17, and the
  // search below covers 14 to 17. For an earlier group the whole index is searched.
  if (lastLookupValid_ && lastSlot_ < hi && numberAt(lastSlot_) < lineNum) {
    lo = lastSlot_ + 1;
    for (size_t step = 1; lo < hi; step *= 2) {
      const size_t probe = std::min(lo + step - 1, hi - 1);
      if (numberAt(probe) >= lineNum) {
        // The probe itself may be the group, so it stays inside the range.
        hi = probe + 1;
        break;
      }
      lo = probe + 1;
    }
  }
  const size_t slot = static_cast<size_t>(
      std::lower_bound(
          signalIndex_.begin() + static_cast<std::ptrdiff_t>(lo),
          signalIndex_.begin() + static_cast<std::ptrdiff_t>(hi), lineNum,
          [&](uint32_t position, int64_t n) { return NumberAt(Index(position)) < n; }) -
      signalIndex_.begin());
  // lower_bound gives the first group not below `lineNum`, which may be a later one.
  const bool found = slot < signalIndex_.size() && NumberAt(Index(signalIndex_[slot])) == lineNum;
  lastLookup_ = lineNum;
  lastLookupPosition_ = found ? signalIndex_[slot] : 0;
  lastLookupValid_ = true;
  // After a miss the slot before is kept, so that a search for the next higher number can still
  // gallop.
  lastSlot_ = found || slot == 0 ? slot : slot - 1;
  return lastLookupPosition_;
}

const CorrelationData* SdlLineList::CorrelationOf(int64_t lineNum) {
  // The lines of a group ask one after the other: the group's field is read once.
  if (!correlationValid_ || correlationGroup_ != lineNum) {
    const LineRef signal = GetSdlSignal(lineNum);
    // The correlation is the eighth field, number 7 from zero. A group without a ".000" line, or
    // with a shorter one, has none.
    const std::optional<std::string_view> field = signal ? signal->FieldIfAny(7) : std::nullopt;
    correlationFound_ = field.has_value();
    // Without a field, an empty one is read, which clears the strings of the group before.
    ReadCorrelation(field.value_or(std::string_view()), correlation_);
    correlationGroup_ = lineNum;
    correlationValid_ = true;
  }
  // Points at the list's single copy, which a question for another group overwrites.
  return correlationFound_ ? &correlation_ : nullptr;
}

bool SdlLineList::GetCorrelationData(int64_t lineNum, CorrelationData& out) {
  const CorrelationData* c = CorrelationOf(lineNum);
  // `out` is left as it was when the group has no correlation.
  if (c)
    out = *c;
  return c != nullptr;
}

const CorrelationData* SdlLineList::CurrentCorrelation() {
  Settle();
  return cursor_ ? CorrelationOf(NumberAt(Index(cursor_))) : nullptr;
}

bool SdlLineList::GetCorrelationData(CorrelationData& out) {
  const CorrelationData* c = CurrentCorrelation();
  if (c)
    out = *c;
  return c != nullptr;
}

SdlLineList::LineRef SdlLineList::GetCurrentTraceLine() {
  Settle();
  return cursor_ ? At(cursor_) : std::nullopt;
}

SdlLineList::LineRef SdlLineList::GetPreviousTraceLine() {
  Settle();
  // The walk is a ring through 0: from before the first line it goes to the last line, and from
  // position 1 to 0, which gives none.
  cursor_ = cursor_ ? cursor_ - 1 : Size();
  return cursor_ ? At(cursor_) : std::nullopt;
}

SdlLineList::LineRef SdlLineList::PeekNextTraceLine() {
  Settle();
  // The cursor stays. From 0 this is the first line, and at the last line there is none.
  return cursor_ < Size() ? At(cursor_ + 1) : std::nullopt;
}

SdlLineList::LineRef SdlLineList::GetSdlSignal(int64_t lineNum) {
  const size_t p = SignalPosition(lineNum);
  return p ? At(p) : std::nullopt;
}

void SdlLineList::SetPositionToSdlLineNum(int64_t lineNum) {
  cursor_ = SignalPosition(lineNum);
}

void SdlLineList::RemoveCurrentMessage() {
  Settle();
  if (!cursor_)
    return;
  // Only the position is removed. The record must stay, because its offset marks the end of the
  // line before it, so arrival order has to be written out as an explicit order first.
  if (order_.empty()) {
    order_.resize(Count());
    for (size_t i = 0; i < order_.size(); ++i)
      order_[i] = static_cast<uint32_t>(i);
  }
  order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(cursor_ - 1));
  // An empty `order_` means "arrival order" and would bring the removed lines back, so the list is
  // cleared instead.
  if (order_.empty()) {
    ClearList();
    return;
  }
  // Stepping back lets GetNextTraceLine go on with the line after the removed one: removing
  // position 5 leaves 4, and the next call gives the old 6, now at 5.
  --cursor_;
  // The saved position is only kept within range; it does not move with its line.
  if (savedPosition_ > order_.size())
    savedPosition_ = order_.size();
  indexValid_ = false; // positions after the removed line moved
  ForgetLookups();
}

} // namespace sorvane

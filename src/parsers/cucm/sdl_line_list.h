// The numbered lines of one Unified CM SDL trace, kept in line-number order.
// A numbered line carries the unnumbered lines that follow it in the file;
// lines sharing a number form a group opened by its ".000" line, which holds
// the group's correlation field (tag^address^device).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_scan.h"
#include "core/page_buffer.h"

namespace sorvane {

// A view of one numbered SDL line and the unnumbered lines that follow it:
// the bytes point into the file's buffer (or the list's own copy), which must
// outlive the view.
class SdlTraceLine {
public:
  SdlTraceLine() = default;
  // A numbered line on its own, the number read leniently from its first field.
  SdlTraceLine(std::string_view line, int64_t fileLineNumber);
  // `text` is the numbered line and its unnumbered lines joined by '\n';
  // `oneLine` when it has none.
  SdlTraceLine(std::string_view text, int64_t fileLineNumber, int64_t number, int64_t subNumber,
               bool oneLine = false) {
    Reset(text, fileLineNumber, number, subNumber, oneLine);
  }
  // The view of another line, as the constructor above makes it.
  void Reset(std::string_view text, int64_t fileLineNumber, int64_t number, int64_t subNumber,
             bool oneLine) {
    fileLineNum = fileLineNumber;
    lineNum = number;
    lineSubNum = subNumber;
    text_ = text.data() ? text.data() : "";
    size_ = text.size();
    const void* nl = size_ && !oneLine ? std::memchr(text_, '\n', size_) : nullptr;
    lineSize_ = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text_) : size_;
  }

  int64_t fileLineNum = 0;
  int64_t lineNum = 0;
  int64_t lineSubNum = 0;

  // Field n of the numbered line split at "|" (untrimmed; empty past the end).
  std::string_view Field(size_t n) const;
  size_t FieldCount() const;
  // True when the numbered line has at least n fields (stops counting there).
  bool HasFields(size_t n) const;
  // Field n when the numbered line has more than n fields: HasFields(n + 1)
  // and Field(n) in one pass.
  std::optional<std::string_view> FieldIfAny(size_t n) const;
  // FieldIfAny(2), the kind field, which most lines hold at its usual place.
  std::optional<std::string_view> KindField() const;
  std::string_view Line() const { return std::string_view(text_, lineSize_); }
  // The numbered line and its unnumbered lines joined by '\n'.
  std::string_view Lines() const { return std::string_view(text_, size_); }

  // The physical lines in file order, each followed by a carriage return.
  std::string Text() const;
  // The same, appended to `out`.
  void AppendText(std::string& out) const;
  // The physical lines in file order with `lineEnd` between them (none after
  // the last), appended to `out`: an empty physical line stays an empty line.
  void AppendLines(std::string& out, std::string_view lineEnd) const;
  // Calls f(line) for each physical line in order.
  template <typename F> void ForEachTraceLine(F&& f) const;

private:
  std::optional<std::string_view> FieldIfAnyByScan(size_t n) const;

  const char* text_ = "";
  size_t lineSize_ = 0;
  size_t size_ = 0;
};

#if defined(SORVANE_BYTE_SCAN_SSE2)
namespace sdl_line_detail {
// Bit i set where at[i] is a "|", for i in [0, 64).
inline uint64_t BarMask64(const char* at) {
  const __m128i bar = _mm_set1_epi8('|');
  uint64_t bars = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
    bars |=
        static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, bar))))
        << (16 * i);
  }
  return bars;
}
} // namespace sdl_line_detail
#endif

inline std::optional<std::string_view> SdlTraceLine::FieldIfAny(size_t n) const {
#if defined(SORVANE_BYTE_SCAN_SSE2)
  // Most fields asked for end within the first 64 bytes: their bars in
  // one mask.
  if (lineSize_ >= 64) {
    const char* p = text_;
    size_t k = 0;
    for (uint64_t bars = sdl_line_detail::BarMask64(text_); bars; bars &= bars - 1, ++k) {
      const char* const next = text_ + std::countr_zero(bars);
      if (k == n)
        return std::string_view(p, static_cast<size_t>(next - p));
      p = next + 1;
    }
  }
#endif
  return FieldIfAnyByScan(n);
}

inline std::optional<std::string_view> SdlTraceLine::KindField() const {
#if defined(SORVANE_BYTE_SCAN_SSE2)
  // "dddddddd.ddd |hh:mm:ss.mmm |AppInfo  |": the first bars at 13, 27 and
  // 37 and none between them.
  if (lineSize_ >= 64) {
    constexpr uint64_t kUsual = uint64_t{1} << 13 | uint64_t{1} << 27 | uint64_t{1} << 37;
    constexpr uint64_t kFirst38 = (uint64_t{1} << 38) - 1;
    if ((sdl_line_detail::BarMask64(text_) & kFirst38) == kUsual)
      return std::string_view(text_ + 28, 9);
  }
#endif
  return FieldIfAny(2);
}

template <typename F> void SdlTraceLine::ForEachTraceLine(F&& f) const {
  std::string_view rest = Lines();
  while (true) {
    const size_t nl = rest.find('\n');
    if (nl == std::string_view::npos) {
      f(rest);
      return;
    }
    f(rest.substr(0, nl));
    rest.remove_prefix(nl + 1);
  }
}

// The three parts of a group's correlation field; "*" stands for empty.
struct CorrelationData {
  CorrelationData() = default;
  explicit CorrelationData(std::string_view field);
  std::string correlationTag;
  std::string correlationIpAddr;
  std::string correlationDevice;
};

// The number of a line laid out as "dddddddd.ddd |", read from its fixed
// places; false for any other layout.
inline bool ReadFixedLineNumber(std::string_view line, int64_t& lineNum, int64_t& subNum) {
  if (line.size() < 14)
    return false;
  if constexpr (std::endian::native == std::endian::little) {
    // Bytes 0-7 and 6-13 as two words: the digits tested by their halves
    // (every byte 0x30..0x39), the ".", " " and "|" by a mask.
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
    constexpr uint64_t kSix = 0x0606060606060606;
    constexpr uint64_t kThrees = 0x3333333333333333;
    uint64_t v;
    uint64_t t;
    std::memcpy(&v, line.data(), 8);
    std::memcpy(&t, line.data() + 6, 8);
    constexpr uint64_t kMarks = 0xFFFF000000FF0000; // bytes 8, 12 and 13 of the line
    constexpr uint64_t kMarkBytes = uint64_t{'|'} << 56 | uint64_t{' '} << 48 | uint64_t{'.'} << 16;
    constexpr uint64_t kSub = 0x0000FFFFFF000000; // bytes 9 to 11
    if ((t & kMarks) != kMarkBytes || ((v & kHigh) | (((v + kSix) & kHigh) >> 4)) != kThrees ||
        (((t & kHigh) | (((t + kSix) & kHigh) >> 4)) & kSub) != (kThrees & kSub))
      return false;
    v -= 0x3030303030303030;
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FF;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFF;
    v = (v * 10000 + (v >> 32)) & 0xFFFFFFFF;
    lineNum = static_cast<int64_t>(v);
    const uint64_t d = (t >> 24) - 0x303030;
    subNum = static_cast<int64_t>((d & 0xFF) * 100 + ((d >> 8) & 0xFF) * 10 + ((d >> 16) & 0xFF));
    return true;
  } else {
    if (line[8] != '.' || line[12] != ' ' || line[13] != '|')
      return false;
    int64_t n = 0;
    for (int i = 0; i < 8; ++i) {
      if (line[i] < '0' || line[i] > '9')
        return false;
      n = n * 10 + (line[i] - '0');
    }
    for (int i = 9; i < 12; ++i)
      if (line[i] < '0' || line[i] > '9')
        return false;
    lineNum = n;
    subNum = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    return true;
  }
}

class SdlLineList {
public:
  using LineRef = std::optional<SdlTraceLine>; // empty: no line

  // The file's whole text, which the lines are read from. Set before the first line.
  void SetBuffer(std::string_view buffer) {
    buffer_ = buffer;
    Refollow();
  }
  // Room for this many numbered lines.
  void Reserve(size_t lines);
  // Inserts a numbered line (one physical line, no line feed in it) in
  // line-number order (equal numbers keep arrival order). Lines that follow each other in the
  // buffer are kept as offsets; any other line makes the list copy the text it holds.
  void AddTraceLine(std::string_view line, int64_t fileLineNumber);
  // The same for a line whose number the caller read already.
  void AddTraceLine(std::string_view line, int64_t fileLineNumber, int64_t number,
                    int64_t subNumber) {
    if (!AddFollowingLine(line, fileLineNumber, number, subNumber))
      AddOtherLine(line, fileLineNumber, number, subNumber);
  }
  // Gives the most recently added line one more physical line; without one
  // the line is dropped.
  void AppendToLastLine(std::string_view physicalLine) {
    if (!AppendFollowingLine(physicalLine))
      AppendOtherLine(physicalLine);
  }
  // A physical line of the file as it comes: the fixed layout of the line
  // number makes a numbered line (AddTraceLine), any other line joins the
  // last one (AppendToLastLine).
  void AddFileLine(std::string_view line, int64_t fileLineNumber) {
    int64_t number;
    int64_t subNumber;
    if (ReadFixedLineNumber(line, number, subNumber))
      AddTraceLine(line, fileLineNumber, number, subNumber);
    else
      AppendToLastLine(line);
  }
  void ClearList();
  int64_t GetNumLines() const { return static_cast<int64_t>(Size()); }

  // Correlation of the group of the line under the cursor, or of group n.
  bool GetCorrelationData(CorrelationData& out);
  bool GetCorrelationData(int64_t lineNum, CorrelationData& out);
  // The correlation of the group of the line under the cursor, kept by the
  // list until another group is asked for; none without one.
  const CorrelationData* CurrentCorrelation();

  // Cursor walk; an empty result means none. The cursor starts before the first line.
  LineRef GetCurrentTraceLine();
  LineRef GetNextTraceLine() {
    Settle();
    cursor_ = cursor_ < Size() ? cursor_ + 1 : 0;
    return cursor_ ? At(cursor_) : std::nullopt;
  }
  // GetNextTraceLine into `line`, which the walk keeps from line to line.
  void MoveToNextTraceLine(LineRef& line) {
    Settle();
    cursor_ = cursor_ < Size() ? cursor_ + 1 : 0;
    if (!cursor_)
      line.reset();
    else if (line && !wide_)
      ResetToNarrow(*line, Index(cursor_));
    else if (line)
      *line = View(Index(cursor_));
    else
      line.emplace(View(Index(cursor_)));
  }
  LineRef GetPreviousTraceLine();
  LineRef PeekNextTraceLine();
  LineRef GetSdlSignal(int64_t lineNum);
  void RemoveCurrentMessage();
  void ResetSearchPosition() { cursor_ = 0; }
  void SavePosition() { savedPosition_ = cursor_; }
  void ReturnToSavedPosition() { cursor_ = savedPosition_; }
  // The cursor itself (0 = before the first line), to come back to a line.
  size_t Position() const { return cursor_; }
  void SetPosition(size_t position) { cursor_ = position <= Size() ? position : 0; }
  // Cursor on the ".000" line of group n, or before the first line when there is none.
  void SetPositionToSdlLineNum(int64_t lineNum);
  void SortByTimestamp() {}

  // The first position of the group at `position` (its lines' text unread);
  // 0 for none.
  size_t GroupStart(size_t position);
  // The earliest file line (as given to AddTraceLine) that a walk standing at
  // `position` may still read: the lines of that position's group and all
  // the lines after it. 0 when there is none. A walk asks with positions that
  // rise; a lower one costs a scan from the first line.
  int64_t FirstKeptFileLine(size_t position);

private:
  // 16 bytes per line while offsets and numbers fit 32 bits and file lines
  // 31; the wide form holds the rest. A line's bytes run from its offset to
  // the '\n' before the next line in arrival order (for the last line, to
  // `tailEnd_`). The top bit of a narrow file line is set while the line has
  // no unnumbered lines.
  static constexpr uint32_t kOneLine = uint32_t{1} << 31;
  struct NarrowRecord {
    uint32_t offset;
    uint32_t number;
    uint32_t subNumber;
    uint32_t fileLine;
  };
  struct WideRecord {
    uint64_t offset;
    int64_t number;
    int64_t subNumber;
    int64_t fileLine;
    bool oneLine;
  };

  // Most lines a list holds: positions are kept in 32 bits.
  static constexpr size_t kMaxLines = std::numeric_limits<uint32_t>::max() - 1;

  // The usual line, inline: the next bytes of the buffer after the last
  // line's text and its line feed, its values in the narrow form. False
  // when it is not; the other functions then take the line.
  bool AddFollowingLine(std::string_view line, int64_t fileLine, int64_t number,
                        int64_t subNumber) {
    const uintptr_t at =
        reinterpret_cast<uintptr_t>(line.data()) - reinterpret_cast<uintptr_t>(buffer_.data());
    if (!(at == followAt_ && at <= buffer_.size() && line.size() <= buffer_.size() - at &&
          at <= std::numeric_limits<uint32_t>::max() && lines_.size() < kMaxLines &&
          static_cast<uint64_t>(number) <= std::numeric_limits<uint32_t>::max() &&
          static_cast<uint64_t>(subNumber) <= std::numeric_limits<uint32_t>::max() &&
          static_cast<uint64_t>(fileLine) < kOneLine))
      return false;
    FollowTo(at + line.size());
    if (number >= topNumber_ && order_.empty())
      topNumber_ = number;
    else
      NoteOtherOrder(number);
    lines_.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(number),
                      static_cast<uint32_t>(subNumber),
                      static_cast<uint32_t>(fileLine) | kOneLine});
    indexValid_ = false;
    ForgetLookups();
    return true;
  }
  bool AppendFollowingLine(std::string_view physicalLine) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(physicalLine.data()) -
                         reinterpret_cast<uintptr_t>(buffer_.data());
    if (!(at == followAt_ && at <= buffer_.size() && physicalLine.size() <= buffer_.size() - at))
      return false;
    lines_.back().fileLine &= ~kOneLine;
    FollowTo(at + physicalLine.size());
    return true;
  }
  // The last line's text now ends at `tailEnd` in the buffer.
  void FollowTo(size_t tailEnd) {
    tailEnd_ = tailEnd;
    followAt_ = tailEnd < buffer_.size() && buffer_[tailEnd] == '\n' ? tailEnd + 1 : kNoFollow;
  }
  // Sets `followAt_` from the storage as it stands.
  void Refollow() {
    followAt_ = kNoFollow;
    if (!ownText_ && !wide_ && !lines_.empty())
      FollowTo(tailEnd_);
  }
  // Keeps the highest number so far; a line below it leaves the list out
  // of order, and its key is set aside for the sort while the lines stand
  // in arrival order.
  void NoteNumber(int64_t number, size_t index) {
    if (number >= topNumber_) {
      topNumber_ = number;
      return;
    }
    ordered_ = false;
    if (!wide_ && order_.empty())
      aside_.push_back(static_cast<uint64_t>(number) << 32 | index);
  }
  // NoteNumber for the next narrow line, and its place in `order_` when the
  // list keeps one: the rarer case, out of the usual line's way.
  void NoteOtherOrder(int64_t number);
  void AddOtherLine(std::string_view line, int64_t fileLine, int64_t number, int64_t subNumber);
  void AppendOtherLine(std::string_view physicalLine);

  // Sorts the lines and builds the group index where a change asks for it.
  void Settle() {
    if (!ordered_ || !indexValid_)
      Resettle();
  }
  void Resettle();
  void ForgetLookups() {
    lastLookupValid_ = false;
    correlationValid_ = false;
  }
  size_t SignalPosition(int64_t lineNum); // 1-based, 0 = none
  const CorrelationData* CorrelationOf(int64_t lineNum);
  void Widen();
  void CopyToOwnText();
  void Push(uint64_t offset, int64_t number, int64_t subNumber, int64_t fileLine);

  size_t Count() const { return wide_ ? wideLines_.size() : lines_.size(); }
  int64_t NumberAt(size_t index) const {
    return wide_ ? wideLines_[index].number : lines_[index].number;
  }
  size_t Index(size_t position) const { // 1-based position -> arrival index
    return order_.empty() ? position - 1 : order_[position - 1];
  }
  SdlTraceLine View(size_t index) const {
    if (wide_)
      return WideView(index);
    SdlTraceLine line;
    ResetToNarrow(line, index);
    return line;
  }
  // `line` made the view of narrow line `index`.
  void ResetToNarrow(SdlTraceLine& line, size_t index) const {
    const std::string_view text = Text();
    const NarrowRecord& r = lines_[index];
    size_t end = index + 1 < lines_.size() ? lines_[index + 1].offset - 1 : tailEnd_;
    end = std::min(end, text.size());
    const size_t offset = std::min<size_t>(r.offset, end);
    line.Reset(std::string_view(text.data() + offset, end - offset), r.fileLine & ~kOneLine,
               r.number, r.subNumber, (r.fileLine & kOneLine) != 0);
  }
  SdlTraceLine WideView(size_t index) const;
  LineRef At(size_t position) const { return View(Index(position)); }
  size_t Size() const { return order_.empty() ? Count() : order_.size(); }
  std::string_view Text() const { return ownText_ ? std::string_view(own_) : buffer_; }

  // Lines in arrival order; `order_` gives them in line-number order once
  // they arrived out of order (empty while arrival order is line order).
  LargePageVector<NarrowRecord> lines_;
  LargePageVector<WideRecord> wideLines_;
  bool wide_ = false;
  LargePageVector<uint32_t> order_;
  std::string_view buffer_;
  std::string own_;      // the lines' text once they did not follow each other in the buffer
  bool ownText_ = false; // offsets point into own_
  size_t tailEnd_ = 0;   // end of the last line's text
  // Where the next physical line starts when it is the next in the buffer
  // after the last line's text and a line feed, and the lines are kept as
  // narrow offsets into the buffer: the usual line, taken inline.
  static constexpr size_t kNoFollow = std::numeric_limits<size_t>::max();
  size_t followAt_ = kNoFollow;
  bool ordered_ = true;                                     // arrival order is line-number order
  int64_t topNumber_ = std::numeric_limits<int64_t>::min(); // the highest number added
  // The keys (number << 32 | arrival index) of the narrow lines that came
  // below an earlier line's number, while `order_` is empty.
  std::vector<uint64_t> aside_;
  bool indexValid_ = false;
  // Position of each group's last ".000" line, in line-number order.
  LargePageVector<uint32_t> signalIndex_;
  int64_t lastLookup_ = 0;
  size_t lastLookupPosition_ = 0;
  size_t lastSlot_ = 0; // the index slot at or just before the last group asked for
  bool lastLookupValid_ = false;
  // The correlation of the group asked for last.
  CorrelationData correlation_;
  int64_t correlationGroup_ = 0;
  bool correlationFound_ = false;
  bool correlationValid_ = false;
  size_t cursor_ = 0; // 1-based position, 0 = before the first line
  size_t savedPosition_ = 0;
  // FirstKeptFileLine's forward scan: the position scanned to, the start of
  // its group, the arrival indexes of the positions before that group, and
  // the lowest arrival index not among them.
  void ForgetKept();
  size_t keptScan_ = 0;
  size_t keptGroupStart_ = 0;
  size_t keptPassedTo_ = 1;
  std::vector<uint8_t> keptPassed_; // only once a line was removed
  // The lowest arrival index at `from` or after, for lines out of order
  // where every index stands at one position: the lowest of each block of
  // positions and all after it, then the rest of the block of `from`.
  size_t LowestIndexFrom(size_t from);
  static constexpr size_t kKeptBlock = 4096;
  std::vector<uint32_t> keptBlockLowest_;
  size_t keptFirst_ = 0;
};

} // namespace sorvane

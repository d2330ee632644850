// The numbered lines of one Unified CM SDL trace, kept in line-number order.
// A numbered line carries the unnumbered lines that follow it in the file;
// lines sharing a number form a group opened by its ".000" line, which holds
// the group's correlation field (tag^address^device).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorvane {

// One numbered SDL line and its physical lines. The views point into the
// file's buffer, which must outlive the line.
class SdlTraceLine {
public:
  SdlTraceLine() = default;
  SdlTraceLine(std::string_view line, int64_t fileLineNumber);

  int64_t fileLineNum = 0;
  int64_t lineNum = 0;
  int64_t lineSubNum = 0;

  // Field n of the numbered line split at "|" (untrimmed; empty past the end).
  std::string_view Field(size_t n) const;
  size_t FieldCount() const;
  // True when the numbered line has at least n fields (stops counting there).
  bool HasFields(size_t n) const;
  std::string_view Line() const { return std::string_view(line_, lineSize_); }

  // Appends an unnumbered line that follows in the file. When both lines lie
  // in `buffer` (the file's text) and follow each other there, nothing is copied.
  void AppendTraceLine(std::string_view physicalLine, std::string_view buffer = {});
  // Drops the numbered line itself from the physical lines.
  void RemoveFirstTraceLine() { firstRemoved_ = true; }
  // The physical lines in file order, each followed by a carriage return.
  std::string Text() const;
  // The same, appended to `out`.
  void AppendText(std::string& out) const;
  // The physical lines in file order with `lineEnd` between them (none after
  // the last), appended to `out`: an empty physical line stays an empty line.
  void AppendLines(std::string& out, std::string_view lineEnd) const;
  // Calls f(line) for each physical line in order.
  template <typename F> void ForEachTraceLine(F&& f) const;
  bool HasTraceLines() const { return !firstRemoved_ || continuationCount_ > 0; }

private:
  std::string_view Continuation() const;

  // The numbered line and, right after it in the file's buffer, its
  // unnumbered lines joined by '\n'; lines that do not follow in the
  // buffer are copied into `owned_`.
  const char* line_ = "";
  uint32_t lineSize_ = 0;
  uint32_t continuationSize_ = 0;
  uint32_t continuationCount_ = 0;
  bool firstRemoved_ = false;
  std::unique_ptr<std::string> owned_;
};

template <typename F> void SdlTraceLine::ForEachTraceLine(F&& f) const {
  if (!firstRemoved_)
    f(Line());
  if (!continuationCount_)
    return;
  std::string_view rest = Continuation();
  for (uint32_t i = 0; i < continuationCount_; ++i) {
    size_t nl = rest.find('\n');
    if (i + 1 == continuationCount_ || nl == std::string_view::npos) {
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

class SdlLineList {
public:
  // Inserts in line-number order (equal numbers keep arrival order).
  void AddTraceLine(SdlTraceLine line);
  // Gives the most recently added line one more physical line; without one
  // the line is dropped.
  void AppendToLastLine(std::string_view physicalLine) {
    if (!lines_.empty())
      lines_.back().AppendTraceLine(physicalLine, buffer_);
  }
  // The file's whole text, which the lines' views point into.
  void SetBuffer(std::string_view buffer) { buffer_ = buffer; }
  void ClearList();
  int64_t GetNumLines() const { return static_cast<int64_t>(Size()); }

  // Correlation of the group of the line under the cursor, or of group n.
  bool GetCorrelationData(CorrelationData& out);
  bool GetCorrelationData(int64_t lineNum, CorrelationData& out);

  // Cursor walk; nullptr means none. The cursor starts before the first line.
  SdlTraceLine* GetCurrentTraceLine();
  SdlTraceLine* GetNextTraceLine();
  SdlTraceLine* GetPreviousTraceLine();
  SdlTraceLine* PeekNextTraceLine();
  SdlTraceLine* GetSdlSignal(int64_t lineNum);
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

private:
  void Settle();
  size_t SignalPosition(int64_t lineNum); // 1-based, 0 = none

  SdlTraceLine& At(size_t position) { // 1-based
    return lines_[order_.empty() ? position - 1 : order_[position - 1]];
  }
  size_t Size() const { return order_.empty() ? lines_.size() : order_.size(); }

  // Lines in arrival order; `order_` gives them in line-number order once
  // they arrived out of order (empty while arrival order is line order).
  std::vector<SdlTraceLine> lines_;
  std::vector<uint32_t> order_;
  std::string_view buffer_;
  bool ordered_ = true; // lines_ is in line-number order
  bool indexValid_ = false;
  std::unordered_map<int64_t, size_t> sdlSignalIndex_; // line number -> position
  size_t cursor_ = 0; // 1-based position, 0 = before the first line
  size_t savedPosition_ = 0;
};

} // namespace sorvane

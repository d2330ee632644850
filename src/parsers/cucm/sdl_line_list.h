// The numbered lines of one Unified CM SDL trace, kept in line-number order.
// A numbered line carries the unnumbered lines that follow it in the file;
// lines sharing a number form a group opened by its ".000" line, which holds
// the group's correlation field (tag^address^device).
#pragma once

#include <cstddef>
#include <cstdint>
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
  const std::string_view& Line() const { return line_; }

  // Appends an unnumbered line that follows in the file.
  void AppendTraceLine(std::string_view physicalLine);
  // Drops the numbered line itself from the physical lines.
  void RemoveFirstTraceLine() { firstRemoved_ = true; }
  // The physical lines in file order, each followed by a carriage return.
  std::string Text() const;
  // Calls f(line) for each physical line in order.
  template <typename F> void ForEachTraceLine(F&& f) const;
  bool HasTraceLines() const { return !firstRemoved_ || continuationCount_ > 0; }

private:
  std::string_view line_;
  // The unnumbered lines: one view over their run in the buffer (they are
  // contiguous there, joined by '\n'); lines that are not get copied.
  std::string_view continuation_;
  std::string ownedContinuation_;
  uint32_t continuationCount_ = 0;
  bool firstRemoved_ = false;
};

template <typename F> void SdlTraceLine::ForEachTraceLine(F&& f) const {
  if (!firstRemoved_)
    f(line_);
  if (!continuationCount_)
    return;
  std::string_view rest = ownedContinuation_.empty() ? continuation_ : ownedContinuation_;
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
  void ClearList();
  int64_t GetNumLines() const { return static_cast<int64_t>(lines_.size()); }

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
  // Cursor on the ".000" line of group n, or before the first line when there is none.
  void SetPositionToSdlLineNum(int64_t lineNum);
  void SortByTimestamp() {}

private:
  void Settle();
  size_t SignalPosition(int64_t lineNum); // 1-based, 0 = none

  std::vector<SdlTraceLine> lines_;
  bool ordered_ = true; // lines_ is in line-number order
  bool indexValid_ = false;
  std::unordered_map<int64_t, size_t> sdlSignalIndex_; // line number -> position
  size_t cursor_ = 0; // 1-based position, 0 = before the first line
  size_t savedPosition_ = 0;
};

} // namespace sorvane

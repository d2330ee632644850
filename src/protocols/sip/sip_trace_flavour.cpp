#include "protocols/sip/sip_trace_flavour.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/byte_scan.h"
#include "core/text.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

// The storage of the last line list, kept for the next message.
thread_local std::vector<std::string_view> spareLines;
constexpr size_t kSpareLinesKept = 4096; // a huge message's list is let go

} // namespace

SipFlavourInput::SipFlavourInput(DebugLog& debugLog) : log(debugLog) {
  lines.swap(spareLines);
}

SipFlavourInput::~SipFlavourInput() {
  lines.clear();
  if (lines.capacity() <= kSpareLinesKept && lines.capacity() > spareLines.capacity())
    lines.swap(spareLines);
}

namespace {

// The text's lines, each as `keep` gives it back, into `lines`.
template <typename Keep>
void SplitInto(std::string_view all, std::vector<std::string_view>& lines, Keep keep) {
  // Room for the lines of a usual message up front: one allocation mostly.
  lines.clear();
  lines.reserve(all.size() / 16 + 8);
  const char* start = all.data();
  ForEachByte(all.data(), all.data() + all.size(), '\n', [&](const char* lf) {
    lines.push_back(keep(std::string_view(start, static_cast<size_t>(lf - start))));
    start = lf + 1;
  });
  lines.push_back(
      keep(std::string_view(start, static_cast<size_t>(all.data() + all.size() - start))));
}

} // namespace

void SipFlavourInput::Split() {
  SplitInto(text, lines, [](std::string_view line) { return line; });
  lineCount = lines.size();
  Stamp(true);
}

void SipFlavourInput::Stamp(bool linesAsTheyStand) {
  split = linesAsTheyStand ? SplitStamp{text.data(), text.size(), lines.size()} : SplitStamp{};
}

bool SipFlavourInput::SplitTrimmed() {
  bool changed = false;
  SplitInto(text, lines, [&changed](std::string_view line) {
    const std::string_view trimmed = sorvane::Trim(line);
    changed |= trimmed.size() != line.size();
    return trimmed;
  });
  lineCount = lines.size();
  Stamp(!changed);
  return changed;
}

bool SipFlavourInput::Trim() {
  bool changed = false;
  for (std::string_view& line : lines) {
    const std::string_view trimmed = sorvane::Trim(line);
    changed = changed || trimmed.size() != line.size();
    line = trimmed;
  }
  return changed;
}

bool ContainsAnyNeedle(std::string_view text, std::span<const Needle> needles) {
  for (const Needle& n : needles)
    if (n.ignoreCase ? ContainsNoCase(text, n.text) : Contains(text, n.text))
      return true;
  return false;
}

SipFlavourTable::SipFlavourTable(std::span<const SipTraceFlavour> rows) : rows_(rows) {
  rowMasks_.reserve(rows.size());
  for (const SipTraceFlavour& row : rows) {
    uint64_t mask = 0;
    for (const Needle& n : row.needles)
      mask |= needles_.Add(n);
    rowMasks_.push_back(mask);
  }
}

const SipTraceFlavour* SipFlavourTable::Find(std::string_view text,
                                             const SipFlavourInput& in) const {
  bool scanned = false; // the needle pass runs once, when a needle row is first reached
  uint64_t found = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const SipTraceFlavour& row = rows_[i];
    if (row.needles.empty()) {
      if (row.matches(text, in))
        return &row;
      continue;
    }
    if (!scanned) {
      found = needles_.FindAll(text);
      scanned = true;
    }
    if (found & rowMasks_[i])
      return &row;
  }
  return nullptr;
}

const SipTraceFlavour* SipFlavourTable::FindRowByRow(std::string_view text,
                                                     const SipFlavourInput& in) const {
  for (const SipTraceFlavour& row : rows_)
    if (row.matches(text, in))
      return &row;
  return nullptr;
}

void ApplyPlainSip(SIPMessage&, SipFlavourInput& in) {
  in.SplitTrimmed();
  in.headerLine = 0;
}

std::string_view StripCaretM(std::string_view line) {
  const size_t n = line.size();
  return n >= 2 && line[n - 2] == '^' && line[n - 1] == 'M' ? line.substr(0, n - 2) : line;
}

int64_t TakeEntryDirection(SIPMessage& message, std::string_view entryLine,
                           std::string_view inMarker, std::string_view outMarker) {
  int64_t p = InStr(entryLine, inMarker);
  if (p > 0) {
    message.direction = "In";
    return p;
  }
  p = InStr(entryLine, outMarker);
  if (p > 0)
    message.direction = "Out";
  return p;
}

void RebuildFromLines(SIPMessage& message, SipFlavourInput& s, std::string_view first, size_t end,
                      std::string_view (*clean)(std::string_view)) {
  s.lines[0] = first;
  std::string rebuilt;
  rebuilt.reserve(s.text.size() + s.lineCount * kLineEnd.size());
  rebuilt.append(first).append(kLineEnd);
  // Lines that stand in the text one line end apart, as most do, are copied
  // as one run. Places are compared as numbers: a cleaned line may stand
  // outside the text.
  const auto place = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
  const std::uintptr_t textStart = place(s.text.data());
  const std::uintptr_t textEnd = textStart + s.text.size();
  std::string_view run;
  bool inRun = false;
  for (size_t i = 1; i < end; ++i) {
    const std::string_view line = s.lines[i] = clean(s.lines[i]);
    const std::uintptr_t runEnd = place(run.data()) + run.size();
    if (inRun && place(line.data()) == runEnd + kLineEnd.size() && textStart <= runEnd &&
        place(line.data()) + line.size() <= textEnd &&
        std::equal(kLineEnd.begin(), kLineEnd.end(), s.text.data() + (runEnd - textStart))) {
      run = std::string_view(run.data(), run.size() + kLineEnd.size() + line.size());
      continue;
    }
    if (inRun)
      rebuilt.append(run).append(kLineEnd);
    run = line;
    inRun = true;
  }
  if (inRun)
    rebuilt.append(run).append(kLineEnd);
  message.SetMsgText(std::move(rebuilt));
  // The lines now read from the message's own text, so that its hash can be
  // taken from that text later instead of now.
  const std::string_view kept = message.GetMsgText();
  size_t at = 0;
  for (size_t i = 0; i < end; ++i) {
    s.lines[i] = kept.substr(at, s.lines[i].size());
    at += s.lines[i].size() + kLineEnd.size();
  }
}

} // namespace sorvane

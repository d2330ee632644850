#include "parsers/cucm/sdl_line_list.h"

#include <algorithm>

#include "core/text.h"

namespace sorvane {

namespace {

// "00001234.002 " -> 1234 and 2, read leniently; anything else 0 and 0.
void ReadLineNumber(std::string_view numberField, int64_t& lineNum, int64_t& subNum) {
  lineNum = subNum = 0;
  if (CountFields(numberField, '.') != 2)
    return;
  lineNum = LeadingNumber(Field(numberField, '.', 0));
  subNum = LeadingNumber(Field(numberField, '.', 1));
}

} // namespace

SdlTraceLine::SdlTraceLine(std::string_view line, int64_t fileLineNumber)
    : fileLineNum(fileLineNumber), line_(line.data() ? line.data() : ""),
      lineSize_(static_cast<uint32_t>(line.size())) {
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
  if (n <= 1)
    return true;
  size_t seen = 0;
  for (size_t i = 0; i < lineSize_; ++i)
    if (line_[i] == '|' && ++seen + 1 >= n)
      return true;
  return false;
}

std::string_view SdlTraceLine::Continuation() const {
  if (owned_)
    return *owned_;
  return std::string_view(line_ + lineSize_ + 1, continuationSize_);
}

void SdlTraceLine::AppendTraceLine(std::string_view physicalLine, std::string_view buffer) {
  // Kept as a view when it starts right after the line (or the last
  // unnumbered line) and one line feed, all inside the file's buffer.
  const auto begin = reinterpret_cast<uintptr_t>(buffer.data());
  const auto end = begin + buffer.size();
  const auto lineStart = reinterpret_cast<uintptr_t>(line_);
  const auto at = reinterpret_cast<uintptr_t>(physicalLine.data());
  const uintptr_t expected =
      lineStart + lineSize_ + 1 + (continuationCount_ ? continuationSize_ + 1 : 0);
  const bool inBuffer =
      !buffer.empty() && lineStart >= begin && at > begin && at + physicalLine.size() <= end;
  if (!owned_ && inBuffer && at == expected && buffer[at - begin - 1] == '\n' &&
      continuationSize_ + physicalLine.size() + 1 < UINT32_MAX) {
    continuationSize_ += static_cast<uint32_t>(physicalLine.size()) + (continuationCount_ ? 1 : 0);
  } else {
    if (!owned_)
      owned_ = std::make_unique<std::string>(Continuation());
    if (continuationCount_)
      owned_->push_back('\n');
    owned_->append(physicalLine);
  }
  ++continuationCount_;
}

void SdlTraceLine::AppendText(std::string& out) const {
  ForEachTraceLine([&](std::string_view l) {
    out.append(l);
    out.push_back('\r');
  });
}

void SdlTraceLine::AppendLines(std::string& out, std::string_view lineEnd) const {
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
  out.reserve(lineSize_ + continuationSize_ + continuationCount_ + 2);
  AppendText(out);
  return out;
}

CorrelationData::CorrelationData(std::string_view field) {
  if (CountFields(field, '^') != 3)
    return;
  auto part = [&](size_t i) {
    std::string_view p = Trim(Field(field, '^', i));
    return p == "*" ? std::string() : std::string(p);
  };
  correlationTag = part(0);
  correlationIpAddr = part(1);
  correlationDevice = part(2);
}

void SdlLineList::AddTraceLine(SdlTraceLine line) {
  if (!lines_.empty() && line.lineNum < lines_.back().lineNum)
    ordered_ = false;
  if (!order_.empty()) {
    order_.push_back(static_cast<uint32_t>(lines_.size()));
    ordered_ = false;
  }
  lines_.push_back(std::move(line));
  indexValid_ = false;
}

void SdlLineList::ClearList() {
  lines_.clear();
  lines_.shrink_to_fit();
  order_.clear();
  order_.shrink_to_fit();
  sdlSignalIndex_.clear();
  ordered_ = true;
  indexValid_ = false;
  cursor_ = savedPosition_ = 0;
}

void SdlLineList::Settle() {
  if (!ordered_) {
    // Sort positions, not lines: equal numbers keep their arrival order.
    if (order_.empty()) {
      order_.resize(lines_.size());
      for (size_t i = 0; i < order_.size(); ++i)
        order_[i] = static_cast<uint32_t>(i);
    }
    std::stable_sort(order_.begin(), order_.end(),
                     [&](uint32_t a, uint32_t b) { return lines_[a].lineNum < lines_[b].lineNum; });
    ordered_ = true;
    indexValid_ = false;
  }
  if (!indexValid_) {
    sdlSignalIndex_.clear();
    // In order, so that a later ".000" line of the same number replaces an earlier one.
    const size_t n = Size();
    for (size_t p = 1; p <= n; ++p) {
      const SdlTraceLine& l = At(p);
      if (l.lineSubNum == 0)
        sdlSignalIndex_[l.lineNum] = p;
    }
    indexValid_ = true;
  }
}

size_t SdlLineList::SignalPosition(int64_t lineNum) {
  Settle();
  auto it = sdlSignalIndex_.find(lineNum);
  return it == sdlSignalIndex_.end() ? 0 : it->second;
}

bool SdlLineList::GetCorrelationData(int64_t lineNum, CorrelationData& out) {
  SdlTraceLine* signal = GetSdlSignal(lineNum);
  if (!signal || !signal->HasFields(8))
    return false;
  out = CorrelationData(signal->Field(7));
  return true;
}

bool SdlLineList::GetCorrelationData(CorrelationData& out) {
  SdlTraceLine* current = GetCurrentTraceLine();
  return current && GetCorrelationData(current->lineNum, out);
}

SdlTraceLine* SdlLineList::GetCurrentTraceLine() {
  Settle();
  return cursor_ ? &At(cursor_) : nullptr;
}

SdlTraceLine* SdlLineList::GetNextTraceLine() {
  Settle();
  cursor_ = cursor_ < Size() ? cursor_ + 1 : 0;
  return cursor_ ? &At(cursor_) : nullptr;
}

SdlTraceLine* SdlLineList::GetPreviousTraceLine() {
  Settle();
  cursor_ = cursor_ ? cursor_ - 1 : Size();
  return cursor_ ? &At(cursor_) : nullptr;
}

SdlTraceLine* SdlLineList::PeekNextTraceLine() {
  Settle();
  return cursor_ < Size() ? &At(cursor_ + 1) : nullptr;
}

SdlTraceLine* SdlLineList::GetSdlSignal(int64_t lineNum) {
  size_t p = SignalPosition(lineNum);
  return p ? &At(p) : nullptr;
}

void SdlLineList::SetPositionToSdlLineNum(int64_t lineNum) {
  cursor_ = SignalPosition(lineNum);
}

void SdlLineList::RemoveCurrentMessage() {
  Settle();
  if (!cursor_)
    return;
  if (order_.empty()) {
    order_.resize(lines_.size());
    for (size_t i = 0; i < order_.size(); ++i)
      order_[i] = static_cast<uint32_t>(i);
  }
  order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(cursor_ - 1));
  if (order_.empty()) {
    ClearList();
    return;
  }
  --cursor_;
  if (savedPosition_ > order_.size())
    savedPosition_ = order_.size();
  indexValid_ = false; // positions after the removed line moved
}

} // namespace sorvane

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
    : fileLineNum(fileLineNumber), line_(line) {
  if (CountFields(line, '|') >= 2)
    ReadLineNumber(sorvane::Field(line, '|', 0), lineNum, lineSubNum);
}

std::string_view SdlTraceLine::Field(size_t n) const {
  return sorvane::Field(line_, '|', n);
}

size_t SdlTraceLine::FieldCount() const {
  return CountFields(line_, '|');
}

void SdlTraceLine::AppendTraceLine(std::string_view physicalLine) {
  if (continuationCount_ == 0) {
    continuation_ = physicalLine;
  } else if (ownedContinuation_.empty() &&
             physicalLine.data() == continuation_.data() + continuation_.size() + 1 &&
             continuation_.data()[continuation_.size()] == '\n') {
    continuation_ =
        std::string_view(continuation_.data(), continuation_.size() + 1 + physicalLine.size());
  } else {
    if (ownedContinuation_.empty())
      ownedContinuation_.assign(continuation_);
    ownedContinuation_.push_back('\n');
    ownedContinuation_.append(physicalLine);
  }
  ++continuationCount_;
}

std::string SdlTraceLine::Text() const {
  std::string out;
  size_t size =
      (firstRemoved_ ? 0 : line_.size() + 1) + continuation_.size() + 1 + ownedContinuation_.size();
  out.reserve(size);
  ForEachTraceLine([&](std::string_view l) {
    out.append(l);
    out.push_back('\r');
  });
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
  lines_.push_back(std::move(line));
  indexValid_ = false;
}

void SdlLineList::ClearList() {
  lines_.clear();
  lines_.shrink_to_fit();
  sdlSignalIndex_.clear();
  ordered_ = true;
  indexValid_ = false;
  cursor_ = savedPosition_ = 0;
}

void SdlLineList::Settle() {
  if (!ordered_) {
    std::stable_sort(
        lines_.begin(), lines_.end(),
        [](const SdlTraceLine& a, const SdlTraceLine& b) { return a.lineNum < b.lineNum; });
    ordered_ = true;
    indexValid_ = false;
  }
  if (!indexValid_) {
    sdlSignalIndex_.clear();
    // In order, so that a later ".000" line of the same number replaces an earlier one.
    for (size_t i = 0; i < lines_.size(); ++i)
      if (lines_[i].lineSubNum == 0)
        sdlSignalIndex_[lines_[i].lineNum] = i + 1;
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
  if (!signal || signal->FieldCount() < 8)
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
  return cursor_ ? &lines_[cursor_ - 1] : nullptr;
}

SdlTraceLine* SdlLineList::GetNextTraceLine() {
  Settle();
  cursor_ = cursor_ < lines_.size() ? cursor_ + 1 : 0;
  return cursor_ ? &lines_[cursor_ - 1] : nullptr;
}

SdlTraceLine* SdlLineList::GetPreviousTraceLine() {
  Settle();
  cursor_ = cursor_ ? cursor_ - 1 : lines_.size();
  return cursor_ ? &lines_[cursor_ - 1] : nullptr;
}

SdlTraceLine* SdlLineList::PeekNextTraceLine() {
  Settle();
  return cursor_ < lines_.size() ? &lines_[cursor_] : nullptr;
}

SdlTraceLine* SdlLineList::GetSdlSignal(int64_t lineNum) {
  size_t p = SignalPosition(lineNum);
  return p ? &lines_[p - 1] : nullptr;
}

void SdlLineList::SetPositionToSdlLineNum(int64_t lineNum) {
  cursor_ = SignalPosition(lineNum);
}

void SdlLineList::RemoveCurrentMessage() {
  Settle();
  if (!cursor_)
    return;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(cursor_ - 1));
  --cursor_;
  if (savedPosition_ > lines_.size())
    savedPosition_ = lines_.size();
  indexValid_ = false; // positions after the removed line moved
}

} // namespace sorvane

/*
 * Keeps calls in an array and finds them by number, the position counted from 1, or by index.
 * While every index equals its number, indexIsNumber_ stands in for the dictionary; the first
 * index that differs fills the dictionary, and clearing or sorting empties it again. Null calls
 * are refused on adding, and the sorting relies on that when it reads their times.
 */
#include "cdr/call_list.h"

#include <algorithm>
#include <string>

#include "core/debug_log.h"

namespace sorvane {

void CallList::AddCall(CdrPtr call) {
  if (!call)
    return;
  const auto number = static_cast<int64_t>(calls_.size()) + 1;
  calls_.push_back({std::move(call), number});
  if (!indexIsNumber_)
    callIndexDictionary_[number] = number;
}

void CallList::AddCallWithIndex(CdrPtr call, int64_t index) {
  if (!call)
    return;
  const auto number = static_cast<int64_t>(calls_.size()) + 1;
  // With three calls held, adding one with index 10 makes number 4, so the dictionary is filled
  // with 1, 2 and 3 for the earlier calls and then 10 for number 4.
  if (indexIsNumber_ && index != number) {
    // From here on the numbers no longer tell the indexes.
    indexIsNumber_ = false;
    callIndexDictionary_.reserve(calls_.size() + 1);
    for (const Node& node : calls_)
      callIndexDictionary_[node.index] = static_cast<int64_t>(&node - calls_.data()) + 1;
  }
  calls_.push_back({std::move(call), index});
  // A repeated index leads to the call added last.
  if (!indexIsNumber_)
    callIndexDictionary_[index] = number;
}

void CallList::AppendAll(const CallList& later) {
  calls_.reserve(calls_.size() + later.calls_.size());
  // The added calls are numbered on from the end of this list; their indexes in the other list are
  // dropped.
  for (const Node& node : later.calls_)
    AddCall(node.call);
}

void CallList::ClearList() {
  calls_.clear();
  callIndexDictionary_.clear();
  indexIsNumber_ = true;
  cursor_ = static_cast<size_t>(-1);
}

void CallList::CopyFromCallList(const CallList& source) {
  // Copying a list onto itself must not reach ClearList, which would empty the source too.
  if (&source == this) {
    cursor_ = static_cast<size_t>(-1);
    return;
  }
  ClearList();
  calls_ = source.calls_;
  callIndexDictionary_ = source.callIndexDictionary_;
  indexIsNumber_ = source.indexIsNumber_;
}

void CallList::Report(const char* what, int64_t n) const {
  DebugMsgBox(log_, std::string("n greater than numCalls in ") + what + ". n = " +
                        std::to_string(n) + " numCalls = " + std::to_string(GetNumCalls()));
}

CdrPtr CallList::GetCallN(int64_t n) const {
  // A number past the end leaves a row in the log; zero or less gives null silently.
  if (n > GetNumCalls()) {
    Report("GetCallN", n);
    return nullptr;
  }
  return n >= 1 ? calls_[static_cast<size_t>(n - 1)].call : nullptr;
}

int64_t CallList::GetCallIndexN(int64_t n) const {
  if (n > GetNumCalls()) {
    Report("GetCallIndexN", n);
    return 0;
  }
  return n >= 1 ? calls_[static_cast<size_t>(n - 1)].index : 0;
}

int64_t CallList::GetCallNumByIndex(int64_t index) const {
  if (index <= 0)
    return 0;
  if (indexIsNumber_)
    return index <= GetNumCalls() ? index : 0;
  const auto it = callIndexDictionary_.find(index);
  return it == callIndexDictionary_.end() ? 0 : it->second;
}

int64_t CallList::FindCall(const CdrDataStruct* call) const {
  if (!call)
    return 0;
  for (size_t i = 0; i < calls_.size(); ++i)
    if (calls_[i].call.get() == call)
      return static_cast<int64_t>(i) + 1;
  return 0;
}

CdrPtr CallList::GetNextCall() {
  int64_t index = 0;
  return GetNextCallAndIndex(index);
}

CdrPtr CallList::GetNextCallAndIndex(int64_t& index) {
  // The unset cursor, -1 as size_t, lies past every position, so it is treated like the end: null,
  // index 0, and the cursor stays unset.
  if (cursor_ >= calls_.size()) {
    cursor_ = static_cast<size_t>(-1);
    index = 0;
    return nullptr;
  }
  const Node& node = calls_[cursor_++];
  index = node.index;
  return node.call;
}

int64_t CallList::GetIndexForCurrentCall() const {
  // GetNextCall has already moved the cursor on, so this is the index of the call it would give
  // next.
  return cursor_ < calls_.size() ? calls_[cursor_].index : 0;
}

void CallList::SortByTimestamp() {
  SortByTimestamp({});
}

std::vector<TimeKey> CallList::TimeOrder() const {
  std::vector<TimeKey> keys(calls_.size());
  for (size_t i = 0; i < calls_.size(); ++i)
    keys[i] = {calls_[i].call->dateTimeOriginationMsec, static_cast<uint32_t>(i)};
  SortTimeKeys(keys);
  return keys;
}

void CallList::SortByTimestamp(std::vector<TimeRun> runs) {
  // Sort the keys with their positions, then move the calls once.
  const std::vector<uint32_t> order = MergeTimeRuns(calls_.size(), std::move(runs), [&](size_t i) {
    return calls_[i].call->dateTimeOriginationMsec;
  });
  std::vector<Node> sorted(calls_.size());
  for (size_t i = 0; i < order.size(); ++i) {
    // order[i] is the old position of the call that moves to place i: with {1, 2, 0} the second
    // call comes first and gets index 1. Indexes given on adding are lost here.
    sorted[i].call = std::move(calls_[order[i]].call);
    sorted[i].index = static_cast<int64_t>(i) + 1;
  }
  calls_ = std::move(sorted);
  callIndexDictionary_.clear();
  indexIsNumber_ = true;
  cursor_ = static_cast<size_t>(-1);
}

} // namespace sorvane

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
  callIndexDictionary_[number] = number;
}

void CallList::AddCallWithIndex(CdrPtr call, int64_t index) {
  if (!call)
    return;
  calls_.push_back({std::move(call), index});
  callIndexDictionary_[index] = static_cast<int64_t>(calls_.size());
}

void CallList::AppendAll(const CallList& later) {
  calls_.reserve(calls_.size() + later.calls_.size());
  for (const Node& node : later.calls_)
    AddCall(node.call);
}

void CallList::ClearList() {
  calls_.clear();
  callIndexDictionary_.clear();
  cursor_ = static_cast<size_t>(-1);
}

void CallList::CopyFromCallList(const CallList& source) {
  if (&source == this) {
    cursor_ = static_cast<size_t>(-1);
    return;
  }
  ClearList();
  calls_ = source.calls_;
  callIndexDictionary_ = source.callIndexDictionary_;
}

void CallList::Report(const char* what, int64_t n) const {
  DebugMsgBox(log_, std::string("n greater than numCalls in ") + what + ". n = " +
                        std::to_string(n) + " numCalls = " + std::to_string(GetNumCalls()));
}

CdrPtr CallList::GetCallN(int64_t n) const {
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
  return cursor_ < calls_.size() ? calls_[cursor_].index : 0;
}

void CallList::SortByTimestamp() {
  std::stable_sort(calls_.begin(), calls_.end(), [](const Node& a, const Node& b) {
    return a.call->dateTimeOriginationMsec < b.call->dateTimeOriginationMsec;
  });
  callIndexDictionary_.clear();
  callIndexDictionary_.reserve(calls_.size());
  for (size_t i = 0; i < calls_.size(); ++i) {
    const auto number = static_cast<int64_t>(i) + 1;
    calls_[i].index = number;
    callIndexDictionary_[number] = number;
  }
  cursor_ = static_cast<size_t>(-1);
}

} // namespace sorvane

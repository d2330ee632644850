// The calls of a load, numbered from 1 in list order. Each call also carries
// an index its holder gives it: a filtered copy keeps, as index, the number
// the call had in the list it was copied from. Calls sort by origination
// time in milliseconds, so records from traces and from CDR files (both on
// the trace's clock) order on one scale.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "cdr/cdr_data_struct.h"
#include "core/time_order.h"

namespace sorvane {

class DebugLog;

class CallList {
public:
  CallList() = default;
  explicit CallList(DebugLog* log) : log_(log) {}

  // A null call is ignored. The index is the new number.
  void AddCall(CdrPtr call);
  // A null call is ignored. A later call with the same index takes it over.
  void AddCallWithIndex(CdrPtr call, int64_t index);
  // The calls of a later file, after these (indexes follow the numbers).
  void AppendAll(const CallList& later);
  // Room for `more` calls beyond those held.
  void Reserve(size_t more) { calls_.reserve(calls_.size() + more); }
  void ClearList();
  // This list becomes a copy of `source`: same calls, same order, same indexes.
  void CopyFromCallList(const CallList& source);

  int64_t GetNumCalls() const { return static_cast<int64_t>(calls_.size()); }
  // Call number n (from 1); none outside 1..GetNumCalls() (above it: reported).
  CdrPtr GetCallN(int64_t n) const;
  // Index of call number n; 0 outside 1..GetNumCalls() (above it: reported).
  int64_t GetCallIndexN(int64_t n) const;
  // Number of the call with this index; 0 for an index <= 0 or not held.
  int64_t GetCallNumByIndex(int64_t index) const;
  // The call with this index; none for an index <= 0 or not held.
  CdrPtr GetCallByIndex(int64_t index) const { return GetCallN(GetCallNumByIndex(index)); }
  // The call at 0-based `i`; none past the end.
  CdrPtr At(size_t i) const { return i < calls_.size() ? calls_[i].call : nullptr; }
  // Number (from 1) of the record in this list, 0 when it is not here.
  int64_t FindCall(const CdrDataStruct* call) const;

  // The read cursor: a walk is ResetSearchPosition, then GetNextCall until
  // none. Clearing, copying and sorting leave it past the end.
  void ResetSearchPosition() { cursor_ = 0; }
  CdrPtr GetNextCall();
  CdrPtr GetNextCallAndIndex(int64_t& index);
  // Index of the call at the cursor; 0 past the end.
  int64_t GetIndexForCurrentCall() const;

  // Stable sort by origination milliseconds; numbers and indexes become the
  // new positions.
  void SortByTimestamp();
  // The same sort, given the time orders of spans of the list taken before
  // (see MergeTimeRuns).
  void SortByTimestamp(std::vector<TimeRun> runs);
  // The calls' stable order by origination time, as SortByTimestamp places them.
  std::vector<TimeKey> TimeOrder() const;

private:
  struct Node {
    CdrPtr call;
    int64_t index = 0;
  };
  void Report(const char* what, int64_t n) const;

  std::vector<Node> calls_;
  // index -> number; kept only once some index differs from its number.
  std::unordered_map<int64_t, int64_t> callIndexDictionary_;
  bool indexIsNumber_ = true;
  size_t cursor_ = static_cast<size_t>(-1);
  DebugLog* log_ = nullptr;
};

} // namespace sorvane

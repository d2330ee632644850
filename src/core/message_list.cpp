#include "core/message_list.h"

#include <algorithm>
#include <cassert>

#include "core/parallel_work.h"
#include "core/pick_lists.h"

namespace sorvane {

namespace {

int64_t CompareTimes(int64_t a, int64_t b) {
  return a == b ? 0 : (b < a ? 1 : -1);
}

int64_t TimeOf(const Message& m, bool byGmt) {
  return byGmt ? m.GetEpochTimestampGMT() : m.GetEpochTimestamp();
}

// Entries from which a sort takes its list's pages beside the merge.
constexpr size_t kRoomApartFrom = size_t{1} << 16;

// Writes a byte to each page of [data, data + bytes): the pages are taken
// now, not at their first entry.
void TouchPages(void* data, size_t bytes) {
  constexpr size_t kPage = 4096;
  auto* p = static_cast<volatile char*>(data);
  for (size_t at = 0; at < bytes; at += kPage)
    p[at] = 0;
}

} // namespace

int64_t MessageComparator::Compare(const MessagePtr& a, const MessagePtr& b) const {
  return CompareTimes(a->GetEpochTimestamp(), b->GetEpochTimestamp());
}

int64_t MessageComparatorGMT::Compare(const MessagePtr& a, const MessagePtr& b) const {
  return CompareTimes(a->GetEpochTimestampGMT(), b->GetEpochTimestampGMT());
}

MessageList::Nodes& MessageList::Own() {
  if (picks_) {
    auto own = std::make_shared<Nodes>();
    own->reserve(picks_->size() + picks_->size() / 2 + 1);
    for (uint32_t p : *picks_)
      own->push_back((*nodes_)[p]);
    nodes_ = std::move(own);
    picks_.reset();
  } else if (!nodes_) {
    nodes_ = std::make_shared<Nodes>();
  } else if (nodes_.use_count() > 1) {
    auto own = std::make_shared<Nodes>();
    own->reserve(nodes_->size() + nodes_->size() / 2 + 1);
    own->assign(nodes_->begin(), nodes_->end());
    nodes_ = std::move(own);
  }
  return *nodes_;
}

void MessageList::Append(MessagePtr msg, int64_t index) {
  const int64_t count = GetNumMessages();
  if (index != count + 1)
    indexIsPosition_ = false;
  if (indexRising_ && count > 0 && index <= IndexAt(static_cast<size_t>(count - 1)))
    indexRising_ = false;
  const int64_t kind = msg->GetMsgType();
  // Most appends go to entries of this list's own.
  Nodes& nodes = !picks_ && nodes_ && nodes_.use_count() == 1 ? *nodes_ : Own();
  nodes.push_back({std::move(msg), index, kind});
  if (indexMapValid_)
    indexMap_[index] = count + 1;
}

void MessageList::Reserve(size_t more) {
  Nodes& nodes = Own();
  const size_t want = nodes.size() + more;
  if (want > nodes.capacity())
    nodes.reserve(std::max(want, nodes.capacity() + nodes.capacity() / 2));
}

void MessageList::AddMessage(MessagePtr msg) {
  if (!msg)
    return;
  const Message& m = *msg;
  Append(std::move(msg), GetNumMessages() + 1);
  FeedPickLists(m);
}

void MessageList::AddMessageWithIndex(MessagePtr msg, int64_t index) {
  if (!msg)
    return;
  Append(std::move(msg), index);
}

void MessageList::TakeAllFrom(MessageList& later) {
  if (&later == this)
    return;
  const auto n = static_cast<size_t>(later.GetNumMessages());
  Reserve(n);
  if (later.picks_ || !later.nodes_ || later.nodes_.use_count() > 1) {
    for (size_t i = 0; i < n; ++i)
      AddMessageWithIndex(later.At(i), GetNumMessages() + 1);
  } else {
    Nodes& nodes = Own();
    for (Node& node : *later.nodes_) {
      if (!node.message)
        continue;
      const auto index = static_cast<int64_t>(nodes.size()) + 1;
      if (index > 1 && index <= nodes.back().index)
        indexRising_ = false;
      nodes.push_back({std::move(node.message), index, node.kind});
      if (indexMapValid_)
        indexMap_[index] = index;
    }
  }
  later.ClearList();
}

void MessageList::FeedPickLists(const Message& m) {
  if (!pickLists_)
    return;
  PickLists& lists = *pickLists_;
  if (!m.GetIPAddress().empty())
    lists.msgDeviceIpList.Add(m.GetIPAddress());
  if (!m.GetNodeId().empty())
    lists.msgDeviceIpList.Add(m.GetNodeId());
  m.AddMsgNameToPickList(lists.msgMessageNameList);
  lists.msgNodeIdList.Add(m.GetNodeId());
  m.AddTypeValuesToPickLists(lists);
}

void MessageList::ClearList() {
  nodes_.reset();
  picks_.reset();
  cursor_ = 0;
  indexIsPosition_ = true;
  indexRising_ = true;
  indexMap_.clear();
  indexMapValid_ = false;
}

void MessageList::CopyFromMessageList(MessageList* source) {
  if (source == this) {
    cursor_ = 0;
    return;
  }
  ClearList();
  if (!source)
    return;
  ShareFrom(*source);
  source->cursor_ = 0;
}

void MessageList::ShareFrom(const MessageList& source) {
  if (&source == this) {
    cursor_ = 0;
    return;
  }
  ClearList();
  if (source.GetNumMessages() == 0)
    return;
  nodes_ = source.nodes_;
  picks_ = source.picks_;
  indexIsPosition_ = source.indexIsPosition_;
  indexRising_ = source.indexRising_;
}

void MessageList::SelectFrom(const MessageList& source, Picks positions) {
  if (&source == this) {
    // Picked from what this list is now.
    MessageList copy;
    copy.ShareFrom(*this);
    SelectFrom(copy, std::move(positions));
    return;
  }
  ClearList();
  if (positions.empty())
    return;
  // Positions into the source's own entries.
  if (source.picks_)
    for (uint32_t& p : positions)
      p = (*source.picks_)[p];
  nodes_ = source.nodes_;
  const Nodes& nodes = *nodes_;
  int64_t last = 0;
  for (size_t i = 0; i < positions.size(); ++i) {
    const int64_t index = nodes[positions[i]].index;
    if (index != static_cast<int64_t>(i) + 1)
      indexIsPosition_ = false;
    if (i > 0 && index <= last)
      indexRising_ = false;
    last = index;
  }
  picks_ = std::make_shared<const Picks>(std::move(positions));
}

MessagePtr MessageList::GetCurrentMessage() const {
  return cursor_ ? At(cursor_ - 1) : nullptr;
}

int64_t MessageList::GetIndexForCurrentMessage() const {
  return cursor_ ? IndexAt(cursor_ - 1) : 0;
}

const std::unordered_map<int64_t, int64_t>& MessageList::IndexMap() const {
  if (!indexMapValid_) {
    indexMap_.clear();
    const auto n = static_cast<size_t>(GetNumMessages());
    indexMap_.reserve(n);
    // Later nodes win when two carry the same index.
    for (size_t i = 0; i < n; ++i)
      indexMap_[IndexAt(i)] = static_cast<int64_t>(i) + 1;
    indexMapValid_ = true;
  }
  return indexMap_;
}

int64_t MessageList::GetMessageNumByIndex(int64_t index) const {
  if (index < 1)
    return 0;
  if (indexIsPosition_)
    return index <= GetNumMessages() ? index : 0;
  if (indexRising_) {
    size_t lo = 0, hi = static_cast<size_t>(GetNumMessages());
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (IndexAt(mid) < index)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo < static_cast<size_t>(GetNumMessages()) && IndexAt(lo) == index
               ? static_cast<int64_t>(lo) + 1
               : 0;
  }
  const auto& map = IndexMap();
  auto it = map.find(index);
  return it == map.end() ? 0 : it->second;
}

MessagePtr MessageList::GetMessageByIndex(int64_t index) const {
  const int64_t position = GetMessageNumByIndex(index);
  return position >= 1 ? At(static_cast<size_t>(position - 1)) : nullptr;
}

int64_t MessageList::GetMessageIndexN(int64_t position) const {
  if (position < 1 || position > GetNumMessages())
    return 0;
  return IndexAt(static_cast<size_t>(position - 1));
}

MessagePtr MessageList::GetMessageN(int64_t position) const {
  if (position < 1 || position > GetNumMessages())
    return nullptr;
  return At(static_cast<size_t>(position - 1));
}

MessagePtr MessageList::GetNextMessage() {
  int64_t ignored;
  return GetNextMessageAndIndex(ignored);
}

MessagePtr MessageList::GetNextMessageAndIndex(int64_t& index) {
  cursor_ = cursor_ < static_cast<size_t>(GetNumMessages()) ? cursor_ + 1 : 0;
  if (!cursor_) {
    index = 0;
    return nullptr;
  }
  index = IndexAt(cursor_ - 1);
  return At(cursor_ - 1);
}

MessagePtr MessageList::GetPreviousMessage() {
  if (!cursor_)
    cursor_ = static_cast<size_t>(GetNumMessages());
  else
    --cursor_;
  return cursor_ ? At(cursor_ - 1) : nullptr;
}

void MessageList::RemoveCurrentMessage() {
  if (!cursor_)
    return;
  if (GetNumMessages() == 1) {
    ClearList();
    return;
  }
  const size_t removed = cursor_ - 1;
  Nodes& nodes = Own();
  nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(removed));
  // Positions after the removed node moved down by one.
  if (removed < nodes.size())
    indexIsPosition_ = false;
  indexMapValid_ = false;
  indexMap_.clear();
  cursor_ = removed; // the previous node, or unset when the head was removed
}

void MessageList::SortByTimestamp(bool byGmt) {
  SortByTimestamp(byGmt, {});
}

std::vector<TimeKey> MessageList::TimeOrder(bool byGmt) const {
  const auto n = static_cast<size_t>(GetNumMessages());
  std::vector<TimeKey> keys;
  keys.reserve(n);
  for (size_t i = 0; i < n; ++i)
    keys.push_back({TimeOf(*At(i), byGmt), static_cast<uint32_t>(i)});
  SortTimeKeys(keys);
  return keys;
}

void MessageList::SortByTimestamp(bool byGmt, std::vector<TimeRun> runs) {
  const auto n = static_cast<size_t>(GetNumMessages());
  // Entries another list shares stay as they are there.
  const bool own = !picks_ && nodes_ && nodes_.use_count() == 1;
  // A list already in time order (a trace read alone, the usual case) only
  // has its indexes renumbered, in place: no keys, no copy. The check stops
  // at the first entry out of order.
  // Spans' orders that cover the list tell it without reaching a message.
  const std::optional<bool> byRuns = own ? InTimeOrder(n, runs) : std::nullopt;
  bool inOrder = own && byRuns.value_or(true);
  for (size_t i = 1; inOrder && !byRuns && i < n; ++i)
    inOrder = TimeOf(*At(i - 1), byGmt) <= TimeOf(*At(i), byGmt);
  if (inOrder || n == 0) {
    for (size_t i = 0; i < n; ++i)
      (*nodes_)[i].index = static_cast<int64_t>(i) + 1;
    if (n == 0)
      nodes_ = nullptr;
  } else {
    // Sort compact (time, position) keys instead of chasing every message.
    // The sorted list's pages are taken on a thread of their own while the
    // order is merged: a fresh page costs its clearing at the first touch.
    Nodes sorted;
    std::vector<uint32_t> order;
    auto room = [&] {
      sorted.reserve(n);
      TouchPages(sorted.data(), n * sizeof(Node));
    };
    auto merge = [&] {
      order = MergeTimeRuns(n, std::move(runs), [&](size_t i) { return TimeOf(*At(i), byGmt); });
    };
    if (n >= kRoomApartFrom) {
      RunBeside({room}, merge);
    } else {
      room();
      merge();
    }
#ifndef NDEBUG
    for (size_t i = 1; i < n; ++i)
      assert(TimeOf(*At(order[i - 1]), byGmt) <= TimeOf(*At(order[i]), byGmt) &&
             "a span's time order was taken before its times changed");
#endif
    if (own) {
      // Gathered in order: the runs read as a few streams, where moving the
      // nodes along the permutation's cycles misses the cache at every step.
      Nodes& nodes = *nodes_;
      for (size_t i = 0; i < n; ++i) {
        sorted.push_back(std::move(nodes[order[i]]));
        sorted.back().index = static_cast<int64_t>(i) + 1;
      }
      order = {};
      nodes.swap(sorted);
    } else {
      for (size_t i = 0; i < n; ++i) {
        const size_t from = order[i];
        sorted.push_back({At(from), static_cast<int64_t>(i) + 1, KindAt(from)});
      }
      nodes_ = std::make_shared<Nodes>(std::move(sorted));
    }
  }
  picks_.reset();
  cursor_ = 0;
  indexIsPosition_ = true;
  indexRising_ = true;
  indexMapValid_ = false;
  indexMap_.clear();
  // The pick lists already hold every value of these messages: a sort adds
  // nothing to them.
}

} // namespace sorvane

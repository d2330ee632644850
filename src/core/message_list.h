// The ordered collection of messages: appended at the tail, walked with a
// cursor, looked up by position (1-based) and by message index, sorted by
// time. Derived lists (filters, views) share the messages and keep their
// indexes, so a message has the same index in every list made from one.
// A copy shares the source's entries until either list changes, and a list
// of some of them keeps only their positions, so that taking over or
// filtering a large list allocates little and touches no message twice.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/message.h"
#include "core/page_buffer.h"
#include "core/sort_library.h"
#include "core/time_order.h"

namespace sorvane {

struct PickLists;

class MessageComparator : public Comparator<MessagePtr> {
public:
  int64_t Compare(const MessagePtr& a, const MessagePtr& b) const override;
};

class MessageComparatorGMT : public Comparator<MessagePtr> {
public:
  int64_t Compare(const MessagePtr& a, const MessagePtr& b) const override;
};

class MessageList {
public:
  // `pickLists` receives the values of added messages; a list without one
  // feeds nothing.
  explicit MessageList(PickLists* pickLists = nullptr) : pickLists_(pickLists) {}
  MessageList(const MessageList&) = delete;
  MessageList& operator=(const MessageList&) = delete;

  // Appends with the new position as index and feeds the pick lists.
  void AddMessage(MessagePtr msg);
  void AddMessageWithIndex(MessagePtr msg, int64_t index);
  // Appends every entry of `later` in its order, each numbered as the next
  // position, as AddMessageWithIndex would, and leaves `later` empty; the
  // pick lists are not fed. A list of its own moves its entries over without
  // reading the messages.
  void TakeAllFrom(MessageList& later);
  // Room for `more` messages beyond the present ones, growing by half at least.
  void Reserve(size_t more);
  void ClearList();
  // Becomes a copy of `source` with the same indexes; the source's cursor ends unset.
  void CopyFromMessageList(MessageList* source);
  // Becomes a copy of `source` with the same indexes; the cursor is unset.
  void ShareFrom(const MessageList& source);
  // Becomes the entries of `source` at `positions` (0-based, each below the
  // source's count), in that order, with their indexes; the cursor is unset.
  void SelectFrom(const MessageList& source, std::vector<uint32_t> positions);

  MessagePtr GetCurrentMessage() const;
  int64_t GetIndexForCurrentMessage() const;
  MessagePtr GetMessageByIndex(int64_t index) const;
  int64_t GetMessageIndexN(int64_t position) const;
  MessagePtr GetMessageN(int64_t position) const;
  int64_t GetMessageNumByIndex(int64_t index) const;
  MessagePtr GetNextMessage();
  MessagePtr GetNextMessageAndIndex(int64_t& index);
  int64_t GetNumMessages() const {
    return static_cast<int64_t>(picks_ ? picks_->size() : nodes_ ? nodes_->size() : 0);
  }
  MessagePtr GetPreviousMessage();
  void RemoveCurrentMessage();
  void ResetSearchPosition() { cursor_ = 0; }
  // Stable sort by GMT time (the preference SortWithTimezone) or local time.
  void SortByTimestamp(bool byGmt);
  // The same sort, given the time orders of spans of the list taken before
  // (see MergeTimeRuns): only the entries between them are sorted.
  void SortByTimestamp(bool byGmt, std::vector<TimeRun> runs);
  // The entries' stable time order, as SortByTimestamp would place them.
  std::vector<TimeKey> TimeOrder(bool byGmt) const;

  // Direct read access for views and filter passes (0-based, below GetNumMessages()).
  const MessagePtr& At(size_t i) const { return NodeAt(i).message; }
  int64_t IndexAt(size_t i) const { return NodeAt(i).index; }
  // The message's class code (`msgType`), kept with the entry: a pass over
  // the list passes over kinds it does not handle without reading the message.
  int64_t KindAt(size_t i) const { return NodeAt(i).kind; }

private:
  struct Node {
    MessagePtr message;
    int64_t index : 56; // indexes stay far below 2^55
    int64_t kind : 8;
  };
  using Nodes = LargePageVector<Node>;
  // Lists hold fewer than 2^32 messages.
  using Picks = std::vector<uint32_t>;

  const Node& NodeAt(size_t i) const { return (*nodes_)[picks_ ? (*picks_)[i] : i]; }
  void Append(MessagePtr msg, int64_t index);
  // The entries as this list's own, copied first when they are shared or picked.
  Nodes& Own();
  void FeedPickLists(const Message& msg);
  const std::unordered_map<int64_t, int64_t>& IndexMap() const;

  PickLists* pickLists_ = nullptr;
  // The entries, shared with the lists copied from this one or this one from
  // (none while empty); a list that changes them makes its own first.
  std::shared_ptr<Nodes> nodes_;
  // When set, this list is the entries of `nodes_` at these positions.
  std::shared_ptr<const Picks> picks_;
  size_t cursor_ = 0; // position of the current node, 0 = unset
  // While every node's index equals its position, lookups by index need no
  // search; while indexes rise from node to node, a binary search finds them.
  bool indexIsPosition_ = true;
  bool indexRising_ = true;
  mutable bool indexMapValid_ = false;
  mutable std::unordered_map<int64_t, int64_t> indexMap_;
};

} // namespace sorvane

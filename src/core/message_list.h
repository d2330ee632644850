// The ordered collection of messages: appended at the tail, walked with a
// cursor, looked up by position (1-based) and by message index, sorted by
// time. Derived lists (filters, views) share the messages and keep their
// indexes, so a message has the same index in every list made from one.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/message.h"
#include "core/sort_library.h"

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
  void ClearList();
  // Becomes a copy of `source` with the same indexes; the source's cursor ends unset.
  void CopyFromMessageList(MessageList* source);

  MessagePtr GetCurrentMessage() const;
  int64_t GetIndexForCurrentMessage() const;
  MessagePtr GetMessageByIndex(int64_t index) const;
  int64_t GetMessageIndexN(int64_t position) const;
  MessagePtr GetMessageN(int64_t position) const;
  int64_t GetMessageNumByIndex(int64_t index) const;
  MessagePtr GetNextMessage();
  MessagePtr GetNextMessageAndIndex(int64_t& index);
  int64_t GetNumMessages() const { return static_cast<int64_t>(nodes_.size()); }
  MessagePtr GetPreviousMessage();
  void RemoveCurrentMessage();
  void ResetSearchPosition() { cursor_ = 0; }
  // Stable sort by GMT time (the preference SortWithTimezone) or local time.
  void SortByTimestamp(bool byGmt);

  // Direct read access for views and filter passes (0-based).
  const MessagePtr& At(size_t i) const { return nodes_[i].message; }
  int64_t IndexAt(size_t i) const { return nodes_[i].index; }

private:
  struct Node {
    MessagePtr message;
    int64_t index;
  };
  void Append(MessagePtr msg, int64_t index);
  void FeedPickLists(const Message& msg);
  const std::unordered_map<int64_t, int64_t>& IndexMap() const;

  PickLists* pickLists_ = nullptr;
  std::vector<Node> nodes_;
  size_t cursor_ = 0; // position of the current node, 0 = unset
  // While every node's index equals its position, lookups by index need no map.
  bool indexIsPosition_ = true;
  mutable bool indexMapValid_ = false;
  mutable std::unordered_map<int64_t, int64_t> indexMap_;
};

} // namespace sorvane

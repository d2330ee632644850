#include "core/message_list.h"

#include "core/pick_lists.h"

namespace sorvane {

namespace {

int64_t CompareTimes(int64_t a, int64_t b) {
  return a == b ? 0 : (b < a ? 1 : -1);
}

} // namespace

int64_t MessageComparator::Compare(const MessagePtr& a, const MessagePtr& b) const {
  return CompareTimes(a->GetEpochTimestamp(), b->GetEpochTimestamp());
}

int64_t MessageComparatorGMT::Compare(const MessagePtr& a, const MessagePtr& b) const {
  return CompareTimes(a->GetEpochTimestampGMT(), b->GetEpochTimestampGMT());
}

void MessageList::Append(MessagePtr msg, int64_t index) {
  const auto position = static_cast<int64_t>(nodes_.size()) + 1;
  if (index != position)
    indexIsPosition_ = false;
  nodes_.push_back({std::move(msg), index});
  if (indexMapValid_)
    indexMap_[index] = position;
}

void MessageList::AddMessage(MessagePtr msg) {
  if (!msg)
    return;
  const Message& m = *msg;
  Append(std::move(msg), static_cast<int64_t>(nodes_.size()) + 1);
  FeedPickLists(m);
}

void MessageList::AddMessageWithIndex(MessagePtr msg, int64_t index) {
  if (!msg)
    return;
  Append(std::move(msg), index);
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
  nodes_.clear();
  nodes_.shrink_to_fit();
  cursor_ = 0;
  indexIsPosition_ = true;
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
  nodes_.reserve(source->nodes_.size());
  for (const Node& n : source->nodes_)
    Append(n.message, n.index);
  source->cursor_ = 0;
}

MessagePtr MessageList::GetCurrentMessage() const {
  return cursor_ ? nodes_[cursor_ - 1].message : nullptr;
}

int64_t MessageList::GetIndexForCurrentMessage() const {
  return cursor_ ? nodes_[cursor_ - 1].index : 0;
}

const std::unordered_map<int64_t, int64_t>& MessageList::IndexMap() const {
  if (!indexMapValid_) {
    indexMap_.clear();
    indexMap_.reserve(nodes_.size());
    // Later nodes win when two carry the same index.
    for (size_t i = 0; i < nodes_.size(); ++i)
      indexMap_[nodes_[i].index] = static_cast<int64_t>(i) + 1;
    indexMapValid_ = true;
  }
  return indexMap_;
}

int64_t MessageList::GetMessageNumByIndex(int64_t index) const {
  if (index < 1)
    return 0;
  if (indexIsPosition_)
    return index <= GetNumMessages() ? index : 0;
  const auto& map = IndexMap();
  auto it = map.find(index);
  return it == map.end() ? 0 : it->second;
}

MessagePtr MessageList::GetMessageByIndex(int64_t index) const {
  const int64_t position = GetMessageNumByIndex(index);
  return position >= 1 ? nodes_[position - 1].message : nullptr;
}

int64_t MessageList::GetMessageIndexN(int64_t position) const {
  if (position < 1 || position > GetNumMessages())
    return 0;
  return nodes_[position - 1].index;
}

MessagePtr MessageList::GetMessageN(int64_t position) const {
  if (position < 1 || position > GetNumMessages())
    return nullptr;
  return nodes_[position - 1].message;
}

MessagePtr MessageList::GetNextMessage() {
  int64_t ignored;
  return GetNextMessageAndIndex(ignored);
}

MessagePtr MessageList::GetNextMessageAndIndex(int64_t& index) {
  cursor_ = cursor_ < nodes_.size() ? cursor_ + 1 : 0;
  if (!cursor_) {
    index = 0;
    return nullptr;
  }
  index = nodes_[cursor_ - 1].index;
  return nodes_[cursor_ - 1].message;
}

MessagePtr MessageList::GetPreviousMessage() {
  if (!cursor_)
    cursor_ = nodes_.size();
  else
    --cursor_;
  return cursor_ ? nodes_[cursor_ - 1].message : nullptr;
}

void MessageList::RemoveCurrentMessage() {
  if (!cursor_)
    return;
  if (nodes_.size() == 1) {
    ClearList();
    return;
  }
  const size_t removed = cursor_ - 1;
  nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(removed));
  // Positions after the removed node moved down by one.
  if (removed < nodes_.size())
    indexIsPosition_ = false;
  indexMapValid_ = false;
  indexMap_.clear();
  cursor_ = removed; // the previous node, or unset when the head was removed
}

void MessageList::SortByTimestamp(bool byGmt) {
  // Sort compact (time, position) keys instead of chasing every message.
  struct Key {
    int64_t time;
    uint32_t position;
  };
  std::vector<Key> keys;
  keys.reserve(nodes_.size());
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Message& m = *nodes_[i].message;
    keys.push_back(
        {byGmt ? m.GetEpochTimestampGMT() : m.GetEpochTimestamp(), static_cast<uint32_t>(i)});
  }
  SortLibrary::StableSort(keys,
                          [](const Key& a, const Key& b) { return CompareTimes(a.time, b.time); });
  std::vector<Node> sorted;
  sorted.reserve(nodes_.size());
  for (size_t i = 0; i < keys.size(); ++i)
    sorted.push_back({std::move(nodes_[keys[i].position].message), static_cast<int64_t>(i) + 1});
  nodes_ = std::move(sorted);
  cursor_ = 0;
  indexIsPosition_ = true;
  indexMapValid_ = false;
  indexMap_.clear();
  // The pick lists already hold every value of these messages: a sort adds
  // nothing to them.
}

} // namespace sorvane

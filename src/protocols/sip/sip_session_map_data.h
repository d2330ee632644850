// The SIP session store: links between Session-ID identifiers and Call-IDs
// collected while a load runs, and the session groups made from them after
// the load.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/text.h"
#include "protocols/sip/unique_text_list.h"

namespace sorvane {

// Text-keyed nodes (letter case ignored) kept in the order first stored, so
// that walking the keys gives the same order on every run.
template <class Node> class OrderedTextMap {
public:
  OrderedTextMap() = default;
  OrderedTextMap(const OrderedTextMap&) = delete;
  OrderedTextMap& operator=(const OrderedTextMap&) = delete;
  // Moving keeps the nodes where they are, so the index stays valid.
  OrderedTextMap(OrderedTextMap&&) noexcept = default;
  OrderedTextMap& operator=(OrderedTextMap&&) noexcept = default;

  const Node* Find(std::string_view key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &nodes_[it->second];
  }
  bool HasKey(std::string_view key) const { return index_.find(key) != index_.end(); }
  // The node stored under `key`, made with that key when absent.
  Node& Obtain(std::string_view key) {
    const auto it = index_.find(key);
    if (it != index_.end())
      return nodes_[it->second];
    Node& node = nodes_.emplace_back();
    node.Key().assign(key);
    index_.emplace(std::string_view(node.Key()), nodes_.size() - 1);
    return node;
  }
  const std::deque<Node>& Nodes() const { return nodes_; }
  // Adds the nodes of `later` as obtaining each of its keys in its order and
  // adding the texts of its list (`Node::*list`) in their order would.
  template <class List> void MergeFrom(OrderedTextMap&& later, List Node::*list) {
    if (nodes_.empty()) {
      *this = std::move(later);
    } else {
      for (Node& node : later.nodes_) {
        List& into = Obtain(node.Key()).*list;
        for (const std::string& text : node.*list)
          into.Add(text);
      }
    }
    later.Clear();
  }
  size_t Count() const { return nodes_.size(); }
  void Clear() {
    index_.clear();
    nodes_.clear();
  }

private:
  std::deque<Node> nodes_; // stable addresses: the index views their keys
  std::unordered_map<std::string_view, size_t, NoCaseHash, NoCaseEqual> index_;
};

struct SessionIdToSessionIDNode {
  std::string uuid;
  UniqueTextList relatedSessionIds;
  std::string& Key() { return uuid; }
};

struct SessionIdToCallIDNode {
  std::string uuid;
  UniqueTextList relatedCallIds;
  std::string& Key() { return uuid; }
};

struct CallIdToSessionIdNode {
  std::string callId;
  UniqueTextList relatedSessionIds;
  std::string& Key() { return callId; }
};

struct CallIdToCallIdNode {
  std::string callId;
  UniqueTextList relatedCallIds;
  std::string& Key() { return callId; }
};

// One session group.
struct SessionData {
  UniqueTextList callIds;
  UniqueTextList sessionIds;
};
using SessionDataPtr = std::shared_ptr<SessionData>;
using SessionDataMap = std::unordered_map<std::string, SessionDataPtr, NoCaseHash, NoCaseEqual>;

class SipSessionMapData {
public:
  SipSessionMapData() = default;
  SipSessionMapData(const SipSessionMapData&) = delete;
  SipSessionMapData& operator=(const SipSessionMapData&) = delete;
  SipSessionMapData(SipSessionMapData&&) noexcept = default;
  SipSessionMapData& operator=(SipSessionMapData&&) noexcept = default;

  // Empties the four link maps; the groups of the last correlation stay.
  void Clear();
  // Links two Call-IDs both ways (a remote-call-control body naming a call).
  void AddSessionData(std::string_view callIdA, std::string_view callIdB);
  // Records one Session-ID header: each usable identifier with the Call-ID,
  // and the two identifiers with each other when both are usable.
  void AddSessionData(std::string_view sessionIdLocal, std::string_view sessionIdRemote,
                      std::string_view callId);
  // Adds the links of `later`, as recording its messages' identifiers here
  // in its order would; `later` is left empty.
  void MergeFrom(SipSessionMapData&& later);
  // Rebuilds the session groups from the current links.
  void CorrelateSessionData();
  // Adds `sessionId` and every identifier reachable from it, depth first in
  // pre-order, to the group's identifiers.
  void FindSessionRelationships(SessionData& sessionData, std::string_view sessionId) const;

  // Not empty and not the all-zero identifier.
  static bool IsUsableSessionId(std::string_view id);

  // The group of a Call-ID after the last correlation, or null.
  const SessionData* FindSessionDataForCallId(std::string_view callId) const;

  // Link maps.
  OrderedTextMap<SessionIdToSessionIDNode> sessionIdToSessionIdMap;
  OrderedTextMap<SessionIdToCallIDNode> sessionIdToCallIdMap;
  OrderedTextMap<CallIdToSessionIdNode> callIdToSessionIdMap;
  OrderedTextMap<CallIdToCallIdNode> callIdToCallIdMap;
  // Result maps, replaced by each correlation.
  SessionDataMap sessionIdSessionDataMap;
  SessionDataMap callIdSessionDataMap;

private:
  // The Session-ID header recorded last: the messages of a dialog repeat
  // it. It counts only while the links hold something (maps moved from are
  // empty).
  std::string lastLocal_;
  std::string lastRemote_;
  std::string lastCallId_;
  bool lastValid_ = false;
};

} // namespace sorvane

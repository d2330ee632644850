#include "protocols/sip/sip_session_map_data.h"

#include <utility>
#include <vector>

namespace sorvane {

namespace {

constexpr std::string_view kZeroSessionId = "00000000000000000000000000000000";

} // namespace

bool SipSessionMapData::IsUsableSessionId(std::string_view id) {
  return !id.empty() && id != kZeroSessionId;
}

void SipSessionMapData::Clear() {
  SessionIdToSessionIDMap.Clear();
  SessionIdToCallIdMap.Clear();
  CallIdToSessionIdMap.Clear();
  CallIdToCallIdMap.Clear();
  lastValid_ = false;
}

void SipSessionMapData::AddSessionData(std::string_view callIdA, std::string_view callIdB) {
  if (callIdA.empty() || callIdB.empty())
    return;
  CallIdToCallIdMap.Obtain(callIdA).RelatedCallIds.Add(callIdB);
  CallIdToCallIdMap.Obtain(callIdB).RelatedCallIds.Add(callIdA);
}

void SipSessionMapData::AddSessionData(std::string_view sessionIdLocal,
                                       std::string_view sessionIdRemote, std::string_view callId) {
  if (lastValid_ && SessionIdToCallIdMap.Count() != 0 && sessionIdLocal == lastLocal_ &&
      sessionIdRemote == lastRemote_ && callId == lastCallId_)
    return; // recorded already
  const bool localUsable = IsUsableSessionId(sessionIdLocal);
  const bool remoteUsable = IsUsableSessionId(sessionIdRemote);
  // A message without a Call-ID still makes its identifiers known, but the
  // empty text is never linked as a Call-ID.
  auto link = [&](std::string_view sessionId) {
    SessionIdToCallIDNode& node = SessionIdToCallIdMap.Obtain(sessionId);
    if (callId.empty())
      return;
    node.RelatedCallIds.Add(callId);
    CallIdToSessionIdMap.Obtain(callId).RelatedSessionIds.Add(sessionId);
  };
  if (localUsable)
    link(sessionIdLocal);
  if (remoteUsable)
    link(sessionIdRemote);
  if (localUsable && remoteUsable) {
    SessionIdToSessionIDMap.Obtain(sessionIdLocal).RelatedSessionIDs.Add(sessionIdRemote);
    SessionIdToSessionIDMap.Obtain(sessionIdRemote).RelatedSessionIDs.Add(sessionIdLocal);
  }
  lastLocal_.assign(sessionIdLocal);
  lastRemote_.assign(sessionIdRemote);
  lastCallId_.assign(callId);
  lastValid_ = true;
}

void SipSessionMapData::MergeFrom(SipSessionMapData&& later) {
  SessionIdToSessionIDMap.MergeFrom(std::move(later.SessionIdToSessionIDMap),
                                    &SessionIdToSessionIDNode::RelatedSessionIDs);
  SessionIdToCallIdMap.MergeFrom(std::move(later.SessionIdToCallIdMap),
                                 &SessionIdToCallIDNode::RelatedCallIds);
  CallIdToSessionIdMap.MergeFrom(std::move(later.CallIdToSessionIdMap),
                                 &CallIdToSessionIdNode::RelatedSessionIds);
  CallIdToCallIdMap.MergeFrom(std::move(later.CallIdToCallIdMap),
                              &CallIdToCallIdNode::RelatedCallIds);
  later.lastValid_ = false;
  lastValid_ = false;
}

void SipSessionMapData::FindSessionRelationships(SessionData& sessionData,
                                                 std::string_view sessionId) const {
  // An explicit stack in place of recursion: a long chain of linked
  // identifiers must not exhaust the call stack.
  struct Frame {
    const UniqueTextList* related;
    size_t next;
  };
  std::vector<Frame> stack;
  auto enter = [&](std::string_view id) {
    sessionData.SessionIds.Add(id);
    if (const SessionIdToSessionIDNode* node = SessionIdToSessionIDMap.Find(id))
      stack.push_back({&node->RelatedSessionIDs, 0});
  };
  enter(sessionId);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.related->Count()) {
      stack.pop_back();
      continue;
    }
    const std::string& r = (*top.related)[top.next++];
    if (!sessionData.SessionIds.Contains(r))
      enter(r); // may grow `stack`: `top` is stale after
  }
}

void SipSessionMapData::CorrelateSessionData() {
  SessionIdSessionDataMap = SessionDataMap();
  CallIdSessionDataMap = SessionDataMap();

  for (const SessionIdToSessionIDNode& node : SessionIdToSessionIDMap.Nodes()) {
    if (SessionIdSessionDataMap.find(node.UUID) != SessionIdSessionDataMap.end())
      continue;
    auto group = std::make_shared<SessionData>();
    FindSessionRelationships(*group, node.UUID);
    for (const std::string& u : group->SessionIds) {
      SessionIdSessionDataMap.insert_or_assign(u, group);
      const SessionIdToCallIDNode* calls = SessionIdToCallIdMap.Find(u);
      if (!calls)
        continue;
      for (const std::string& c : calls->RelatedCallIds) {
        group->CallIds.Add(c);
        CallIdSessionDataMap.insert_or_assign(c, group);
      }
    }
  }

  // Call-IDs still without a group get the group of their identifier alone;
  // the Call-IDs of one identifier share that group.
  for (const SessionIdToCallIDNode& node : SessionIdToCallIdMap.Nodes()) {
    SessionDataPtr group;
    for (const std::string& c : node.RelatedCallIds) {
      if (CallIdSessionDataMap.find(c) != CallIdSessionDataMap.end())
        continue;
      if (!group) {
        group = std::make_shared<SessionData>();
        group->SessionIds.Add(node.UUID);
        group->CallIds = node.RelatedCallIds;
      }
      CallIdSessionDataMap.emplace(c, group);
    }
  }
}

const SessionData* SipSessionMapData::FindSessionDataForCallId(std::string_view callId) const {
  const auto it = CallIdSessionDataMap.find(callId);
  return it == CallIdSessionDataMap.end() ? nullptr : it->second.get();
}

} // namespace sorvane

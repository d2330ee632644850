/*
 * Records which session identifiers and Call-IDs occur together and derives from those links the
 * groups that belong to one session. The AddSessionData overloads fill the link maps message by
 * message, and MergeFrom joins the maps of two instances. CorrelateSessionData then walks the
 * links into shared SessionData groups, which FindSessionDataForCallId looks up. Recording,
 * merging or clearing leaves the groups as they were, so correlation has to run again before
 * lookups reflect the change.
 */
#include "protocols/sip/sip_session_map_data.h"

#include <utility>
#include <vector>

namespace sorvane {

namespace {

constexpr std::string_view kZeroSessionId = "00000000000000000000000000000000";

} // namespace

// An identifier refused here is never linked; otherwise every session carrying the same
// placeholder would be joined into one group.
bool SipSessionMapData::IsUsableSessionId(std::string_view id) {
  return !id.empty() && id != kZeroSessionId;
}

void SipSessionMapData::Clear() {
  sessionIdToSessionIdMap.Clear();
  sessionIdToCallIdMap.Clear();
  callIdToSessionIdMap.Clear();
  callIdToCallIdMap.Clear();
  lastValid_ = false;
}

void SipSessionMapData::AddSessionData(std::string_view callIdA, std::string_view callIdB) {
  if (callIdA.empty() || callIdB.empty())
    return;
  // Stored in both directions, so either Call-ID leads to the other.
  callIdToCallIdMap.Obtain(callIdA).relatedCallIds.Add(callIdB);
  callIdToCallIdMap.Obtain(callIdB).relatedCallIds.Add(callIdA);
}

void SipSessionMapData::AddSessionData(std::string_view sessionIdLocal,
                                       std::string_view sessionIdRemote, std::string_view callId) {
  // Consecutive messages often repeat the same triple, and this spares them the map work. An empty
  // map disables the shortcut, since nothing can have been recorded in it.
  if (lastValid_ && sessionIdToCallIdMap.Count() != 0 && sessionIdLocal == lastLocal_ &&
      sessionIdRemote == lastRemote_ && callId == lastCallId_)
    return; // recorded already
  const bool localUsable = IsUsableSessionId(sessionIdLocal);
  const bool remoteUsable = IsUsableSessionId(sessionIdRemote);
  // A message without a Call-ID still makes its identifiers known, but the
  // empty text is never linked as a Call-ID.
  auto link = [&](std::string_view sessionId) {
    SessionIdToCallIDNode& node = sessionIdToCallIdMap.Obtain(sessionId);
    if (callId.empty())
      return;
    node.relatedCallIds.Add(callId);
    callIdToSessionIdMap.Obtain(callId).relatedSessionIds.Add(sessionId);
  };
  if (localUsable)
    link(sessionIdLocal);
  if (remoteUsable)
    link(sessionIdRemote);
  if (localUsable && remoteUsable) {
    // The walk in FindSessionRelationships follows links one way only, so both directions are
    // needed for it to reach the same group from whichever member it starts.
    sessionIdToSessionIdMap.Obtain(sessionIdLocal).relatedSessionIds.Add(sessionIdRemote);
    sessionIdToSessionIdMap.Obtain(sessionIdRemote).relatedSessionIds.Add(sessionIdLocal);
  }
  lastLocal_.assign(sessionIdLocal);
  lastRemote_.assign(sessionIdRemote);
  lastCallId_.assign(callId);
  lastValid_ = true;
}

void SipSessionMapData::MergeFrom(SipSessionMapData&& later) {
  sessionIdToSessionIdMap.MergeFrom(std::move(later.sessionIdToSessionIdMap),
                                    &SessionIdToSessionIDNode::relatedSessionIds);
  sessionIdToCallIdMap.MergeFrom(std::move(later.sessionIdToCallIdMap),
                                 &SessionIdToCallIDNode::relatedCallIds);
  callIdToSessionIdMap.MergeFrom(std::move(later.callIdToSessionIdMap),
                                 &CallIdToSessionIdNode::relatedSessionIds);
  callIdToCallIdMap.MergeFrom(std::move(later.callIdToCallIdMap),
                              &CallIdToCallIdNode::relatedCallIds);
  // The remembered triple describes maps that have just been moved out, so a repeat must be
  // recorded afresh.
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
  // Adding the identifier before its links are followed is what ends the walk on cycles. With
  // links A-B and B-C, starting at A enters B, skips A, enters C and yields A, B, C. An identifier
  // without links yields just itself.
  auto enter = [&](std::string_view id) {
    sessionData.sessionIds.Add(id);
    if (const SessionIdToSessionIDNode* node = sessionIdToSessionIdMap.Find(id))
      stack.push_back({&node->relatedSessionIds, 0});
  };
  enter(sessionId);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.related->Count()) {
      stack.pop_back();
      continue;
    }
    // The reference points into the map's list, not into the stack, so it survives the stack
    // growing.
    const std::string& r = (*top.related)[top.next++];
    if (!sessionData.sessionIds.Contains(r))
      enter(r); // may grow `stack`: `top` is stale after
  }
}

void SipSessionMapData::CorrelateSessionData() {
  sessionIdSessionDataMap = SessionDataMap();
  callIdSessionDataMap = SessionDataMap();

  for (const SessionIdToSessionIDNode& node : sessionIdToSessionIdMap.Nodes()) {
    // Already reached from an earlier node, whose group is complete because links are symmetric.
    if (sessionIdSessionDataMap.find(node.uuid) != sessionIdSessionDataMap.end())
      continue;
    auto group = std::make_shared<SessionData>();
    FindSessionRelationships(*group, node.uuid);
    for (const std::string& u : group->sessionIds) {
      sessionIdSessionDataMap.insert_or_assign(u, group);
      const SessionIdToCallIDNode* calls = sessionIdToCallIdMap.Find(u);
      if (!calls)
        continue;
      for (const std::string& c : calls->relatedCallIds) {
        group->callIds.Add(c);
        // A Call-ID seen under several groups ends up with the one assigned last.
        callIdSessionDataMap.insert_or_assign(c, group);
      }
    }
  }

  // Call-IDs still without a group get the group of their identifier alone;
  // the Call-IDs of one identifier share that group.
  for (const SessionIdToCallIDNode& node : sessionIdToCallIdMap.Nodes()) {
    SessionDataPtr group;
    for (const std::string& c : node.relatedCallIds) {
      // Groups from the first pass take precedence. If an identifier has calls c1 and c2 and c1 is
      // already placed, only c2 is mapped to the new group, though that group lists both.
      if (callIdSessionDataMap.find(c) != callIdSessionDataMap.end())
        continue;
      if (!group) {
        group = std::make_shared<SessionData>();
        group->sessionIds.Add(node.uuid);
        group->callIds = node.relatedCallIds;
      }
      callIdSessionDataMap.emplace(c, group);
    }
  }
}

// Gives null for a Call-ID without a group. The group is owned by the map, so don't keep the
// pointer across another CorrelateSessionData.
const SessionData* SipSessionMapData::FindSessionDataForCallId(std::string_view callId) const {
  const auto it = callIdSessionDataMap.find(callId);
  return it == callIdSessionDataMap.end() ? nullptr : it->second.get();
}

} // namespace sorvane

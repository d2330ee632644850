/*
 * Turns a command name and a selected row into a change of the filter state. Run looks the name up
 * in a fixed table, then checks the row, the message and its kind in that order; a failed check
 * returns the table's text for it before the state is touched. What passes goes to a branch that
 * reads its value from the message and hands it to the state as a criterion to toggle. The plain
 * SIP session command goes through the session map instead.
 */
#include "views/main/filter_commands.h"

#include <array>

#include "core/debug_log.h"
#include "core/message_list.h"
#include "filter/filter_state.h"
#include "protocols/q931/h245_message.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/skinny_message.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr std::string_view kSessionNoRow =
    "Select a SIP message from list before filtering by SIP Session";
constexpr std::string_view kSessionType = "Can only filter SIP Messages by SIP Session";
constexpr std::string_view kSessionNoMessage = "tempMessage = Nil in FilterByCurentSipSession";

// Run compares these names with literals, so a name changed here must change in its branch too: a
// row without a branch runs through to kDone and toggles nothing. The "BySip" prefix also counts,
// since Run demands a SIP message for each name that starts with it.
constexpr auto kCommands = std::to_array<FilterCommand>({
    {"ByProtocol", "", "Select a message from list before filtering by Protocol.",
     "Can only filter Q.931/H.225 Messages by Gateway Protocol. To see only SCCP or Q.931/H.225 "
     "Messages use the checkboxes below. ",
     "tempQ931Message = Nil in FilterByCurrentProtocol"},
    {"ByDirection", "", "Select a message from list before filtering by Direction", "",
     "tempMessage = Nil in FilterByCurrentDirection"},
    {"ByIPAddress", "", "Select a message from list before filtering by IP Address.", "",
     "tempMessage = Nil in FilterByCurrentIPAddress"},
    {"ByMessageType", "", "Select a message from list before filtering by Message Type", "",
     "tempMessage = Nil in FilterByCurentMessageType"},
    {"ByNodeId", "", "Select a message from list before filtering by Node ID.", "",
     "tempMessage = Nil in FilterByCurrentNodeId"},
    {"ByCorrelationTag", "", "Select a message from list before filtering", "",
     "tempMessage = Nil in FilterByCurrentCorrelationTag"},
    {"ByCallRef", "ByCallref", "Select a message from list before filtering by Call Reference.",
     "Can only filter Q.931/H.225/H245 Messages by Call Reference",
     "tempQ931Message = Nil in FilterByCurrentCallRef"},
    {"ByTCPHandle", "", "Select an SCCP message from list before filtering by TCP Handle",
     "Can only filter SCCP Messages by TCP Handle", "tempMessage = Nil in FilterByCurentTCPHandle"},
    {"BySipCallId", "", "Select a SIP message from list before filtering by SIP Call Id",
     "Can only filter SIP Messages by SIP Call ID", "tempMessage = Nil in FilterByCurentSipCallId"},
    {"BySipSession", "", kSessionNoRow, kSessionType, kSessionNoMessage},
    {"BySipSessionIdLocal", "", kSessionNoRow, kSessionType, kSessionNoMessage},
    {"BySipSessionIdRemote", "", kSessionNoRow, kSessionType, kSessionNoMessage},
    {"BySipFromTag", "", "Select a SIP message from list before filtering by SIP From Tag",
     "Can only filter SIP Messages by SIP From Tag",
     "tempMessage = Nil in FilterByCurentSipFromTag"},
});

using C = FilterState::Criterion;
using Result = FilterCommands::Result;
using Outcome = FilterCommands::Outcome;

Result Refused(const FilterCommand& c) {
  return {Outcome::kTypeRefused, std::string(c.typeText)};
}

} // namespace

std::span<const FilterCommand> FilterCommands::Table() {
  return kCommands;
}

const FilterCommand* FilterCommands::Find(std::string_view name) {
  // The test for an empty otherName keeps an empty `name` from matching the first row that has no
  // second name.
  for (const FilterCommand& c : kCommands)
    if (c.name == name || (!c.otherName.empty() && c.otherName == name))
      return &c;
  return nullptr;
}

FilterCommands::Result FilterCommands::Run(std::string_view name, FilterState& state,
                                           const MessageList* shown, int64_t selectedRow,
                                           const SipSessionMapData* sessions, DebugLog* log) {
  const FilterCommand* c = Find(name);
  if (!c)
    return {};
  // Tested before the lookup, because -1 would otherwise become message number 0.
  if (selectedRow < 0)
    return {Outcome::kNoRow, std::string(c->noRowText)};
  // Rows count from 0 and GetMessageN from 1, so row 4 asks for message 5. A null list ends in the
  // same kNoMessage result as a missing message.
  const MessagePtr msg = shown ? shown->GetMessageN(selectedRow + 1) : nullptr;
  if (!msg) {
    DebugMsgBox(log, c->noMessageText);
    return {Outcome::kNoMessage, std::string(c->noMessageText)};
  }
  Message& m = *msg;
  // Taken from the table and not from the argument, so that "ByCallref" arrives at the "ByCallRef"
  // branch.
  const std::string_view which = c->name;
  const auto* sip = m.GetMsgType() == kMsgTypeSIP ? dynamic_cast<const SIPMessage*>(&m) : nullptr;
  const bool sipCommand = which.starts_with("BySip");
  // One refusal for the whole SIP group, which is why the SIP branches below use `sip` without
  // testing it.
  if (sipCommand && !sip)
    return Refused(*c);

  if (which == "ByProtocol") {
    const auto* q931 = dynamic_cast<const Q931Message*>(&m);
    if (m.GetMsgType() != kMsgTypeQ931 || !q931)
      return Refused(*c);
    state.ToggleCriterion({C::kProtocol, q931->GetProtocol()});
  } else if (which == "ByDirection") {
    state.ToggleCriterion({C::kDirection, m.GetDirectionText()});
  } else if (which == "ByIPAddress") {
    state.ToggleCriterion({C::kIPAddress, m.GetIPAddress()});
  } else if (which == "ByMessageType") {
    state.ToggleCriterion({C::kMessageType, m.GetMsgName()});
  } else if (which == "ByNodeId") {
    state.ToggleCriterion({C::kNodeId, m.GetNodeId()});
  } else if (which == "ByCorrelationTag") {
    state.ToggleCriterion({C::kCorrelationTag, m.GetCorrelationTag()});
  } else if (which == "ByCallRef") {
    int64_t ref = 0;
    // The type code and the class must both fit, for either kind. A message that is neither Q.931
    // nor H.245 is refused before `ref` is used, so its initial 0 never reaches the filter.
    if (const auto* q931 = dynamic_cast<const Q931Message*>(&m);
        q931 && m.GetMsgType() == kMsgTypeQ931)
      ref = q931->GetCallRefValueNoMSB();
    else if (const auto* h245 = dynamic_cast<const H245Message*>(&m);
             h245 && m.GetMsgType() == kMsgTypeH245)
      ref = h245->GetCallRefValueNoMSB();
    else
      return Refused(*c);
    // The call reference is compared as a number, so it goes in the third member and the text
    // stays empty.
    state.ToggleCriterion({C::kCallRef, {}, ref});
  } else if (which == "ByTCPHandle") {
    const auto* sccp = dynamic_cast<const SkinnyMessage*>(&m);
    if (m.GetMsgType() != kMsgTypeSCCP || !sccp)
      return Refused(*c);
    // The handle goes together with its node in one call, just as the main window's address maps
    // look a connection up by node and handle.
    const FilterState::CriterionValue both[] = {{C::kTCPHandle, sccp->GetTcpHandle()},
                                                {C::kNodeId, m.GetNodeId()}};
    state.ToggleCriteria(both);
  } else if (which == "BySipCallId") {
    state.ToggleCriterion({C::kSipCallId, sip->GetCallId()});
  } else if (which == "BySipSession") {
    // The session is found from the message's Call-ID. When that fails the outcome is
    // kUnknownSession with no text, so the caller has only the outcome to go by.
    if (!state.FilterBySipSession(sip->GetCallId(), sessions, log))
      return {Outcome::kUnknownSession, {}};
  } else if (which == "BySipSessionIdLocal") {
    state.ToggleCriterion({C::kSipSessionId, sip->GetSessionIdLocal()});
  } else if (which == "BySipSessionIdRemote") {
    state.ToggleCriterion({C::kSipSessionId, sip->GetSessionIdRemote()});
  } else if (which == "BySipFromTag") {
    state.ToggleCriterion({C::kSipFromTag, sip->GetDeviceTag()});
  }
  return {Outcome::kDone, {}};
}

} // namespace sorvane

/*
 * Takes over a newly loaded message list and derives from it what the window shows. Addresses and
 * device names learnt from SCCP messages fill the gaps in other messages of the same connection,
 * and H.245 messages get the call reference and address of the H.225 message that announced their
 * transport. From the full list comes an unfiltered list, which the call popup narrows, and from
 * that the shown list, through the filter pass if one is set. The learning must run before the
 * filling, and both before the lists are built.
 */
#include "views/main/main_window_controller.h"

#include "app/app.h"
#include "core/ip_addr_description_map.h"
#include "core/text.h"
#include "protocols/message_cast.h"
#include "protocols/q931/h245_message.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/skinny_message.h"
#include "views/main/message_row_cells.h"

namespace sorvane {

namespace {

// These two must equal the texts the maps give for an unknown connection; otherwise
// UpdateMessageIPAddresses would write such a text into messages as if it were a learnt value.
constexpr std::string_view kIpNotFound = "not found";
constexpr std::string_view kUnknownDeviceName = "Unknown Device Name";

// The Q.931 message types that clear a call; FindAbnormalDisconnectCallRefs counts an abnormal
// cause only in these.
constexpr int64_t kDisconnect = 0x45;
constexpr int64_t kRelease = 0x4D;
constexpr int64_t kReleaseComplete = 0x5A;

// The static_cast has no check of its own. It holds because both callers pass only messages whose
// kind is kMsgTypeQ931.
const Q931Message* AbnormalQ931(const Message& m) {
  return MessageRowCells::IsAbnormalCause(m) ? static_cast<const Q931Message*>(&m) : nullptr;
}

} // namespace

MainWindowController::MainWindowController(App& app, IpAddrDescriptionMap& aliases)
    : app_(app), deviceAliasList(aliases) {}

void MainWindowController::SetNewMessageList(std::shared_ptr<MessageList> list,
                                             const ContainsMessageType* found) {
  // The old list is emptied only when it is a different object, so handing in the current list
  // again keeps its messages.
  if (allMessagesMsgList && allMessagesMsgList != list) {
    allMessagesMsgList->ClearList();
    allMessagesMsgList.reset();
  }
  allMessagesMsgList = std::move(list);
  if (found)
    UpdateProtocolCheckboxes(*found);
  FindSCCPIPAddresses();
  UpdateMessageIPAddresses();
  SetUnfilteredMsgList();
  // Stands in until FilterList sets the shown list. It also makes both pointers the same object,
  // which SetUnfilteredMsgList tests before it clears anything.
  windowMsgList = unfilteredMsgList;
  FilterList();
  const int64_t count = allMessagesMsgList ? allMessagesMsgList->GetNumMessages() : 0;
  messagesProcessedText_ = "Msgs Processed: " + std::to_string(count);
  if (view_)
    view_->SetMessagesProcessedText(messagesProcessedText_);
}

void MainWindowController::UpdateProtocolCheckboxes(const ContainsMessageType& found) {
  // The order is that of the indexes in switches_. A load with only SIP messages leaves index 4
  // enabled and ticked and the other five off.
  const bool flags[kProtocolCheckboxCount] = {
      found.containsSkinnyMessage, found.containsQ931Message, found.containsMGCPBHMessage,
      found.containsMGCPMessage,   found.containsSIPMessage,  found.containsH245Message,
  };
  for (int i = 0; i < kProtocolCheckboxCount; ++i)
    switches_[i].enabled = flags[i];
  for (int i = 0; i < kProtocolCheckboxCount; ++i)
    switches_[i].ticked = flags[i];
  if (view_)
    view_->ProtocolCheckboxesChanged();
}

void MainWindowController::SetUnfilteredMsgList() {
  if (!allMessagesMsgList)
    return;
  if (unfilteredMsgList) {
    // The shown list may be this very object; it is replaced by the pass that follows.
    if (unfilteredMsgList != windowMsgList)
      unfilteredMsgList->ClearList();
    unfilteredMsgList.reset();
  }
  switch (callListPopupRow_) {
  case kAllCalls:
    abnormalCallRefs.Clear();
    unfilteredMsgList = std::make_shared<MessageList>();
    unfilteredMsgList->CopyFromMessageList(allMessagesMsgList.get());
    break;
  case kAbnormalDisconnectCalls:
    BuildAbnormalView(&FindAbnormalDisconnectCallRefs);
    break;
  case kAnyAbnormalCauseCalls:
    BuildAbnormalView(&FindAbnormalCallRefs);
    break;
  // Any other popup row leaves unfilteredMsgList null, and FilterList without a filter pass then
  // keeps the shown list as it is.
  default:
    break;
  }
}

// Works in two passes, because the message with the abnormal cause may come late in its call. If
// one call has messages at positions 2, 5 and 9 and only 9 is abnormal, the first pass marks the
// call and the second collects all three. Messages other than Q.931 are left out.
void MainWindowController::BuildAbnormalView(void (*mark)(MessageList&, CallRefArray&)) {
  abnormalCallRefs.Clear();
  unfilteredMsgList = std::make_shared<MessageList>();
  mark(*allMessagesMsgList, abnormalCallRefs);
  const MessageList& all = *allMessagesMsgList;
  std::vector<uint32_t> calls;
  for (size_t i = 0, n = static_cast<size_t>(all.GetNumMessages()); i < n; ++i) {
    if (all.KindAt(i) != kMsgTypeQ931)
      continue;
    const Q931Message* q931 = MessageCast<Q931Message>(*all.At(i));
    if (q931 && abnormalCallRefs.GetCallRef(q931->GetCallRefValueNoMSB()))
      calls.push_back(static_cast<uint32_t>(i));
  }
  unfilteredMsgList->SelectFrom(all, std::move(calls));
}

// Marks a call for an abnormal cause in a Q.931 message of whatever type, so it finds at least the
// calls that FindAbnormalDisconnectCallRefs finds.
void MainWindowController::FindAbnormalCallRefs(MessageList& list, CallRefArray& marks) {
  for (size_t i = 0, n = static_cast<size_t>(list.GetNumMessages()); i < n; ++i) {
    if (list.KindAt(i) != kMsgTypeQ931)
      continue;
    if (const Q931Message* q931 = AbnormalQ931(*list.At(i)))
      marks.SetCallRef(q931->GetCallRefValueNoMSB());
  }
}

void MainWindowController::FindAbnormalDisconnectCallRefs(MessageList& list, CallRefArray& marks) {
  for (size_t i = 0, n = static_cast<size_t>(list.GetNumMessages()); i < n; ++i) {
    if (list.KindAt(i) != kMsgTypeQ931)
      continue;
    const Q931Message* q931 = AbnormalQ931(*list.At(i));
    if (!q931)
      continue;
    const int64_t type = q931->GetMessageType();
    if (type == kDisconnect || type == kRelease || type == kReleaseComplete)
      marks.SetCallRef(q931->GetCallRefValueNoMSB());
  }
}

void MainWindowController::FilterList() {
  // A filter pass replaces the default entirely, so showing its result is up to the pass.
  if (filterPass_) {
    filterPass_();
    return;
  }
  if (!unfilteredMsgList)
    return;
  SetWindowMsgList(unfilteredMsgList);
}

void MainWindowController::SetWindowMsgList(std::shared_ptr<MessageList> shown) {
  windowMsgList = std::move(shown);
  // Both pointers are set before the view is told to fill. SetNewMessageList moves windowMsgList
  // ahead alone, while listedMsgList_ changes here along with the refill.
  listedMsgList_ = windowMsgList;
  if (view_)
    view_->FillListBox();
}

// Blanks only the values recorded as filled in, so what a message carried itself stays. The
// positions belong to learntFrom_, not to allMessagesMsgList, which may already be another list;
// hence the positions and that list are emptied together. A second call in a row finds nothing to
// do.
void MainWindowController::ForgetLearntValues() {
  for (uint32_t p : learntIpAddress_)
    learntFrom_.At(p)->SetIpAddress({});
  for (uint32_t p : learntDeviceName_)
    learntFrom_.At(p)->SetDeviceName({});
  learntIpAddress_.clear();
  learntDeviceName_.clear();
  learntFrom_.ClearList();
}

void MainWindowController::FindSCCPIPAddresses() {
  tcpHandIPMap.Clear();
  tcpHandDeviceNameMap.Clear();
  // Learn from what the messages carry themselves, not from an earlier pass.
  ForgetLearntValues();
  if (!allMessagesMsgList)
    return;
  const MessageList& all = *allMessagesMsgList;
  for (size_t i = 0, n = static_cast<size_t>(all.GetNumMessages()); i < n; ++i) {
    if (all.KindAt(i) != kMsgTypeSCCP)
      continue;
    const SkinnyMessage* sccp = MessageCast<SkinnyMessage>(*all.At(i));
    if (!sccp)
      continue;
    const Message& m = *sccp;
    // A message without an address says nothing about its connection's address.
    if (!m.GetIPAddress().empty())
      tcpHandIPMap.AssignIPAddrToTCPHandle(m.GetNodeId(), sccp->GetTcpHandle(), m.GetIPAddress());
    if (!m.GetDeviceName().empty()) {
      tcpHandDeviceNameMap.AssignDeviceNameToTCPHandle(m.GetNodeId(), sccp->GetTcpHandle(),
                                                       m.GetDeviceName());
      deviceAliasList.SetLearntDescriptionForIp(m.GetIPAddress(), m.GetDeviceName());
    }
  }
}

namespace {

// The H.245 process number within a process id (see ExtractH245Pid).
std::string_view H245PidNumber(std::string_view pid) {
  // Examples: "12(34)" gives "34", "1,2,3,45" gives "45", "1,2" gives "2", and "77" comes back
  // whole.
  size_t start = 0;
  if (pid.find(',') != std::string_view::npos) {
    // After the third comma; with fewer, after the last one.
    size_t at = 0;
    for (int commas = 0; commas < 3; ++commas) {
      const size_t next = pid.find(',', at);
      if (next == std::string_view::npos)
        break;
      at = next + 1;
    }
    start = at;
  } else {
    const size_t open = pid.find('(');
    start = open == std::string_view::npos ? 0 : open + 1;
  }
  // Searched from `start`, so an earlier bracket cannot end the number; without a closing one it
  // runs to the end.
  size_t end = pid.find(')', start);
  if (end == std::string_view::npos)
    end = pid.size();
  return pid.substr(start, end - start);
}

// A learnt value other than the maps' "none" texts.
const std::string* Learnt(const std::string* value, std::string_view none) {
  // Null stands for a missing, empty or "none" value alike, so callers need one test.
  return value && !value->empty() && *value != none ? value : nullptr;
}

} // namespace

void MainWindowController::UpdateMessageIPAddresses() {
  if (!allMessagesMsgList)
    return;
  const MessageList& all = *allMessagesMsgList;
  // Without both maps no H.245 message finds its call.
  const bool h245Known = !app_.state.h245pidToTransportMap.Empty() &&
                         !app_.state.h245TransportToH225MessageMap.Empty();
  const bool ipsKnown = !tcpHandIPMap.Empty();
  const bool namesKnown = !tcpHandDeviceNameMap.Empty();
  if (!h245Known && !ipsKnown && !namesKnown)
    return;
  // Values learnt by an earlier pass are not the messages' own.
  ForgetLearntValues();
  // Shares the list as it stands, so that position i means the same message here and in `all`;
  // ForgetLearntValues relies on this.
  learntFrom_.ShareFrom(all);
  for (size_t i = 0, n = static_cast<size_t>(all.GetNumMessages()); i < n; ++i) {
    const int64_t kind = all.KindAt(i);
    if (kind == kMsgTypeSCCP && (ipsKnown || namesKnown)) {
      SkinnyMessage* sccp = MessageCast<SkinnyMessage>(*all.At(i));
      if (!sccp || sccp->IsKeepalive())
        continue;
      Message& m = *sccp;
      // A message's own values stay; the connection's fill the gaps.
      if (ipsKnown && m.GetIPAddress().empty()) {
        if (const std::string* ip =
                Learnt(tcpHandIPMap.Find(m.GetNodeId(), sccp->GetTcpHandle()), kIpNotFound)) {
          m.SetIpAddress(*ip);
          // Recorded only when a gap was really filled, as ForgetLearntValues blanks every
          // position listed here.
          learntIpAddress_.push_back(static_cast<uint32_t>(i));
        }
      }
      if (namesKnown && m.GetDeviceName().empty()) {
        if (const std::string* name =
                Learnt(tcpHandDeviceNameMap.Find(m.GetNodeId(), sccp->GetTcpHandle()),
                       kUnknownDeviceName)) {
          m.SetDeviceName(*name);
          learntDeviceName_.push_back(static_cast<uint32_t>(i));
        }
      }
    } else if (kind == kMsgTypeH245 && h245Known) {
      H245Message* h245 = MessageCast<H245Message>(*all.At(i));
      if (!h245)
        continue;
      // The lookup goes from process number to transport address and port, and from there to the
      // announcing message. If either step finds nothing, the H.245 message stays as it was.
      const H245TransportIpPort* transport =
          app_.state.h245pidToTransportMap.GetH245TransportGivenPid(H245PidNumber(h245->GetPid()));
      if (!transport)
        continue;
      const std::shared_ptr<Q931Message> announcer =
          app_.state.h245TransportToH225MessageMap.GetH225MessageGivenIpPort(transport->ipAddr,
                                                                             transport->port);
      if (!announcer)
        continue;
      // These two overwrite what the message had and are not recorded, so ForgetLearntValues does
      // not undo them.
      h245->SetCallRef(announcer->GetCallRef());
      h245->SetIpAddress(announcer->GetIPAddress());
    }
  }
  // With nothing to undo later, the shared list need not be kept.
  if (learntIpAddress_.empty() && learntDeviceName_.empty())
    learntFrom_.ClearList();
}

// Returns a copy, since H245PidNumber's view lasts only as long as the text behind `pid`.
std::string MainWindowController::ExtractH245Pid(std::string_view pid) {
  return std::string(H245PidNumber(pid));
}

} // namespace sorvane

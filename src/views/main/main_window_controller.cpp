#include "views/main/main_window_controller.h"

#include "app/app.h"
#include "core/ip_addr_description_map.h"
#include "views/main/message_row_cells.h"
#include "core/text.h"
#include "protocols/q931/h245_message.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/skinny_message.h"

namespace sorvane {

namespace {

constexpr std::string_view kIpNotFound = "not found";
constexpr std::string_view kUnknownDeviceName = "Unknown Device Name";

constexpr int64_t kDisconnect = 0x45;
constexpr int64_t kRelease = 0x4D;
constexpr int64_t kReleaseComplete = 0x5A;

const Q931Message* AbnormalQ931(const Message& m) {
  return MessageRowCells::IsAbnormalCause(m) ? static_cast<const Q931Message*>(&m) : nullptr;
}

} // namespace

MainWindowController::MainWindowController(App& app, IpAddrDescriptionMap& aliases)
    : app_(app), deviceAliasList(aliases) {}

void MainWindowController::SetNewMessageList(std::shared_ptr<MessageList> list,
                                             const containsMessageType* found) {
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
  windowMsgList = unfilteredMsgList;
  FilterList();
  const int64_t count = allMessagesMsgList ? allMessagesMsgList->GetNumMessages() : 0;
  messagesProcessedText_ = "Msgs Processed: " + std::to_string(count);
  if (view_)
    view_->SetMessagesProcessedText(messagesProcessedText_);
}

void MainWindowController::UpdateProtocolCheckboxes(const containsMessageType& found) {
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
  default:
    break;
  }
}

void MainWindowController::BuildAbnormalView(void (*mark)(MessageList&, CallRefArray&)) {
  abnormalCallRefs.Clear();
  unfilteredMsgList = std::make_shared<MessageList>();
  mark(*allMessagesMsgList, abnormalCallRefs);
  MessageList& all = *allMessagesMsgList;
  for (size_t i = 0, n = static_cast<size_t>(all.GetNumMessages()); i < n; ++i) {
    const MessagePtr& m = all.At(i);
    if (m->getMsgType() != kMsgTypeQ931)
      continue;
    const auto* q931 = dynamic_cast<const Q931Message*>(m.get());
    if (q931 && abnormalCallRefs.GetCallRef(q931->GetCallRefValueNoMSB()))
      unfilteredMsgList->AddMessageWithIndex(m, all.IndexAt(i));
  }
}

void MainWindowController::FindAbnormalCallRefs(MessageList& list, CallRefArray& marks) {
  for (size_t i = 0, n = static_cast<size_t>(list.GetNumMessages()); i < n; ++i) {
    if (const Q931Message* q931 = AbnormalQ931(*list.At(i)))
      marks.SetCallRef(q931->GetCallRefValueNoMSB());
  }
}

void MainWindowController::FindAbnormalDisconnectCallRefs(MessageList& list, CallRefArray& marks) {
  for (size_t i = 0, n = static_cast<size_t>(list.GetNumMessages()); i < n; ++i) {
    const Q931Message* q931 = AbnormalQ931(*list.At(i));
    if (!q931)
      continue;
    const int64_t type = q931->GetMessageType();
    if (type == kDisconnect || type == kRelease || type == kReleaseComplete)
      marks.SetCallRef(q931->GetCallRefValueNoMSB());
  }
}

void MainWindowController::FilterList() {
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
  if (view_)
    view_->FillListBox();
}

void MainWindowController::ForgetLearntValues() {
  for (const LearntValues& v : learnt_) {
    if (v.ipAddress)
      v.message->SetIpAddress({});
    if (v.deviceName)
      v.message->SetDeviceName({});
  }
  learnt_.clear();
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
    const Message& m = *all.At(i);
    if (m.getMsgType() != kMsgTypeSCCP)
      continue;
    const auto* sccp = dynamic_cast<const SkinnyMessage*>(&m);
    if (!sccp)
      continue;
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

void MainWindowController::UpdateMessageIPAddresses() {
  if (!allMessagesMsgList)
    return;
  const MessageList& all = *allMessagesMsgList;
  for (size_t i = 0, n = static_cast<size_t>(all.GetNumMessages()); i < n; ++i) {
    const MessagePtr& m = all.At(i);
    const int64_t type = m->getMsgType();
    if (type == kMsgTypeSCCP) {
      auto* sccp = dynamic_cast<SkinnyMessage*>(m.get());
      if (!sccp || sccp->IsKeepalive())
        continue;
      LearntValues written{m};
      // A message's own values stay; the connection's fill the gaps.
      if (m->GetIPAddress().empty()) {
        const std::string ip =
            tcpHandIPMap.GetIPAddrGivenTCPHandle(m->GetNodeId(), sccp->GetTcpHandle());
        if (ip != kIpNotFound && !ip.empty()) {
          m->SetIpAddress(ip);
          written.ipAddress = true;
        }
      }
      if (m->GetDeviceName().empty()) {
        const std::string name =
            tcpHandDeviceNameMap.GetDeviceNameGivenTCPHandle(m->GetNodeId(), sccp->GetTcpHandle());
        if (name != kUnknownDeviceName && !name.empty()) {
          m->SetDeviceName(name);
          written.deviceName = true;
        }
      }
      if (written.ipAddress || written.deviceName)
        learnt_.push_back(std::move(written));
    } else if (type == kMsgTypeH245) {
      auto* h245 = dynamic_cast<H245Message*>(m.get());
      if (!h245)
        continue;
      const H245TransportIpPort* transport =
          app_.state.h245pidToTransportMap.GetH245TransportGivenPid(ExtractH245Pid(h245->GetPid()));
      if (!transport)
        continue;
      const std::shared_ptr<Q931Message> announcer =
          app_.state.h245TransportToH225MessageMap.GetH225MessageGivenIpPort(transport->ipAddr,
                                                                       transport->port);
      if (!announcer)
        continue;
      h245->SetCallRef(announcer->GetCallRef());
      h245->SetIpAddress(announcer->GetIPAddress());
    }
  }
}

std::string MainWindowController::ExtractH245Pid(std::string_view pid) {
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
  size_t end = pid.find(')', start);
  if (end == std::string_view::npos)
    end = pid.size();
  return std::string(pid.substr(start, end - start));
}

} // namespace sorvane

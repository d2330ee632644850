// The main window's message-list logic without the window: taking over the
// message list of a load, the protocol switches it found, the learning of
// SCCP and H.245 device addresses, the call views (all calls, calls with
// abnormal causes) and the shown list. The window observes it through
// MainWindowView; tests drive it with a fake view or none.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_kinds.h"
#include "core/message_list.h"
#include "protocols/q931/call_ref_array.h"
#include "protocols/sccp_mgcp/tcp_handle_device_name_map.h"
#include "protocols/sccp_mgcp/tcp_handle_ip_addr_map.h"

namespace sorvane {

class App;
class IpAddrDescriptionMap;

// What the controller tells the window.
class MainWindowView {
public:
  virtual ~MainWindowView() = default;
  // The six protocol switches changed (enabled state and tick).
  virtual void ProtocolCheckboxesChanged() {}
  virtual void SetMessagesProcessedText(std::string_view text) = 0;
  // `windowMsgList` was replaced: rebuild the rows.
  virtual void FillListBox() = 0;
};

class MainWindowController {
public:
  // The six protocol check boxes, in the order the load record sets them.
  enum ProtocolCheckbox {
    kSkinnyMsgsCheckbox,
    kQ931MsgsCheckbox,
    kMGCPBHCheckbox,
    kMGCPCheckbox,
    kSIPMsgsCheckbox,
    kH245MsgsCheckbox,
    kProtocolCheckboxCount
  };
  struct ProtocolSwitch {
    bool enabled = false;
    bool ticked = false;
  };
  // Rows of the call-view pop-up.
  enum CallView { kAllCalls = 0, kAbnormalDisconnectCalls = 1, kAnyAbnormalCauseCalls = 2 };

  // `deviceAliasList` receives the SCCP device names learnt at each take-over.
  MainWindowController(App& app, IpAddrDescriptionMap& deviceAliasList);
  MainWindowController(const MainWindowController&) = delete;
  MainWindowController& operator=(const MainWindowController&) = delete;

  void SetView(MainWindowView* view) { view_ = view; }
  // The filter pass; without one the unfiltered list is shown as it is.
  void SetFilterPass(std::function<void()> pass) { filterPass_ = std::move(pass); }
  bool HasFilterPass() const { return static_cast<bool>(filterPass_); }

  // --- taking over a message list ---
  // The load's list (kept, not copied) and the protocols it found (none:
  // the switches keep their state).
  void SetNewMessageList(std::shared_ptr<MessageList> list, const ContainsMessageType* found);
  void UpdateProtocolCheckboxes(const ContainsMessageType& found);
  // Rebuilds the unfiltered list for the chosen call view.
  void SetUnfilteredMsgList();
  static void FindAbnormalCallRefs(MessageList& list, CallRefArray& marks);
  static void FindAbnormalDisconnectCallRefs(MessageList& list, CallRefArray& marks);
  // Runs the filter pass over the unfiltered list.
  void FilterList();
  // Installs the result of a filter pass as the shown list and refills the rows.
  void SetWindowMsgList(std::shared_ptr<MessageList> shown);

  // --- learning device addresses ---
  // Each SCCP connection's address and device name, from what the messages
  // carry themselves.
  void FindSCCPIPAddresses();
  // SCCP messages take their connection's values where they have none; H.245
  // messages take the call of the message that announced their transport.
  void UpdateMessageIPAddresses();
  // The H.245 process number of a process id: "(38478)" gives "38478", four
  // comma-separated numbers the fourth.
  static std::string ExtractH245Pid(std::string_view pid);

  // --- state ---
  const std::shared_ptr<MessageList>& GetAllMessagesMsgList() const { return allMessagesMsgList; }
  const std::shared_ptr<MessageList>& GetUnfilteredMsgList() const { return unfilteredMsgList; }
  const std::shared_ptr<MessageList>& GetWindowMsgList() const { return windowMsgList; }
  // The list the rows were last filled from. A take-over makes its new list
  // the shown one before the filter pass refills the rows, so until then the
  // selected row counts in this one.
  const std::shared_ptr<MessageList>& GetListedMsgList() const { return listedMsgList_; }
  const ProtocolSwitch& GetProtocolSwitch(ProtocolCheckbox box) const { return switches_[box]; }
  // The user ticks or clears an enabled switch.
  void SetProtocolTicked(ProtocolCheckbox box, bool ticked) { switches_[box].ticked = ticked; }
  int GetCallListPopupRow() const { return callListPopupRow_; }
  void SetCallListPopupRow(int row) { callListPopupRow_ = row; }
  const CallRefArray& GetAbnormalCallRefs() const { return abnormalCallRefs; }
  const TCPHandleIPAddrMap& GetTcpHandIPMap() const { return tcpHandIPMap; }
  const TCPHandleDeviceNameMap& GetTcpHandDeviceNameMap() const { return tcpHandDeviceNameMap; }
  const std::string& GetMessagesProcessedText() const { return messagesProcessedText_; }

private:
  void ForgetLearntValues();
  void BuildAbnormalView(void (*mark)(MessageList&, CallRefArray&));

  App& app_;
  IpAddrDescriptionMap& deviceAliasList;
  MainWindowView* view_ = nullptr;
  std::function<void()> filterPass_;

  std::shared_ptr<MessageList> allMessagesMsgList;
  std::shared_ptr<MessageList> unfilteredMsgList;
  std::shared_ptr<MessageList> windowMsgList;
  std::shared_ptr<MessageList> listedMsgList_;
  CallRefArray abnormalCallRefs;
  TCPHandleIPAddrMap tcpHandIPMap;
  TCPHandleDeviceNameMap tcpHandDeviceNameMap;
  // What the last learning pass wrote into messages of their own (positions
  // in the list it walked), so that the next pass starts from the messages'
  // own values.
  MessageList learntFrom_;
  std::vector<uint32_t> learntIpAddress_;
  std::vector<uint32_t> learntDeviceName_;

  std::array<ProtocolSwitch, kProtocolCheckboxCount> switches_{};
  int callListPopupRow_ = kAllCalls;
  std::string messagesProcessedText_ = "Msgs Processed: 0";
};

} // namespace sorvane

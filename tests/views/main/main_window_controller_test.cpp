#include "views/main/main_window_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "core/ip_addr_description_map.h"
#include "main_window_messages.h"

using namespace sorvane;
using namespace sorvane::testing;
using C = MainWindowController;

namespace {

class RecordingView : public MainWindowView {
public:
  void ProtocolCheckboxesChanged() override { ++switchChanges; }
  void SetMessagesProcessedText(std::string_view text) override { processed = text; }
  void FillListBox() override { ++fills; }
  int switchChanges = 0;
  int fills = 0;
  std::string processed;
};

class MainWindowControllerTest : public ::testing::Test {
protected:
  MainWindowControllerTest() : controller(app, aliases) { controller.SetView(&view); }

  std::shared_ptr<MessageList> ListOf(const std::vector<MessagePtr>& messages) {
    auto list = std::make_shared<MessageList>();
    for (const MessagePtr& m : messages)
      list->AddMessage(m);
    return list;
  }

  std::vector<Message*> Shown() const {
    std::vector<Message*> shown;
    const auto& list = controller.GetWindowMsgList();
    for (int64_t i = 1; list && i <= list->GetNumMessages(); ++i)
      shown.push_back(list->GetMessageN(i).get());
    return shown;
  }

  App app;
  IpAddrDescriptionMap aliases;
  RecordingView view;
  C controller;
};

} // namespace

TEST_F(MainWindowControllerTest, TakeOverShowsEveryMessageAndCountsThem) {
  auto a = Q931("08 02 00 01 05");
  auto b = Sccp("node1", "(1)", "10.0.0.1", "");
  auto list = ListOf({a, b});
  ContainsMessageType found;
  found.containsQ931Message = true;
  found.containsH245Message = true;
  controller.SetNewMessageList(list, &found);

  EXPECT_EQ(controller.GetAllMessagesMsgList(), list);
  EXPECT_NE(controller.GetUnfilteredMsgList(), list);
  EXPECT_EQ(controller.GetWindowMsgList(), controller.GetUnfilteredMsgList());
  EXPECT_EQ(Shown(), (std::vector<Message*>{a.get(), b.get()}));
  EXPECT_EQ(view.processed, "Msgs Processed: 2");
  EXPECT_EQ(view.fills, 1);
  for (int box = 0; box < C::kProtocolCheckboxCount; ++box) {
    const bool on = box == C::kQ931MsgsCheckbox || box == C::kH245MsgsCheckbox;
    EXPECT_EQ(controller.GetProtocolSwitch(C::ProtocolCheckbox(box)).enabled, on) << box;
    EXPECT_EQ(controller.GetProtocolSwitch(C::ProtocolCheckbox(box)).ticked, on) << box;
  }

  // The same list again without a record (new time offset): not emptied,
  // switches kept, rebuilt in the list's new order.
  controller.SetProtocolTicked(C::kQ931MsgsCheckbox, false);
  list->SortByTimestamp(false);
  controller.SetNewMessageList(list, nullptr);
  EXPECT_EQ(list->GetNumMessages(), 2);
  EXPECT_FALSE(controller.GetProtocolSwitch(C::kQ931MsgsCheckbox).ticked);
  EXPECT_EQ(view.switchChanges, 1);

  // Another list object empties the old one; an empty load reads 0.
  auto empty = std::make_shared<MessageList>();
  ContainsMessageType none;
  controller.SetNewMessageList(empty, &none);
  EXPECT_EQ(list->GetNumMessages(), 0);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(view.processed, "Msgs Processed: 0");
  EXPECT_FALSE(controller.GetProtocolSwitch(C::kH245MsgsCheckbox).enabled);
}

TEST_F(MainWindowControllerTest, SccpAddressesAreLearntPerNodeAndHandle) {
  auto own = Sccp("node1", "(7)", "10.0.0.7", "SEP7");
  auto bare = Sccp("node1", "(7)", "", "");
  auto otherNode = Sccp("node2", "(7)", "", "");
  auto otherNodeAddr = Sccp("node2", "(7)", "10.0.0.8", "");
  auto never = Sccp("node1", "(9)", "", "");
  auto keepalive = Sccp("node1", "(7)", "", "", "Keepalive"); // last: says nothing
  auto ack = Sccp("node3", "(1)", "", "", "KeepAliveAck");
  auto ackAddr = Sccp("node3", "(1)", "10.0.0.3", "SEP3", "Keepalive");
  controller.SetNewMessageList(
      ListOf({own, bare, otherNode, otherNodeAddr, never, keepalive, ack, ackAddr}), nullptr);

  EXPECT_EQ(bare->GetIPAddress(), "10.0.0.7");
  EXPECT_EQ(bare->GetDeviceName(), "SEP7");
  EXPECT_EQ(otherNode->GetIPAddress(), "10.0.0.8");
  EXPECT_EQ(otherNode->GetDeviceName(), "");
  // A connection never learnt keeps empty values; the list shows the placeholders.
  EXPECT_EQ(never->GetIPAddress(), "");
  EXPECT_EQ(never->GetDeviceName(), "");
  EXPECT_EQ(controller.GetTcpHandIPMap().GetIPAddrGivenTCPHandle("node1", "(9)"), "not found");
  // Keepalives keep their own values; a KeepAliveAck is filled like any message.
  EXPECT_EQ(keepalive->GetIPAddress(), "");
  EXPECT_EQ(ack->GetIPAddress(), "10.0.0.3");
  EXPECT_EQ(ack->GetDeviceName(), "SEP3");
  EXPECT_EQ(aliases.GetDescriptionForIp("10.0.0.7"), "SEP7");
  EXPECT_EQ(aliases.GetDescriptionForIp("10.0.0.3"), "SEP3");
}

TEST_F(MainWindowControllerTest, LearningKeepsOwnValuesAndUserDescriptions) {
  // The connection's last address is 10.0.0.2; a message that carries
  // another address of its own keeps it.
  auto first = Sccp("n", "(1)", "10.0.0.1", "");
  auto last = Sccp("n", "(1)", "10.0.0.2", "SEP2");
  auto bare = Sccp("n", "(1)", "", "");
  auto nameOnly = Sccp("n", "(2)", "", "SEP9");
  aliases.SetDescriptionForIp("10.0.0.2", "Front desk");
  controller.SetNewMessageList(ListOf({first, last, bare, nameOnly}), nullptr);

  EXPECT_EQ(first->GetIPAddress(), "10.0.0.1");
  EXPECT_EQ(first->GetDeviceName(), "SEP2");
  EXPECT_EQ(bare->GetIPAddress(), "10.0.0.2");
  EXPECT_EQ(aliases.GetDescriptionForIp("10.0.0.2"), "Front desk");
  // Nothing is stored under the empty address.
  EXPECT_EQ(aliases.Count(), 1u);
}

TEST_F(MainWindowControllerTest, TakingOverTwiceGivesTheSameResult) {
  auto a = Sccp("n", "(1)", "10.0.0.1", "SEPA");
  auto b = Sccp("n", "(1)", "", "");
  auto c = Sccp("n", "(2)", "", "");
  auto list = ListOf({a, b, c});
  controller.SetNewMessageList(list, nullptr);
  const std::string bIp = b->GetIPAddress(), bName = b->GetDeviceName();

  // Re-sorted into another order: what was learnt the first time does not
  // count as the messages' own values the second time.
  auto reordered = std::make_shared<MessageList>();
  reordered->AddMessage(b);
  reordered->AddMessage(c);
  reordered->AddMessage(a);
  a->SetIpAddress("10.0.0.9"); // the connection's address now comes from elsewhere
  controller.SetNewMessageList(reordered, nullptr);
  EXPECT_EQ(b->GetIPAddress(), "10.0.0.9");
  controller.SetNewMessageList(reordered, nullptr);
  EXPECT_EQ(b->GetIPAddress(), "10.0.0.9");
  EXPECT_EQ(b->GetDeviceName(), bName);
  EXPECT_EQ(c->GetIPAddress(), "");
  EXPECT_EQ(c->GetDeviceName(), "");
  EXPECT_EQ(aliases.GetDescriptionForIp("not found"), "");
  EXPECT_EQ(aliases.GetDescriptionForIp(""), "");
  EXPECT_EQ(bIp, "10.0.0.1");
}

// The loaded list changed in place (an appending load, a re-sort): the
// window keeps showing the list it took over until the next take-over, and
// that one starts again from the messages' own values.
TEST_F(MainWindowControllerTest, ChangesToTheLoadedListShowAtTheNextTakeOver) {
  auto a = Sccp("n", "(1)", "10.0.0.1", "SEPA");
  auto b = Sccp("n", "(1)", "", "");
  auto c = Sccp("n", "(2)", "", "");
  auto list = ListOf({a, b, c});
  controller.SetNewMessageList(list, nullptr);
  ASSERT_EQ(b->GetIPAddress(), "10.0.0.1");

  // `a` moves to the end of the same list; another message is appended.
  list->ResetSearchPosition();
  list->GetNextMessage();
  list->RemoveCurrentMessage();
  list->AddMessage(a);
  auto d = Sccp("n", "(2)", "10.0.0.2", "");
  list->AddMessage(d);
  EXPECT_EQ(Shown(), (std::vector<Message*>{a.get(), b.get(), c.get()}));
  EXPECT_EQ(controller.GetUnfilteredMsgList()->GetNumMessages(), 3);

  a->SetIpAddress("10.0.0.9");
  controller.SetNewMessageList(list, nullptr);
  EXPECT_EQ(Shown(), (std::vector<Message*>{b.get(), c.get(), a.get(), d.get()}));
  EXPECT_EQ(b->GetIPAddress(), "10.0.0.9");
  EXPECT_EQ(b->GetDeviceName(), "SEPA");
  EXPECT_EQ(c->GetIPAddress(), "10.0.0.2");
  EXPECT_EQ(a->GetIPAddress(), "10.0.0.9");
  EXPECT_EQ(d->GetIPAddress(), "10.0.0.2");
}

TEST_F(MainWindowControllerTest, H245MessagesTakeTheAnnouncingCall) {
  auto setup = Q931("08 02 00 21 05", "10.5.5.5");
  auto resolved = H245("(38478)");
  auto fourNumbers = H245("(1,100,73,38478)");
  auto noTransport = H245("(111)");
  auto noMessage = H245("(222)");
  app.state.h245pidToTransportMap.AssignIpPortToH245Pid("38478", "10.5.5.5", "1720");
  app.state.h245pidToTransportMap.AssignIpPortToH245Pid("222", "10.6.6.6", "1720");
  app.state.h245TransportToH225MessageMap.AssignH225MessageToIpPort("10.5.5.5", "1720", setup);
  const std::string before = noTransport->GetIPAddress();
  controller.SetNewMessageList(ListOf({setup, resolved, fourNumbers, noTransport, noMessage}),
                               nullptr);

  for (const auto& m : {resolved, fourNumbers}) {
    EXPECT_EQ(m->GetIPAddress(), "10.5.5.5");
    EXPECT_EQ(m->GetCallRefText(), "0x0021");
  }
  for (const auto& m : {noTransport, noMessage}) {
    EXPECT_EQ(m->GetIPAddress(), before);
    EXPECT_EQ(m->GetCallRefText(), "unknown");
  }
}

// A Unified CM trace whose transport line names the H.245 process by four
// numbers, as its H.245 messages do: the reader stores the transport under
// the number the messages are looked up by.
TEST_F(MainWindowControllerTest, FourNumberProcessIdOfATransportLineFindsItsCall) {
  app.ParseFiles({std::string(SORVANE_TEST_DATA) + "/sdi/h245_four_number_pid.txt"}, true);
  ASSERT_TRUE(app.state.msgList);
  controller.SetNewMessageList(app.state.msgList, app.state.messageTypesFound.get());
  ASSERT_EQ(app.state.msgList->GetNumMessages(), 2);
  const auto* setup = dynamic_cast<const Q931Message*>(app.state.msgList->At(0).get());
  const auto* h245 = dynamic_cast<const H245Message*>(app.state.msgList->At(1).get());
  ASSERT_TRUE(setup && h245);
  EXPECT_EQ(setup->GetIPAddress(), "192.168.1.11");
  EXPECT_EQ(h245->GetIPAddress(), "192.168.1.11");
  EXPECT_EQ(h245->GetCallRefText(), setup->GetCallRefText());
  EXPECT_EQ(h245->GetCallRefText(), "0x0005");
}

// SDL station lines: the connection's correlated line gives the phone's
// address, which every message of that connection then shows.
TEST_F(MainWindowControllerTest, SdlConnectionLearnsItsPhoneFromItsCorrelatedLine) {
  app.ParseFiles({std::string(SORVANE_TEST_DATA) + "/sdl/cut/sccp_connection_correlation.txt"},
                 true);
  ASSERT_TRUE(app.state.msgList);
  controller.SetNewMessageList(app.state.msgList, app.state.messageTypesFound.get());
  std::vector<std::string> rows;
  for (int64_t i = 0; i < app.state.msgList->GetNumMessages(); ++i) {
    const auto* m = dynamic_cast<const SkinnyMessage*>(app.state.msgList->At(i).get());
    ASSERT_TRUE(m);
    rows.push_back(m->GetTcpHandle() + " " + m->GetDirectionText() + " " + m->GetIPAddress());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"(0000002) Out 10.30.1.5", "(0000002) In 10.30.1.5",
                                            "(0000011) In ", "(0000011) Out ",
                                            "(0000002) In 10.30.1.5"}));
}

TEST(MainWindowControllerPid, ExtractH245Pid) {
  struct Case {
    const char* pid;
    const char* number;
  } cases[] = {
      {"(38478)", "38478"}, {"(1,100,73,1)", "1"}, {"(1,2,3,45)", "45"},
      {"(1,2)", "2"},       {"(77", "77"},         {"", ""},
      {"9)", "9"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(C::ExtractH245Pid(c.pid), c.number) << c.pid;
}

TEST_F(MainWindowControllerTest, AbnormalViewsHoldWholeQ931Calls) {
  // Call 1: normal clearing only. Call 2: user busy in DISCONNECT. Call 3:
  // an abnormal cause in STATUS only. An H.225 or SCCP message never enters.
  auto setup1 = Q931("08 02 00 01 05");
  auto relComp1 = Q931("08 02 80 01 5A 08 02 80 90");
  auto setup2 = Q931("08 02 00 02 05");
  auto disc2 = Q931("08 02 80 02 45 08 02 80 91");
  auto setup3 = Q931("08 02 00 03 05");
  auto status3 = Q931("08 02 80 03 7D 08 02 80 E4");
  auto sameValueOtherNode = Q931("08 02 80 02 4D", "10.9.9.9");
  auto sccp = Sccp("n", "(1)", "10.0.0.1", "");
  auto list = ListOf({setup1, relComp1, setup2, disc2, setup3, status3, sameValueOtherNode, sccp});

  struct Case {
    int row;
    std::vector<Message*> shown;
  } cases[] = {
      {C::kAbnormalDisconnectCalls, {setup2.get(), disc2.get(), sameValueOtherNode.get()}},
      {C::kAnyAbnormalCauseCalls,
       {setup2.get(), disc2.get(), setup3.get(), status3.get(), sameValueOtherNode.get()}},
      {C::kAllCalls, {}},
  };
  for (const Case& c : cases) {
    controller.SetCallListPopupRow(c.row);
    controller.SetNewMessageList(list, nullptr);
    if (c.row == C::kAllCalls) {
      EXPECT_EQ(Shown().size(), 8u);
      EXPECT_FALSE(controller.GetAbnormalCallRefs().GetCallRef(2));
      continue;
    }
    EXPECT_EQ(Shown(), c.shown) << c.row;
    // Kept messages keep the indexes of the full list.
    EXPECT_EQ(controller.GetWindowMsgList()->GetMessageIndexN(1), 3);
  }
}

TEST_F(MainWindowControllerTest, ShortCauseReadsAsAbnormalAndNoCallRefAsZero) {
  auto shortCause = Q931("08 00 45 08 01 80"); // no call reference, cause too short
  auto alsoZero = Q931("08 01 00 05");
  auto other = Q931("08 01 01 05");
  controller.SetCallListPopupRow(C::kAnyAbnormalCauseCalls);
  controller.SetNewMessageList(ListOf({shortCause, alsoZero, other}), nullptr);
  EXPECT_EQ(Shown(), (std::vector<Message*>{shortCause.get(), alsoZero.get()}));
}

TEST_F(MainWindowControllerTest, PopupChangeBeforeAnyLoadDoesNothing) {
  controller.SetCallListPopupRow(C::kAnyAbnormalCauseCalls);
  controller.SetUnfilteredMsgList();
  controller.FilterList();
  EXPECT_EQ(controller.GetUnfilteredMsgList(), nullptr);
  EXPECT_EQ(controller.GetWindowMsgList(), nullptr);
  EXPECT_EQ(view.fills, 0);
}

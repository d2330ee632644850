#include "views/main/main_window_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/app.h"
#include "core/ip_addr_description_map.h"
#include "filter/filter_messages.h"
#include "views/main/main_window_controller.h"

namespace sorvane {
namespace {

using namespace sorvane::testing;

// The main window's filtering without the window: a load with one message of
// every kind, a selection that the hooks keep.
struct MainWindowFilterTest : ::testing::Test {
  MainWindowFilterTest() : controller(app, aliases), filter(controller, app), kinds(app) {
    MainWindowFilter::Hooks hooks;
    hooks.selectedRow = [this] { return selected; };
    hooks.selectRow = [this](int64_t row) { selected = row; };
    filter.SetHooks(hooks);
  }
  void Load() {
    auto list = std::make_shared<MessageList>();
    for (const MessagePtr& m : kinds.messages)
      list->AddMessage(m);
    ContainsMessageType found;
    found.containsQ931Message = found.containsSkinnyMessage = found.containsSIPMessage = true;
    found.containsMGCPMessage = found.containsMGCPBHMessage = found.containsH245Message = true;
    controller.SetNewMessageList(list, &found);
  }
  int64_t Shown() const {
    return controller.GetWindowMsgList() ? controller.GetWindowMsgList()->GetNumMessages() : -1;
  }

  App app;
  IpAddrDescriptionMap aliases;
  MainWindowController controller;
  MainWindowFilter filter;
  AllKinds kinds;
  int64_t selected = -1;
};

TEST_F(MainWindowFilterTest, NothingHappensBeforeALoad) {
  filter.SearchKeyTimer_Action("x");
  filter.FilterList();
  EXPECT_FALSE(filter.State().GlobalFilterData().useFilterText);
  EXPECT_EQ(filter.PassesInstalled(), 0);
  EXPECT_EQ(Shown(), -1);
}

TEST_F(MainWindowFilterTest, SearchNarrowsAndClearShowsAllAgain) {
  Load();
  EXPECT_EQ(Shown(), 7); // every kind but the value dump
  filter.SearchKeyTimer_Action("ALICE@example");
  EXPECT_EQ(Shown(), 1);
  filter.ClearSearch_Action();
  EXPECT_FALSE(filter.State().GlobalFilterData().useFilterText);
  EXPECT_EQ(Shown(), 7);
}

TEST_F(MainWindowFilterTest, SelectedMessageStaysSelectedWhenStillShown) {
  Load();
  selected = 5; // the SIP message
  filter.State().ToggleCriterion({FilterState::Criterion::kProtocol, "SIP"});
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(selected, 0);
  filter.State().ClearFilters();
  EXPECT_EQ(selected, 5);
  filter.State().ToggleCriterion({FilterState::Criterion::kProtocol, "SCCP"});
  selected = 0;
  filter.State().ToggleCriterion({FilterState::Criterion::kProtocol, ""}); // switched off
  EXPECT_EQ(selected, 2);
  filter.SearchKeyTimer_Action("no such text");
  EXPECT_EQ(selected, -1);
}

TEST_F(MainWindowFilterTest, FiltersEnabledOffIgnoresTheLinesAndProtocolSwitchesGate) {
  Load();
  filter.State().ToggleCriterion({FilterState::Criterion::kProtocol, "SIP"});
  EXPECT_EQ(Shown(), 1);
  filter.SetFiltersEnabled(false);
  filter.FilterList();
  EXPECT_EQ(Shown(), 7);
  controller.SetProtocolTicked(MainWindowController::kSIPMsgsCheckbox, false);
  filter.FilterList();
  EXPECT_EQ(Shown(), 6);
}

// Every command by its menu name, on the message its row shows; the call
// reference command answers to both spellings of its name.
TEST_F(MainWindowFilterTest, CommandsTakeTheirValueFromTheSelectedMessage) {
  Load();
  struct Case {
    const char* name;
    int64_t row; // Q931 0, H225 1, SCCP 2, BH 3, MGCP 4, SIP 5, H245 6
    FilterCommands::Outcome outcome;
    bool (*check)(const FilterData&);
  } cases[] = {
      {"ByProtocol", 0, FilterCommands::Outcome::kDone,
       [](const FilterData& d) { return d.filterByProtocol && d.protocol == "Q931"; }},
      {"ByProtocol", 6, FilterCommands::Outcome::kTypeRefused, nullptr},
      {"ByCallref", 6, FilterCommands::Outcome::kDone,
       [](const FilterData& d) { return d.filterByCallref && d.callRefValue == 1; }},
      {"ByCallRef", 1, FilterCommands::Outcome::kTypeRefused, nullptr},
      {"ByTCPHandle", 2, FilterCommands::Outcome::kDone,
       [](const FilterData& d) {
         return d.filterByTcpHandle && d.tcpHandle == "(0000123)" && d.filterByNodeId;
       }},
      {"ByTCPHandle", 5, FilterCommands::Outcome::kTypeRefused, nullptr},
      {"BySipCallId", 5, FilterCommands::Outcome::kDone,
       [](const FilterData& d) { return d.filterBySipCallId && d.sipCallId == "call-1@10.4.4.4"; }},
      {"BySipFromTag", 2, FilterCommands::Outcome::kTypeRefused, nullptr},
      {"BySipSessionIdRemote", 5, FilterCommands::Outcome::kDone,
       [](const FilterData& d) {
         return d.filterBySipSessionId && d.sipSessionId == "22222222222222222222222222222222";
       }},
      {"ByDirection", 4, FilterCommands::Outcome::kDone,
       [](const FilterData& d) { return d.filterByDirection && d.direction.empty(); }},
      {"ByIPAddress", -1, FilterCommands::Outcome::kNoRow, nullptr},
  };
  for (const Case& c : cases) {
    filter.State().ClearFilters();
    selected = c.row;
    const FilterCommands::Result r = filter.RunCommand(c.name);
    EXPECT_EQ(r.outcome, c.outcome) << c.name << " row " << c.row;
    if (c.check) {
      ASSERT_EQ(filter.State().ActiveFilters().Count(), 0) << c.name;
      EXPECT_TRUE(c.check(*filter.State().ActiveFilters().Get(0))) << c.name;
    } else {
      EXPECT_EQ(filter.State().ActiveFilters().Count(), -1) << c.name;
      EXPECT_FALSE(r.text.empty()) << c.name;
    }
  }
}

} // namespace
} // namespace sorvane

namespace sorvane {
namespace {

// A box the load left disabled found no message of its kind: it hides none,
// so a list taken over without its kinds (a re-sort) shows every message.
TEST_F(MainWindowFilterTest, ProtocolBoxTheLoadLeftDisabledHidesNothing) {
  auto list = std::make_shared<MessageList>();
  list->AddMessage(kinds.messages[kQ931]);
  list->AddMessage(kinds.messages[kSip]);
  controller.SetNewMessageList(list, nullptr);
  EXPECT_EQ(Shown(), 2);
  ContainsMessageType onlySip;
  onlySip.containsSIPMessage = true;
  controller.UpdateProtocolCheckboxes(onlySip);
  controller.SetProtocolTicked(MainWindowController::kSIPMsgsCheckbox, false);
  filter.FilterList();
  EXPECT_EQ(Shown(), 1);
}

} // namespace
} // namespace sorvane

namespace sorvane {
namespace {

// A Q.931 message stamped at the given time of one day.
MessagePtr Q931At(const std::string& time) {
  return std::make_shared<Q931Message>(Q931TraceFrame{
      .text = "03/14/2011 " + time + " |IsdnMsgData2= 08 02 80 01 05|<CLID::StandAloneCluster>",
      .inbound = true,
      .protocol = "Q931",
      .address = "10.1.1.1"});
}

// Loads of files in place of the shown ones hand over a new list; the rows
// of the old one mean nothing there.
TEST_F(MainWindowFilterTest, ReplacingLoadSelectsNothing) {
  Load();
  selected = 5;
  filter.State().ClearForNewLoad();
  filter.ForgetSelection();
  Load();
  EXPECT_EQ(Shown(), 7);
  EXPECT_EQ(selected, -1);
}

// An appending load re-sorts the list it adds to: the selected message keeps
// its selection at its new row, where a row number would name another message.
TEST_F(MainWindowFilterTest, AppendingLoadKeepsTheSelectedMessageNotItsRow) {
  auto list = std::make_shared<MessageList>();
  for (const char* time : {"11:00:00.000", "11:00:01.000", "11:00:02.000", "11:00:03.000"})
    list->AddMessage(Q931At(time));
  ContainsMessageType found;
  found.containsQ931Message = true;
  controller.SetNewMessageList(list, &found);
  selected = 2;
  const MessagePtr chosen = controller.GetWindowMsgList()->At(2);

  for (const char* time : {"10:00:00.000", "10:00:01.000", "11:00:01.500"})
    list->AddMessage(Q931At(time));
  list->SortByTimestamp(false);
  controller.SetNewMessageList(list, &found);
  ASSERT_EQ(Shown(), 7);
  ASSERT_EQ(selected, 5);
  EXPECT_EQ(controller.GetWindowMsgList()->At(5), chosen);

  // Later passes keep it too; one that hides it selects nothing.
  filter.State().ToggleCriterion({FilterState::Criterion::kProtocol, "Q931"});
  EXPECT_EQ(selected, 5);
  filter.SearchKeyTimer_Action("no such text");
  EXPECT_EQ(selected, -1);
}

} // namespace
} // namespace sorvane

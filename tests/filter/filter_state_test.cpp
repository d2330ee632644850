/*
 * Checks how FilterState turns filter commands into filter lines, and which notices it sends. A
 * command edits the current line, or starts a new one when none is current, and then the tests
 * read the lines, the active index and the counter text. Recorder is hooked to the same state's
 * two listeners and its filter pass, so one list of texts holds both what was told and in which
 * order. Count() gives the index of the last line, not a total: -1 is an empty list and 0 is one
 * line.
 */
#include "filter/filter_state.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/debug_log.h"
#include "filter/filter_data.h"
#include "protocols/sip/sip_session_map_data.h"

namespace sorvane {
namespace {

using C = FilterState::Criterion;

// Records the order of what the state tells.
struct Recorder {
  // The callbacks capture this, so a Recorder must stay where it was built and is declared after
  // the state it watches. Hooking it up records nothing by itself; otherwise the exact event lists
  // compared below would start with extra entries.
  explicit Recorder(FilterState& s) : state(s) {
    s.AddLinesListener(this, [this] { events.push_back("lines " + state.CounterText()); });
    s.AddSelectionListener(
        this, [this] { events.push_back("select " + std::to_string(state.ActiveFilterIndex())); });
    s.SetFilterPass([this] { events.push_back("pass"); });
  }
  FilterState& state;
  std::vector<std::string> events;
};

TEST(FilterState, CounterTextSaysFilterForOneLine) {
  FilterState s;
  EXPECT_EQ(s.CounterText(), "0 Filters Configured");
  s.ActiveFilters().Add(std::make_shared<FilterData>());
  EXPECT_EQ(s.CounterText(), "1 Filter Configured");
  s.ActiveFilters().Add(std::make_shared<FilterData>());
  EXPECT_EQ(s.CounterText(), "2 Filters Configured");
}

TEST(FilterState, ConsecutiveCommandsBuildOneLineRebuildSelectThenPass) {
  FilterState s;
  Recorder r(s);
  s.ToggleCriterion({C::kIPAddress, "10.0.0.1"});
  EXPECT_EQ(r.events, (std::vector<std::string>{"lines 1 Filter Configured", "select 0", "pass"}));
  s.ToggleCriterion({C::kDirection, "In"});
  // Still one line: the second command added its criterion to the line the first one made current,
  // so both flags stand together.
  ASSERT_EQ(s.ActiveFilters().Count(), 0);
  const FilterData& line = *s.ActiveFilters().Get(0);
  EXPECT_TRUE(line.filterByIpAddress && line.filterByDirection);
  EXPECT_EQ(line.direction, "In");
  EXPECT_EQ(s.ActiveFilterIndex(), 0);
}

// Used again on the same line a command switches its criterion off, whatever
// value it brings; a line left with no criterion goes, and then no line is
// current, so the next command starts a new line instead of editing another.
TEST(FilterState, AfterACommandRemovesItsLineNoLineIsCurrent) {
  FilterState s;
  s.ActiveFilters().Add(std::make_shared<FilterData>(FilterData{}));
  s.ActiveFilters().Get(0)->filterByNodeId = true;
  s.ToggleCriterion({C::kSipCallId, "a@h"}); // no line current: a new line 1
  ASSERT_EQ(s.ActiveFilterIndex(), 1);
  s.ToggleCriterion({C::kSipCallId, "other@h"});
  EXPECT_EQ(s.ActiveFilters().Count(), 0);
  EXPECT_EQ(s.ActiveFilterIndex(), -1);
  s.ToggleCriterion({C::kProtocol, "SIP"});
  ASSERT_EQ(s.ActiveFilters().Count(), 1);
  EXPECT_FALSE(s.ActiveFilters().Get(0)->filterByProtocol);
  EXPECT_TRUE(s.ActiveFilters().Get(1)->filterByProtocol);
}

// The TCP-handle command switches both of its criteria on one line with one
// store and one pass.
TEST(FilterState, TwoCriteriaToggleTogetherWithOneStoreAndOnePass) {
  FilterState s;
  Recorder r(s);
  const FilterState::CriterionValue both[] = {{C::kTCPHandle, "(123)"}, {C::kNodeId, "node1"}};
  s.ToggleCriteria(both);
  EXPECT_EQ(r.events, (std::vector<std::string>{"lines 1 Filter Configured", "select 0", "pass"}));
  ASSERT_EQ(s.ActiveFilters().Count(), 0);
  EXPECT_TRUE(s.ActiveFilters().Get(0)->filterByTcpHandle);
  EXPECT_TRUE(s.ActiveFilters().Get(0)->filterByNodeId);
  // Each criterion flips from its own state, not as a pair. With the node off and the handle on,
  // the next call turns the handle off and the node on, so the line keeps one criterion and
  // survives.
  s.ToggleCriterion({C::kNodeId, ""}); // node off, handle stays
  s.ToggleCriteria(both);              // handle off, node on again
  ASSERT_EQ(s.ActiveFilters().Count(), 0);
  EXPECT_FALSE(s.ActiveFilters().Get(0)->filterByTcpHandle);
  EXPECT_EQ(s.ActiveFilters().Get(0)->tcpHandle, "");
  EXPECT_TRUE(s.ActiveFilters().Get(0)->filterByNodeId);
}

TEST(FilterState, CallRefToggleStoresTheValueAndZeroWhenOff) {
  FilterState s;
  s.ToggleCriterion({C::kCallRef, "", 5});
  EXPECT_EQ(s.ActiveFilters().Get(0)->callRefValue, 5);
  // The text form is hexadecimal padded to four digits: 5 becomes 0x0005.
  EXPECT_EQ(s.ActiveFilters().Get(0)->callRefText, "0x0005");
  // A second criterion keeps the line alive. Without it, switching the call reference off would
  // empty and remove the line, and Get(0) below would have nothing to read.
  s.ToggleCriterion({C::kIPAddress, "a"});
  s.ToggleCriterion({C::kCallRef, "", 9});
  EXPECT_FALSE(s.ActiveFilters().Get(0)->filterByCallref);
  EXPECT_EQ(s.ActiveFilters().Get(0)->callRefValue, 0);
}

TEST(FilterState, ClearNewFilterAndNewLoad) {
  struct Case {
    const char* what;
    void (*run)(FilterState&);
    // Expected Count(): -1 when the list ends up empty, 0 when the line made beforehand is still
    // there.
    int64_t lines;
    bool pass;
  } cases[] = {
      {"clear", [](FilterState& s) { s.ClearFilters(); }, -1, true},
      {"new filter", [](FilterState& s) { s.NewFilter(); }, 0, false},
      {"new load", [](FilterState& s) { s.ClearForNewLoad(); }, -1, false},
  };
  for (const Case& c : cases) {
    FilterState s;
    s.ToggleCriterion({C::kIPAddress, "a"});
    // Attached after the toggle, so the events hold just what the case under test causes.
    Recorder r(s);
    c.run(s);
    EXPECT_EQ(s.ActiveFilters().Count(), c.lines) << c.what;
    EXPECT_EQ(s.ActiveFilterIndex(), -1) << c.what;
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.front().rfind("lines ", 0), 0u) << c.what;
    // Compares two truths, so it also fails when a pass runs last in a case that expects none. The
    // assertion above keeps back() from being called on an empty vector.
    EXPECT_EQ(r.events.back() == "pass", c.pass) << c.what;
  }
}

TEST(FilterState, SipSessionAppendsOneLinePerCallIdAndLogsAnUnknownCallId) {
  SipSessionMapData sessions;
  sessions.AddSessionData("s1", "", "a@h");
  sessions.AddSessionData("s1", "", "b@h");
  // Both Call-IDs belong to session s1, and correlating comes before the lookup, so asking for a@h
  // also finds b@h.
  sessions.CorrelateSessionData();
  FilterState s;
  s.ToggleCriterion({C::kIPAddress, "x"});
  DebugLog log;
  ASSERT_TRUE(s.FilterBySipSession("a@h", &sessions, &log));
  ASSERT_EQ(s.ActiveFilters().Count(), 2);
  // Each line tests its Call-ID and nothing else.
  for (const auto& [index, callId] : {std::pair{1, "a@h"}, std::pair{2, "b@h"}}) {
    // Comparing whole FilterData objects also catches a criterion copied over from the IP address
    // line at index 0.
    FilterData expected;
    expected.filterBySipCallId = true;
    expected.sipCallId = callId;
    EXPECT_EQ(*s.ActiveFilters().Get(index), expected) << callId;
  }
  EXPECT_EQ(s.ActiveFilterIndex(), 0);
  Recorder r(s);
  EXPECT_FALSE(s.FilterBySipSession("zz@h", &sessions, &log));
  EXPECT_TRUE(r.events.empty());
  // One row in total, so the successful call before logged nothing.
  ASSERT_EQ(log.Rows().size(), 1u);
  EXPECT_EQ(log.Rows()[0], "Key not found exception: FilterBySipSession: Call ID: zz@h");
}

} // namespace
} // namespace sorvane

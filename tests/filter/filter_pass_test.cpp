/*
 * Tests how filter lines, the message kind gate and the free text search decide which messages are
 * shown. A single line is first tried against one message of each kind; the criteria in a line
 * must hold together. Then whole passes run over a source list: the gate comes first, a message
 * needs one passing line while lines are enabled and present, and the search applies on top. A
 * pass may hand control to a callback on its way, so some tests change the source or start another
 * pass there. Results are compared as one-based source indexes.
 */
#include "filter/filter_pass.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "core/text.h"

#include "filter/filter_messages.h"
#include "parsers/reader_rig.h"
#include "protocols/sip/sip_session_map_data.h"

namespace sorvane {
namespace {

using namespace sorvane::testing;
using Row = std::array<bool, kKindCount>; // Q931 H225 SCCP BH MGCP SIP H245 dump

// One line and which of the kinds it passes.
struct KindCase {
  const char* what;
  void (*set)(FilterData&);
  Row passes;
};

// N is deduced from the table, so each case in it is run. A new line is made for each case, so no
// switch carries over from the case before. No session store is given, so a Call-ID must match the
// message itself.
template <size_t N> void ExpectKindCases(AllKinds& kinds, const KindCase (&cases)[N]) {
  for (const KindCase& c : cases) {
    FilterData line;
    c.set(line);
    for (int k = 0; k < kKindCount; ++k)
      EXPECT_EQ(FilterLinePasses(*kinds.messages[k], line, nullptr), c.passes[k])
          << c.what << " on kind " << k;
  }
}

// Every kind criterion against every kind; a criterion a kind cannot carry
// fails it, and an H.225 value dump is not tested at all.
TEST(FilterLineTest, KindCriteriaAgainstEveryKind) {
  ReaderRig app;
  AllKinds kinds(app);
  // Rows follow the order of Kind. The last column is 1 throughout, since these criteria do not
  // reject the value dump. Protocol names, Call-ID and From tag match in any letter case: "q931"
  // and "ABC123" pass messages that hold "Q931" and "abc123".
  const KindCase cases[] = {
      {"protocol Q931",
       [](FilterData& d) { d.filterByProtocol = true, d.protocol = "q931"; },
       {1, 0, 0, 0, 0, 0, 0, 1}},
      {"protocol RAS",
       [](FilterData& d) { d.filterByProtocol = true, d.protocol = "RAS"; },
       {0, 1, 0, 0, 0, 0, 0, 1}},
      {"protocol SCCP",
       [](FilterData& d) { d.filterByProtocol = true, d.protocol = "SCCP"; },
       {0, 0, 1, 0, 0, 0, 0, 1}},
      {"protocol MGCP Backhaul",
       [](FilterData& d) { d.filterByProtocol = true, d.protocol = "MGCP Backhaul"; },
       {0, 0, 0, 1, 0, 0, 0, 1}},
      {"protocol MGCP",
       [](FilterData& d) { d.filterByProtocol = true, d.protocol = "MGCP"; },
       {0, 0, 0, 0, 1, 0, 0, 1}},
      {"protocol SIP",
       [](FilterData& d) { d.filterByProtocol = true, d.protocol = "sip"; },
       {0, 0, 0, 0, 0, 1, 0, 1}},
      {"protocol H245",
       [](FilterData& d) { d.filterByProtocol = true, d.protocol = "H245"; },
       {0, 0, 0, 0, 0, 0, 1, 1}},
      {"call ref 1",
       [](FilterData& d) { d.filterByCallref = true, d.SetCallRefByValue(1, 2); },
       {1, 1, 0, 0, 0, 0, 1, 1}},
      {"call ref 2",
       [](FilterData& d) { d.filterByCallref = true, d.SetCallRefByValue(2, 2); },
       {0, 0, 0, 0, 0, 0, 0, 1}},
      {"tcp handle",
       [](FilterData& d) { d.filterByTcpHandle = true, d.tcpHandle = "(0000123)"; },
       {0, 0, 1, 0, 0, 0, 0, 1}},
      {"call id",
       [](FilterData& d) { d.filterBySipCallId = true, d.sipCallId = "CALL-1@10.4.4.4"; },
       {0, 0, 0, 0, 0, 1, 0, 1}},
      {"local session id",
       [](FilterData& d) {
         d.filterBySipSessionId = true, d.sipSessionId = "11111111111111111111111111111111";
       },
       {0, 0, 0, 0, 0, 1, 0, 1}},
      {"remote session id",
       [](FilterData& d) {
         d.filterBySipSessionId = true, d.sipSessionId = "22222222222222222222222222222222";
       },
       {0, 0, 0, 0, 0, 1, 0, 1}},
      {"from tag",
       [](FilterData& d) { d.filterBySipFromTag = true, d.sipFromTag = "ABC123"; },
       {0, 0, 0, 0, 0, 1, 0, 1}},
      {"protocol SIP and another from tag",
       [](FilterData& d) {
         // The protocol fits the SIP message but the tag does not, so the line fails it: one
         // failing criterion is enough to fail the line.
         d.filterByProtocol = true, d.protocol = "SIP", d.filterBySipFromTag = true,
         d.sipFromTag = "zzz";
       },
       {0, 0, 0, 0, 0, 0, 0, 1}},
      {"no criterion", [](FilterData&) {}, {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  ExpectKindCases(kinds, cases);
}

TEST(FilterLineTest, CriteriaEveryKindCarries) {
  ReaderRig app;
  AllKinds kinds(app);
  for (int k = 0; k < kKindCount; ++k) {
    // The kind's number is put into each value, so a criterion picks out just one message. These
    // are tested on the dump as well, whose column is 0 here for node, address and tag.
    Message& m = *kinds.messages[k];
    m.SetNodeId("node" + std::to_string(k));
    m.SetIpAddress("10.9.9." + std::to_string(k));
    m.SetCorrelationTag("tag" + std::to_string(k));
  }
  // The direction case sets no value to look for, and the backhaul, MGCP and dump messages still
  // pass it. The cases with letters to compare use another letter case than the message has, such
  // as "NODE2" for "node2".
  const KindCase cases[] = {
      {"node",
       [](FilterData& d) { d.filterByNodeId = true, d.nodeId = "NODE2"; },
       {0, 0, 1, 0, 0, 0, 0, 0}},
      {"ip",
       [](FilterData& d) { d.filterByIpAddress = true, d.ipAddress = "10.9.9.5"; },
       {0, 0, 0, 0, 0, 1, 0, 0}},
      {"tag",
       [](FilterData& d) { d.filterByCorrelationTag = true, d.correlationTag = "Tag6"; },
       {0, 0, 0, 0, 0, 0, 1, 0}},
      {"message name",
       [](FilterData& d) { d.filterByMessageType = true, d.messageType = "invite"; },
       {0, 0, 0, 0, 0, 1, 0, 0}},
      {"empty direction",
       [](FilterData& d) { d.filterByDirection = true; },
       {0, 0, 0, 1, 1, 0, 0, 1}},
      {"text in any case",
       [](FilterData& d) { d.useFilterText = true, d.filterText = "ALICE@"; },
       {0, 0, 0, 0, 0, 1, 0, 0}},
  };
  ExpectKindCases(kinds, cases);
}

TEST(FilterLineTest, TimeWindowIncludesBothBounds) {
  ReaderRig app;
  auto sip = Sip(app, "INVITE sip:b@x SIP/2.0", "INVITE");
  // Taking the bounds from the message's own time keeps the cases independent of what that time
  // is. A window whose end lies before its start, t to t - 1, passes nothing.
  const int64_t t = sip->GetEpochTimestamp();
  struct Case {
    int64_t start, end;
    bool passes;
  } cases[] = {{t, t, true}, {t - 1, t + 1, true}, {t + 1, t + 2, false}, {t, t - 1, false}};
  for (const Case& c : cases) {
    FilterData line;
    line.filterByTimestamp = true;
    line.timestampStart = c.start;
    line.timestampEnd = c.end;
    EXPECT_EQ(FilterLinePasses(*sip, line, nullptr), c.passes) << c.start << ".." << c.end;
  }
}

TEST(FilterLineTest, CallIdMatchesThroughTheSessionStoreAndTheAnalysisId) {
  ReaderRig app;
  auto sip = Sip(app, "INVITE sip:b@x SIP/2.0", "INVITE", "first@host");
  SipSessionMapData sessions;
  // Ties the two Call-IDs together, so a line asking for the second also passes a message that
  // holds only the first. Without the store the same line fails.
  sessions.AddSessionData("first@host", "second@host");
  FilterData line;
  line.filterBySipCallId = true;
  line.sipCallId = "SECOND@host";
  EXPECT_TRUE(FilterLinePasses(*sip, line, &sessions));
  EXPECT_FALSE(FilterLinePasses(*sip, line, nullptr));
  line.sipCallId = "third@host";
  EXPECT_FALSE(FilterLinePasses(*sip, line, &sessions));

  // A message with a Cisco-Guid also answers to its analysis id.
  SIPMessage guided(app.debugLog,
                    SipSplitText{.text = "INVITE sip:b@x SIP/2.0\nCall-ID: first@host\n"
                                         "Cisco-Guid: 1-2-3-4\nCSeq: 1 INVITE\n\n",
                                 .sourceIp = "10.4.4.4",
                                 .destinationIp = "10.5.5.5",
                                 .rxTx = "RX"});
  // Each of the four parts is written as eight digits: 1-2-3-4 becomes 00000001, 00000002,
  // 00000003 and 00000004 joined.
  ASSERT_EQ(guided.GetAnalysisCallId(), "00000001000000020000000300000004");
  line.sipCallId = "00000001000000020000000300000004";
  EXPECT_TRUE(FilterLinePasses(guided, line, nullptr));
  EXPECT_FALSE(FilterLinePasses(*sip, line, nullptr));
}

// A reference picked from the list carries the flag bit ("0x8001"); the
// message's reference is compared without it, so the line's must be too.
TEST(FilterLineTest, FlaggedCallRefFromThePickListMatches) {
  // Both sides lose their flag at their own width. Octets 80 01 and text 0x8001 both become 1; a
  // one-octet 85 and text 0x85 both become 5, and so does an unflagged 05. Octets 80 02 give 2,
  // which differs from 1.
  struct Case {
    const char* frame;
    const char* lineText;
    bool passes;
  } cases[] = {
      {"08 02 80 01 05", "0x8001", true}, {"08 02 00 01 05", "0x8001", true},
      {"08 02 80 01 05", "0x0001", true}, {"08 01 85 05", "0x85", true},
      {"08 01 05 05", "0x85", true},      {"08 02 80 02 05", "0x8001", false},
  };
  for (const Case& c : cases) {
    FilterData line;
    line.filterByCallref = true;
    ASSERT_TRUE(line.SetCallRefByText(c.lineText));
    // Testing must leave the line as it was: 0x8001 keeps its flag bit, which is dropped only for
    // the comparison.
    const int64_t stored = line.callRefValue;
    EXPECT_EQ(FilterLinePasses(*Q931Frame(c.frame), line, nullptr), c.passes)
        << c.frame << " / " << c.lineText;
    EXPECT_EQ(line.callRefValue, stored);
  }
}

// Gives each entry's stored index, not its place in the list. In a pass's result these are the
// indexes of the source, so 3 and 6 name the source's third and sixth messages.
std::vector<int64_t> Indexes(const MessageList& list) {
  std::vector<int64_t> out;
  for (int64_t i = 0; i < list.GetNumMessages(); ++i)
    out.push_back(list.IndexAt(static_cast<size_t>(i)));
  return out;
}

struct PassFixture {
  PassFixture() : kinds(app) {
    for (const MessagePtr& m : kinds.messages)
      source.AddMessage(m);
    // Indexes 9.. : keepalives and the SIP methods of the exclusions.
    for (const char* name : {"Keepalive", "KeepAliveAck", "KeepAliveTimeout"})
      source.AddMessage(SccpNamed(name));
    source.AddMessage(Sip(app, "register sip:x SIP/2.0", "register"));   // 12
    // Only the CSeq method ties this response to REGISTER, and the default gate hides it along
    // with the request.
    source.AddMessage(Sip(app, "SIP/2.0 200 OK", "REGISTER"));           // 13
    source.AddMessage(Sip(app, "OPTIONS sip:x SIP/2.0", "OPTIONS"));     // 14
    source.AddMessage(Sip(app, "SUBSCRIBE sip:x SIP/2.0", "SUBSCRIBE")); // 15
    source.AddMessage(Sip(app, "NOTIFY sip:x SIP/2.0", "NOTIFY"));       // 16
    source.AddMessage(Sip(app, "SIP/2.0 200 OK", "PUBLISH"));            // 17
  }
  // Must stay above kinds: members are initialized in the order they are declared, and kinds is
  // built from app.
  ReaderRig app;
  AllKinds kinds;
  MessageList source;
};

TEST(FilterPassTest, GateHidesKindsKeepalivesAndExcludedSipMethods) {
  PassFixture f;
  struct Case {
    const char* what;
    void (*set)(MessageKindGate&);
    // Index 8, the dump, is missing from every row, so the gate hides it with each setting tried
    // here. The defaults also hide the keepalives 9 to 11 and the REGISTER and OPTIONS messages 12
    // to 14. The SUBSCRIBE and NOTIFY switch takes out 17 too, a response to PUBLISH, and the
    // Q.931 switch covers H.225 at 2.
    std::vector<int64_t> shown;
  } cases[] = {
      {"defaults", [](MessageKindGate&) {}, {1, 2, 3, 4, 5, 6, 7, 15, 16, 17}},
      {"no exclusions",
       [](MessageKindGate& g) {
         g.excludeKeepalives = g.excludeSipRegister = g.excludeSipOptions = false;
       },
       {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
      {"sub/notify",
       [](MessageKindGate& g) { g.excludeSipSubNotify = true; },
       {1, 2, 3, 4, 5, 6, 7}},
      {"sub/notify alone",
       [](MessageKindGate& g) {
         g.excludeKeepalives = g.excludeSipRegister = g.excludeSipOptions = false;
         g.excludeSipSubNotify = true;
       },
       {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14}},
      {"no Q.931", [](MessageKindGate& g) { g.q931 = false; }, {3, 4, 5, 6, 7, 15, 16, 17}},
      {"no SCCP", [](MessageKindGate& g) { g.sccp = false; }, {1, 2, 4, 5, 6, 7, 15, 16, 17}},
      {"no backhaul",
       [](MessageKindGate& g) { g.mgcpBackhaul = false; },
       {1, 2, 3, 5, 6, 7, 15, 16, 17}},
      {"no MGCP", [](MessageKindGate& g) { g.mgcp = false; }, {1, 2, 3, 4, 6, 7, 15, 16, 17}},
      {"no SIP", [](MessageKindGate& g) { g.sip = false; }, {1, 2, 3, 4, 5, 7}},
      {"no H.245", [](MessageKindGate& g) { g.h245 = false; }, {1, 2, 3, 4, 5, 6, 15, 16, 17}},
  };
  for (const Case& c : cases) {
    FilterPassSettings settings;
    c.set(settings.gate);
    FilterPass pass;
    const auto shown = pass.Run(settings, f.source, nullptr);
    ASSERT_TRUE(shown);
    EXPECT_EQ(Indexes(*shown), c.shown) << c.what;
    for (int64_t i = 0; i < shown->GetNumMessages(); ++i)
      EXPECT_EQ(shown->At(static_cast<size_t>(i)), f.source.GetMessageByIndex(shown->IndexAt(i)));
  }
}

TEST(FilterPassTest, LinesApplyOnlyWhileEnabledAndTheSearchAlways) {
  PassFixture f;
  FilterData sccpLine, sipLine;
  sccpLine.filterByProtocol = sipLine.filterByProtocol = true;
  sccpLine.protocol = "SCCP";
  sipLine.protocol = "SIP";
  struct Case {
    const char* what;
    bool enabled;
    // Lines are alternatives: with SCCP and SIP lines, 3 passes by the first and 6 by the second.
    // With filters disabled the lines are ignored, but "SUBSCRIBE SIP" still narrows the result to
    // 15. With both on, the SCCP line leaves only 3, whose text lacks "subscribe", so nothing is
    // shown.
    std::vector<FilterData> lines;
    const char* search; // null for none
    std::vector<int64_t> shown;
  } cases[] = {
      {"enabled, no lines", true, {}, nullptr, {1, 2, 3, 4, 5, 6, 7, 15, 16, 17}},
      {"second line passes", true, {sccpLine, sipLine}, nullptr, {3, 6, 15, 16, 17}},
      {"disabled", false, {sccpLine}, nullptr, {1, 2, 3, 4, 5, 6, 7, 15, 16, 17}},
      {"disabled with search", false, {sccpLine}, "SUBSCRIBE SIP", {15}},
      {"enabled with search", true, {sccpLine}, "subscribe", {}},
      {"search on every kind", true, {}, "cseq: 1 notify", {16}},
  };
  for (const Case& c : cases) {
    FilterPassSettings settings;
    settings.filtersEnabled = c.enabled;
    settings.lines = c.lines;
    settings.useFilterText = c.search != nullptr;
    settings.filterText = c.search ? c.search : "";
    FilterPass pass;
    EXPECT_EQ(Indexes(*pass.Run(settings, f.source, nullptr)), c.shown) << c.what;
  }
}

// A pass started during another's yield supersedes it; the first walks its
// own position and stops, even though the source was emptied meanwhile.
TEST(FilterPassTest, APassStartedDuringAYieldSupersedesTheRunningOne) {
  PassFixture f;
  FilterPass pass(std::chrono::milliseconds(0), 1, 1);
  std::shared_ptr<MessageList> inner;
  int yields = 0;
  const FilterPassSettings settings;
  const auto outer = pass.Run(settings, f.source, nullptr, [&] {
    if (++yields != 3)
      return;
    MessageList copy;
    // The copy is taken before the source is emptied, as the inner pass needs the messages. That
    // pass runs to its end inside this callback, so the local list outlives it.
    copy.CopyFromMessageList(&f.source);
    f.source.ClearList();
    inner = pass.Run(settings, copy, nullptr, [] {});
  });
  // A superseded pass returns null rather than a partial list; the inner one shows the ten
  // messages the default gate lets through.
  EXPECT_EQ(outer, nullptr);
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->GetNumMessages(), 10);
}

// A pass walks the source as it was when the pass began: a change to the
// source during a yield, with no later pass started, does not reach the
// result, nor does a change after the pass, also when every message passes.
TEST(FilterPassTest, APassWalksTheSourceAsItWasWhenItBegan) {
  struct Case {
    const char* what;
    size_t leading; // the fixture's first messages: 7 all pass, 17 some do not
    void (*change)(MessageList&);
    std::vector<int64_t> shown;
  } cases[] = {
      {"emptied, some hidden",
       17,
       [](MessageList& l) { l.ClearList(); },
       {1, 2, 3, 4, 5, 6, 7, 15, 16, 17}},
      {"emptied, all shown", 7, [](MessageList& l) { l.ClearList(); }, {1, 2, 3, 4, 5, 6, 7}},
      {"grown, some hidden",
       17,
       [](MessageList& l) { l.AddMessage(SccpNamed("OffHook")); },
       {1, 2, 3, 4, 5, 6, 7, 15, 16, 17}},
      {"grown, all shown",
       7,
       [](MessageList& l) { l.AddMessage(SccpNamed("OffHook")); },
       {1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    PassFixture f;
    MessageList source;
    for (size_t i = 0; i < c.leading; ++i)
      source.AddMessage(f.source.At(i));
    FilterPass pass(std::chrono::milliseconds(0), 4, 1);
    int yields = 0;
    const auto shown = pass.Run(FilterPassSettings(), source, nullptr, [&] {
      if (++yields == 2)
        c.change(source);
    });
    ASSERT_TRUE(shown) << c.what;
    EXPECT_EQ(Indexes(*shown), c.shown) << c.what;
    // Changed once more after the pass has returned: the result must hold its own entries and not
    // share the source's storage, even when it shows everything and looks the same as the source.
    c.change(source);
    EXPECT_EQ(Indexes(*shown), c.shown) << c.what;
    for (size_t i = 0; i < c.shown.size(); ++i)
      EXPECT_EQ(shown->At(i), f.source.At(static_cast<size_t>(c.shown[i] - 1))) << c.what;
  }
}

} // namespace
} // namespace sorvane

namespace sorvane {
namespace {

// Worker threads decode only SIP messages; the rest is decided on the
// calling thread, and the result is the same as one thread's.
TEST(FilterPassTest, ThreadedBatchesGiveTheSameListAsOneThread) {
  PassFixture f;
  FilterData textLine;
  textLine.useFilterText = true;
  textLine.filterText = "1 notify";
  FilterData sipLine;
  sipLine.filterByProtocol = true;
  sipLine.protocol = "SIP";
  struct Case {
    std::vector<FilterData> lines;
    const char* search;
  } cases[] = {{{}, "sip/2.0"},
               {{}, "Source Filename"},
               {{textLine, sipLine}, nullptr},
               {{sipLine}, "cseq"},
               {{}, nullptr}};
  for (const Case& c : cases) {
    FilterPassSettings settings;
    settings.gate.excludeSipRegister = false;
    settings.lines = c.lines;
    settings.useFilterText = c.search != nullptr;
    settings.filterText = c.search ? c.search : "";
    // This pass gets no callback and one thread, and its result is the yardstick; the other takes
    // the 17 messages in rounds of 5 on four threads and has a callback to yield to.
    FilterPass one(std::chrono::milliseconds(30), 32768, 1);
    FilterPass four(std::chrono::milliseconds(0), 5, 4);
    const auto expected = Indexes(*one.Run(settings, f.source, nullptr));
    EXPECT_EQ(Indexes(*four.Run(settings, f.source, nullptr, [] {})), expected)
        << (c.search ? c.search : "lines");
  }
}

} // namespace
} // namespace sorvane

namespace sorvane {
namespace {

// The fixture with more SIP calls and SCCP connections, so that texts cut
// from one message's decode pass some messages and not others.
struct WidePassFixture : PassFixture {
  // The base is built first, so app and source are ready here. The source grows from 17 to 67
  // messages: 40 SIP ones, of which every third is a 180 response, and 10 SCCP ones with their own
  // handles.
  WidePassFixture() {
    for (int k = 0; k < 40; ++k)
      source.AddMessage(Sip(app,
                            k % 3 ? "INVITE sip:bob@example.com SIP/2.0" : "SIP/2.0 180 Ringing",
                            "INVITE", "call-" + std::to_string(k) + "@10.4.4.4"));
    for (int k = 0; k < 10; ++k)
      source.AddMessage(SccpNamed(k % 2 ? "OffHookMessageID" : "OnHookMessageID",
                                  "(00001" + std::to_string(k) + ")"));
    // Makes a line for call-30 pass the messages of call-3 too, which checks that the session
    // store is used in the passes.
    sessions.AddSessionData("call-3@10.4.4.4", "call-30@10.4.4.4");
  }
  SipSessionMapData sessions;
};

// What the pass shows, found message by message and line by line.
std::vector<int64_t> LineByLine(const FilterPassSettings& settings, const MessageList& source,
                                const SipSessionMapData* sessions) {
  // A plain model of the pass to compare with: no rounds, no threads and no joint text search,
  // only the single-line test that the cases above fix.
  std::vector<int64_t> shown;
  for (size_t i = 0; i < static_cast<size_t>(source.GetNumMessages()); ++i) {
    Message& m = *source.At(i);
    bool keep = settings.gate.Shows(m);
    // An empty set of lines restricts nothing; without this test, enabled filters with no lines
    // would hide everything.
    if (keep && settings.filtersEnabled && !settings.lines.empty()) {
      keep = false;
      for (const FilterData& line : settings.lines)
        keep = keep || FilterLinePasses(m, line, sessions);
    }
    // The needle is lowered first, while the decoded text is passed as it is; an empty search text
    // counts as no search.
    if (keep && settings.useFilterText && !settings.filterText.empty())
      keep = FindNoCase(m.Decode(true), ToLower(settings.filterText)) != std::string::npos;
    if (keep)
      shown.push_back(source.IndexAt(i));
  }
  return shown;
}

// Random filter sets, with many text lines (looked for together) cut from
// the messages' own decodes in another letter case, empty and repeated
// texts, and other criteria beside the texts: the pass shows what the line
// by line test shows, on one thread and on four, yielding all along.
TEST(FilterPassTest, RandomSetsShowWhatTheLineByLineTestShows) {
  WidePassFixture f;
  std::vector<std::string> decodes;
  for (size_t i = 0; i < static_cast<size_t>(f.source.GetNumMessages()); ++i)
    decodes.push_back(f.source.At(i)->Decode(true));
  std::mt19937 random(11);
  auto fragment = [&] {
    const std::string& d = decodes[random() % decodes.size()];
    // An empty decode has no position to cut from, and the remainder by its size would divide by
    // zero.
    if (d.empty())
      return std::string("none");
    std::string t = d.substr(random() % d.size(), 1 + random() % 14);
    for (char& c : t)
      if (random() % 3 == 0)
        c = ToUpperAscii(c);
    return t;
  };
  auto pick = [&](std::initializer_list<const char*> values) {
    return std::string(values.begin()[random() % values.size()]);
  };
  for (int round = 0; round < 80; ++round) {
    FilterPassSettings settings;
    settings.gate.excludeSipRegister = random() % 2;
    settings.gate.excludeSipSubNotify = random() % 2;
    settings.gate.sccp = random() % 5 != 0;
    settings.filtersEnabled = random() % 6 != 0;
    const int lines = static_cast<int>(random() % 40);
    for (int k = 0; k < lines; ++k) {
      FilterData line;
      // Shapes 0 to 3 hold a text alone, 4 a text and a protocol, 5 a text and a Call-ID, 6 a
      // protocol alone, and 7 a protocol and a Call-ID. So about half of the lines can be settled
      // by text alone.
      const unsigned shape = random() % 8;
      if (shape < 6) {
        line.useFilterText = true;
        const unsigned kind = random() % 12;
        line.filterText = kind == 0 ? "" : kind == 1 ? "no such text" : fragment();
      }
      if (shape == 4 || shape >= 6) {
        line.filterByProtocol = true;
        line.protocol = pick({"SIP", "sccp", "Q931", "MGCP"});
      }
      if (shape == 5 || shape == 7) {
        line.filterBySipCallId = true;
        line.sipCallId = pick({"call-30@10.4.4.4", "CALL-7@10.4.4.4", "call-1@10.4.4.4"});
      }
      settings.lines.push_back(line);
    }
    settings.useFilterText = random() % 4 == 0;
    // Set even when the search is off, so a pass that looked at the text without its switch would
    // differ from the model.
    settings.filterText = fragment();
    const auto expected = LineByLine(settings, f.source, &f.sessions);
    // Rounds of 3 and 7 do not divide the 67 messages evenly, so each pass also ends on a partial
    // round.
    FilterPass one(std::chrono::milliseconds(0), 3, 1);
    FilterPass four(std::chrono::milliseconds(0), 7, 4);
    EXPECT_EQ(Indexes(*one.Run(settings, f.source, &f.sessions, [] {})), expected) << round;
    EXPECT_EQ(Indexes(*four.Run(settings, f.source, &f.sessions, [] {})), expected) << round;
    EXPECT_EQ(Indexes(*FilterPass().Run(settings, f.source, &f.sessions)), expected) << round;
  }
}

// A round of many messages does not keep events waiting to its end: once
// the budget is spent the pass yields within the round, on one thread and
// on four.
TEST(FilterPassTest, YieldsWithinARoundOnceTheBudgetIsSpent) {
  WidePassFixture f;
  MessageList source;
  // 80 copies of the 67 messages make 5360, above the 4096 asked for below.
  for (int copy = 0; copy < 80; ++copy)
    for (size_t i = 0; i < static_cast<size_t>(f.source.GetNumMessages()); ++i)
      source.AddMessage(f.source.At(i));
  const auto count = static_cast<size_t>(source.GetNumMessages());
  ASSERT_GT(count, 4096u); // enough for rounds on the workers
  FilterPassSettings settings;
  for (int k = 0; k < 8; ++k) {
    FilterData line;
    line.useFilterText = true;
    // The closing "@" keeps call-1 from matching call-10 to call-19.
    line.filterText = "call-" + std::to_string(k) + "@";
    settings.lines.push_back(line);
  }
  for (unsigned threads : {1u, 4u}) {
    // The round is larger than the 5360 messages, so all of them fall into one round and the
    // yields counted must come from within it: at least 5360 / 128, which is 41.
    FilterPass pass(std::chrono::milliseconds(0), 131072, threads);
    size_t yields = 0;
    const auto shown = pass.Run(settings, source, &f.sessions, [&] { ++yields; });
    ASSERT_TRUE(shown);
    EXPECT_GE(yields, count / 128) << threads << " threads";
  }
}

} // namespace
} // namespace sorvane

/*
 * Checks the filter lines that GenerateFilterForCall makes from a call record. Tables name the
 * columns of a record and the lines expected from it; the columns are joined into raw
 * comma-separated text, parsed by CdrDataStruct and passed on with the lookup stores. The stores
 * turn a side's protocol reference into SIP Call-IDs or an H.225 call reference. ExpectLines then
 * compares the lines in order, those of the incoming side first.
 */
#include "views/calls/call_filter_builder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/string_list.h"
#include "protocols/q931/h323_maps.h"
#include "protocols/sip/sip_maps.h"
#include "views/calls/cdr_fixture.h"

using namespace sorvane;
using test::Cdr;

namespace {

// Stands for a time window without an end.
constexpr int64_t kOpen = std::numeric_limits<int64_t>::max();
// The address is a decimal number with its first octet in the lowest byte: 50462986 is 0x0302010A,
// read as 10, 1, 2, 3.
constexpr std::string_view kOrigIp = "50462986";  // 10.1.2.3
constexpr std::string_view kDestIp = "100794890"; // 10.2.2.6

// What one expected line switches on; every other criterion must be off.
struct Line {
  std::string protocol; // "" for none
  std::string ip;       // "" for none
  std::string callRef;  // "" for none
  std::string callId;   // "" for none
  int64_t start = 0, end = 0;
  bool timed = true;
};

// An empty text in the expected line means that the criterion must be switched off.
void ExpectLines(const std::vector<FilterData>& got, const std::vector<Line>& want,
                 const char* name) {
  // A failed assertion leaves only this helper, before the loop could index past the shorter list;
  // the caller goes on with its next table row.
  ASSERT_EQ(got.size(), want.size()) << name;
  for (size_t i = 0; i < got.size(); ++i) {
    const FilterData& d = got[i];
    const Line& w = want[i];
    SCOPED_TRACE(std::string(name) + " line " + std::to_string(i));
    EXPECT_EQ(d.filterByProtocol, !w.protocol.empty());
    // Protocol and Call-ID must be empty when off, so they are compared in both cases. Address and
    // call reference are compared only when on, which leaves their unused values open.
    EXPECT_EQ(d.protocol, w.protocol);
    EXPECT_EQ(d.filterByIpAddress, !w.ip.empty());
    if (!w.ip.empty()) {
      EXPECT_EQ(d.ipAddress, w.ip);
    }
    EXPECT_EQ(d.filterByCallref, !w.callRef.empty());
    if (!w.callRef.empty()) {
      EXPECT_EQ(d.callRefText, w.callRef);
    }
    EXPECT_EQ(d.filterBySipCallId, !w.callId.empty());
    EXPECT_EQ(d.sipCallId, w.callId);
    EXPECT_EQ(d.filterByTimestamp, w.timed);
    if (w.timed) {
      EXPECT_EQ(d.timestampStart, w.start);
      EXPECT_EQ(d.timestampEnd, w.end);
    }
    EXPECT_FALSE(d.filterByMessageType || d.filterByDirection || d.filterByTcpHandle ||
                 d.filterBySipFromTag || d.filterByNodeId || d.useFilterText ||
                 d.filterBySipSessionId || d.filterByCorrelationTag);
  }
}

} // namespace

TEST(CallFilterBuilderTest, Q931CallReferenceFromCdrCallReference) {
  // The reference must have exactly three parts joined by "-", and the first is the result. Two
  // parts, four parts or an empty first part give an empty text.
  const struct {
    std::string_view in, out;
  } rows[] = {{"1A2B-0-1", "1A2B"}, {"1A2B-0", ""}, {"1A2B", ""},
              {"1A2B-0-1-2", ""},   {"-0-1", ""},   {"", ""}};
  for (const auto& r : rows)
    EXPECT_EQ(GetQ931CallRefFromCdrCallRef(r.in), r.out) << r.in;
}

TEST(CallFilterBuilderTest, LinesPerSide) {
  SipAnalysisIdToCallIdMap sip;
  // One analysis ID may stand for several Call-IDs, and each gets its own line: "an-1" yields two,
  // "an-2" one.
  sip.AssignCallIdToAnalysisId("an-1", "call-a@x");
  sip.AssignCallIdToAnalysisId("an-1", "call-b@x");
  sip.AssignCallIdToAnalysisId("an-2", "call-c@x");
  H225ConferenceIdToCallRefMap h225;
  // The number appears in the filter as four hex digits, 0x12 as "0x0012".
  h225.AssignCallRefToConfId("conf-1", 0x12);
  StringList callIds;
  callIds.Add("direct-call@y");
  // Holds pointers to the locals above, which must outlive the calls that use it.
  const CallFilterStores stores{&sip, &h225, &callIds};

  const std::string start = "1797501600", end = "1797501660";
  // The expected times come from a parsed record, so the test does not repeat the conversion from
  // seconds to milliseconds.
  const CdrPtr probe = Cdr({{"dateTimeOrigination", start}, {"dateTimeDisconnect", end}});
  const int64_t t0 = probe->dateTimeOriginationMsec, t1 = probe->dateTimeDisconnectMsec;
  // Guards against times that were not parsed: two zeros would make the window checks meaningless.
  ASSERT_GT(t1, t0);
  // The window ends 2000 ms after the disconnect.
  const int64_t e = t1 + 2000;

  struct Row {
    const char* name;
    test::Columns columns;
    std::vector<Line> lines;
  };
  // Protocol 1 is SIP, 2 is H.323 and 4 is Q.931; 0 and 3 fall under the other protocols. Only
  // those last ones also open the window 2000 ms early; the named protocols start exactly at t0.
  const Row rows[] = {
      {"SIP both sides, two Call-IDs on one, one on the other",
       {{"IncomingProtocolID", "1"},
        {"IncomingProtocolCallRef", "an-1"},
        {"origIpAddr", kOrigIp},
        {"OutgoingProtocolID", "1"},
        {"OutgoingProtocolCallRef", "an-2"},
        {"destIpAddr", kDestIp}},
       {{"SIP", "10.1.2.3", "", "call-a@x", t0, e},
        {"SIP", "10.1.2.3", "", "call-b@x", t0, e},
        {"SIP", "10.2.2.6", "", "call-c@x", t0, e}}},
      {"SIP side without an address: the Call-ID alone",
       {{"IncomingProtocolID", "1"}, {"IncomingProtocolCallRef", "an-2"}},
       {{"SIP", "", "", "call-c@x", t0, e}}},
      {"SIP side not in the store: the address",
       {{"IncomingProtocolID", "1"},
        {"IncomingProtocolCallRef", "unknown"},
        {"origIpAddr", kOrigIp}},
       {{"", "10.1.2.3", "", "", t0, e}}},
      {"H.323 known on one side (two lines), Q.931 on the other (two lines)",
       {{"IncomingProtocolID", "2"},
        {"IncomingProtocolCallRef", "conf-1"},
        {"origIpAddr", kOrigIp},
        {"OutgoingProtocolID", "4"},
        {"OutgoingProtocolCallRef", "1A2B-0-1"},
        {"destIpAddr", kDestIp}},
       {{"H225", "10.1.2.3", "0x0012", "", t0, e},
        {"H245", "10.1.2.3", "0x0012", "", t0, e},
        {"Q931", "10.2.2.6", "0x1A2B", "", t0, e},
        {"MGCP", "10.2.2.6", "", "", t0, e}}},
      {"H.323 unknown: one address line at origination, two at destination",
       {{"IncomingProtocolID", "2"},
        {"IncomingProtocolCallRef", "conf-9"},
        {"origIpAddr", kOrigIp},
        {"OutgoingProtocolID", "2"},
        {"OutgoingProtocolCallRef", "conf-9"},
        {"destIpAddr", kDestIp}},
       {{"", "10.1.2.3", "", "", t0, e},
        {"H225", "10.2.2.6", "", "", t0, e},
        {"H245", "10.2.2.6", "", "", t0, e}}},
      {"Q.931 without a call reference",
       {{"IncomingProtocolID", "4"},
        {"IncomingProtocolCallRef", "1A2B-0"},
        {"origIpAddr", kOrigIp}},
       {{"Q931", "10.1.2.3", "", "", t0, e}, {"MGCP", "10.1.2.3", "", "", t0, e}}},
      {"other protocol: the IPv6 text stands in for 0.0.0.0, window widened both ways",
       {{"IncomingProtocolID", "3"},
        {"origIpv4v6Addr", "2001:db8::1"},
        {"OutgoingProtocolID", "0"},
        {"destIpAddr", kDestIp}},
       {{"", "2001:db8::1", "", "", t0 - 2000, e}, {"", "10.2.2.6", "", "", t0 - 2000, e}}},
  };
  for (const Row& r : rows) {
    // The table is const, so its columns are copied before the two times shared by the rows are
    // added.
    std::vector<std::pair<std::string_view, std::string_view>> cols(r.columns);
    cols.emplace_back("dateTimeOrigination", start);
    cols.emplace_back("dateTimeDisconnect", end);
    auto record = std::make_shared<CdrDataStruct>();
    // Columns that a row does not name stay empty but keep their place, since the parser receives
    // a single line.
    std::vector<std::string> fields(133);
    fields[0] = "1";
    // The position is looked up by column name, so the tables do not depend on the column order.
    for (const auto& [n, v] : cols)
      fields[static_cast<size_t>(CdrDataStruct::GetCdrField("kCdr_" + std::string(n)))] = v;
    std::string line;
    // A comma goes before each field but the first: 133 fields, 132 commas.
    for (size_t i = 0; i < fields.size(); ++i)
      line.append(i ? "," : "").append(fields[i]);
    record->ProcessRawCdrData(line);
    ExpectLines(GenerateFilterForCall(*record, stores), r.lines, r.name);
  }
}

// The faults of the old filter: a 0.0.0.0 criterion, a closed window at 2 s
// after "no time", time-only lines, and the other readers' Call-ID references.
TEST(CallFilterBuilderTest, MatchesWhatTheMessagesCarry) {
  SipAnalysisIdToCallIdMap sip;
  sip.AssignCallIdToAnalysisId("an-1", "call-a@x");
  StringList callIds;
  callIds.Add("direct-call@y");
  // No row here has an H.323 side, so the H.225 store can be null.
  const CallFilterStores stores{&sip, nullptr, &callIds};
  const CdrPtr probe = Cdr({{"dateTimeOrigination", "1797501600"}});
  const int64_t t0 = probe->dateTimeOriginationMsec;

  struct Row {
    const char* name;
    test::Columns columns;
    std::vector<Line> lines;
  };
  // In the second row "unknown" is in neither SIP store, "7" lacks the three parts of a call
  // reference and address "0" counts as none, so no line is left. In the third both sides name the
  // same call, and the two equal lines are both kept.
  const Row rows[] = {
      {"no disconnect time: the window stays open; no address: no 0.0.0.0",
       {{"IncomingProtocolID", "1"}, {"IncomingProtocolCallRef", "an-1"}},
       {{"SIP", "", "", "call-a@x", t0, kOpen}}},
      {"a side with nothing to name it adds no line",
       {{"IncomingProtocolID", "1"},
        {"IncomingProtocolCallRef", "unknown"},
        {"OutgoingProtocolID", "4"},
        {"OutgoingProtocolCallRef", "7"},
        {"destIpAddr", "0"}},
       {}},
      {"another reader's call: the reference is the Call-ID",
       {{"IncomingProtocolID", "1"},
        {"IncomingProtocolCallRef", "direct-call@y"},
        {"OutgoingProtocolID", "1"},
        {"OutgoingProtocolCallRef", "direct-call@y"}},
       {{"SIP", "", "", "direct-call@y", t0, kOpen}, {"SIP", "", "", "direct-call@y", t0, kOpen}}},
  };
  for (const Row& r : rows) {
    std::vector<std::string> fields(133);
    fields[0] = "1";
    // Column 4 is the origination time, the same value as in the probe. With no disconnect time
    // the window runs to kOpen.
    fields[4] = "1797501600";
    for (const auto& [n, v] : r.columns)
      fields[static_cast<size_t>(CdrDataStruct::GetCdrField("kCdr_" + std::string(n)))] = v;
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
      line.append(i ? "," : "").append(fields[i]);
    CdrDataStruct record;
    record.ProcessRawCdrData(line);
    ExpectLines(GenerateFilterForCall(record, stores), r.lines, r.name);
  }

  // A record of another trace reader: origination only, Call-ID as reference.
  auto other = std::make_shared<CdrDataStruct>();
  // This record is filled through setters instead of raw text. The extra 123 ms show that the
  // start keeps its milliseconds and is not cut to whole seconds.
  other->SetOriginationFromMsec(t0 + 123);
  other->SetText(CdrField::IncomingProtocolID, "1");
  other->SetText(CdrField::IncomingProtocolCallRef, "direct-call@y");
  ExpectLines(GenerateFilterForCall(*other, stores),
              {{"SIP", "", "", "direct-call@y", t0 + 123, kOpen}}, "other reader");
}

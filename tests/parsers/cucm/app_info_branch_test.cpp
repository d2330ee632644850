/*
 * Runs a table of trace texts through ClassifyAppInfo, each with a set of protocol switches, and
 * compares the branch returned with the one expected. The switch sets are built first and shared
 * by the rows, so changing one shifts the meaning of each row that names it.
 */
#include "parsers/cucm/app_info_branch.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace sorvane;

// The first branch in the fixed order wins where a text holds the markers of
// several; a protocol switched off passes the text on to the next branch.
TEST(AppInfoBranch, FirstBranchInOrderWinsAmongSeveralMarkers) {
  const MessagesToRead all = MessagesToRead::All();
  MessagesToRead noSip = all;
  noSip.sip = false;
  MessagesToRead noSccp = all;
  noSccp.sccp = false;
  // Rows with this set expect Q931, backhaul and H245 texts to be passed over, yet a transport
  // text still gives kTransport.
  const MessagesToRead none;
  using B = AppInfoBranch;
  struct Case {
    std::string_view text;
    // Held by reference, so the sets above must outlive the table.
    const MessagesToRead& toRead;
    B branch;
  };
  // Neighbouring rows often differ in one detail: a leading "SIP" turns "StationInit: 1
  // MGCPHandler send msg" from kSccp to kMgcp, while "SIPStationD: 1" stays kSccp.
  const Case cases[] = {
      {"|AppInfo  |SIPTcp - Incoming SIP TCP message from 1.2.3.4", all, B::kSip},
      {"Outgoing SIP UDP message EnvProcessCdr::outputCdrData", all, B::kSip},
      {"Outgoing SIP UDP message EnvProcessCdr::outputCdrData", noSip, B::kCdr},
      {"Outgoing SIP UDP message", noSip, B::kNone},
      {"ing SIP message", all, B::kNone},
      {"x|IsdnMsgData StationInit: 1", all, B::kQ931},
      {"x|IsdnMsgData StationInit: 1", none, B::kNone},
      {"StationInit: 1 MGCPHandler send msg", all, B::kSccp},
      {"SIPStationInit: 1 MGCPHandler send msg", all, B::kMgcp},
      {"StationInit: 1 MGCPHandler send msg", noSccp, B::kMgcp},
      {"StationD: 1 DEBUG INFO", all, B::kNone},
      {"StationD: 1", all, B::kSccp},
      {"StationD: 1 EBUG", all, B::kNone},
      {"SIPStationD: 1 InboundStim - KeepAliveMessage", all, B::kSccp},
      {"StationInit: EBUG INFO", all, B::kSccp}, // rule-outs count next to StationD only
      {"MGCPHandler received msg MGCPBhHandler - x", all, B::kMgcp},
      {"MGCPBhHandler - Receiving (H245Client session) ", all, B::kBackhaul},
      {"MGCPBhHandler - Receiving (H245Client session) ", none, B::kTransport},
      {"H245Interface-1 waitTransportAddress H245ASN - TtPid", all, B::kTransport},
      {"H245Interface-1 H245ASN - TtPid", all, B::kH245},
      {"H245ASN - TtPid", none, B::kNone},
      {"", all, B::kNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyAppInfo(c.text, c.toRead), c.branch) << c.text;
}

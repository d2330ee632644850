/*
 * Runs one table of trace lines through two tests: IsSccpLine, which judges the markers that
 * FindSccpLineMarkers collects, and IsMgcpLine, which reads the text itself. Each row states both
 * answers, so a line of one kind is also checked against the other.
 */
#include "parsers/cucm/cucm_line_tests.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

TEST(CucmLineTests, SccpAndMgcpLines) {
  struct Case {
    std::string_view text;
    bool sccp;
    bool mgcp;
  } cases[] = {
      {"|StationInit: (0000077) OffHookMessageID", true, false},
      {"|SIPStationInit: (0000077) something", false, false},
      // A SIP marker rules out only its own kind.
      {"|SIPStationInit: x StationD: (0000077) StartTone", true, false},
      {"|StationD: (0000077) StartTone", true, false},
      {"|SIPStationD: (0000077) StartTone", false, false},
      {"|StationD: (0000077) DEBUG detail", false, false},
      {"|StationD: (0000077) INFO detail", false, false},
      // Debug and INFO output rules out a StationD line, not a StationInit one.
      {"|StationInit: (0000077) DEBUG", true, false},
      {"|InboundStim - KeepAliveMessage - SIPStationD: DEBUG", true, false},
      {"|StationInit:", true, false},
      {"|StationD:(0000077)", false, false},
      {"|MGCPHandler received msg from: 10.1.1.1", false, true},
      {"|MGCPHandler send msg to: 10.1.1.1", false, true},
      {"|MGCPHandler sent msg to: 10.1.1.1", false, false},
      {"|MGCPBhHandler - Sending BhHdr", false, false},
      {"", false, false},
  };
  // Small differences decide: "StationD:(0000077)" fails for want of the space after the colon,
  // and "sent msg to" fails where "send msg to" passes.
  for (const Case& c : cases) {
    EXPECT_EQ(IsSccpLine(FindSccpLineMarkers(c.text)), c.sccp) << c.text;
    EXPECT_EQ(IsMgcpLine(c.text), c.mgcp) << c.text;
  }
}

} // namespace
} // namespace sorvane

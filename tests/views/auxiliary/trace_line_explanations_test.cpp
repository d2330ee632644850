/*
 * Checks the explanations given for a trace line. ExplainMessage looks for known markers, joins
 * the texts that belong to them and ends with the trace line itself; a line without a marker is
 * followed by the apology instead. The functions for single processes are also called directly,
 * where they give their introduction even if their own marker is absent.
 */
#include "views/auxiliary/trace_line_explanations.h"

#include <gtest/gtest.h>

#include "core/text.h"

using namespace sorvane;
using E = TraceLineExplanations;

namespace {
const std::string kBreak = "\r\r";
const std::string kApology =
    "Sorry, I don't have an explanation for this message. This feature is currently under "
    "development and future versions will include more explanations.";
} // namespace

TEST(TraceLineExplanations, UnrecognisedLinesGetTheApology) {
  // The last line shows that ExplainMessage minds the case of its markers: "stationd" and
  // "keepalive" are not recognised.
  for (std::string line : {"", "nothing to see", "stationd keepalive in lower case"})
    EXPECT_EQ(E::ExplainMessage(line), line + kBreak + kApology);
}

TEST(TraceLineExplanations, RecognisedProcessesJoinInTableOrder) {
  const std::string line = "x StationD KeepAliveAck y";
  EXPECT_EQ(E::ExplainMessage(line), E::ExplainStationD(line) + E::ExplainSCCPKeepalive(line) +
                                         "Trace line: " + kBreak + line);
  EXPECT_NE(E::ExplainSCCPKeepalive(line).find("Primary CallManager"), std::string::npos);
  EXPECT_NE(E::ExplainSCCPKeepalive("KeepAlive to BACKUP").find("Backup CallManager"),
            std::string::npos);

  // A marker can be known and still have no text of its own. It then adds only a break, and the
  // apology stays away.
  EXPECT_EQ(E::ExplainMessage("MediaCoordinator only"),
            kBreak + "Trace line: " + kBreak + "MediaCoordinator only");
  EXPECT_EQ(E::ExplainMessage("blaa"),
            kBreak + kBreak + kBreak + kBreak + kBreak + kBreak + "Trace line: " + kBreak + "blaa");
  EXPECT_TRUE(EndsWith(E::ExplainStationD(""), " " + kBreak));
  EXPECT_TRUE(EndsWith(E::ExplainStationInit(""), " " + kBreak));
}

TEST(TraceLineExplanations, MgcpHandlerNamesTheGateway) {
  const std::string intro = "A message from MGCPHandler indicates a message to or from an MGCP "
                            "Gateway (i.e. 6608, CMM, or IOS Gateway). ";
  const std::string closing =
      "The next few lines in the trace file contain the actual MGCP message that was received. ";
  struct Case {
    // The address runs from the marker to the end of the line, so "and more / send msg to: x"
    // becomes part of it. That line also holds the sending marker, and the receiving one wins.
    std::string line, middle;
  } cases[] = {
      {"MGCPHandler RECEIVED MSG FROM: 10.1.1.1 and more / send msg to: x",
       "In this case, an MGCP message was received by this CallManager server from the Gateway "
       "with IP address 10.1.1.1 and more / send msg to: x. " +
           closing},
      {"MGCPHandler send msg TO: 10.2.2.2",
       "In this case, this CallManager server sent an MGCP message to the Gateway with IP "
       "address 10.2.2.2. " +
           closing},
      {"MGCPHandler send msg",
       "In this case, this CallManager server sent an MGCP message to an MGCP gateway. " + closing},
      {"MGCPHandler idle", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(E::ExplainMGCPHandler(c.line), intro + c.middle + kBreak) << c.line;
}

TEST(TraceLineExplanations, ConnectionManagerTakesTheFirstMarkerOnly) {
  const std::string bare = E::ExplainConnectionManager("ConnectionManager");
  ASSERT_TRUE(EndsWith(bare, " " + kBreak));
  // Cutting off the two characters of kBreak leaves the introduction with its trailing space,
  // which the next check uses as a prefix.
  const std::string intro = bare.substr(0, bare.size() - kBreak.size());

  // The delete marker comes first in the line, yet the entry is reported as added: the order of
  // the checks decides, not the order in the line. Both markers match in any case.
  const std::string both = E::ExplainConnectionManager("deletemediainfoentry STOREMEDIAINFO");
  EXPECT_TRUE(StartsWith(both, intro + kBreak + "An entry is being added"));
  EXPECT_EQ(both.find("removed"), std::string::npos);
  EXPECT_TRUE(EndsWith(E::ExplainConnectionManager("wait_AuConnectRequest"),
                       "Media Coordinator." + kBreak));
}

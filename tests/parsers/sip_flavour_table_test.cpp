#include "parsers/sip_flavour_table.h"

#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;

// A Jabber entry that also carries the Synergy Lite marker is read by the CSF
// row, which comes first: the line prefix is cut and the last line is kept
// (Synergy Lite would keep the prefix and drop the last line).
TEST(SipFlavourTable, EarlierRowWinsWhenTwoMarkersMatch) {
  const std::string text = "2024-01-02 10:00:00,123 DEBUG [platform_print_sip_msg] "
                           "JAVA-sipio-recv<--- \n"
                           "csf.sip-call-control: INVITE sip:1000@10.0.0.2 SIP/2.0\n"
                           "csf.sip-call-control: Call-ID: both-markers\n"
                           "csf.sip-call-control: Content-Length: 0\n";
  App app;
  SipFlavourInput in(app.debugLog);
  in.text = text;
  const SipTraceFlavour* row = DefaultSipFlavours().Find(in.text, in);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->name, "csf");

  SIPMessage m(app.state.sip, app.debugLog, text, TraceTimeContext::Sdi(), nullptr, nullptr, "", DefaultSipFlavours());
  EXPECT_EQ(m.direction, "In");
  EXPECT_EQ(m.GetMessageName(), "INVITE");
  EXPECT_EQ(m.GetCallId(), "both-markers");
  EXPECT_EQ(m.GetMsgText().find("csf.sip-call-control"), std::string::npos);
  EXPECT_NE(m.GetMsgText().find("\nContent-Length: 0\n"), std::string::npos);
}

#include "parsers/sip_flavours/sip_flavour_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsers/reader_rig.h"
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
  ReaderRig app;
  SipFlavourInput in(app.debugLog);
  in.text = text;
  const SipTraceFlavour* row = DefaultSipFlavours().Find(in.text, in);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->name, "csf");

  SIPMessage m(app.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = text});
  EXPECT_EQ(m.direction, "In");
  EXPECT_EQ(m.GetMessageName(), "INVITE");
  EXPECT_EQ(m.GetCallId(), "both-markers");
  EXPECT_EQ(m.GetMsgText().find("csf.sip-call-control"), std::string::npos);
  EXPECT_NE(m.GetMsgText().find("\nContent-Length: 0\n"), std::string::npos);
}

// The table decides its text rows from one pass over the text; the row it
// picks must be the one that asking every row in turn picks, also where
// several rows' markers stand in one text, in any case, or cut at the end.
TEST(SipFlavourTable, OnePassFindAgreesWithRowByRow) {
  const std::string sip = "INVITE sip:1@h SIP/2.0\nCall-ID: x\n";
  const std::vector<std::string> texts = {
      "",
      sip,
      "x ccsipDisplayMsg:\n" + sip,
      "[platform_print_sip_msg] JAVA-sipio-recv\n" + sip,
      "JAVA-sipio-recv ccsipDisplayMsg\n" + sip,
      "VOICE- =====> SEND\n" + sip,
      "voice- <===== recv  RX  \n" + sip,
      "Module=\"network.sip\" Request received at\n" + sip,
      "Module=\"network.sip\"\n" + sip, // no blank after the quote
      "Response received at 1\tTX\n" + sip,
      "Request sent at\n" + sip,
      "Send message ==> \tRX\n" + sip,
      "Receive message <==\n" + sip,
      "| Transmitting to ==> V4 1.2.3.4:5060\n" + sip,
      "| incoming from <== V6  TX  \n" + sip,
      "  TX  \n" + sip,
      "x\tRX",
      "  RX ",          // cut short of its closing blanks
      "JAVA-sipio",     // cut short
      "ccsipDisplayMs", // cut short
      "voice- =====> Sen",
  };
  ReaderRig app;
  for (const std::string& text : texts) {
    for (const bool sdl : {false, true}) {
      SipFlavourInput in(app.debugLog);
      in.text = text;
      in.time.sdl = sdl;
      const SipTraceFlavour* onePass = DefaultSipFlavours().Find(in.text, in);
      const SipTraceFlavour* rowByRow = DefaultSipFlavours().FindRowByRow(in.text, in);
      ASSERT_NE(rowByRow, nullptr);
      ASSERT_NE(onePass, nullptr);
      EXPECT_EQ(onePass->name, rowByRow->name) << text << " sdl=" << sdl;
    }
  }
}

#include "parsers/clients/cms_sip_trace_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsers/sip_log_test_util.h"

namespace sorvane {
namespace {

using testing::RunLogReader;
using testing::SipAt;
using testing::SipRow;
using testing::SipRows;

// Without address lines every block is still read (the address search stops
// at the next start line instead of taking the rest of the trace).
TEST(CmsSipTrace, TraceWithoutAddressLinesYieldsEveryMessage) {
  std::string text = "CMS call bridge SIP trace\n";
  const char* const names[] = {"INVITE", "ACK", "BYE"};
  for (const char* name : names) {
    text += std::string("Mar  5 14:22:1") + (name[0] == 'I' ? "0" : "1") +
            ".512345 voice- <===== Recv (TCP) [10.4.4.4]:5060 SIP MSG::  " + name +
            " sip:meet@10.5.5.5 SIP/2.0\n"
            "Via: SIP/2.0/TCP 10.4.4.4:5060;branch=z9hG4bK\n"
            "From: <sip:1001@10.4.4.4>;tag=a\n"
            "\n"
            "  To: <sip:meet@10.5.5.5>\n"
            "Call-ID: cms-1\n"
            "Cisco-Guid: 1111111111-2222222222-3333333333-4444444444\n"
            "::End-Of-Sip-Message::\n"
            "noise between blocks\n";
  }
  ReaderRig app;
  RunLogReader(app, ParseCmsSipTrace, text, "cms.log");
  EXPECT_EQ(SipRows(app), (std::vector<SipRow>{{2, "INVITE", "In", "10.4.4.4", ""},
                                               {11, "ACK", "In", "10.4.4.4", ""},
                                               {20, "BYE", "In", "10.4.4.4", ""}}));
  EXPECT_EQ(app.state.linesProcessed, 29);
  // Blank lines dropped; the rest kept whole.
  EXPECT_EQ(SipAt(app, 0).GetMsgText().find("\n\n  "), std::string::npos);
  ASSERT_EQ(app.state.iosGuidList->size(), 1u);
  EXPECT_EQ(app.state.iosGuidList->begin()->second->finalCalledPartyNumber(), "meet");
  EXPECT_EQ(testing::CountRows(app, " Done Parsing"), 1);
}

} // namespace
} // namespace sorvane

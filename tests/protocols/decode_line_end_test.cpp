// Decode reports of the Unified CM message classes, shown side by side in one
// pane, share the program's line end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/line_end.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/mgcp_backhaul_message.h"
#include "protocols/sccp_mgcp/mgcp_message.h"
#include "protocols/sccp_mgcp/skinny_message.h"

namespace sorvane {
namespace {

// The text with every program line end taken out: no CR or LF may be left.
std::string WithoutLineEnds(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, kLineEnd.size()) == kLineEnd) {
      i += kLineEnd.size();
    } else {
      out.push_back(text[i]);
      ++i;
    }
  }
  return out;
}

TEST(DecodeLineEnd, DecodeTextsUseThePlatformLineEndThroughout) {
  const TraceTimeContext sdi = TraceTimeContext::Sdi();
  Q931Message q931(Q931TraceFrame{
      .text = "05/12/2026 13:45:10.250 |IsdnMsgData2= 08 02 80 01 5A 08 02 80 90|<CLID::x>",
      .inbound = true,
      .protocol = "Q931",
      .address = "10.1.1.1",
      .time = sdi});
  Q931Message h225(
      Q931TraceFrame{.text = "05/12/2026 13:45:10.250 |IsdnMsgData2= 08 02 00 01 05|<CLID::x>",
                     .inbound = false,
                     .protocol = "H225",
                     .address = "10.1.1.1",
                     .time = sdi});
  h225.AddUuieData("conferenceID '0123456789ABCDEF0123456789ABCDEF'H,");
  h225.AddUuieData("conferenceID 'FFFF'H");
  SkinnyMessage sccp("03/14/2011 10:21:33.123 CCM|StationInit: (0000077) OffHook|<CLID::x>", sdi,
                     "10.2.2.2", "SEP0001");
  // Trace text with CR LF between its lines, as a Windows-written trace has it.
  MGCPMessage mgcp("03/14/2011 10:21:33.123 CCM|MGCPHandler send MGCP msg to: 10.1.1.1\r\n"
                   "CRCX 00123 S0/SU0/DS1-0/1@gw.example.com MGCP 0.1\r\nC: A0001",
                   sdi);
  MGCPBackhaulMessage backhaul("03/14/2011 10:21:33.123 CCM|MGCPBhHandler Receiving BhHdr: 0000 "
                               "0001 0000 0005 0001 0010",
                               "|<CLID::x><IP::10.3.3.3>", sdi);
  struct Case {
    const char* name;
    Message& message;
  } cases[] = {{"Q.931", q931},
               {"H.225 with UUIE", h225},
               {"SCCP", sccp},
               {"MGCP", mgcp},
               {"MGCP backhaul", backhaul}};
  for (const Case& c : cases) {
    c.message.SetFileName("trace.txt");
    for (const bool withFileName : {false, true}) {
      const std::string report = c.message.Decode(withFileName);
      EXPECT_NE(report.find(kLineEnd), std::string::npos) << c.name;
      const std::string rest = WithoutLineEnds(report);
      EXPECT_EQ(rest.find_first_of("\r\n"), std::string::npos) << c.name << ": " << report;
    }
  }
}

} // namespace
} // namespace sorvane

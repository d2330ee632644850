// The time setters of the log formats whose SIP wrappers live with their readers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "core/message.h"
#include "core/regex.h"
#include "core/text.h"
#include "core/time_model.h"
#include "core/year_test_util.h"
#include "parsers/clients/csf_sip_flavour.h"
#include "parsers/pcap/pcap_sip_flavour.h"
#include "parsers/servers/cusp_sip_flavour.h"
#include "parsers/webex/webex_sip_flavour.h"

using namespace sorvane;
using sorvane::testing::ThisYear;
using sorvane::testing::Year4;

TEST(LogTimeStamps, CsfAndCusp) {
  const int64_t year = ThisYear();
  struct Case {
    int setter; // 0 CSF, 1 CUSP log, 2 CUSP TX/RX
    const char* text;
    std::string stamp;
  } cases[] = {
      {0, "2016-03-07 10:20:30.456 DEBUG [0x1] - [platform_print_sip_msg]",
       "03/07/2016 10:20:30.456"},
      {0, "03-07 10:20:30.456 x", "03/07/" + Year4(year) + " 10:20:30.456"},
      // Six fraction digits match neither pattern: zero fields in the current year.
      {0, "2016-03-07 10:20:30.456789 INFO", "11/30/" + Year4(year - 1) + " 00:00:00.000"},
      {1,
       "Request received at 07 Mar 2016 10:20:30,456 on the Remote IP 10.1.2.3 on port 5060 "
       "from the Local IP 10.1.2.4 on port 5060",
       "03/07/2016 10:20:30.456"},
      {2, "2016-03-07 10:20:30.456789 foo TX INVITE", "03/07/2016 10:20:30.456"},
  };
  for (const auto& c : cases) {
    Message m;
    if (c.setter == 0)
      SetCsfTimestamp(m, c.text);
    if (c.setter == 1)
      SetCuspLogTimestamp(m, c.text);
    if (c.setter == 2)
      SetCuspTimestamp(m, c.text);
    EXPECT_EQ(m.GetTimestamp(), c.stamp) << c.text;
    EXPECT_EQ(m.GetEpochTimestamp(), m.GetEpochTimestampGMT());
  }
}

TEST(LogTimeStamps, CaptureRecords) {
  struct Case {
    uint32_t s, u;
    const char* stamp;
    int64_t ms;
  } cases[] = {
      {1'600'000'000u, 123'999u, "09/13/2020 12:26:40.123", 3'682'844'800'123},
      {0, 0, "01/01/1970 00:00:00.000", 2'082'844'800'000},
      // Seconds are unsigned: a capture after 2038 does not wrap to 1901.
      {2'200'000'000u, 999'999u, "09/18/2039 23:06:40.999",
       (2'200'000'000ll + 2'082'844'800) * 1000 + 999},
  };
  for (const auto& c : cases) {
    Message m;
    SetPcapTimestamp(m, c.s, c.u);
    EXPECT_EQ(m.GetTimestamp(), c.stamp);
    EXPECT_EQ(m.GetEpochTimestamp(), c.ms);
    EXPECT_EQ(m.GetEpochTimestampGMT(), c.ms);
    EXPECT_FALSE(m.usingGlobalGmtOffset); // UTC already: not re-offset later
  }
}

// The Webex time and far end are read by hand; each text reads as the
// patterns they stand for read it: stamps cut or malformed, INFO in any
// case or on the next line only, several stamps on a line, arrows with and
// without a colon after them, IPv6 ends, the arrow on a later line.
TEST(LogTimeStamps, WebExHandReadingAgreesWithItsPatterns) {
  const Regex stamp(R"(\[(\d\d\d\d)(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d).(\d\d\d) .*\] INFO .*)");
  const Regex receive(R"(.* <== (.*):(.*))");
  const Regex send(R"(.* ==> (.*):(.*))");
  const std::string texts[] = {
      "",
      "[20190503-141623.373 tid] INFO Send message ==> 10.0.0.1:5060",
      "[20190503-141623.373 tid] info x",
      "[20190503-141623.373 tid] DEBUG x\n[20190503-141623.374 t] INFO y",
      "[20190503-141623.373 tid]\n] INFO x",
      "[20190503-141623\n373 tid] INFO x",
      "[20190503-141623.37 tid] INFO x",
      "[2019050-3141623.373 tid] INFO x",
      "[20190503-141623.373tid] INFO x",
      "[[20190503-141623.373 ] INFO [20190503-141624.111 ] INFO x",
      "[20190503-141623.373 a] INFOx [20190503-141625.222 b] INFO y",
      "x [20190503-141623.373 ] INFO ",
      "[20190503-141623.373 ",
      "[20190503-141623.373 ] INF",
      "Receive message <== 203.0.113.9:5061",
      "Receive message <== [2001:db8::1]:5061 <== 10.0.0.2:",
      "a <== b <== c:d:e",
      "a <==b:1\nx <== :\n",
      "no arrow: here\nSend message ==> 10.1.1.1:5060 ==> tail",
      "a ==> 1.2.3.4\nb ==> 5.6.7.8:9",
      " <== :",
      "<== 1:2",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Match m;
    Message hand;
    const bool found = SetWebExTimestamp(hand, text);
    ASSERT_EQ(found, stamp.Search(text, m));
    if (found) {
      const FoundTime f{true,       m.Group(1), m.Group(2), m.Group(3),
                        m.Group(4), m.Group(5), m.Group(6), m.Group(7)};
      EXPECT_EQ(hand.GetEpochTimestamp(),
                ComposeSeconds(f, LeadingNumber(f.month)) * 1000 + LeadingNumber(f.msec));
    }
    for (const auto& [arrow, pattern] :
         {std::pair<std::string_view, const Regex*>{" <== ", &receive}, {" ==> ", &send}}) {
      const std::optional<std::string_view> peer = FindWebexPeer(text, arrow);
      ASSERT_EQ(peer.has_value(), pattern->Search(text, m)) << arrow;
      if (peer) {
        EXPECT_EQ(*peer, m.Group(1)) << arrow;
      }
    }
  }
}

TEST(LogTimeStamps, WebEx) {
  Message m;
  EXPECT_TRUE(SetWebExTimestamp(m, "[20190503-141623.373 tid] INFO Send message ==>"));
  EXPECT_EQ(m.GetTimestamp(), "05/03/2019 14:16:23.373");
  // Without the INFO form the time stays unset, for the reader to fill.
  Message d;
  EXPECT_FALSE(SetWebExTimestamp(d, "[20190503-141623.373 tid] DEBUG Send message ==>"));
  EXPECT_EQ(d.GetEpochTimestamp(), 0);
}

// The time setters of the log formats whose SIP wrappers live with their readers.
#include <gtest/gtest.h>

#include <string>

#include "core/message.h"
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

TEST(LogTimeStamps, WebEx) {
  Message m;
  EXPECT_TRUE(SetWebExTimestamp(m, "[20190503-141623.373 tid] INFO Send message ==>"));
  EXPECT_EQ(m.GetTimestamp(), "05/03/2019 14:16:23.373");
  // Without the INFO form the time stays unset, for the reader to fill.
  Message d;
  EXPECT_FALSE(SetWebExTimestamp(d, "[20190503-141623.373 tid] DEBUG Send message ==>"));
  EXPECT_EQ(d.GetEpochTimestamp(), 0);
}

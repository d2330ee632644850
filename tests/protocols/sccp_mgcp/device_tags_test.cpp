/*
 * Checks that an IP address and a device name are found in a trace line, first by tag and
 * otherwise in the parts split by "^" after the second bar.
 */
#include <gtest/gtest.h>

#include "protocols/sccp_mgcp/device_tags.h"

using namespace sorvane;

TEST(DeviceTags, FindIpAddrAndDeviceName) {
  struct Case {
    std::string_view line;
    std::string_view ip, device;
  } cases[] = {
      {"t|m|<CLID::c><NID::n><DEV::SEP0011><IP::10.0.0.1>", "10.0.0.1", "SEP0011"},
      {"t|m|<dev::SEP0011><ip::10.0.0.1>", "", "SEP0011"},
      // Empty or one-character tags fall back to the "^" parts.
      {"t|m|<DEV::S><IP::1>", "", ""},
      {"t|m|1^10.0.0.2^SEP22", "10.0.0.2", "SEP22"},
      {"t|m|1^10^S", "", ""},
      {"t|m|1^100^SE", "100", "SE"},
      {"t|1^10.0.0.2^SEP22", "", ""},
      {"t|m|1^10.0.0.2", "", ""},
      {"t|m|<DEV::SEP1", "", ""},
      {"", "", ""},
  };
  // One row shows the fallback's limit: 1^10^S gives nothing, while 1^100^SE gives both.
  for (const auto& c : cases) {
    EXPECT_EQ(FindIpAddr(c.line), c.ip) << c.line;
    EXPECT_EQ(FindDeviceName(c.line), c.device) << c.line;
  }
}

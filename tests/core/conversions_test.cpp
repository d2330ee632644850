/*
 * Checks the address, hex and prefix helpers against tables of input and expected output. Each
 * test calls the helpers directly and shares no state with the others. Where a test loops over a
 * table, the failing input is printed with the mismatch.
 */
#include <gtest/gtest.h>

#include "core/conversions.h"

using namespace sorvane;

TEST(Conversions, IntelAddresses) {
  // Pairs run last to first in intel and first to last in reverse. A missing pair counts as 0:
  // "0A0B" holds 10 and 11, so intel is 0.0.11.10. A pair with no leading hex digit, as "zz", also
  // gives 0.
  struct Case {
    const char* in;
    const char* intel;
    const char* reverse;
  } cases[] = {
      {"0302010A", "10.1.2.3", "3.2.1.10"},       {"0a010203", "3.2.1.10", "10.1.2.3"},
      {"100A8C0", "192.168.0.1", "1.0.168.192"}, // seven digits get a leading 0
      {"0100A8C0", "192.168.0.1", "1.0.168.192"}, {"", "0.0.0.0", "0.0.0.0"},
      {"0A0B", "0.0.11.10", "10.11.0.0"},         {"zz0A0B0C", "12.11.10.0", "0.10.11.12"},
      {"1G020304", "4.3.2.1", "1.2.3.4"}, // a pair read as far as it is hex
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntelToDecimal(c.in), c.intel) << c.in;
    EXPECT_EQ(IntelToDecimalReverse(c.in), c.reverse) << c.in;
  }
}

TEST(Conversions, BinaryAddresses) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes; a plain literal would end at the first one.
  EXPECT_EQ(BinaryStringToIpString("\0\0\0\0"s), "invalid IP");
  EXPECT_EQ(BinaryStringToIpString("\0\0\0\x01"s), "0.0.0.1");
  EXPECT_EQ(BinaryStringToIpString("\x0a\x01\x02\x03"s), "10.1.2.3");
  EXPECT_EQ(BinaryStringToIpString("\xff\xff\xff\xff"s), "255.255.255.255");
  EXPECT_EQ(BinaryStringToIpString(""), "invalid IP");
}

TEST(Conversions, HexFormatting) {
  // Padding is a minimum width, two digits for hex and four for callRef, so 0x12345 keeps all
  // five.
  struct Case {
    int64_t v;
    const char* hex;
    const char* callRef;
  } cases[] = {{0, "00", "0x0000"},  {10, "0A", "0x000A"},         {15, "0F", "0x000F"},
               {16, "10", "0x0010"}, {255, "FF", "0x00FF"},        {300, "12C", "0x012C"},
               {5, "05", "0x0005"},  {0x12345, "12345", "0x12345"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FormatHex(c.v), c.hex) << c.v;
    EXPECT_EQ(CallRefValueToString(c.v), c.callRef) << c.v;
  }
}

TEST(Conversions, HexArraysAreOneBased) {
  std::vector<int64_t> out = {9, 9, 9, 9};
  CreateHexArray("0A1B", out);
  EXPECT_EQ(out, (std::vector<int64_t>{0, 10, 27}));
  // The third digit has no partner and is dropped; the earlier contents of out go too.
  CreateHexArray("0A1", out);
  EXPECT_EQ(out, (std::vector<int64_t>{0, 10}));
  CreateHexArray("", out);
  EXPECT_EQ(out.size(), 1u);
}

TEST(Conversions, Prefix) {
  EXPECT_TRUE(Globals::StrBeginsWith("CALL-ID: abc", "Call-ID:"));
  EXPECT_FALSE(Globals::StrBeginsWith("Call", "Call-ID:"));
  EXPECT_TRUE(Globals::StrBeginsWith("x", ""));
}

#include "ber_dump.h"

#include <gtest/gtest.h>

#include "dump_test_util.h"

namespace sorvane::qsigtool {
namespace {

using test::Dump;
using test::In;

TEST(BerDumpTest, ReadsShortLongAndIndefiniteLengths) {
  struct Case {
    const char* hex; // starting at the first length octet
    uint32_t length;
    int64_t lengthOctets;
  } const cases[] = {
      {"05", 5, 1},
      {"7F", 0x7F, 1},
      {"81 05", 5, 2},
      {"82 00 05", 5, 3},
      {"84 FF FF FF FF", 0xFFFFFFFFu, 5},
      {"85 01 00 00 00 07", 7, 6},    // only the last four octets count
      {"82 01", 0x100, 3},            // a missing length octet reads as 0
      {"80 02 01 07 00 00 AA", 5, 1}, // through its end-of-contents octets
      {"80 30 80 00 00 00 00", 6, 1}, // nested indefinite element
      {"80 02 01 07", 3, 1},          // no end-of-contents: to the line's end
  };
  for (const Case& c : cases) {
    const auto octets = test::Octets(c.hex);
    std::string out;
    BerDump b(octets.data(), static_cast<int64_t>(octets.size()), out);
    const BerLength len = b.ReadBerLength(0);
    EXPECT_EQ(len.length, c.length) << c.hex;
    EXPECT_EQ(len.lengthOctets, c.lengthOctets) << c.hex;
  }
}

TEST(BerDumpTest, HexDumpBreaksEverySixteenOctets) {
  auto hexDump = [](std::string_view hex) {
    return Dump(hex, [](BerDump& b) { return b.DumpElementHex("L", 1, 0); });
  };
  const auto empty = hexDump("04 00");
  EXPECT_EQ(empty.text, In(1) + "L: 04, Len: 00\n" + In(2) + "\n\n");
  EXPECT_EQ(empty.used, 2);

  const auto sixteen = hexDump("04 10 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
  EXPECT_EQ(sixteen.text, In(1) + "L: 04, Len: 10\n" + In(2) +
                              "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n" + In(2) +
                              "\n\n");
  const auto seventeen = hexDump("04 11 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10");
  EXPECT_EQ(seventeen.text, In(1) + "L: 04, Len: 11\n" + In(2) +
                                "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n" + In(2) +
                                "10 \n\n");
  const auto fifteen = hexDump("04 0F 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E");
  EXPECT_EQ(fifteen.text,
            In(1) + "L: 04, Len: 0F\n" + In(2) + "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E \n");
  EXPECT_EQ(fifteen.used, 17);
}

TEST(BerDumpTest, TextDumpQuotesPrintableRuns) {
  const auto d = Dump("04 04 41 42 00 43", [](BerDump& b) { return b.DumpElementText("T", 0, 0); });
  EXPECT_EQ(d.text, "T: 04, Len: 04\n" + In(1) + "\"AB\"00 \"C\"\n\n");

  // A run open at the sixteenth octet is closed before the line break.
  const auto wide = Dump("04 11 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 42",
                         [](BerDump& b) { return b.DumpElementText("T", 0, 0); });
  EXPECT_EQ(wide.text, "T: 04, Len: 11\n" + In(1) + "\"AAAAAAAAAAAAAAAA\"\n" + In(1) + "\"B\"\n\n");
}

TEST(BerDumpTest, IntegerAndEnumFields) {
  static constexpr const char* kNames[] = {"zero", nullptr, "two"};
  struct Case {
    const char* hex;
    std::string expected;
  } const cases[] = {
      {"02 01 05", "I: 5\n"},
      {"02 04 80 00 00 00", "I: -2147483648\n"}, // printed as signed 32-bit
      {"02 05 01 00 00 00 07", "I: 7\n"},        // last four octets count
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dump(c.hex, [](BerDump& b) { return b.PrintIntegerField("I", 0, 0); }).text,
              c.expected);
  }
  auto enumLine = [](std::string_view hex) {
    return Dump(hex, [](BerDump& b) { return b.PrintEnumField("E", 1, 0, kNames); }).text;
  };
  EXPECT_EQ(enumLine("0A 01 02"), In(1) + "E: two(2)\n");
  EXPECT_EQ(enumLine("0A 01 01"), In(1) + "E: Unknown(1)\n");
  EXPECT_EQ(enumLine("0A 01 03"), In(1) + "E: Unknown(3)\n");
  EXPECT_EQ(enumLine("0A 01 FF"), In(1) + "E: Unknown(255)\n");
  EXPECT_EQ(enumLine("0A 04 FF FF FF FF"), In(1) + "E: Unknown(-1)\n");
}

TEST(BerDumpTest, CheckTextElementTakesEitherFormOrDumpsContent) {
  auto check = [](std::string_view hex) {
    return Dump(hex, [](BerDump& b) { return b.CheckTextElement("X", 0, 0, {0x80, 0xA0}); });
  };
  const auto direct = check("80 01 41");
  EXPECT_EQ(direct.text, "X: 80, Len: 01\n" + In(1) + "\"A\"\n\n");
  const auto wrapped = check("A0 03 80 01 41 99");
  EXPECT_EQ(wrapped.text, "X: 80, Len: 01\n" + In(1) + "\"A\"\n\n");
  EXPECT_EQ(wrapped.used, 5);
  const auto other = check("81 03 04 01 41");
  EXPECT_EQ(other.text, "Invalid X: 04, Len: 01\n" + In(1) + "41 \n\n");
  EXPECT_EQ(other.used, 5);
  // A single-form pair never matches the tag 0xFF.
  const auto ff = Dump("FF 02 04 00", [](BerDump& b) {
    return b.CheckTextElement("Y", 0, 0, {0x12, kNoTag});
  });
  EXPECT_EQ(ff.text, "Invalid Y: 04, Len: 00\n" + In(1) + "\n\n");
}

TEST(BerDumpTest, ElementsReachingPastTheLineShowOnlyItsOctets) {
  // Declared lengths far beyond the data: only the octets present are shown,
  // and the size is still the declared one so a walk moves past the line.
  const auto longHex =
      Dump("04 84 7F FF FF FF 01 02", [](BerDump& b) { return b.DumpElementHex("L", 0, 0); });
  EXPECT_EQ(longHex.text, "L: 04, Len: 7FFFFFFF\n" + In(1) + "01 02 \n\n");
  EXPECT_EQ(longHex.used, 6 + int64_t{0x7FFFFFFF});

  const auto text = Dump("04 05 41", [](BerDump& b) { return b.DumpElementText("T", 0, 0); });
  EXPECT_EQ(text.text, "T: 04, Len: 05\n" + In(1) + "\"A\"\n\n");

  // An element that starts past the line reads as tag 0, length 0.
  const auto beyond = Dump("04", [](BerDump& b) { return b.DumpElementHex("L", 0, 1); });
  EXPECT_EQ(beyond.text, "L: 00, Len: 00\n" + In(1) + "\n\n");
  EXPECT_EQ(beyond.used, 2);
}

} // namespace
} // namespace sorvane::qsigtool

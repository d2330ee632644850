/*
 * Runs the field decoders on short elements and compares the text they write and, in most cases,
 * the octets they report as consumed. A caller moves on by that count, so a wrong one would
 * misplace every later field even if the text were right. The cases cover three situations: the
 * expected tag, the same field inside a constructed wrapper, and a tag that does not fit, where
 * optional and required fields behave differently.
 */
#include "qsig_fields.h"

#include <gtest/gtest.h>

#include "dump_test_util.h"

namespace sorvane::qsigtool {
namespace {

using test::Dump;
using test::In;

TEST(QsigFieldsTest, EnumeratedFields) {
  struct Case {
    const char* name;
    const char* hex;
    // A plain function pointer suffices because the lambdas capture nothing; each fixes the name,
    // depth and tags for its row.
    int64_t (*decode)(BerDump&);
    std::string expected;
    // Includes the tag and length octets, and those of a wrapper: A0 03 0A 01 03 counts as 5.
    int64_t used;
  } const cases[] = {
      {"diversion reason", "0A 01 03",
       [](BerDump& b) {
         // The pair lists the direct tag and the wrapper tag. kNoTag in second place means that no
         // wrapped form is accepted, and the final false makes the field required.
         return DecodeDiversionReason(b, "diversionReason", 4, 0, {0x0A, kNoTag}, false);
       },
       In(4) + "diversionReason: cfnr(3)\n", 3},
      {"wrapped diversion reason", "A0 03 0A 01 03",
       [](BerDump& b) {
         // A0 matches the wrapper tag, so the value is read from the element inside. This form
         // labels its line ieBanner, not with the name passed in.
         return DecodeDiversionReason(b, "originalDiversionReason", 4, 0, {0x80, 0xA0}, true);
       },
       In(4) + "ieBanner: cfnr(3)\n", 5},
      {"optional reason absent", "0A 01 03",
       [](BerDump& b) {
         // The tag 0A fits neither form, and the field is optional: nothing is written and 0 is
         // returned, which leaves the element for the next decoder.
         return DecodeDiversionReason(b, "originalDiversionReason", 4, 0, {0x80, 0xA0}, true);
       },
       "", 0},
      {"required reason of another tag", "04 01 03",
       [](BerDump& b) {
         // A required field with the wrong tag is dumped in hex and still consumed, so decoding
         // can go on behind it.
         return DecodeDiversionReason(b, "diversionReason", 1, 0, {0x0A, kNoTag}, false);
       },
       In(1) + "Invalid diversionReason: 04, Len: 01\n" + In(2) + "03 \n\n", 3},
      {"telephony", "0A 01 20",
       [](BerDump& b) {
         return DecodeBasicService(b, 0, 0, {0x0A, kNoTag});
       },
       "basicService: telephony(32)\n", 3},
      {"basic service N/A", "0A 01 05",
       [](BerDump& b) {
         // The value 5 lies inside the name table but prints N/A, unlike a value past the table's
         // end, which prints Unknown.
         return DecodeBasicService(b, 0, 0, {0x0A, kNoTag});
       },
       "basicService: N/A(5)\n", 3},
      {"basic service past table", "0A 01 40",
       [](BerDump& b) {
         // Hex 40 is 64 in the printed line, beyond the last named service.
         return DecodeBasicService(b, 0, 0, {0x0A, kNoTag});
       },
       "basicService: Unknown(64)\n", 3},
      {"basic service of another tag", "02 01 01",
       [](BerDump& b) {
         return DecodeBasicService(b, 0, 0, {0x0A, kNoTag});
       },
       "Invalid basicService: 02, Len: 01\n" + In(1) + "01 \n\n", 3},
      {"subscription option", "0A 01 02",
       [](BerDump& b) {
         return DecodeSubscriptionOption(b, 0, 0, {0x0A, kNoTag});
       },
       "SubscriptionOption: notificationWithDivertedToNr(2)\n", 3},
      {"subscription option wrapped", "A2 03 0A 01 00",
       [](BerDump& b) {
         // In the wrapped form the inner element is dumped in hex, so value 0 gets no name here.
         return DecodeSubscriptionOption(b, 0, 0, {0x82, 0xA2});
       },
       "SubscriptionOption: 0A, Len: 01\n" + In(1) + "00 \n\n", 5},
      {"subscription option of another tag", "05 03 0A 01 00",
       [](BerDump& b) {
         // With a wrong outer tag the two outer octets are skipped and the inner element is
         // dumped, so all 5 octets are consumed.
         return DecodeSubscriptionOption(b, 0, 0, {0x82, 0xA2});
       },
       "Expected SubscriptionOption: 0A, Len: 01\n" + In(1) + "00 \n\n", 5},
      {"screening indicator", "0A 01 03",
       [](BerDump& b) { return DecodeScreeningIndicator(b, 1, 0); },
       In(1) + "screeningIndicator: networkProvided(3)\n", 3},
      {"screening indicator not enumerated", "02 01 03",
       [](BerDump& b) { return DecodeScreeningIndicator(b, 1, 0); },
       In(1) + "ScreeningIndicator NOT ENUM: 02, Len: 01\n" + In(2) + "03 \n\n", 3},
      {"presentation allowed false", "01 01 00",
       [](BerDump& b) { return PrintPresentationAllowedIndicator(b, 0, 0); },
       "presentationAllowedIndicator: false\n", 3},
  };
  for (const Case& c : cases) {
    const auto d = Dump(c.hex, c.decode);
    EXPECT_EQ(d.text, c.expected) << c.name;
    EXPECT_EQ(d.used, c.used) << c.name;
  }
}

// The tag selects the form of the name. A1 wraps a text element and a character set, so both are
// printed, and the 2 outer octets plus 6 inside make 8. After the unknown form 8F 00, the three
// octets left over are dumped as Data Not Parsed and counted as well, which gives 5.
TEST(QsigFieldsTest, NameForms) {
  struct Case {
    const char* name;
    const char* hex;
    std::string body; // after the "N:" line
    int64_t used;
  } const cases[] = {
      {"simple", "80 05 41 6C 69 63 65",
       In(1) + "namePresentationAllowedSimple: 80, Len: 05\n" + In(2) + "\"Alice\"\n\n", 7},
      {"with a zero octet", "80 03 41 00 42",
       In(1) + "namePresentationAllowedSimple: 80, Len: 03\n" + In(2) + "\"A\"00 \"B\"\n\n", 5},
      {"extended wrapped with character set", "A1 06 04 01 41 02 01 01",
       In(1) + "namePresentationAllowedExtended: 04, Len: 01\n" + In(2) + "\"A\"\n\n" + In(1) +
           "characterSet: 02, Len: 01\n" + In(2) + "01 \n\n",
       8},
      {"restricted null", "87 00",
       In(1) + "namePresentationRestrictedNull: 87, Len: 00\n" + In(2) + "\n\n", 2},
      {"restricted extended", "83 01 41 02 01 01",
       In(1) + "Invalid namePresentationRestrictedExtended: 41, Len: 02\n" + In(2) + "01 01 \n\n" +
           In(1) + "characterSet: 02, Len: 01\n" + In(2) + "01 \n\n",
       6},
      {"not available", "05 00", In(1) + "nameNotAvailable: 05, Len: 00\n" + In(2) + "\n\n", 2},
      {"unknown form then more data", "8F 00 04 01 41",
       In(1) + "Unknown Argument: 8F, Len: 00\n" + In(2) + "\n\n" + In(1) +
           "Data Not Parsed: 04, Len: 01\n" + In(2) + "41 \n\n",
       5},
  };
  for (const Case& c : cases) {
    // The decoder needs the number of octets left to tell whether data follows the name, so the
    // size is taken from the row's own hex.
    const auto size = static_cast<int64_t>(test::Octets(c.hex).size());
    const auto d = Dump(c.hex, [size](BerDump& b) { return DecodeName(b, "N", 0, 0, size); });
    EXPECT_EQ(d.text, "N:\n" + c.body) << c.name;
    EXPECT_EQ(d.used, c.used) << c.name;
  }
}

// A5 wraps a number type and its digits: 0A 01 04 takes 3 octets and 12 03 31 32 33 takes 5, which
// makes the 08 in the header and 10 consumed in all.
TEST(QsigFieldsTest, PartyNumbers) {
  const auto priv = Dump("A5 08 0A 01 04 12 03 31 32 33",
                         [](BerDump& b) { return DecodePartyNumber(b, "P", 0, 0); });
  EXPECT_EQ(priv.text, "P:\n" + In(1) + "privatePartyNumber:\n" + In(2) +
                           "privateTypeOfNumber: localNumber(4)\n" + In(2) +
                           "privateNumberDigits: 12, Len: 03\n" + In(3) + "\"123\"\n\n");
  EXPECT_EQ(priv.used, 10);

  // The digits stand directly in the 80 element, with no number type before them.
  const auto unknown =
      Dump("80 02 31 32", [](BerDump& b) { return DecodePartyNumber(b, "P", 0, 0); });
  EXPECT_EQ(unknown.text,
            "P:\n" + In(1) + "unknownPartyNumber: 80, Len: 02\n" + In(2) + "\"12\"\n\n");

  // The A1 choice is not broken down: its content is dumped as one run of hex, so the type octets
  // 0A 01 01 get no name.
  const auto pub =
      Dump("A1 03 0A 01 01", [](BerDump& b) { return DecodePartyNumber(b, "P", 0, 0); });
  EXPECT_EQ(pub.text, "P:\n" + In(1) + "Unparsed PartyNumber CHOICE: A1, Len: 03\n" + In(2) +
                          "0A 01 01 \n\n");
}

// Three levels are nested here. A4 wraps the field, A0 wraps the allowed address, and inside it 5
// octets of number and 3 of screening indicator fill the length 08. The indicator is printed
// beside the address heading, although it lies within A0.
TEST(QsigFieldsTest, CallingNumberWrappedWithScreening) {
  const auto d = Dump("A4 0A A0 08 80 03 31 32 33 0A 01 03", [](BerDump& b) {
    // The 12 is the number of octets left from the start of the field, here the whole line.
    return DecodeCallingNumberTagged(b, 1, 0, 12, {0x84, 0xA4});
  });
  EXPECT_EQ(d.text, In(1) + "callingNumber:\n" + In(2) + "presentationAllowedAddress:\n" + In(3) +
                        "unknownPartyNumber: 80, Len: 03\n" + In(4) + "\"123\"\n\n" + In(2) +
                        "screeningIndicator: networkProvided(3)\n\n");
  EXPECT_EQ(d.used, 12);
}

TEST(QsigFieldsTest, PresentedNumberForms) {
  // A1 is stripped as a wrapper and the 05 00 inside it selects the restricted form, so 2 + 2
  // octets are consumed.
  const auto restricted =
      Dump("A1 02 05 00", [](BerDump& b) { return DecodePresentedNumberUnscreened(b, "N", 0, 0); });
  EXPECT_EQ(restricted.text,
            "N:\n" + In(1) + "presentationRestricted: 05, Len: 00\n" + In(2) + "\n\n");
  EXPECT_EQ(restricted.used, 4);

  // The message for an unknown choice stays at the depth of the heading, while a recognised form
  // goes one level deeper.
  const auto unknown =
      Dump("04 00", [](BerDump& b) { return DecodePresentedNumberUnscreened(b, "N", 1, 0); });
  EXPECT_EQ(unknown.text, In(1) + "N:\n" + In(1) +
                              "Unknown PresentedNumberUnscreened: 04, Len: 00\n" + In(2) + "\n\n");

  // The field is required and 04 is neither 81 nor A1, so the element inside it is dumped as
  // invalid. The outer header is counted too, which makes 4.
  const auto requiredMissing = Dump("04 02 05 00", [](BerDump& b) {
    return DecodePresentedNumberUnscreenedTagged(b, "N", 0, 0, {0x81, 0xA1}, false);
  });
  EXPECT_EQ(requiredMissing.text, "Invalid N: 05, Len: 00\n" + In(1) + "\n\n");
  EXPECT_EQ(requiredMissing.used, 4);
}

TEST(QsigFieldsTest, MessageCentreIdentity) {
  // The content octets 01 00 are read high octet first, giving 256.
  const auto integer = Dump("80 02 01 00", [](BerDump& b) { return DecodeMsgCentreId(b, 1, 0); });
  EXPECT_EQ(integer.text, In(1) + "msgCentreId:\n" + In(2) + "integer: 256\n");
  EXPECT_EQ(integer.used, 4);

  const auto party = Dump("81 02 31 32", [](BerDump& b) { return DecodeMsgCentreId(b, 0, 0); });
  EXPECT_EQ(party.text, "msgCentreId:\nmsgCentreId:\n" + In(1) +
                            "Unparsed PartyNumber CHOICE: "
                            "81, Len: 02\n" +
                            In(2) + "31 32 \n\n");

  // A tag that matches no choice leaves just the heading and consumes nothing, so a caller cannot
  // rely on the result to get past the element.
  const auto other = Dump("04 00", [](BerDump& b) { return DecodeMsgCentreId(b, 0, 0); });
  EXPECT_EQ(other.text, "msgCentreId:\n");
  EXPECT_EQ(other.used, 0);
}

} // namespace
} // namespace sorvane::qsigtool

/*
 * Checks the text written for QSIG operations by comparing whole dumps, line breaks and
 * indentation included. One test decodes a complete Facility element through DecodeFacilityIe; the
 * others go through the Operation helper, which hands a bare argument straight to
 * DispatchOperation with the operation value as a plain integer. Expected strings are built with
 * In(n) for the indent at nesting level n, so a change in depth fails a test just as a wrong name
 * or value does.
 */
#include "qsig_operations.h"

#include <gtest/gtest.h>

#include "dump_test_util.h"
#include "facility_walk.h"

namespace sorvane::qsigtool {
namespace {

using test::Dump;
using test::In;

// The dump of an argument for an operation value, as an Invoke writes it.
std::string Operation(int32_t value, std::string_view argHex) {
  // The range passed on starts at offset 0 and spans the whole argument, its own tag and length
  // included: "30 00" gives a size of 2.
  const auto size = static_cast<int64_t>(test::Octets(argHex).size());
  return Dump(argHex,
              [&](BerDump& b) {
                // Level 3 is where an operation name stands inside a full Facility dump, so the
                // expected strings start at In(3).
                DispatchOperation(b, value, 3, 0, size);
                return int64_t{0};
              })
      .text;
}

// The lengths nest: 0E counts the 14 octets after it, 0B the 11 inside the Invoke. The second
// INTEGER, 16 hex, is 22 and selects divertingLegInformation3, whose BOOLEAN octet FF prints as
// true.
TEST(QsigOperationsTest, DivertingLegInformation3MatchesWorkedDump) {
  std::vector<uint8_t> octets = test::Octets("1C 0E 91 A1 0B 02 01 01 02 01 16 30 03 01 01 FF");
  std::string out;
  DecodeFacilityIe(octets.data(), static_cast<int64_t>(octets.size()), out);
  EXPECT_EQ(out, "    Facility Ie Data: \n"
                 "        RoseAPDU InvokePDU: Len: 0B\n"
                 "            invokeId: 1\n"
                 "\n"
                 "            divertingLegInformation3:\n"
                 "                presentationAllowedIndicator: true\n"
                 "\n"
                 "\n");
}

TEST(QsigOperationsTest, GenericAndUnknownOperations) {
  EXPECT_EQ(Operation(7, "30 00"),
            In(3) + "callTransferIdentity:\n" + In(4) + "Argument: 30, Len: 00\n" + In(5) + "\n\n");
  // Passing the value as an integer lets 1014 and -1 be tried without encoding them as an INTEGER.
  EXPECT_EQ(Operation(1014, "04 01 07"), In(3) + "failedDueToInterworking:\n" + In(4) +
                                             "Argument: 04, Len: 01\n" + In(5) + "07 \n\n");
  // For an unknown value one line replaces both the name and the argument heading, so the contents
  // move up to In(4). The 30 printed there is the argument's tag, not the operation value 100.
  EXPECT_EQ(Operation(100, "30 00"), In(3) + "Unknown opcode: 30, Len: 00\n" + In(4) + "\n\n");
  EXPECT_EQ(Operation(-1, "30 00"), In(3) + "Unknown opcode: 30, Len: 00\n" + In(4) + "\n\n");
}

TEST(QsigOperationsTest, SharedDecodersKeepTheirOwnNames) {
  const std::string retain = Operation(6, "30 03 12 01 31");
  EXPECT_EQ(retain, In(3) + "pathReplaceRetain:\n" + In(4) + "CallIdentity: 12, Len: 01\n" + In(5) +
                        "\"1\"\n\n");
  const std::string mwi = Operation(81, "30 05 80 03 31 32 33");
  EXPECT_EQ(mwi, In(3) + "mwiDeactivate:\n" + In(4) + "servedUserNr:\n" + In(5) +
                     "unknownPartyNumber: 80, Len: 03\n" + In(6) + "\"123\"\n\n");
}

// Each row pins a complete dump, from a wrong outer tag to sequences that stop before their
// optional fields or carry an extra element. In the last row the content octets 01 00 00 form one
// big-endian integer, 65536.
TEST(QsigOperationsTest, SequenceArguments) {
  struct Case {
    const char* name;
    int32_t value;
    const char* hex;
    std::string expected;
  } const cases[] = {
      {"not a sequence", 20, "04 01 00",
       In(3) + "divertingLegInformation1:\n" + In(4) + "Expected STRUCTURE TAG: 04, Len: 01\n" +
           In(5) + "00 \n\n"},
      {"call rerouting ending after the counter", 19, "30 0C 0A 01 01 30 04 80 02 31 32 02 01 01",
       In(3) + "callRerouting:\n" + In(4) + "reroutingReason: cfu(1)\n" + In(4) +
           "calledAddress:\n" + In(5) + "partyNumber:\n" + In(6) +
           "unknownPartyNumber: 80, Len: 02\n" + In(7) + "\"12\"\n\n" + In(4) +
           "diversionCounter: 1\n\n"},
      {"diverting leg 2 with two fields", 21, "30 06 02 01 01 0A 01 02",
       In(3) + "divertingLegInformation2:\n" + In(4) + "diversionCounter: 1\n\n" + In(4) +
           "diversionReason: cfb(2)\n"},
      {"diverting leg 2 optional fields", 21,
       "30 12 02 01 02 0A 01 01 A0 03 0A 01 03 81 00 A3 03 80 01 42",
       In(3) + "divertingLegInformation2:\n" + In(4) + "diversionCounter: 2\n\n" + In(4) +
           "diversionReason: cfu(1)\n" + In(4) + "ieBanner: cfnr(3)\n" + In(4) + "divertingNr:\n" +
           In(5) + "presentationRestricted: 81, Len: 00\n" + In(6) + "\n\n" + In(4) +
           "redirectingName:\n" + In(5) + "namePresentationAllowedSimple: 80, Len: 01\n" + In(6) +
           "\"B\"\n\n"},
      {"path replace setup with an extension", 5, "30 06 12 01 37 A9 01 00",
       In(3) + "pathReplaceSetup:\n" + In(4) + "CallIdentity: 12, Len: 01\n" + In(5) + "\"7\"\n\n" +
           In(4) + "Unparsed Data: A9, Len: 01\n" + In(5) + "00 \n\n"},
      {"diverting leg 1", 20, "30 0E 0A 01 00 0A 01 01 85 01 02 12 03 31 32 33",
       In(3) + "divertingLegInformation1:\n" + In(4) + "diversionReason: unknown(0)\n" + In(4) +
           "SubscriptionOption: notificationWithoutDivertedToNr(1)\n\n" + In(4) + "nominatedNr:\n" +
           In(5) + "privatePartyNumber:\n" + In(6) +
           "privateTypeOfNumber: level1RegionalNumber(2)\n" + In(6) +
           "privateNumberDigits: 12, Len: 03\n" + In(7) + "\"123\"\n\n"},
      {"mwi activate", 80, "30 0B 80 01 35 0A 01 01 80 03 01 00 00",
       In(3) + "mwiActivate:\n" + In(4) + "servedUserNr:\n" + In(5) +
           "unknownPartyNumber: 80, Len: 01\n" + In(6) + "\"5\"\n\n" + In(4) +
           "basicService: speech(1)\n" + In(4) + "msgCentreId:\n" + In(5) + "integer: 65536\n"},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the row name tells which one
  // failed.
  for (const Case& c : cases)
    EXPECT_EQ(Operation(c.value, c.hex), c.expected) << c.name;
}

} // namespace
} // namespace sorvane::qsigtool

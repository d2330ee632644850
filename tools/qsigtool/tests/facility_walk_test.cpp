/*
 * Feeds whole Facility lines, written as hex, to the decoder and compares the complete dump text,
 * so indentation, blank lines and trailing spaces count as much as names and values. One local
 * helper turns hex into octets, runs the decoder and returns its text. The tests move from one
 * Invoke traced in full, through lines that yield just the header, to the component kinds, the
 * Reject problem tables, several components in a row and lengths that exceed the line.
 */
#include "facility_walk.h"

#include <gtest/gtest.h>

#include "dump_test_util.h"

namespace sorvane::qsigtool {
namespace {

using test::In;

// The vector holds just the octets of the line and is asked to drop spare capacity, so that a
// memory checker can notice a read past the last octet. The decoder gets a pointer and a count,
// and appends its text to the string.
std::string Facility(std::string_view hex) {
  std::vector<uint8_t> octets = test::Octets(hex);
  octets.shrink_to_fit();
  std::string out;
  DecodeFacilityIe(octets.data(), static_cast<int64_t>(octets.size()), out);
  return out;
}

// Expected at the start of every dump compared with fixed text here, even when nothing after it
// can be decoded.
const std::string kHeader = "    Facility Ie Data: \n";

// After identifier 1C, length 0C and octet 91, the Invoke A1 holds nine octets: 02 01 05 is the
// invoke id, 02 01 00 the operation value 0, and 80 01 41 the argument. Value 0 selects the
// callingName decoder. Of the two blank lines at the end, the first closes the text dump and the
// second closes the Invoke.
TEST(FacilityWalkTest, InvokeWithCallingNameMatchesWorkedDump) {
  EXPECT_EQ(Facility("1C 0C 91 A1 09 02 01 05 02 01 00 80 01 41"),
            "    Facility Ie Data: \n"
            "        RoseAPDU InvokePDU: Len: 09\n"
            "            invokeId: 5\n"
            "\n"
            "            callingName:\n"
            "                namePresentationAllowedSimple: 80, Len: 01\n"
            "                    \"A\"\n"
            "\n"
            "\n");
}

// Lines of one to three octets hold no component to walk. In the longer rows the third octet
// decides: 92 and 11 are refused, although A1 03 02 01 01 after 11 would be an ordinary Invoke
// behind 91.
TEST(FacilityWalkTest, HeaderAloneForShortLinesAndOtherProfiles) {
  for (const char* hex : {"1C", "1C 02 91", "1C 02 92 00", "1C 05 11 A1 03 02 01 01", "00 00"})
    EXPECT_EQ(Facility(hex), kHeader) << hex;
  // Octet 0 is the Facility identifier whatever the line says.
  EXPECT_EQ(Facility("FF 05 9F 8B 01 00"), Facility("1C 05 9F 8B 01 00"));
}

// Interpretation content is a run of bare value octets rather than elements: 01 and 02 print a
// name each, while the 04 that follows is taken as the tag of an element and dumped in hex. An
// operation value with no argument after it prints nothing, as the linked id row shows. Network
// extension fields are printed in line order, here 80, 82, 81, and an unknown one does not stop
// those after it. Unknown components are dumped one level shallower than known ones.
TEST(FacilityWalkTest, ComponentKinds) {
  struct Case {
    const char* name;
    const char* hex;
    // Holds the text after the header, including the blank line that closes a component.
    std::string expected;
  } const cases[] = {
      {"interpretation", "1C 05 91 8B 01 00",
       In(2) + "Interpretation APDU: Len: 01\n" + In(3) + "discardAnyUnrecognizedInvokePdu\n\n"},
      {"interpretation values", "1C 09 91 8B 05 01 02 04 01 09",
       In(2) + "Interpretation APDU: Len: 05\n" + In(3) + "clearCallIfAnyInvokePduNotRecognized\n" +
           In(3) + "rejectAnyUnrecognizedInvokePdu\n" + In(2) +
           "Unknown Interpretation APDU: 04, Len: 01\n" + In(3) + "09 \n\n\n"},
      {"invoke id alone", "1C 06 91 A1 03 02 01 01",
       In(2) + "RoseAPDU InvokePDU: Len: 03\n" + In(3) + "invokeId: 1\n\n\n"},
      {"invoke without integer", "1C 06 91 A1 03 04 01 01",
       In(2) + "RoseAPDU InvokePDU: Len: 03\n\n"},
      {"invoke with linked id, operation last", "1C 0C 91 A1 09 02 01 01 80 01 07 02 01 00",
       In(2) + "RoseAPDU InvokePDU: Len: 09\n" + In(3) + "invokeId: 1\n\n" + In(3) +
           "linkedId: 80, Len: 01\n" + In(4) + "07 \n\n\n"},
      {"invoke with object opcode", "1C 0C 91 A1 09 02 01 01 06 01 2A 30 01 FF",
       In(2) + "RoseAPDU InvokePDU: Len: 09\n" + In(3) + "invokeId: 1\n\n" + In(3) +
           "opcode: 06, Len: 01\n" + In(4) + "2A \n\n" + In(3) + "argument: 30, Len: 01\n" + In(4) +
           "FF \n\n\n"},
      {"return result", "1C 0D 91 A2 0A 02 01 01 30 05 02 01 00 04 00",
       In(2) + "RoseAPDU ReturnResultPDU: Len: 0A\n" + In(3) + "invokeId: 1\n\n" + In(3) +
           "opcode: 02, Len: 01\n" + In(4) + "00 \n\n" + In(3) + "argument: 04, Len: 00\n" + In(4) +
           "\n\n\n"},
      {"return result without sequence", "1C 09 91 A2 06 02 01 01 04 01 00",
       In(2) + "RoseAPDU ReturnResultPDU: Len: 06\n" + In(3) + "invokeId: 1\n\n" + In(3) +
           "Expected STRUCTURE TAG: 04, Len: 01\n" + In(4) + "00 \n\n\n"},
      {"return error", "1C 0B 91 A3 08 02 01 02 02 01 0A 30 00",
       In(2) + "RoseAPDU ReturnErrorPDU: Len: 08\n" + In(3) + "invokeId: 2\n\n" + In(3) +
           "errorValue: 02, Len: 01\n" + In(4) + "0A \n\n" + In(3) + "parameter: 30, Len: 00\n" +
           In(4) + "\n\n\n"},
      {"reject with unknown problem choice", "1C 09 91 A4 06 02 01 01 84 01 00",
       In(2) + "RoseAPDU RejectPDU: Len: 06\n" + In(3) + "invokeId: 1\n\n" + In(3) +
           "Unknown Problem CHOICE: 84, Len: 01\n" + In(4) + "00 \n\n\n"},
      {"network facility extension", "1C 12 91 AA 0F 80 01 00 82 01 01 81 02 31 32 05 00 83 01 33",
       In(2) + "Network Facility Extension: Len: 0F\n" + In(3) + "sourceEntity: endPINX\n" + In(3) +
           "destinationEntity: anyTypeOPINX\n" + In(3) + "sourceEntityAddress: 81, Len: 02\n" +
           In(4) + "31 32 \n\n" + In(3) + "Unknown Network Facility Extension: 05, Len: 00\n" +
           In(4) + "\n\n" + In(3) + "destinationEntityAddress: 83, Len: 01\n" + In(4) +
           "33 \n\n\n"},
      {"unknown component", "1C 05 91 30 02 01 02",
       In(1) + "Apdu: 30, Len: 02\n" + In(2) + "01 02 \n\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Facility(c.hex), kHeader + c.expected) << c.name;
}

// The problem tag picks the table and the value picks the name, so value 1 reads differently under
// 81 and 82. Gaps inside a table and values past its end both print Unknown: InvokeProblem has no
// name for 3 but has one for 4.
TEST(FacilityWalkTest, RejectProblemNames) {
  struct Case {
    int tag;
    int value;
    const char* line;
  } const cases[] = {
      {0x80, 0, "GeneralProblem: unrecognizedAPDU(0)"},
      {0x80, 2, "GeneralProblem: badlyStructuredAPDU(2)"},
      {0x80, 3, "GeneralProblem: Unknown(3)"},
      {0x81, 1, "InvokeProblem: unrecognizedOperation(1)"},
      {0x81, 3, "InvokeProblem: Unknown(3)"},
      {0x81, 4, "InvokeProblem: initiatorReleasing(4)"},
      {0x81, 7, "InvokeProblem: unexpectedChildOperation(7)"},
      {0x81, 8, "InvokeProblem: Unknown(8)"},
      {0x82, 1, "ReturnResultProblem: resultResponseUnexpected(1)"},
      {0x82, 3, "ReturnResultProblem: Unknown(3)"},
      {0x83, 0, "ReturnErrorProblem: unrecognizedInvocation(0)"},
      {0x83, 4, "ReturnErrorProblem: mistypedParameter(4)"},
      {0x83, 5, "ReturnErrorProblem: Unknown(5)"},
  };
  for (const Case& c : cases) {
    // Eleven octets take 32 characters and a terminator, well within the 64, as long as tag and
    // value stay below 256.
    char hex[64];
    // The lengths 09 and 06 are fixed because tag and value fill one octet each: the Reject holds
    // 3 octets of invoke id and 3 of problem.
    std::snprintf(hex, sizeof hex, "1C 09 91 A4 06 02 01 01 %02X 01 %02X", c.tag, c.value);
    EXPECT_EQ(Facility(hex), kHeader + In(2) + "RoseAPDU RejectPDU: Len: 06\n" + In(3) +
                                 "invokeId: 1\n\n" + In(3) + c.line + "\n\n\n")
        << hex;
  }
}

// Each component's own length leads to the next one: 8B 01 02 takes three octets, so the walk
// resumes at 04.
TEST(FacilityWalkTest, WalkRunsOverEveryComponent) {
  // Two components, the second an unknown one.
  EXPECT_EQ(Facility("1C 08 91 8B 01 02 04 01 AB"),
            kHeader + In(2) + "Interpretation APDU: Len: 01\n" + In(3) +
                "rejectAnyUnrecognizedInvokePdu\n\n" + In(1) + "Apdu: 04, Len: 01\n" + In(2) +
                "AB \n\n");
}

// Loops must be bounded by the octets present as well as by the declared length, or the second
// line would be walked for some two billion octets that are not there. The header still prints the
// length as declared, and FFFFFFFF must not turn negative on the way.
TEST(FacilityWalkTest, TruncatedComponentsStopAtTheLineEnd) {
  // An Invoke that claims far more content than the line holds.
  EXPECT_EQ(Facility("1C 0C 91 A1 84 FF FF FF FF 02 01 05"),
            kHeader + In(2) + "RoseAPDU InvokePDU: Len: FFFFFFFF\n" + In(3) + "invokeId: 5\n\n\n");
  // An Interpretation APDU with a long length and one octet present.
  EXPECT_EQ(Facility("1C 0C 91 8B 84 7F FF FF FF 00"),
            kHeader + In(2) + "Interpretation APDU: Len: 7FFFFFFF\n" + In(3) +
                "discardAnyUnrecognizedInvokePdu\n\n");
}

} // namespace
} // namespace sorvane::qsigtool

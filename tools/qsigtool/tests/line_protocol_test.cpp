/*
 * Checks the tool from hex text up to its command line. Parsing turns a line into octets and a
 * count, the request answer puts the dump between a begin and an end frame, and the interactive
 * loop adds prompts and the quit command. Expected loop output is built from the same answer
 * function, so those tests cover just the order of prompts and answers.
 */
#include "line_protocol.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sorvane::qsigtool {
namespace {

const std::string kHeader = "    Facility Ie Data: \n";
// The answer to a line outside the decodable range: both frames are still sent, so a reader
// waiting for the end frame is not left hanging.
const std::string kFramesOnly = std::string(kBeginFrame) + std::string(kEndFrame);

std::string Answer(std::string_view line) {
  std::string out;
  AnswerRequest(line, out);
  return out;
}

// Whitespace is dropped first, then characters are taken in pairs. A pair is read up to its first
// non-hex character, so 4G gives 04 while G4 gives 00, and QUIT makes two zero octets.
TEST(LineProtocolTest, ParseHexLine) {
  struct Case {
    std::string text;
    uint64_t count;
    std::vector<uint8_t> octets;
  } const cases[] = {
      {"1C0691A103020101", 8, {0x1C, 0x06, 0x91, 0xA1, 0x03, 0x02, 0x01, 0x01}},
      {" 1C 06\t91 a1\r03\v02\f01\n01 ", 8, {0x1C, 0x06, 0x91, 0xA1, 0x03, 0x02, 0x01, 0x01}},
      {"1C0691A", 3, {0x1C, 0x06, 0x91}}, // the odd digit is ignored
      {"", 0, {}},
      {" \t\r ", 0, {}},
      {"7", 0, {}},
      {"QUIT", 2, {0x00, 0x00}},
      {"4G G4 zz", 3, {0x04, 0x00, 0x00}}, // read as far as the digits go
  };
  for (const Case& c : cases) {
    // A new zeroed buffer for each row keeps octets of an earlier row from satisfying a later one.
    OctetBuffer buffer{};
    EXPECT_EQ(ParseHexLine(c.text, buffer), c.count) << c.text;
    for (size_t i = 0; i < c.octets.size(); ++i)
      EXPECT_EQ(buffer[i], c.octets[i]) << c.text;
  }
}

// The full count lets the caller recognise an overlong line, while the last slot proves that the
// buffer is filled to its end.
TEST(LineProtocolTest, LongLinesAreCountedButNotStoredPastTheBuffer) {
  OctetBuffer buffer{};
  EXPECT_EQ(ParseHexLine(std::string(20000, 'A'), buffer), 10000u);
  EXPECT_EQ(buffer[kOctetBufferSize - 1], 0xAA);
}

// Two digits make an octet, so 8188 digits are the longest line decoded and 8190 are one octet too
// many. A single digit makes no octet at all.
TEST(LineProtocolTest, DecodeRangeIsOneTo4094Octets) {
  EXPECT_EQ(Answer(""), kFramesOnly);
  EXPECT_EQ(Answer("1"), kFramesOnly);
  EXPECT_EQ(Answer(std::string(8190, '0')), kFramesOnly);  // 4095 octets
  EXPECT_EQ(Answer(std::string(20000, '0')), kFramesOnly); // 10000 octets
  EXPECT_EQ(Answer(std::string(8188, '0')),
            std::string(kBeginFrame) + kHeader + std::string(kEndFrame)); // 4094 octets
  EXPECT_EQ(Answer("QUIT"), std::string(kBeginFrame) + kHeader + std::string(kEndFrame));
  EXPECT_EQ(Answer("1C 06 91 A1 03 02 01 01"), Answer("1C0691A103020101"));
}

// Only lower-case quit at the start of the line ends the loop, and a carriage return after it is
// tolerated. The other two spellings are answered as hex, and AFTER gets no answer.
TEST(LineProtocolTest, InteractiveLoopPromptsAnswersAndQuits) {
  std::istringstream in("QUIT\n quit\nquit\r\nAFTER\n");
  std::ostringstream out;
  EXPECT_EQ(RunInteractive(in, out), 0);
  const std::string prompt(kPrompt);
  EXPECT_EQ(out.str(), prompt + Answer("QUIT") + prompt + Answer(" quit") + prompt);
}

TEST(LineProtocolTest, InteractiveLoopEndsAtEndOfInput) {
  std::istringstream in("1C0691A103020101\n1C"); // the last line has no line end
  std::ostringstream out;
  EXPECT_EQ(RunInteractive(in, out), 0);
  const std::string prompt(kPrompt);
  // The unfinished last line is answered too, and one more prompt appears before the loop finds
  // the input exhausted.
  EXPECT_EQ(out.str(), prompt + Answer("1C0691A103020101") + prompt + Answer("1C") + prompt);
}

// A single argument is decoded without frames or prompts, and one that is too long prints nothing.
// All three runs return 0, even the one that prints the usage text.
TEST(LineProtocolTest, CommandLineModes) {
  std::istringstream in("quit\n");
  {
    std::ostringstream out;
    EXPECT_EQ(RunQsigtool({"1C 05 91 8B 01 00"}, in, out), 0);
    EXPECT_EQ(out.str(), kHeader + "        Interpretation APDU: Len: 01\n"
                                   "            discardAnyUnrecognizedInvokePdu\n\n");
  }
  {
    std::ostringstream out;
    EXPECT_EQ(RunQsigtool({std::string(8190, '0')}, in, out), 0);
    EXPECT_EQ(out.str(), "");
  }
  {
    std::ostringstream out;
    // Octets split over two arguments are not joined into one line.
    EXPECT_EQ(RunQsigtool({"1C", "05"}, in, out), 0);
    EXPECT_EQ(out.str(), kUsage);
  }
}

} // namespace
} // namespace sorvane::qsigtool

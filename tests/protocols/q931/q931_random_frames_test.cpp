// Random and truncated frames through every constructor and decode: nothing
// may read past its input (run under AddressSanitizer) or throw.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "protocols/q931/h225_message.h"
#include "protocols/q931/h245_message.h"
#include "protocols/q931/q931_message.h"
#include "protocols/q931/qsig_decoder.h"

namespace sorvane {
namespace {

// Answers with the first eight characters it is given, so the input is really read and the reply
// varies with the frame. A shorter line is fine, as substr stops at the end.
class EchoQsig : public QsigDecoder {
public:
  std::string RunQsigtoolDecode(std::string_view hexLine) override {
    return std::string(hexLine.substr(0, 8));
  }
};

std::string RandomFrame(std::mt19937& rng) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr uint8_t kIds[] = {0x04, 0x08, 0x18, 0x1C, 0x14, 0x01, 0x1E, 0x27, 0x28,
                                     0x4C, 0x6C, 0x70, 0x74, 0x7E, 0xA1, 0x96, 0xB5, 0xD2};
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<uint8_t> octets;
  // Six draws in eight give 08 and one gives 43, so most frames get past the discriminator; the
  // remaining one takes any octet.
  const int pd = rng() % 8;
  octets.push_back(pd == 0 ? static_cast<uint8_t>(byte(rng)) : (pd == 1 ? 0x43 : 0x08));
  octets.push_back(static_cast<uint8_t>(rng() % 4 == 0 ? byte(rng) : rng() % 3));
  const int count = static_cast<int>(rng() % 12);
  for (int i = 0; i < count; ++i) {
    // About two in three identifiers come from the table. sizeof serves as the element count
    // because an entry is one byte.
    octets.push_back(rng() % 3 == 0 ? static_cast<uint8_t>(byte(rng)) : kIds[rng() % sizeof kIds]);
    // The declared length is drawn apart from the number of octets that follow, so it is often too
    // short or too long, and the next element then starts in the middle of other content.
    octets.push_back(static_cast<uint8_t>(rng() % 5 == 0 ? byte(rng) : rng() % 8));
    const int content = static_cast<int>(rng() % 8);
    for (int k = 0; k < content; ++k)
      octets.push_back(static_cast<uint8_t>(byte(rng)));
  }
  // The + 1 lets the full length be drawn as well; the new size never exceeds the old one, so
  // nothing is padded with zeros.
  octets.resize(rng() % (octets.size() + 1)); // truncate anywhere
  std::string hex;
  for (uint8_t o : octets) {
    hex.push_back(kHex[o >> 4]);
    hex.push_back(kHex[o & 15]);
    if (rng() % 4 == 0)
      hex.push_back(' ');
  }
  // Truncation can leave nothing, and pop_back on an empty string is undefined behaviour.
  if (rng() % 10 == 0 && !hex.empty())
    hex.pop_back(); // odd digit count
  if (rng() % 20 == 0)
    hex.insert(rng() % (hex.size() + 1), "zq"); // stray characters
  return hex;
}

TEST(Q931RandomFramesTest, ConstructAndDecodeNeverFail) {
  DebugLog debugLog;
  EchoQsig helper;
  // The fixed seed repeats the same run, so a failing round can be found again. Another standard
  // library may still give other frames, as the output of uniform_int_distribution is not fixed by
  // the standard.
  std::mt19937 rng(20261217);
  size_t total = 0;
  for (int i = 0; i < 100000; ++i) {
    const std::string line = "05/12/2026 13:45:10.250 |IsdnMsgData= " + RandomFrame(rng);
    // The divisors 2, 3 and 5 share no factor, so all mixes of direction, protocol and file name
    // flag turn up within thirty rounds.
    Q931Message m(Q931TraceFrame{.text = line,
                                 .inbound = i % 2 == 0,
                                 .protocol = i % 3 == 0 ? "H225" : "Q931",
                                 .address = "10.0.0.1",
                                 .qsig = &helper,
                                 .log = &debugLog});
    int64_t walked = 0;
    for (const IE& ie : m.GetIEList()->Elements()) {
      // An element of size 0 would mean a walk that does not advance.
      EXPECT_GE(ie.GetSize(), 1);
      walked += ie.GetSize();
    }
    // Declared lengths reach 255, so a sum taken from them and not from the octets present would
    // soon break this bound.
    EXPECT_LE(walked, m.GetMessageSize() + 3);
    total += m.Decode(i % 5 == 0).size();
  }
  EXPECT_GT(total, 0u);
}

TEST(Q931RandomFramesTest, RandomTextLinesNeverFail) {
  std::mt19937 rng(7);
  static constexpr const char* kPieces[] = {" ISDN ",
                                            "Se0/0/0:23",
                                            " Q931: ",
                                            "RX",
                                            "TX",
                                            " <- ",
                                            " -> ",
                                            "SETUP",
                                            " pd = ",
                                            "8",
                                            "  callref = 0x",
                                            "80",
                                            "Cause i = 0x",
                                            " - ",
                                            "\n",
                                            "\r\n",
                                            "Sending",
                                            "Received",
                                            "H.225 PDU",
                                            "RAS PDU",
                                            "Q931",
                                            "Message Type: ",
                                            "Call reference value: 0x",
                                            "H245ASN - TtPid=(",
                                            ")",
                                            " -Outgoing",
                                            "::= r",
                                            " : ",
                                            "value RasMessage ::= ",
                                            "tvcs: UTCTime=\"2026-05-12 13:45:10,250\"",
                                            "Dst-ip=\"1.2.3.4\"  Dst-port=\"1\"",
                                            "|"};
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    // Zero pieces are possible, so the empty text is covered as well.
    const int n = static_cast<int>(rng() % 16);
    for (int k = 0; k < n; ++k)
      text += kPieces[rng() % std::size(kPieces)];
    Q931Message ios(text, "unknown");
    H225Message vcs(text);
    H245Message h245(text, text, TraceTimeContext{"05/12/2026", i % 2 == 0, 0, true});
    // The braces matter: with parentheses this line would declare a function with a parameter
    // named text.
    H245Message vcs245{std::string_view(text)};
    // An IOS message gives its text back unchanged plus a newline, even when nothing in it was
    // recognised.
    EXPECT_EQ(ios.Decode(false), text + "\n");
    (void)vcs.Decode(false);
    (void)h245.GetMsgName();
    (void)vcs245.GetMsgName();
  }
}

} // namespace
} // namespace sorvane

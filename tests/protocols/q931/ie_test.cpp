/*
 * Octets built by hand become IE elements whose sizes, fields and decoded text are compared with
 * expected values, and a list of them is walked by its cursor. Tables of decoded text go through
 * ExpectDecodes, which frames each content with Make, decodes it without a helper and strips the
 * element's name before comparing. Positions in a frame count from 1, and the last constructor
 * argument selects the H.225 length form for a user-user element. Facility elements may go to a
 * helper program, for which a fake records what it is sent.
 */
#include "protocols/q931/ie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/line_end_test_util.h"
#include "protocols/q931/ie_list.h"
#include "protocols/q931/qsig_decoder.h"

namespace sorvane {
namespace {

using testing::WithLineEnds;

// An element with a one-octet length and the given content.
IE Make(uint8_t id, std::vector<uint8_t> content) {
  // The length is stored in one octet, so the content must stay under 256 octets. The frame is
  // gone once the function returns, so the element has to carry its own octets.
  std::vector<uint8_t> frame = {id, static_cast<uint8_t>(content.size())};
  frame.insert(frame.end(), content.begin(), content.end());
  return IE(frame, 1, false);
}

struct DecodeCase {
  std::vector<uint8_t> content;
  // The text after the element's name and " i = ", which the table rows leave out.
  std::string expected;
};

void ExpectDecodes(uint8_t id, const std::vector<DecodeCase>& cases) {
  for (const DecodeCase& c : cases) {
    const IE ie = Make(id, c.content);
    std::string what = ie.Decode(nullptr);
    const std::string prefix = IE::IeType(id) + " i = ";
    // This must hold before the next line, where substr past the end would throw. A failure leaves
    // this helper and skips the rest of its table, while the calling test goes on.
    ASSERT_EQ(what.substr(0, prefix.size()), prefix);
    EXPECT_EQ(what.substr(prefix.size()), c.expected) << "content size " << c.content.size();
  }
}

TEST(IETest, ParseSingleOctetElements) {
  struct Case {
    uint8_t octet;
    // The octets from 0xA0, 0xA1 and 0xA5 are an identifier whole, with no data. The others split:
    // 0x96 is identifier 0x90 with data 6, and 0x9D has data 0xD, whose top bit means non-locking
    // and whose low three bits give codeset 5.
    int64_t id, size, data1;
    const char* line;
  } cases[] = {
      {0xA1, 0xA1, 0, 0, "Sending Complete"},
      {0xA0, 0xA0, 0, 0, "More Data"},
      {0xA5, 0xA5, 0, 0, "Unknown 1-byte IE"},
      {0x96, 0x90, 1, 6, "Locking shift to codeset 6"},
      {0x9D, 0x90, 1, 0xD, "Non-locking shift to codeset 5"},
      {0xB5, 0xB0, 1, 5, "Congestion Level = Reserved Value"},
      {0xB0, 0xB0, 1, 0, "Congestion Level = Receiver Ready"},
      {0xBF, 0xB0, 1, 15, "Congestion Level = Receiver Not Ready"},
      {0xD2, 0xD0, 1, 2, "Repeat Indicator = 0x02"},
      {0xC2, 0xC0, 1, 2, "Unknown 1-byte IE"},
      {0x85, 0x80, 1, 5, "Reserved 1-byte IE"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> frame = {c.octet};
    IE ie(frame, 1, false);
    EXPECT_TRUE(ie.IsSingleByte());
    EXPECT_EQ(ie.GetIdentifier(), c.id);
    EXPECT_EQ(ie.GetIEDataSize(), c.size);
    EXPECT_EQ(ie.GetData(1), c.data1);
    // Data in the low half of the octet counts as a data size of one, yet the element takes a
    // single octet of the frame, so the next one starts right after it.
    EXPECT_EQ(ie.GetSize(), 1);
    EXPECT_EQ(ie.Decode(nullptr), c.line);
  }
}

TEST(IETest, ParseLengthsAgainstFrameEnd) {
  // User-user with a two-octet length (H.225): 0x0105 = 261 octets.
  std::vector<uint8_t> uu = {0x7E, 0x01, 0x05};
  // The content follows the identifier and two length octets, 264 octets together. The 0xA1 added
  // next belongs to a following element and must not be counted.
  uu.resize(3 + 261, 0x41);
  uu.push_back(0xA1);
  IE big(uu, 1, true);
  EXPECT_EQ(big.GetIEDataSize(), 261);
  EXPECT_EQ(big.GetSize(), 264);

  // The same octets in an ISDN frame: one-octet length.
  IE isdn(uu, 1, false);
  // The second octet, 01, is the whole length here, so 05 is the content and the element ends
  // after three octets.
  EXPECT_EQ(isdn.GetIEDataSize(), 1);
  EXPECT_EQ(isdn.GetSize(), 3);

  // Identifier on the next-to-last octet: one-octet length even in H.225.
  const std::vector<uint8_t> shortUu = {0x7E, 0x00};
  IE tail(shortUu, 1, true);
  EXPECT_EQ(tail.GetIEDataSize(), 0);
  EXPECT_EQ(tail.GetSize(), 2);

  // Identifier as the last octet: no content, size 2.
  const std::vector<uint8_t> lone = {0x08};
  IE last(lone, 1, false);
  EXPECT_EQ(last.GetIEDataSize(), 0);
  // The size counts a length octet the frame does not have, which puts the next start past the
  // end.
  EXPECT_EQ(last.GetSize(), 2);

  // A length claiming more than the frame holds keeps what is there.
  const std::vector<uint8_t> lying = {0x28, 0x10, 0x41, 0x42, 0x43, 0x44};
  IE cut(lying, 1, false);
  // The length octet claims 0x10, so 16 octets, and four are left.
  EXPECT_EQ(cut.GetIEDataSize(), 4);
  // Start plus size is where the next element would begin; since that is past the frame's six
  // octets, a walk over the frame ends here.
  EXPECT_GT(1 + cut.GetSize(), static_cast<int64_t>(lying.size()));

  // A lying two-octet length.
  const std::vector<uint8_t> lyingUu = {0x7E, 0xFF, 0xFF, 0x01};
  IE cutUu(lyingUu, 1, true);
  EXPECT_EQ(cutUu.GetIEDataSize(), 1);
}

TEST(IETest, GetCause) {
  struct Case {
    uint8_t id;
    std::vector<uint8_t> content;
    // The value keeps its top bit, 0x90 and not 0x10. Zero means there is none, because the
    // content is too short or the element is not a cause.
    int64_t cause;
  } cases[] = {
      {0x08, {0x80, 0x90}, 0x90},
      {0x08, {0x82, 0x91}, 0x91},
      {0x08, {0x80}, 0},
      {0x08, {}, 0},
      {0x08, {0x00, 0x80, 0x90}, 0x90}, // octet 3a present: value is octet 4
      {0x08, {0x80, 0xE0, 0x18}, 0xE0}, // diagnostic does not move the value
      {0x18, {0x80, 0x90}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Make(c.id, c.content).GetCause(), c.cause);
}

// Positions count from 1. Without the text flag the octets form one hex run; with it, printable
// runs are quoted and the pieces are joined by a comma and a blank.
TEST(IETest, ShowDataAndNames) {
  EXPECT_EQ(Make(0x28, {0x80, 0x90, 0xA2}).ShowData(1, 3, false), "0x8090A2");
  EXPECT_EQ(Make(0x28, {0x80, 0x41, 0x42, 0x01}).ShowData(1, 4, true), "0x80, 'AB', 0x01");
  EXPECT_EQ(Make(0x28, {0x41, 0x01}).ShowData(1, 2, true), "'A', 0x01");
  EXPECT_EQ(Make(0x28, {0x41}).ShowData(1, 9, true), "'A'"); // cut to the size
  EXPECT_EQ(Make(0x28, {}).ShowData(1, 0, true), "");
  EXPECT_EQ(IE::IeType(0x7F), "UNRECOGNIZED IE TYPE (0x7F)");
  EXPECT_EQ(IE::IeType(0x0A), "UNRECOGNIZED IE TYPE (0x0A)");
  EXPECT_EQ(IE::IeType(0x4C), "Connected Number");
}

// Lines are compared whole here: an unknown element adds its data size, and User-User has a comma
// before the "i", which the prefix check in ExpectDecodes would refuse.
TEST(IETest, GenericLines) {
  EXPECT_EQ(Make(0x7F, {0x01, 0x02}).Decode(nullptr),
            "UNRECOGNIZED IE TYPE (0x7F), data size = 2, i = 0x0102");
  EXPECT_EQ(Make(0x7E, {0x05, 0x41}).Decode(nullptr), "User-User, i = 0x0541");
  EXPECT_EQ(Make(0x28, {0x42, 0x6F, 0x62}).Decode(nullptr), "Display i = 'Bob'");
  EXPECT_EQ(Make(0x28, {}).Decode(nullptr), "Display i = ");
}

TEST(IETest, BearerCapability) {
  // Fields are named as far as the octets go, so 0x80 alone stops after Speech. In 0x90 bits 7 and
  // 6 give circuit mode and the low five, 0x10, the 64k rate; in 0xA2 the low five hold 2, mu-law.
  // A third octet of 0x21, with its top bit clear, brings "Unknown Bearer Capability" in place of
  // the fields.
  ExpectDecodes(0x04, {
                          {{0x80, 0x90, 0xA2},
                           "0x8090A2, ITU-T standard, Speech, Circuit mode, 64k, \xC2\xB5-law"},
                          {{0x88, 0x90}, "0x8890, ITU-T standard, UDI, Circuit mode, 64k"},
                          {{}, "0x"},
                          {{0x80}, "0x80, ITU-T standard, Speech"},
                          {{0x88, 0x90, 0x21, 0x8F}, "0x8890218F, Unknown Bearer Capability"},
                          {{0x00}, "0x00, , Reserved capability"},
                          {{0x90, 0xC0, 0xA3},
                           "0x90C0A3, ITU-T standard, 3.1kHz audio, "
                           "Packet mode, Packet mode rate, A-law"},
                          {{0x80, 0x90, 0xA1},
                           "0x8090A1, ITU-T standard, Speech, Circuit mode, "
                           "64k, V.110"},
                      });
}

TEST(IETest, PartyNumbers) {
  // In the first octet bits 7 to 5 are the type and the low four the plan: 0xA1 holds 2 and 1,
  // National and ISDN, and 0xC9 holds 4 and 9, Subscriber and Private.
  ExpectDecodes(0x70, {
                          {{0x81}, "Type: Unknown, Plan: ISDN"},
                          {{0xA1, 0x35, 0x35, 0x35}, "'555' - Type: National, Plan: ISDN"},
                          {{0xC9, 0x31, 0x32, 0x0A, 0x33},
                           "'12', 0x0A, '3' - Type: Subscriber, Plan: Private"},
                          {{}, ""},
                      });
  // A clear top bit in the first octet means a presentation octet follows, so after 0x21 the 0x80
  // is no digit, while after 0xA1 the digits start at once. In 0xA3 bits 7 and 6 hold 1,
  // restricted, and the low two hold 3, network provided.
  ExpectDecodes(0x6C, {
                          {{0x21, 0x80, 0x34, 0x30, 0x38},
                           "'408' - Type: National, Plan: ISDN, Presentation Allowed, "
                           "User-provided, not screened"},
                          {{0xA1, 0x34, 0x30}, "'40' - Type: National, Plan: ISDN"},
                          {{0x21, 0xA3},
                           "Type: National, Plan: ISDN, Presentation Restricted, Network provided"},
                          {{0x21}, "Type: National, Plan: ISDN"},
                          {{0x51, 0xC1},
                           "Type: Reserved, Plan: ISDN, Presentation Number not "
                           "available due to interworking, User-provided, "
                           "verified and passed"},
                          {{}, ""},
                      });
  ExpectDecodes(0x4C, {{{0x11, 0x82, 0x39},
                        "'9' - Type: International, Plan: ISDN, "
                        "Presentation Allowed, User-provided, verified and "
                        "failed"}});
  // The octets after the first are shown as they come, 0x80 and 0x8F as one hex run ahead of the
  // digits.
  ExpectDecodes(0x74,
                {
                    {{0x21, 0x80, 0x8F, 0x31, 0x32}, "0x808F, '12' - Type: National, Plan: ISDN"},
                    {{}, ""},
                });
}

TEST(IETest, Cause) {
  // The value selects the name, and for some values the next octet is explained too: after 0xE0,
  // 0xE3 and 0xE4 it names an element, after 0xE1 a message. After 0x90 it is shown in hex and no
  // more. A first octet of 0x00 moves the value and what follows it on by one. Where a row ends in
  // a blank, the blank is part of the text.
  ExpectDecodes(
      0x08,
      {
          {{0x80, 0x90}, "0x8090 - Normal call clearing "},
          {{0x82, 0x91}, "0x8291 - User busy "},
          {{0x80}, "No IE Data for Cause"},
          {{}, "No IE Data for Cause"},
          {{0x80, 0x85}, "0x8085 - Unknown Cause value "},
          {{0x80, 0xE0, 0x18}, "0x80E018 - Mandatory IE missing  (IE = Channel ID)"},
          {{0x80, 0xE0}, "0x80E0 - Mandatory IE missing "},
          {{0x80, 0xE1, 0x05}, "0x80E105 - Message type not implemented  (MSG = SETUP)"},
          {{0x80, 0xE4, 0x7F},
           "0x80E47F - Invalid IE contents  (IE = UNRECOGNIZED IE TYPE (0x7F))"},
          {{0x80, 0xE3, 0x1C}, "0x80E31C - IE Not implemented (IE = Facility)"},
          {{0x80, 0x90, 0x83}, "0x809083 - Normal call clearing "},
          {{0x00, 0x80, 0x90}, "0x008090 - Normal call clearing "},
          {{0x00, 0x80, 0xE1, 0x05}, "0x0080E105 - Message type not implemented  (MSG = SETUP)"},
          {{0x80, 0x9F},
           "0x809F - Normal, unspecified or Special intercept, call blocked group "
           "restriction"},
      });
}

TEST(IETest, ChannelIdentification) {
  // In the first octet 0x40 announces interface identifiers, 0x20 selects PRI and 0x08 exclusive.
  // The identifiers run up to an octet with its top bit set, so 01 82 gives 1, 2. The channel is
  // read without its top bit, 0x97 less 0x80 being 23, and a missing one reads as 0.
  ExpectDecodes(0x18, {
                          {{0xA9, 0x83, 0x97}, "0xA98397 - PRI interface, Exclusive channel 23"},
                          {{0xE9, 0x81, 0x83, 0x97},
                           "0xE9818397 - PRI interface, Interface Identifier = 1, Exclusive "
                           "channel 23"},
                          {{0x89}, "0x89 - BRI interface, Exclusive channel 0"},
                          {{0xA1, 0x83, 0x81}, "0xA18381 - PRI interface, Preferred channel 1"},
                          {{0xA9, 0x83}, "0xA983 - PRI interface, Exclusive channel 0"},
                          {{0xA9, 0x93, 0x97}, "0xA99397 - UnsupportedDecode"},
                          {{0xA9, 0x84, 0x97}, "0xA98497 - UnsupportedDecode"},
                          {{0xE9}, "0xE9 - PRI interface, Exclusive channel 0"},
                          {{0xE9, 0x01, 0x82, 0x83, 0x97},
                           "0xE901828397 - PRI interface, Interface Identifier = 1, 2, Exclusive "
                           "channel 23"},
                          {{0xE9, 0x01, 0x02, 0x83, 0x97}, "0xE901028397 - UnsupportedDecode"},
                          {{0xE9, 0x01, 0x02},
                           "0xE90102 - PRI interface, Interface Identifier = "
                           "1, 2, Exclusive channel 0"},
                          {{0xA9, 0x83, 0x17}, "0xA98317 - PRI interface, Exclusive channel 23"},
                          {{}, " - ERROR: Channel IE Contains 0 bytes"},
                      });
}

TEST(IETest, SmallElements) {
  // The low six bits decide: 0x4A less 0x40 is 0x0A, so both read Active.
  ExpectDecodes(0x14, {
                          {{0x0A}, "0x0A - Active"},
                          {{0x4A}, "0x4A - Active"},
                          {{0x3D}, "0x3D - Reserved"},
                          {{0x19}, "0x19 - Overlap receiving"},
                          {{}, " - "},
                      });
  // The low bits are not enough here: 0x82 shares them with 0xC2 and is still unsupported.
  ExpectDecodes(0x01, {
                          {{0xC0}, "0xC0 - In Service"},
                          {{0xC2}, "0xC2 - Out of Service"},
                          {{0xC1}, "0xC1 - Unsupported Change Status Message"},
                          {{0x82}, "0x82 - Unsupported Change Status Message"},
                          {{}, " - Invalid Change Status Message"},
                      });
  // The meaning is added for two octets; with one or three the hex stands alone.
  ExpectDecodes(0x1E,
                {
                    {{0x80, 0x88}, "0x8088 - In-band info or appropriate now available "},
                    {{0x80, 0x81}, "0x8081 - Call not end-to-end ISDN, may have in-band info "},
                    {{0x80, 0x86}, "0x8086 - Reserved value "},
                    {{0x80, 0x88, 0x00}, "0x808800"},
                    {{0x82}, "0x82"},
                    {{}, ""},
                });
  ExpectDecodes(0x27, {
                          {{0x80}, "0x80 - User Suspended"},
                          {{0x81}, "0x81 - User Resumed"},
                          {{0x82}, "0x82 - Bearer Service Change"},
                          {{0xF9}, "0xF9 - Reserved"},
                          {{}, " - Unknown"},
                      });
}

// The helper program's stand-in; while it does not run it answers nothing.
class FakeQsig : public QsigDecoder {
public:
  std::string RunQsigtoolDecode(std::string_view hexLine) override {
    // Returns before the line is recorded, so a call made while the helper is down leaves no trace
    // in lines.
    if (!running)
      return {};
    // Copied, because the caller's text need not outlive the call.
    lines.emplace_back(hexLine);
    return WithLineEnds("\n    Facility Ie Data: \n");
  }
  std::vector<std::string> lines;
  bool running = false;
};

TEST(IETest, FacilityGoesToTheHelperForRoseAndNetworkExtensions) {
  FakeQsig helper;
  const IE rose = Make(0x1C, {0x91, 0xA1, 0x05, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00});
  const std::string profile = WithLineEnds("\n         Protocol Profile = ROSE (0x91)\n");

  // Helper not running: profile line and an empty line.
  EXPECT_EQ(rose.DecodeFacility(&helper), profile + WithLineEnds("\n"));
  // No helper at all reads the same as one that gives no answer.
  EXPECT_EQ(rose.DecodeFacility(nullptr), profile + WithLineEnds("\n"));
  EXPECT_TRUE(helper.lines.empty());

  helper.running = true;
  // The answer is placed after one more line end, so an empty answer leaves just that line end, as
  // in the two checks above.
  EXPECT_EQ(rose.DecodeFacility(&helper), profile + WithLineEnds("\n\n    Facility Ie Data: \n"));
  ASSERT_EQ(helper.lines.size(), 1u);
  // The helper gets the whole element in hex, identifier 1C and length 09 included.
  EXPECT_EQ(helper.lines[0], "1C0991A105020101020100");

  const IE ext = Make(0x1C, {0x9F, 0x05});
  EXPECT_NE(ext.DecodeFacility(&helper).find("Network Extensions (0x9F)"), std::string::npos);
  EXPECT_EQ(helper.lines.back(), "1C029F05");

  // These profiles get their name line with no empty line after it, and the helper is not asked.
  // 0x11 is 0x91 without its top bit and is not taken for ROSE.
  struct Case {
    uint8_t profile;
    const char* name;
  } notSent[] = {{0x92, "ACSE, see X.217/X.227 (0x92)"},
                 {0x93, "CMIP, see X.711/Q.941 (0x93)"},
                 {0x11, "Unrecognized"}};
  for (const Case& c : notSent) {
    EXPECT_EQ(Make(0x1C, {c.profile, 0x01}).DecodeFacility(&helper),
              WithLineEnds(std::string("\n         Protocol Profile = ") + c.name + "\n"));
  }
  // Still the two lines from ROSE and network extensions, although the helper was running for the
  // three rows above.
  EXPECT_EQ(helper.lines.size(), 2u);
  EXPECT_EQ(Make(0x1C, {}).DecodeFacility(&helper), WithLineEnds("No IE Data (Size is 0)\n"));
  // Decode puts the element's name in front of the text that DecodeFacility gives.
  EXPECT_EQ(Make(0x1C, {}).Decode(&helper), WithLineEnds("Facility i = No IE Data (Size is 0)\n"));
}

} // namespace
} // namespace sorvane

namespace sorvane {
namespace {

TEST(IEListTest, CursorIsSetOnlyByReset) {
  IEList list;
  list.ResetSearchPosition();
  EXPECT_EQ(list.GetNext(), nullptr);
  const std::vector<uint8_t> frame = {0xA1, 0x96};
  // Positions 1 and 2 of the same frame give two separate elements; the second, 0x96, reads as
  // identifier 0x90.
  list.AddIE(IE(frame, 1, false));
  list.AddIE(IE(frame, 2, false));
  EXPECT_EQ(list.GetNext(), nullptr); // adding does not move the cursor
  list.ResetSearchPosition();
  const IE* first = list.GetNext();
  const IE* second = list.GetNext();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetIdentifier(), 0xA1);
  EXPECT_EQ(second->GetIdentifier(), 0x90);
  EXPECT_EQ(list.GetNext(), nullptr);
  // Reading past the end again stays at null and does not wrap round to the first element.
  EXPECT_EQ(list.GetNext(), nullptr);
  list.ClearList();
  EXPECT_EQ(list.GetNumIE(), 0);
  // A cleared list can be filled again, and after a reset the walk finds the one new element and
  // not the two old ones.
  list.AddIE(IE(frame, 2, false));
  list.ResetSearchPosition();
  ASSERT_NE(list.GetNext(), nullptr);
  EXPECT_EQ(list.GetNext(), nullptr);
}

} // namespace
} // namespace sorvane

/*
 * Checks how Q.931 call-signalling messages are built from two kinds of trace text and turned into
 * reports. Frame wraps hex octets in an SDI line and builds a message from it, and Ids reduces its
 * information elements to identifiers, so that tables of frames can be compared field by field.
 * Messages built from an IOS text line carry no element list, and the two functions that scan such
 * lines are held against regular expressions as the reference. Other tests cover the report, which
 * is built once and then reused, and the names and call references fed to the pick lists.
 */
#include "protocols/q931/q931_message.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/line_end_test_util.h"
#include "core/message_list.h"
#include "core/pick_lists.h"
#include "core/regex.h"
#include "protocols/q931/qsig_decoder.h"

namespace sorvane {
namespace {

using testing::WithLineEnds;

// GetTimestamp is expected to give this text without the closing blank and bar. The bar comes
// before the equals sign, so it does not end the octets.
constexpr const char* kStamp = "05/12/2026 13:45:10.250 |";

// A Unified CM SDI line carrying the given octets.
std::string SdiLine(const std::string& octets) {
  // The octets stand between the equals sign and the next bar, the span that CreateFrameString
  // cuts out.
  return std::string(kStamp) + "IsdnMsgData2= " + octets + "|<CLID::StandAloneCluster>";
}

// The trace line is a temporary that ends with the return statement, so the message may look into
// it only while it is being constructed. The frame's qsig and log are left out and take their
// default values.
std::unique_ptr<Q931Message> Frame(const std::string& octets, const char* protocol = "Q931",
                                   bool inbound = true) {
  return std::make_unique<Q931Message>(Q931TraceFrame{
      .text = SdiLine(octets), .inbound = inbound, .protocol = protocol, .address = "10.1.1.1"});
}

// The list is dereferenced without a check, so this suits only messages built from frames; one
// built from an IOS line has a null list.
std::vector<int64_t> Ids(const Q931Message& m) {
  std::vector<int64_t> ids;
  for (const IE& ie : m.GetIEList()->Elements())
    ids.push_back(ie.GetIdentifier());
  return ids;
}

// Take the first frame: 08 is the discriminator, 02 the length of the call reference 80 01, 5A the
// message type, and 08 02 80 90 one element with two octets of content. That gives nine octets,
// reference 0x8001 and cause 0x90.
TEST(Q931MessageTest, FrameConstructor) {
  struct Case {
    const char* octets;
    const char* protocol;
    // The size counts whole pairs of digits, so a lone 8 yields discriminator 8 and size 0. With
    // an unknown discriminator such as 09 the octets are still counted, but the type stays 0 and
    // no elements are listed.
    int64_t pd, size, type;
    // NONE goes with a discriminator that is not known, and 0x0 with a known one whose reference
    // is absent.
    const char* callRef;
    // The top bit is cleared at the width of the reference: 0x8001 and the one-octet 0x81 both
    // give 1. The frame 08 0F 80 announces fifteen octets but has one, and there 0x80 is kept as
    // it is.
    int64_t noMsb;
    // Identifiers in the order of the walk, repeats included. One with its high bit set, such as
    // A1, is a single octet without a length, so 04 03 80 90 A2 A1 gives 04 and A1.
    std::vector<int64_t> ids;
    bool hasCause;
    // The whole octet, high bit included. With two cause elements the last one counts, so 90
    // followed by 91 gives 0x91.
    int64_t cause;
    const char* name;
  } cases[] = {
      {"08 02 80 01 5A 08 02 80 90",
       "Q931",
       8,
       9,
       0x5A,
       "0x8001",
       1,
       {0x08},
       true,
       0x90,
       "RELEASE_COMP"},
      {"08 02 00 01 05 04 03 80 90 A2 A1",
       "Q931",
       8,
       11,
       0x05,
       "0x0001",
       1,
       {0x04, 0xA1},
       false,
       0,
       "SETUP"},
      // User-user with a two-octet length in H.225, then Display.
      {"08 02 00 01 05 7E 00 02 05 00 28 01 41",
       "H225",
       8,
       13,
       0x05,
       "0x0001",
       1,
       {0x7E, 0x28},
       false,
       0,
       "SETUP"},
      // The same octets in an ISDN frame: one-octet length (0x00), then 0x02 ...
      {"08 02 00 01 05 7E 00 02 05 00 28 01 41",
       "Q931",
       8,
       13,
       0x05,
       "0x0001",
       1,
       {0x7E, 0x02},
       false,
       0,
       "SETUP"},
      {"09 02 80 01 5A 08 02 80 90", "Q931", 9, 9, 0, "NONE", 0, {}, false, 0, "UNKNOWN PD"},
      {"08 02 80 01 4D 08 02 80 90 08 02 80 91",
       "Q931",
       8,
       13,
       0x4D,
       "0x8001",
       1,
       {0x08, 0x08},
       true,
       0x91,
       "RELEASE"},
      // Recommendation octet: the cause value is the octet after it.
      {"08 02 80 01 45 08 03 00 80 90",
       "Q931",
       8,
       10,
       0x45,
       "0x8001",
       1,
       {0x08},
       true,
       0x90,
       "DISCONNECT"},
      {"43 01 81 0F", "Q931", 0x43, 4, 0x0F, "0x81", 1, {}, false, 0, "SERVICE"},
      {"08", "Q931", 8, 1, 0, "0x0", 0, {}, false, 0, "UNKNOWN"},
      {"8", "Q931", 8, 0, 0, "0x0", 0, {}, false, 0, "UNKNOWN"},
      {"", "Q931", 0, 0, 0, "NONE", 0, {}, false, 0, "UNKNOWN PD"},
      // A lying length: the element keeps what is there and ends the walk.
      {"08 02 80 01 5A 28 10 41 42",
       "Q931",
       8,
       9,
       0x5A,
       "0x8001",
       1,
       {0x28},
       false,
       0,
       "RELEASE_COMP"},
      // A call-reference length past the frame.
      {"08 0F 80", "Q931", 8, 3, 0, "0x80", 0x80, {}, false, 0, "UNKNOWN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.octets);
    const auto m = Frame(c.octets, c.protocol);
    EXPECT_EQ(m->GetMsgType(), kMsgTypeQ931);
    EXPECT_EQ(m->GetPD(), c.pd);
    EXPECT_EQ(m->GetMessageSize(), c.size);
    EXPECT_EQ(m->GetMessageType(), c.type);
    EXPECT_EQ(m->GetCallRefText(), c.callRef);
    EXPECT_EQ(m->GetCallRefValueNoMSB(), c.noMsb);
    // Ids dereferences this list, so a null pointer has to end the test here. A frame without
    // elements still has a list, an empty one.
    ASSERT_NE(m->GetIEList(), nullptr);
    EXPECT_EQ(Ids(*m), c.ids);
    EXPECT_EQ(m->GetHasCause(), c.hasCause);
    // Without a cause element only the flag is checked, and the value is left open.
    if (c.hasCause) {
      EXPECT_EQ(m->GetCause(), c.cause);
    }
    EXPECT_EQ(m->GetMsgName(), c.name);
    EXPECT_EQ(m->GetIPAddress(), "10.1.1.1");
    EXPECT_EQ(m->GetTimestamp(), "05/12/2026 13:45:10.250");
  }
}

TEST(Q931MessageTest, FrameStringAndProtocol) {
  // The cut starts after the first equals sign, so a=b=08 02 keeps b=, and without such a sign the
  // whole text is used. Blanks are dropped while the tab stays.
  EXPECT_EQ(Q931Message::CreateFrameString("x= 08 02\t80 01|<CLID::a>"), "0802\t8001");
  EXPECT_EQ(Q931Message::CreateFrameString("08 02 80 01"), "08028001");
  EXPECT_EQ(Q931Message::CreateFrameString("a=b=08 02"), "b=0802");

  // Seven digits make three whole octets; the last 0 has no partner and does not count.
  const auto odd = std::make_unique<Q931Message>(
      Q931TraceFrame{.text = "t= 08 02 80 0", .inbound = true, .protocol = "q931", .address = ""});
  EXPECT_EQ(odd->GetMessageSize(), 3);
  // A recognised protocol name keeps the spelling it came with; SIP, which is not recognised,
  // turns into Unknown.
  EXPECT_EQ(odd->GetProtocol(), "q931");
  EXPECT_EQ(Frame("08 00 05", "SIP")->GetProtocol(), "Unknown");
}

// A pair of frame digits is read as far as it is hex: "8G" is 0x08, "G8"
// is 0; the elements decode as from those octets written plainly.
TEST(Q931MessageTest, FrameOctetsReadAsFarAsTheyAreHex) {
  // In the last row 3- reads as 03 because the digit comes first, and -1 as 00 because reading
  // stops at the sign. A single digit at the end is dropped instead of read, so 80 9 equals 80.
  struct Case {
    const char* odd;
    const char* plain;
  } cases[] = {
      {"08 02 80 01 5A 08 02 8G 9z", "08 02 80 01 5A 08 02 08 09"},
      {"08 02 80 01 5A 08 02 G0 \xff\xff", "08 02 80 01 5A 08 02 00 00"},
      {"08 02 80 01 5A 08 02 aB cd", "08 02 80 01 5A 08 02 AB CD"},
      {"08 02 80 01 5A 08 0\x80 80 90", "08 02 80 01 5A 08 00 80 90"},
      {"08 02 80 01 5A 08 02 80 9", "08 02 80 01 5A 08 02 80"},
      {"08  02 80 01 5A 70 03 81 3- -1", "08 02 80 01 5A 70 03 81 03 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.odd);
    const auto odd = Frame(c.odd);
    const auto plain = Frame(c.plain);
    EXPECT_EQ(Ids(*odd), Ids(*plain));
    EXPECT_EQ(odd->GetHasCause(), plain->GetHasCause());
    EXPECT_EQ(odd->GetCause(), plain->GetCause());
    const auto& a = odd->GetIEList()->Elements();
    const auto& b = plain->GetIEList()->Elements();
    // Equal sizes are required before the loop, as b is indexed with positions taken from a.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
      EXPECT_EQ(a[i].Decode(nullptr), b[i].Decode(nullptr)) << i;
  }
}

// The type octet has a meaning only together with the discriminator: 05 is SETUP under 08, UNKNOWN
// under 03 and UNKNOWN PD under 09.
TEST(Q931MessageTest, MessageTypeNames) {
  EXPECT_EQ(Q931Message::GetMessageTypeText(0x43, 0x0F), "SERVICE");
  EXPECT_EQ(Q931Message::GetMessageTypeText(0x03, 0x07), "SERVICE ACK");
  EXPECT_EQ(Q931Message::GetMessageTypeText(0x03, 0x05), "UNKNOWN");
  EXPECT_EQ(Q931Message::GetMessageTypeText(0x09, 0x05), "UNKNOWN PD");
  EXPECT_EQ(Q931Message::GetMessageTypeText(0x08, 0x05), "SETUP");
  EXPECT_EQ(Q931Message::GetMessageTypeText(0x08, 0x64), "1TR6 STATUS ACK");
  EXPECT_EQ(Q931Message::GetMessageTypeText(0x08, 0x44), "UNKNOWN");
  EXPECT_EQ(Q931Message::DecodeMessageTextToType("release_comp"), 0x5A);
  // The reverse lookup takes no discriminator. SERVICE belongs to 43 and 03 and has no type here,
  // so 0 comes back.
  EXPECT_EQ(Q931Message::DecodeMessageTextToType("SERVICE"), 0);
  EXPECT_EQ(Q931Message::DecodeMessageTextToType("STATUS_ENQ"), 0x75);
}

TEST(Q931MessageTest, DecodeReleaseCompleteWithCause) {
  const auto m = Frame("08 02 80 01 5A 08 02 80 90");
  m->SetFileName("ccm00000001.txt");
  const std::string expected = WithLineEnds(
      "Inbound Q931 RELEASE_COMP message from 10.1.1.1 at timestamp 05/12/2026 13:45:10.250\n"
      "\n"
      "RELEASE_COMP, pd = 8, callref = 0x8001, Message Size = 9 bytes\n"
      "\n"
      "Cause i = 0x8090 - Normal call clearing \n"
      "\n"
      "Entire Message: \n"
      "010:  08 02 80 01 5A 08 02 80 90 \n");
  const std::string withFile = expected + WithLineEnds("\nSource Filename: ccm00000001.txt");
  // The order of these calls matters: the file name must appear only when asked for, must not be
  // added twice, and must not stay in the report kept for a later call without it.
  EXPECT_EQ(m->Decode(false), expected);
  EXPECT_EQ(m->Decode(true), withFile);
  EXPECT_EQ(m->Decode(true), withFile);
  EXPECT_EQ(m->Decode(false), expected);
}

TEST(Q931MessageTest, DecodeOutboundWithoutElementsAndWithUuie) {
  // With the unknown discriminator 09 there is no reference and no element, so the report goes
  // straight from its heading to the UUIE text. The false makes it Outbound and turns "from" into
  // "to".
  const auto m = Frame("09 01", "H225", false);
  m->AddUuieData("value H323-UserInformation ::= { }");
  const std::string expected = WithLineEnds(
      "Outbound H225 UNKNOWN PD message to 10.1.1.1 at timestamp 05/12/2026 13:45:10.250\n"
      "\n"
      "UNKNOWN PD, pd = 9, callref = NONE, Message Size = 2 bytes\n"
      "\n"
      "UUIE ASN.1 Decode:\n\nvalue H323-UserInformation ::= { }\n\n"
      "Entire Message: \n"
      "010:  09 01 \n");
  EXPECT_EQ(m->Decode(false), expected);
  m->AddUuieData("later"); // the report stays as first built
  EXPECT_EQ(m->Decode(false), expected);
}

TEST(Q931MessageTest, DecodeAsksTheHelper) {
  // Takes the place of a real QSIG decoder and counts how often it is asked; its reply is fixed,
  // so the report can be searched for it.
  class Helper : public QsigDecoder {
  public:
    std::string RunQsigtoolDecode(std::string_view) override {
      ++calls;
      return WithLineEnds("\n    Facility Ie Data: \n");
    }
    int calls = 0;
  } helper;
  // Helper and log are declared before the message that is given pointers to them, so they are
  // destroyed after it.
  DebugLog debugLog;
  // 62 is the message type and 1C the facility element; its three octets begin with 91, the
  // protocol profile named in the report.
  Q931Message m(Q931TraceFrame{.text = SdiLine("08 02 80 01 62 1C 03 91 A1 00"),
                               .inbound = true,
                               .protocol = "Q931",
                               .address = "10.1.1.1",
                               .qsig = &helper,
                               .log = &debugLog});
  const std::string report = m.Decode(false);
  EXPECT_NE(report.find(WithLineEnds("Facility i = \n         Protocol Profile = ROSE (0x91)\n\n\n"
                                     "    Facility Ie Data: \n\n")),
            std::string::npos)
      << report;
  m.Decode(true);
  EXPECT_EQ(helper.calls, 1); // later decodes come from the cache
}

TEST(Q931MessageTest, EntireMessageLabels) {
  // Digits without blanks, the form that CreateFrameString returns.
  auto octets = [](int n) {
    std::string hex;
    for (int i = 0; i < n; ++i)
      hex += "AB";
    return hex;
  };
  EXPECT_EQ(Q931Message::FormatEntireMessage(""), WithLineEnds("Entire Message: \n010:  "));
  const std::string line16 = "AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB ";
  // A new label is written as soon as a line is full, so sixteen octets leave an empty 020 line.
  EXPECT_EQ(Q931Message::FormatEntireMessage(octets(16)),
            WithLineEnds("Entire Message: \n010:  " + line16 + "\n020:  "));
  EXPECT_EQ(Q931Message::FormatEntireMessage(octets(17)),
            WithLineEnds("Entire Message: \n010:  " + line16 + "\n020:  AB "));
  const std::string big = Q931Message::FormatEntireMessage(octets(241));
  EXPECT_NE(big.find(WithLineEnds("\n0F0:  ")), std::string::npos);
  // The nine characters are the label with its colon, two blanks, and AB with its blank; the line
  // end before them is counted by its own size.
  EXPECT_EQ(big.substr(big.size() - 9 - kLineEnd.size()), WithLineEnds("\n110:  AB "));
}

TEST(Q931MessageTest, AddUuieDataKeepsTheFirstConferenceId) {
  const auto m = Frame("08 02 00 01 05", "H225");
  m->AddUuieData("conferenceID '0123456789ABCDEF0123456789ABCDEF'H,");
  // This text is appended after a blank line, while the conference ID stays as the first call set
  // it.
  m->AddUuieData("conferenceID 'FFFF'H");
  EXPECT_EQ(m->GetH225ConferenceId(), "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(m->GetUuieData(), WithLineEnds("conferenceID '0123456789ABCDEF0123456789ABCDEF'H,\n\n"
                                           "conferenceID 'FFFF'H"));
  // A fresh message is needed, as m already has an ID that a later call does not replace.
  const auto empty = Frame("08 02 00 01 05", "H225");
  empty->AddUuieData("conferenceID ''H");
  EXPECT_EQ(empty->GetH225ConferenceId(), "");
}

TEST(Q931MessageTest, IosLines) {
  struct Case {
    const char* line;
    // RX gives In and TX gives Out; a line that does not fit the pattern also comes out as Out.
    const char* direction;
    // SERVICE with pd 3 is UNKNOWN here, in line with DecodeMessageTextToType, which gives 0 for
    // that name.
    const char* name;
    int64_t pd;
    const char* callRef;
    int64_t noMsb;
    bool hasCause;
    int64_t cause;
    const char* address;
  } cases[] = {
      {"Mar  1 00:12:34.567: ISDN Se0/0/0:23 Q931: RX <- RELEASE_COMP pd = 8  callref = 0x8001\n"
       "        Cause i = 0x8090 - Normal call clearing",
       "In", "RELEASE_COMP", 8, "0x8001", 1, true, 0x90, "Se0/0/0:23"},
      {"Mar  1 00:12:34.000: ISDN Se0/0/0:23 Q931: TX -> SETUP pd = 8  callref = 0x0001", "Out",
       "SETUP", 8, "0x0001", 1, false, 0, "Se0/0/0:23"},
      // One-octet BRI references: both directions of the call share value 1.
      {"Mar  1 00:12:35.000: ISDN BR0/0/0 Q931: TX -> SETUP pd = 8  callref = 0x01", "Out", "SETUP",
       8, "0x01", 1, false, 0, "BR0/0/0"},
      {"Mar  1 00:12:35.100: ISDN BR0/0/0 Q931: RX <- ALERTING pd = 8  callref = 0x81", "In",
       "ALERTING", 8, "0x81", 1, false, 0, "BR0/0/0"},
      {"Mar  1 00:12:36.000: ISDN Se0/0/0:23 Q931: RX <- SERVICE pd = 3  callref = 0x0000", "In",
       "UNKNOWN", 3, "0x0000", 0, false, 0, "Se0/0/0:23"},
      {"Mar  1 00:12:37.000: something else entirely", "Out", "UNKNOWN PD", 0, "NONE", 0, false, 0,
       ""},
  };
  // Shared by all rows, so that the checks after the loop see what the lines have added.
  PickLists pickLists;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Q931Message m(c.line, "unknown");
    EXPECT_EQ(m.GetDirectionText(), c.direction);
    EXPECT_EQ(m.GetMsgName(), c.name);
    EXPECT_EQ(m.GetPD(), c.pd);
    EXPECT_EQ(m.GetCallRefText(), c.callRef);
    EXPECT_EQ(m.GetCallRefValueNoMSB(), c.noMsb);
    EXPECT_EQ(m.GetHasCause(), c.hasCause);
    if (c.hasCause) {
      EXPECT_EQ(m.GetCause(), c.cause);
    }
    EXPECT_EQ(m.GetIPAddress(), c.address);
    // There are no octets to walk, so there is no list at all, unlike a frame without elements,
    // whose list is empty.
    EXPECT_EQ(m.GetIEList(), nullptr);
    EXPECT_EQ(m.Decode(false), std::string(c.line) + "\n");
    EXPECT_FALSE(m.GetTimestamp().empty());
    m.AddTypeValuesToPickLists(pickLists);
  }
  EXPECT_TRUE(pickLists.msgCallRefList.Contains("NONE"));
  // The pick list takes the reference as written, 0x81 and not the stripped value 1.
  EXPECT_TRUE(pickLists.msgCallRefList.Contains("0x81"));
}

// The hand scans of an IOS line find what these patterns find.
void ExpectScansAgreeWithPatterns(std::string_view text) {
  // Built on the first call and kept, since the tests call this function for hundreds of texts.
  static const Regex line(R"( ISDN (.*) Q931: (TX|RX) (->|<-) (.*) pd = (\d)  callref = 0x(.*))");
  static const Regex cause(R"(Cause i = 0x(..)(..) - )");
  SCOPED_TRACE(std::string(text));
  Match m;
  IosQ931Fields f;
  const bool found = FindIosQ931Fields(text, &f);
  // A failed ASSERT leaves only this function, so the remaining texts are still tried. Past this
  // point found speaks for both sides, and the groups may be read.
  ASSERT_EQ(found, line.Search(text, m));
  if (found) {
    // The order must follow the pattern's groups, which count from 1 while this array counts from
    // 0.
    const std::string_view groups[] = {f.address, f.direction, f.arrow, f.type, f.pd, f.callRef};
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(groups[i - 1], m.Group(i)) << "group " << i;
      // Comparing offsets tells apart equal text at different places and pins empty fields too. It
      // needs each view to point into text.
      EXPECT_EQ(groups[i - 1].data() - text.data(), static_cast<ptrdiff_t>(m.Start(i)))
          << "group " << i;
    }
  }
  Match c;
  std::string_view octet;
  const bool hasCause = FindIosCauseOctet(text, &octet);
  ASSERT_EQ(hasCause, cause.Search(text, c));
  if (hasCause) {
    // Group 2 is the second pair of characters, so 0x8090 yields 90.
    EXPECT_EQ(octet, c.Group(2));
    EXPECT_EQ(octet.data() - text.data(), static_cast<ptrdiff_t>(c.Start(2)));
  }
}

// A greedy example: in the row with two heads and two tails the address is "a Q931: TX -> b", the
// direction RX, the type "c pd = 1  callref = 0x1", the pd 2 and the reference 2. An empty address
// needs both blanks around it, so " ISDN  Q931:" fits and " ISDN Q931:" does not.
TEST(Q931MessageTest, IosLineScansMatchThePatterns) {
  const char* const lines[] = {
      "",
      "Mar  1 00:12:34.567: ISDN Se0/0/0:23 Q931: RX <- RELEASE_COMP pd = 8  callref = 0x8001\n"
      "        Cause i = 0x8090 - Normal call clearing",
      // Letter case.
      "mar 1 00:00:00: isdn se0 q931: tx -> setup PD = 8  CALLREF = 0X81",
      "x IsDn a Q931: Rx <- b pD = 0  CallRef = 0x",
      "cAUSE I = 0Xabcd - x",
      // No match.
      "ISDN Se0 Q931: RX <- SETUP pd = 8  callref = 0x81",
      " ISDN Se0 Q931: RX -> SETUP pd = 8 callref = 0x81",
      " ISDN Se0 Q931: XX <- SETUP pd = 8  callref = 0x81",
      " ISDN Se0 Q931: RX <- SETUP pd = a  callref = 0x81",
      " ISDN Se0 Q931: RX <-SETUP pd = 8  callref = 0x81",
      " ISDN Se0 Q931: RX <- pd = 8  callref = 0x81",
      "Cause i = 0x80 - ",
      "Cause i = 0x8090- ",
      // Empty fields and a match at the line's end.
      " ISDN  Q931: TX ->  pd = 1  callref = 0x",
      " ISDN Q931: TX -> pd = 1  callref = 0x",
      "Cause i = 0x8090 - ",
      // Several heads, tails, " ISDN " and causes: the greedy fields take the last ones.
      " ISDN a Q931: TX -> b Q931: RX <- c pd = 1  callref = 0x1 pd = 2  callref = 0x2",
      " ISDN ISDN a Q931: TX -> b pd = 1  callref = 0x1 pd = x  callref = 0x2",
      " ISDN a Q931: TX -> b pd = 1  callref = 0x1 Q931: RX <- pd = 2  callref = 0x2",
      " ISDN a Q931: TX -> pd = 1  callref = 0x1 Q931: RX <- pd = 2",
      "Cause i = 0x12 - Cause i = 0x1234 - Cause i = 0x5678 - ",
      "Cause i = 0xCause i = 0x1234 - ",
      // The match stays within one line.
      " ISDN a Q931: TX -> b\n pd = 1  callref = 0x1",
      " ISDN a\n ISDN b Q931: RX <- c pd = 2  callref = 0x2\nnext",
      " ISDN a Q931: TX -> b pd = 1  callref = 0x1\n ISDN c Q931: RX <- d pd = 2  callref = 0x2",
      " ISDN a Q931: TX -> b pd = 1  callref = 0x1\r\n",
      "\n\n ISDN a Q931: TX -> b pd = 1  callref = 0x1\n\n",
      "Cause i = 0x80\n90 - Cause i = 0x8091 - ",
      "Cause i = 0x8\r90 - ",
      // Colons and equals signs in the fields, next to heads and tails, and
      // high bytes.
      " ISDN a:b Q931: TX -> x:y=z pd = 1  callref = 0x1=2",
      " ISDN ==::== Q931: TX -> ::== pd = 1  callref = 0x::==",
      " ISDN a Q931: TX -> Q931: RX <-  pd = 1  callref = 0x1",
      " ISDN a Q931: TX -> b pd = 1  callref = 0x1 pd = 2  callref= 0x2",
      " ISDN a Q931: TX -> b pd = 1  callref = 0x1 pd == 2  callref = 0x2",
      " ISDN a Q931:: TX -> b pd = 1  callref = 0x1",
      " ISDN a Q931: TX -> b pd = 1 = callref = 0x1",
      " ISDN \xe9 Q931: RX <- \xff pd = 9  callref = 0x\xc3",
      " ISDN Q931: TX ->Q931: TX -> pd = 1  callref = 0xpd = 2  callref = 0x",
      // High bytes and near-letters where the keywords' letters stand.
      " \xc9SDN a Q931: TX -> b pd = 1  callref = 0x1",
      " I\xd3"
      "DN a Q931: TX -> b pd = 1  callref = 0x1",
      " IS@N a Q931: TX -> b pd = 1  callref = 0x1",
      "\xc3"
      "ause i = 0x8090 - ",
      "Cause \xc9 = 0x8090 - ",
      "Cause i = 0\xd8"
      "8090 - ",
  };
  for (const char* l : lines)
    ExpectScansAgreeWithPatterns(l);
  // Every cut of a full line.
  const std::string full = "Mar  1 00:12:34.567: ISDN Se0/0/0:23 Q931: RX <- RELEASE_COMP pd = 8  "
                           "callref = 0x8001 Cause i = 0x8090 - Normal";
  // Both ends are included, from the empty text to the whole line. A cut view is followed by the
  // rest of full and not by a terminator, so a scan has to stop at the length it was given.
  for (size_t n = 0; n <= full.size(); ++n)
    ExpectScansAgreeWithPatterns(std::string_view(full).substr(0, n));
  // Every place of a match against the scans' sixteen-byte steps, and a
  // line with " ISDN " but no room before the line that fits.
  for (size_t n = 0; n <= 40; ++n) {
    const std::string pad(n, 'x');
    ExpectScansAgreeWithPatterns(pad + " iSdN a Q931: tX -> b pd = 1  callref = 0x1\n" + pad +
                                 "CAUSE i = 0x8090 - x");
    ExpectScansAgreeWithPatterns(pad + " ISDN a\n" + pad +
                                 " ISDN b Q931: RX <- c pd = 2  callref = 0x2\n" + pad);
    // The first head is not followed by four characters and a dash, so the scan must go on to the
    // second and return 91.
    ExpectScansAgreeWithPatterns(pad + "Cause i = 0x80" + pad + "Cause i = 0x8191 - ");
  }
}

TEST(Q931MessageTest, AddMessageFeedsTheCallReferencePickList) {
  PickLists pickLists;
  auto list = std::make_shared<MessageList>(&pickLists);
  // The shared_ptr owns the message from here on; release gives up the first owner's hold, so the
  // object is deleted only once.
  list->AddMessage(std::shared_ptr<Message>(Frame("08 02 80 01 5A").release()));
  list->AddMessage(std::shared_ptr<Message>(Frame("09").release()));
  EXPECT_TRUE(pickLists.msgCallRefList.Contains("0x8001"));
  EXPECT_TRUE(pickLists.msgCallRefList.Contains("NONE"));
  EXPECT_TRUE(pickLists.msgMessageNameList.Contains("RELEASE_COMP"));
  // The name list takes what GetMsgName gives, an unknown discriminator's too.
  EXPECT_TRUE(pickLists.msgMessageNameList.Contains("UNKNOWN PD"));
  // The count shows that nothing else, such as an empty name, was added.
  EXPECT_EQ(pickLists.msgMessageNameList.Count(), 2u);
}

} // namespace
} // namespace sorvane

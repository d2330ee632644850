/*
 * Checks how a backhaul message is read from a trace line: six groups of four hex digits after
 * "BhHdr: " give protocol, category, type, channel, version and length, and category and type
 * together select the name. The peer address comes from a separate argument whose form depends on
 * the trace layout. Whole reports and tables of headers are compared with fixed values, and the
 * hand-written header reader is held against a regular expression, down to the position of each
 * field.
 */
#include "protocols/sccp_mgcp/mgcp_backhaul_message.h"

#include <gtest/gtest.h>

#include "core/line_end.h"
#include "core/regex.h"

using namespace sorvane;

namespace {

// Uses the SDI layout, in which the address argument is searched for an IP tag and not taken as it
// stands.
MGCPBackhaulMessage Sdi(std::string_view text, std::string_view address = "") {
  return MGCPBackhaulMessage(text, address, TraceTimeContext::Sdi());
}

} // namespace

TEST(MGCPBackhaulMessage, GoldenDecode) {
  // The header reads as protocol 0, category 1, type 0, channel 5, version 1 and length 0x0010,
  // which is 16. The word after it is ignored.
  MGCPBackhaulMessage m =
      Sdi("03/14/2011 10:21:33.123 CCM|MGCPBhHandler Receiving BhHdr: 0000 0001 0000 0005 0001 "
          "0010 more",
          "|<CLID::x><IP::10.3.3.3>");
  EXPECT_EQ(m.GetMsgType(), kMsgTypeMGCPBackhaul);
  EXPECT_EQ(m.GetMsgText(), "");
  EXPECT_EQ(m.GetDirection(), "In");
  // The direction word is kept apart from this text, which stays empty although GetDirection gives
  // In.
  EXPECT_EQ(m.GetDirectionText(), "");
  EXPECT_EQ(m.GetIPAddress(), "10.3.3.3");
  EXPECT_EQ(m.GetMessageCategory(), 1);
  EXPECT_EQ(m.GetMessageType(), 0);
  EXPECT_EQ(m.GetMsgName(), "REGISTER");
  // The getter pads the channel to four digits, while the report prints the bare number 5.
  EXPECT_EQ(m.GetChannelID(), "0005");
  const std::string e(kLineEnd);
  const std::string want = "Inbound MGCP Backhaul REGISTER message from 10.3.3.3 at timestamp "
                           "03/14/2011 10:21:33.123" +
                           e + e + "Protocol ID = 0" + e + "Message Category = 1" + e +
                           "Message Type = REGISTER" + e + "Channel ID = 5" + e + "Version = 1" +
                           e + "Message Length = 16" + e;
  EXPECT_EQ(m.Decode(false), want);
  m.SetFileName("sdi.txt");
  EXPECT_EQ(m.Decode(true), want + e + "Source Filename: sdi.txt");
}

TEST(MGCPBackhaulMessage, HeaderVariants) {
  struct Case {
    std::string_view text;
    // The channel is a decimal number with at least four digits: 0005 stays 0005, and FFFF in
    // either letter case becomes 65535. The direction does not need a complete header, so a
    // cut-short one still gives In while its fields stay 0.
    std::string_view direction, name, channel;
    // Read as hex, so 00AB gives 171.
    int64_t length;
  } cases[] = {
      {"Sending BhHdr: 0000 0000 000A FFFF 0001 00AB", "Out", "DL_RELEASE_REQ", "65535", 171},
      {"Sending BhHdr: 0000 0000 000b ffff 0001 00ab", "Out", "DL_RELEASE_CFM", "65535", 171},
      {"Receiving BhHdr: 0000 0000 000D 0001 0001 0000", "In", "DL_RELEASE_RSP", "0001", 0},
      {"Receiving BhHdr: 0000 0000 0031 0001 0001 0000", "In", "DL_UNIT_DATA_IND", "0001", 0},
      {"Receiving BhHdr: 0000 0000 0001 0001 0001 0000", "In", "Unknown L2L Msg", "0001", 0},
      {"Receiving BhHdr: 0000 0001 0009 0001 0001 0000", "In", "Unknown Mgmt Msg", "0001", 0},
      {"Receiving BhHdr: 0000 0002 0000 0001 0001 0000", "In", "", "0001", 0},
      // Without a header every field stays 0; cut-short headers count as none.
      {"Receiving something", "", "Unknown L2L Msg", "0000", 0},
      {"Receiving BhHdr: 0000 0001 0000 0005 0001", "In", "Unknown L2L Msg", "0000", 0},
      {"BhHdr: 0000 0001 0005 0005 0001 0001", "", "CNTL_DSCP", "0005", 1},
      {"", "", "Unknown L2L Msg", "0000", 0},
  };
  for (const Case& c : cases) {
    const MGCPBackhaulMessage m = Sdi(c.text);
    EXPECT_EQ(m.GetDirection(), c.direction) << c.text;
    EXPECT_EQ(m.GetMsgName(), c.name) << c.text;
    EXPECT_EQ(m.GetChannelID(), c.channel) << c.text;
    EXPECT_EQ(m.GetLength(), c.length) << c.text;
  }
  // A category without a name leaves two blanks in the first decode line;
  // no direction decodes as outbound.
  EXPECT_EQ(Sdi("BhHdr: 0000 0002 0000 0001 0001 0000")
                .Decode(false)
                .rfind("Outbound MGCP Backhaul  message to  at timestamp ", 0),
            0u);
}

TEST(MGCPBackhaulMessage, PeerAddress) {
  struct Case {
    // With the SDI layout this is a piece of trace line, and the address needs both the IP tag and
    // a ">" after it; one that stands before the tag does not count. With the SDL layout the
    // argument is the address itself, tag and all.
    std::string_view address;
    bool sdl;
    std::string_view ip;
  } cases[] = {
      {"x<IP::10.0.0.1>y", false, "10.0.0.1"},
      {"x<IP::10.0.0.1", false, ""},
      {"x>y<IP::10.0.0.1", false, ""},
      {"10.0.0.2", false, ""},
      {"", false, ""},
      {"10.0.0.2", true, "10.0.0.2"},
      {"x<IP::10.0.0.1>y", true, "x<IP::10.0.0.1>y"},
  };
  for (const Case& c : cases) {
    const MGCPBackhaulMessage m(
        "1|10:00:00.000|AppInfo|Sending BhHdr: 0000 0000 0006 0000 0001 0000", c.address,
        TraceTimeContext{"01/01/2020", c.sdl, 0, true});
    EXPECT_EQ(m.GetIPAddress(), c.ip) << c.address;
    // The header comes from the text alone, so category 0 with type 6 gives this name in every
    // row, even where no address is found.
    EXPECT_EQ(m.GetMsgName(), "DL_ESTABLISH_REQ");
  }
}

// The hand-read header takes what this pattern takes, group for group.
TEST(MGCPBackhaulMessage, HeaderReadAsThePatternReadsIt) {
  // The three raw strings join into one pattern with six groups, one for each header field.
  static const Regex header(
      R"(BhHdr: ([a-f0-9][a-f0-9][a-f0-9][a-f0-9]) ([a-f0-9][a-f0-9][a-f0-9][a-f0-9]) )"
      R"(([a-f0-9][a-f0-9][a-f0-9][a-f0-9]) ([a-f0-9][a-f0-9][a-f0-9][a-f0-9]) )"
      R"(([a-f0-9][a-f0-9][a-f0-9][a-f0-9]) ([a-f0-9][a-f0-9][a-f0-9][a-f0-9]))");
  const std::string_view texts[] = {
      "",
      "BhHdr: 0000 0001 0000 0005 0001 0010",
      "x BHHDR: abcd EF01 2345 6789 aBcD 0000 tail",
      "bhhdr: 0000 0001 0000 0005 0001 001",              // cut short
      "BhHdr: 0000 0001 0000 0005 0001  0010",            // two blanks
      "BhHdr:  0000 0001 0000 0005 0001 0010",            // blank before the first
      "BhHdr: 0000 0001 000g 0005 0001 0010",             // not hex
      "BhHdr: 0000 0001 0000 0005 0001 00100",            // a fifth digit: taken as four
      "BhHdr: 0000 0001\n0000 0005 0001 0010",            // a line end
      "BhHdr: 0000 \xc1\xc2\xc3\xc4 0000 0005 0001 0010", // high bytes
      "BhHdr: 12 BhHdr: 0000 0001 0000 0005 0001 0010",
      "BhHdr: BhHdr: 0000 0001 0000 0005 0001 0010 BhHdr: 1111 1111 1111 1111 1111 1111",
      "BhHd: 0000 0001 0000 0005 0001 0010",
  };
  for (std::string_view text : texts) {
    SCOPED_TRACE(std::string(text));
    Match m;
    std::array<std::string_view, 6> fields;
    // On a match the fields are views into text, which is what lets their positions be compared
    // below.
    const bool found = FindBackhaulHeader(text, fields);
    // Both sides must agree before the groups are read. A miss also skips the loop, since its
    // condition starts with found.
    ASSERT_EQ(found, header.Search(text, m));
    for (int g = 1; found && g <= 6; ++g) {
      // Groups count from 1 and the array from 0.
      EXPECT_EQ(fields[static_cast<size_t>(g - 1)], m.Group(g)) << "group " << g;
      EXPECT_EQ(fields[static_cast<size_t>(g - 1)].data() - text.data(),
                static_cast<ptrdiff_t>(m.Start(g)));
    }
  }
  // Every cut of a full header.
  const std::string_view full = "BhHdr: 0000 0001 0000 0005 0001 0010";
  // The full header has 36 characters: 7 for the marker, 24 digits and 5 blanks. Only the last cut
  // can match, and a reader that looks past the end of its view would find the missing digits in
  // the shorter ones.
  for (size_t n = 0; n <= full.size(); ++n) {
    Match m;
    std::array<std::string_view, 6> fields;
    EXPECT_EQ(FindBackhaulHeader(full.substr(0, n), fields), header.Search(full.substr(0, n), m))
        << n;
  }
}

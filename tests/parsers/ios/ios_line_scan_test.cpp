// The hand scans of the gateway debug log's lines, held to the patterns they
// stand for: a table of cases, then many random lines built from the
// patterns' own pieces.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/regex.h"
#include "core/text.h"
#include "parsers/ios/ios_sip_flavour.h"
#include "parsers/ios/ios_trace_reader.h"

using namespace sorvane;

namespace {

// Two fields without a slash, neither empty, must stand right before the SIP path; group 2 is the
// correlation id. The pattern is compiled on the first call and kept, as the random loops search
// it thousands of times.
const Regex& PathPattern() {
  static const Regex path(R"(\/\/([^\/]+)\/([^\/]+)\/SIP\/Msg\/ccsipDisplayMsg)");
  return path;
}

// Group 1 is the direction, groups 3 and 4 the two addresses. Addresses and ports may be empty but
// the colons may not be missing, so "from :5 to :" matches.
const Regex& AddressPattern() {
  static const Regex address(
      R"((Sent|Received): SIP (TCP|UDP|TLS) message from ([\d\.]*):\d* to ([\d\.]*):\d*)");
  return address;
}

// A gateway stamp ending in its colon, anywhere in the line.
const Regex& StampPattern() {
  // One number must follow the month and a second may, so "Mar 1 2021" and "Mar 2021" both fit
  // while "Mar 1 2 3" does not. After the clock come an optional fraction and an optional zone
  // word, then the colon at once.
  static const Regex stamp(R"((jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec) +\d+ +(\d+ +)?)"
                           R"(\d\d:\d\d:\d\d(\.\d*)?( [a-z]+)?:)");
  return stamp;
}

// Looser than the stamp: other text may stand between the day and the clock, and between the clock
// and the colon, but that colon needs a blank after it.
const Regex& DebugLinePattern() {
  static const Regex line(R"((jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec) +(\d+).* )"
                          R"((\d\d):(\d\d):(\d\d).*: )");
  return line;
}

// Whether a line starts an entry by the patterns: a stamp anywhere, or a
// time-stamped debug line with a ": " after the first clock "d:dd:".
bool StampedByPattern(std::string_view line) {
  // A stamp settles it at once; the rest is for lines such as "Mar 1 10:11:12 5: y", where the
  // digit after the clock keeps the stamp pattern from matching.
  if (StampPattern().Search(line))
    return true;
  auto digit = [&](size_t i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
  // Starting at 1 and stopping before the last three bytes keeps c - 1 and c + 3 inside the line.
  for (size_t c = 1; c + 3 < line.size(); ++c) {
    if (line[c] == ':' && line[c + 3] == ':' && digit(c - 1) && digit(c + 1) && digit(c + 2)) {
      // From the clock's first colon at c, the seconds end at c + 5, so the separator can stand at
      // c + 6 at the earliest. In "Mar 1 10:11:12 5: y" c is 8 and the last ": " is at 16, past
      // the limit of 14. The first clock shape decides; later ones are not tried.
      const size_t separator = line.rfind(": ");
      return separator != std::string_view::npos && separator >= c + 6 &&
             DebugLinePattern().Search(line);
    }
  }
  return false;
}

// An empty result can only mean no match, since group 2 takes at least one character.
std::string PathByPattern(std::string_view line) {
  Match m;
  return PathPattern().Search(line, m) ? std::string(m.Group(2)) : std::string();
}

// "R|from|to" or "S|from|to", empty for no match.
std::string AddressByPattern(std::string_view line) {
  Match m;
  if (!AddressPattern().Search(line, m))
    return {};
  // The pattern matches in any letter case, so the direction word must be compared the same way.
  const bool received = EqualsNoCase(m.Group(1), "Received");
  return std::string(received ? "R|" : "S|").append(m.Group(3)).append("|").append(m.Group(4));
}

// Puts the scan's result in the same form as the pattern's. The letter and bars keep a match with
// two empty addresses, "S||", apart from no match at all.
std::string AddressByScan(std::string_view line) {
  const auto a = ReadIosAddressLine(line);
  if (!a)
    return {};
  return std::string(a->received ? "R|" : "S|").append(a->from).append("|").append(a->to);
}

// A line glued from pieces of the patterns, in random case, with stray bytes.
std::string RandomLine(std::mt19937& rng, std::initializer_list<std::string_view> pieces) {
  // The list must not be empty, or size() - 1 below would wrap round to a huge index.
  std::vector<std::string_view> all(pieces);
  std::uniform_int_distribution<size_t> count(0, 9);
  std::uniform_int_distribution<size_t> pick(0, all.size() - 1);
  std::uniform_int_distribution<int> coin(0, 7);
  std::string line;
  // Zero to nine pieces are joined, so the empty line is tried too.
  for (size_t n = count(rng); n > 0; --n) {
    for (char c : all[pick(rng)]) {
      // Each ASCII letter changes case about one time in eight; digits, signs and high bytes stay
      // as given.
      if (coin(rng) == 0 && c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
      else if (coin(rng) == 0 && c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
      line.push_back(c);
    }
  }
  return line;
}

} // namespace

TEST(IosLineScans, DebugPathCorrelationIdFollowsThePattern) {
  const struct {
    std::string_view line;
    std::string_view id;
  } cases[] = {
      {"*Mar  1 10:11:12.345: //-1/0123456789AB/SIP/Msg/ccsipDisplayMsg:", "0123456789AB"},
      {"*Mar  1 10:11:12.345: //5/abc/sip/msg/CCSIPDISPLAYMSG:", "abc"},
      {"//a//SIP/Msg/ccsipDisplayMsg", ""},     // empty correlation id
      {"/a/b/SIP/Msg/ccsipDisplayMsg", ""},     // one leading slash
      {"x//a/b/c/SIP/Msg/ccsipDisplayMsg", ""}, // three fields
      {"//a/b/SIP/Msg/ccsipDisplay //c/d/SIP/Msg/ccsipDisplayMsg", "d"},
      {"//a/b/SIP/Msg/ccsipDisplayMsg //c/d/SIP/Msg/ccsipDisplayMsg", "b"},
      {"///SIP/Msg/ccsipDisplayMsg", ""},
      {"/SIP/Msg/ccsipDisplayMsg", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    // Scan and pattern are each held to the written id, so an error the two share still shows up.
    EXPECT_EQ(IosDebugPathCorrelationId(c.line), c.id) << c.line;
    EXPECT_EQ(PathByPattern(c.line), c.id) << c.line;
  }
  std::mt19937 rng(39);
  for (int i = 0; i < 20000; ++i) {
    // The high bytes are letters with the top bit set: 0xD3 is 'S' and 0xCD is 'M' plus 0x80. A
    // scan that folds case by masking bits would wrongly take them for the letters.
    const std::string line = RandomLine(
        rng, {"/", "//", "a", "1", "/SIP/Msg/ccsipDisplayMsg", "/SIP/Msg/", "ccsip", "DisplayMsg",
              " ", ":", "/\xD3IP/Msg/ccsipDisplayMsg", "/SIP/Msg/ccsipDisplay\xCDsg"});
    ASSERT_EQ(std::string(IosDebugPathCorrelationId(line)), PathByPattern(line)) << line;
  }
}

TEST(IosLineScans, AddressLineFollowsThePattern) {
  const struct {
    std::string_view line;
    std::string_view got;
  } cases[] = {
      {"Received: SIP UDP message from 10.1.1.1:5060 to 10.1.1.2:5060", "R|10.1.1.1|10.1.1.2"},
      {"Sent: SIP TCP message from 10.1.1.2:5060 to 10.1.1.1:", "S|10.1.1.2|10.1.1.1"},
      {"sent: sip tls MESSAGE FROM :5 TO :", "S||"},
      {"Received: SIP SCTP message from 1.2.3.4:5 to 1.2.3.5:6", ""},
      {"Received: SIP UDP message from 1.2.3.4 to 1.2.3.5:6", ""},
      {"Received: SIP UDP message from 1.2.3.4:5x to 1.2.3.5:6", ""},
      {"Sent: SIP UDP message from a:1 to b:2 Received: SIP UDP message from 1:2 to 3:4", "R|1|3"},
      {"ReSent: SIP UDP message from 1:2 to 3:4", "S|1|3"},
      {"Received: SIP UDP", ""},
      {"", ""},
      // An opening word whose address line fails, then a later one.
      {"Received: SIP UDP message from 1:2 to x Sent: SIP TLS message from 5:6 to 7:8", "S|5|7"},
      {"Sent: SIP UDP message from 1:2 Received: SIP UDP message from 3:4 to 5:6", "R|3|5"},
      {"Received: SIP Sent: SIP UDP message from 1:2 to 3:4", "S|1|3"},
      {"Sent: SIP Sent: SIP udp message from 1:2 to 3:4", "S|1|3"},
      {"RECEIVED: sip Udp Message From 1.2:3 TO 4.5:", "R|1.2|4.5"},
      // Cut at every place of the opening, and high bytes where letters stand.
      {"Received: SIP", ""},
      {"Received: SIP U", ""},
      {"Sent: SIP", ""},
      {"Sent: SIP UDP message from 1:2 to 3", ""},
      {"Sent: SIP UDP message from 1:2 to ", ""},
      {"\xD2"
       "eceived: SIP UDP message from 1:2 to 3:4",
       ""},
      {"Sen\xF4: SIP UDP message from 1:2 to 3:4", ""},
      {"Sent\xBA SIP UDP message from 1:2 to 3:4", ""},
      {"Sent: SIP UDP message\xA0"
       "from 1:2 to 3:4",
       ""},
      {"Sent: SIP UDP message from 1:2 to\xA0"
       "3:4",
       ""},
      {"Sent: SIP \xD5"
       "DP message from 1:2 to 3:4",
       ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddressByScan(c.line), c.got) << c.line;
    EXPECT_EQ(AddressByPattern(c.line), c.got) << c.line;
  }
  std::mt19937 rng(17);
  // The seed is fixed, but the standard leaves the distributions' results to the library, so
  // another library may try other lines. The failing line is printed for that reason too.
  for (int i = 0; i < 20000; ++i) {
    const std::string line =
        RandomLine(rng, {"Received", "Sent", ": SIP ", "UDP", "TLS", "TCP", " message from ",
                         " to ", "10.", "1", ":", ".", "5060", " ", "x"});
    ASSERT_EQ(AddressByScan(line), AddressByPattern(line)) << line;
  }
  // Lines that open with a word and ": SIP ", as most address lines do.
  for (int i = 0; i < 20000; ++i) {
    // "Received: SIP " is 14 characters long, so the cut leaves that opening whole, or "Sent: SIP
    // " with four characters of the next piece. When no piece was drawn the opening is empty.
    const std::string line =
        RandomLine(rng, {"Received: SIP ", "Sent: SIP "}).substr(0, 14) +
        RandomLine(rng, {"Received", "Sent", ": SIP ", "UDP", "TLS", "TCP", " message from ",
                         " to ", "10.", "1", ":", "5060", " ", "\xC1"});
    ASSERT_EQ(AddressByScan(line), AddressByPattern(line)) << line;
  }
}

TEST(IosLineScans, StampedLinesEndABlock) {
  // Several false cases hold a clock or a month but lack the colon right after the stamp. Rows
  // with no ": " after the clock rest on the stamp pattern alone.
  const struct {
    std::string_view line;
    bool stamped;
  } cases[] = {
      {"*Mar  1 10:11:12.345: //-1/0123456789AB/SIP/Msg/ccsipDisplayMsg:", true},
      {"*Mar  1 2021 10:11:12.345: //5/x/CCAPI/cc_api_display_ie_subfields: ev 1", true},
      {"*Mar  1 00:01:02.345://-1/abc/SIP/Msg/ccsipDisplayMsg:", true},
      {"Mar  1 00:01:02.345 UTC:text", true},
      {"dec 31 23:59:59:x", true},
      {"Date: Mon, 01 Mar 2021 10:00:00 GMT", false},
      {"Via: SIP/2.0/UDP 10.20.1.1:5060;branch=z9hG4bK32462", false},
      {"Mar 1 10:11:12.345 no colon after the stamp", false},
      {"10:11:12: no month", false},
      {"", false},
      // A clock that ends no stamp before the one that does, and the other
      // way round.
      {"x 01:02:03 y Mar  1 10:11:12.345:", true},
      {"Mar  1 10:11:12.345: 01:02:03", true},
      {"Date: Mar 1 01:02:03 GMT Mar 2 2021 04:05:06:", true},
      // The year shape, and digits that are neither day nor year.
      {"MAR 1 2021 10:11:12:", true},
      {"Mar 1 2021  10:11:12 EST:", true},
      {"Mar 2021 10:11:12:", true},
      {"Mar 1 2 3 10:11:12:", false},
      {"Mar1 10:11:12:", false},
      {"Mar 1 10:11:12 :", false},
      {"Mar 1 10:11:12.:", true},
      // Cut short, and high bytes where the stamp's bytes stand.
      {"Mar 1 10:11:1", false},
      {"Mar 1 10:11:12", false},
      {"M\xC1r 1 10:11:12:", false},
      {"Mar\xA0"
       "1 10:11:12:",
       false},
      {"Mar 1 10:11:12\xBA", false},
      {"Mar 1 10:11:12 \xC5ST:", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StartsIosStampedLine(c.line), c.stamped) << c.line;
    EXPECT_EQ(StampedByPattern(c.line), c.stamped) << c.line;
  }
  std::mt19937 rng(23);
  for (int i = 0; i < 40000; ++i) {
    // Cut pieces can also join into a whole clock: "10:1", "1" and ":12" give "10:11:12". This
    // brings up stamps and near misses that whole pieces alone would seldom form.
    const std::string line = RandomLine(
        rng, {"Mar", "dec", "Ma", "*", " ",    "  ",   "1",  "2021", "10:11:12", "10:1",
              ":12", ":",   "00", ".", ".345", " UTC", ": ", "x",    "\xC1",     "Date: "});
    ASSERT_EQ(StartsIosStampedLine(line), StampedByPattern(line)) << line;
  }
}

// The address line of the Unified CM SIP wrappers, read by hand, against the
// patterns it stands for.
#include "parsers/cucm/sip_flavours_cucm.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/regex.h"
#include "core/text.h"

using namespace sorvane;
using namespace std::string_literals;

namespace {

// The patterns' answer for `line`, in the hand reader's form.
std::optional<SipAddressLine> ByPattern(std::string_view line, Match& m) {
  // The greedy ".*" before (to|from) passes over earlier pairs. In "Incoming SIP UDP message to
  // a:[1] message from b:[2] to c:[3]x:[4]" it stops at the last "to", so the address is "c:[3]x"
  // and the port "4". Both may be empty, as in "message to :[]".
  static const Regex udp(R"((Incoming|Outgoing) SIP.*message .*(to|from) (.*):[[](\d*)[]])");
  // Here "to" or "from" must stand right after "message ", and the address runs to the last " on
  // port ". "message from b on port 2 on port 3x" gives address "b on port 2" and port "3".
  static const Regex tcp(R"((Incoming|Outgoing) SIP.*message (to|from) (.*) on port (\d*))");
  // "UDP" anywhere in the line decides, even after the address: "Incoming SIP TCP message to a on
  // port 1 with UDP" goes to the udp pattern and fails there for want of ":[". A line naming
  // neither transport is tried as TCP.
  if (!(ContainsNoCase(line, "UDP") ? udp : tcp).Search(line, m))
    return std::nullopt;
  // The caller owns the Match, so it lives as long as the returned parts, whether or not they
  // point into it.
  return SipAddressLine{
      .inbound = EqualsNoCase(m.Group(1), "Incoming"), .address = m.Group(3), .port = m.Group(4)};
}

// ASSERT_EQ leaves only this function, not the test that called it, which is why the loops with
// many lines ask HasFailure() themselves.
void ExpectSame(std::string_view line) {
  SCOPED_TRACE(std::string(line));
  Match m;
  const std::optional<SipAddressLine> want = ByPattern(line, m);
  const std::optional<SipAddressLine> got = FindSipAddressLine(line);
  // Past this check both results are set or both are empty, so testing `got` alone is enough
  // before reading `want`.
  ASSERT_EQ(got.has_value(), want.has_value());
  if (got) {
    EXPECT_EQ(got->inbound, want->inbound);
    EXPECT_EQ(got->address, want->address);
    EXPECT_EQ(got->port, want->port);
  }
}

} // namespace

TEST(CucmSipAddressLine, AgreesWithPatterns) {
  const std::string longMessages = "Incoming SIP UDP message to 1.2.3.4:[5060]" + [] {
    std::string s;
    while (s.size() < 460)
      s += " message to x";
    return s;
  }();
  // The last "message to " has used up the blank that " on port " needs, so it cannot match alone.
  // The copy before it does, with address "on port message to" and an empty port.
  const std::string longTcp = "Outgoing SIP TCP " + [] {
    std::string s;
    while (s.size() < 480)
      s += "message to on port ";
    return s;
  }();
  // The s suffix keeps the bytes after \x00, where a plain literal would end. One such literal is
  // split before "a:[1]" because the hex escape would otherwise take the "a" as a further digit.
  const std::vector<std::string> lines = {
      "SIPTcp - wait_SdlReadRsp: Incoming SIP TCP message from 10.20.0.2 on port 5060 index 7 "
      "with 700 bytes:",
      "SIPTcp - wait_SdlSPISignal: Outgoing SIP UDP message to 10.10.20.2:[5060]:",
      "Incoming SIP UDP message from 10.10.20.2:[5060]:",
      "Outgoing SIP TCP message to 10.1.1.1 on port 5061",
      // Other case, extra and missing blanks.
      "incoming sip udp MESSAGE FROM 10.10.20.2:[5060]",
      "OUTGOING sip tcp Message To  10.1.1.1  on port  5061",
      "Incoming SIP TCP message  from 10.1.1.1 on port 5061",
      "Incoming SIPTCP message from a on port 1",
      "IncomingSIP TCP message from a on port 1",
      "Incoming SIP UDP messagefrom 1.2.3.4:[5]",
      "Incoming SIP UDP message from:[5]",
      "Incoming SIP UDP message from :[5]",
      "Incoming SIP UDP message to :[]",
      "Incoming SIP TCP message to  on port ",
      "Incoming SIP TCP message from on port 5",
      // Cut short.
      "Incoming SIP UDP message from 10.10.20.2:[5060",
      "Incoming SIP UDP message from 10.10.20.2:[",
      "Incoming SIP UDP message from",
      "Incoming SIP TCP message from 10.1.1.1 on por",
      "Incoming SIP TCP message from 10.1.1.1 on port",
      "Incoming SIP",
      "Incoming",
      "",
      // Several of each part: the greedy patterns take the last that fits.
      "Incoming SIP UDP message to a:[1] message from b:[2] to c:[3]x:[4]",
      "Incoming SIP UDP message from a:[1]:[x] message to",
      "Incoming SIP UDP message to a:[1] from b:[2a]",
      "Outgoing SIP TCP message to a on port 1 message from b on port 2 on port 3x",
      "Outgoing SIP TCP message to a on port 1 message from",
      "Outgoing SIP TCP message to message from b on port 7",
      "x Incoming SIP y Outgoing SIP UDP message to a:[1]",
      "Outgoing SIP UDP message to a:[1] Incoming SIP",
      "Incoming SIP TCP message to a on port 1 with UDP",
      "Incoming SIP udp message to a on port 1",
      "Incoming SIP message to a:[1]:[2]:[3]",
      "Incoming SIP message to a:[1] to b:[2] from c",
      // High bytes, controls and tabs.
      "Incoming SIP UDP message to \xff\xfe:[5060]",
      "Incoming SIP \xc3\xa9 UDP message\tto a:[1]",
      "Incoming SIP UDP message to a\x00:[1]"s,
      "Incoming SIP UDP message to\x00"
      "a:[1]"s,
      "Incoming\x00SIP UDP message to a:[1]"s,
      "Incoming SIP TCP message to a on port \xd9\x35",
      "\xc9ncoming SIP UDP message to a:[1]",
      longMessages,
      longTcp,
      longMessages + std::string(100, 'x'),
  };
  for (const std::string& line : lines)
    ExpectSame(line);

  // Lines put together from the patterns' pieces: every way of standing
  // next to each other that a few pieces give.
  const std::vector<std::string> pieces = {
      "Incoming", "OUTGOING",  " SIP",     " sip",  "SIP",  " UDP", " tcp", " message ", "MESSAGE ",
      "message",  "to ",       "TO",       "from ", "From", ":[",   "]",    "5060",      "[",
      ":",        " on port ", " ON PORT", " ",     "x",    "\xff", "\t",   "\r",        "1.2.3.4"};
  // The fixed seed gives the same lines on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    // 4 to 15 pieces.
    const int n = 4 + static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k)
      line += pieces[rng() % pieces.size()];
    // Random pieces seldom begin with a direction and SIP in order. Putting them in front of about
    // half the lines lets more of them get as far as the address.
    if (rng() % 2)
      line.insert(0, rng() % 2 ? "Incoming SIP" : "Outgoing SIP");
    ExpectSame(line);
    if (HasFailure())
      return;
  }
}

// The hand reader marks the line 64 bytes at a time: every word of these
// lines comes to stand across a block's edge, and the line's end anywhere
// in a block.
TEST(CucmSipAddressLine, AgreesWhereverTheWordsStand) {
  const std::vector<std::string> lines = {
      "Incoming SIP TCP message from 10.20.0.2 on port 5060 index 7 with 700 bytes:",
      "Outgoing SIP UDP message to 10.10.20.2:[5060]:",
      "Incoming SIP UDP message from a:[1] to b:[22]",
      "Outgoing SIP TCP message to a on port 1 message from b on port 2",
  };
  for (const std::string& line : lines) {
    // 150 steps cover more than two blocks of 64, so each word starts at every offset within a
    // block.
    for (size_t pad = 0; pad < 150; ++pad) {
      ExpectSame(std::string(pad, 'x') + line);
      ExpectSame(std::string(pad, ' ') + line);
      ExpectSame(line + std::string(pad, ' '));
      // Cuts the line after each byte in turn, from empty to whole. The min holds the length once
      // pad has passed the line's end.
      ExpectSame(line.substr(0, std::min(pad, line.size())));
      if (HasFailure())
        return;
    }
  }
}

#include "parsers/servers/vcs_sip_flavour.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/regex.h"
#include "parsers/parse_state.h"
#include "protocols/sip/sip_message.h"
#include "protocols/sip/sip_trace_flavour.h"

using namespace sorvane;

namespace {

// What the entry's first line tells, read with the patterns the attributes
// are defined by: the far end and the node's own address.
struct Expected {
  bool farEnd = false;
  std::string direction, ip, port;
  bool localIp = false;
  std::string nodeIp;
};

Expected ByPattern(const std::string& text) {
  static const Regex addresses(R"re((Src|Dst)-ip="(\d*.\d*.\d*.\d*)" +(Src|Dst)-port="(\d*)")re");
  static const Regex localIp(R"re(Local-ip="(\d*\.\d*\.\d*\.\d*)\")re");
  Expected e;
  Match m;
  if (addresses.Search(text, m)) {
    e.farEnd = true;
    e.direction = EqualsNoCase(m.Group(1), "Src") ? "In" : "Out";
    e.ip = m.Group(2);
    e.port = m.Group(4);
  }
  if (localIp.Search(text, m)) {
    e.localIp = true;
    e.nodeIp = m.Group(1);
  }
  return e;
}

// The entry flavour against the time setter and the patterns it stands in
// for: times (local and GMT), direction, far end, port and node address.
void CheckAgainstPatterns(const std::string& firstLine) {
  SCOPED_TRACE(firstLine);
  const std::string text = firstLine + "\nSIPMSG:\nINVITE sip:1@10.0.0.2 SIP/2.0\nCall-ID: c1\n"
                                       "Via: SIP/2.0/UDP 10.0.0.9:5060\nCSeq: 1 INVITE\n";
  static const std::array kRows = {kVcsEntrySipFlavour};
  static const SipFlavourTable table(kRows);
  ParseState state;
  DebugLog log;
  SIPMessage m(log, SipWrappedText{.flavours = table, .text = text});
  SIPMessage timed(log, SipWrappedText{.flavours = table, .text = ""});
  timed.SetVcsTimestamp(text);
  EXPECT_EQ(m.GetEpochTimestamp(), timed.GetEpochTimestamp());
  EXPECT_EQ(m.GetEpochTimestampGMT(), timed.GetEpochTimestampGMT());
  EXPECT_FALSE(m.usingGlobalGmtOffset);
  EXPECT_EQ(m.GetTimestamp(), timed.GetTimestamp());

  const Expected e = ByPattern(text);
  if (e.farEnd) {
    EXPECT_EQ(m.direction, e.direction);
    EXPECT_EQ(m.GetIPAddress(), e.ip);
    EXPECT_EQ(m.GetPortNumber(), e.port);
  } else {
    EXPECT_EQ(m.GetPortNumber(), "");
  }
  if (e.localIp) {
    EXPECT_EQ(m.GetNodeId(), e.nodeIp);
  }
}

} // namespace

TEST(VcsSipFlavour, EntryLineReadAsItsPatternsReadIt) {
  const std::vector<std::string> lines = {
      // The usual received and sent entries.
      R"(2021-03-01T10:00:00+00:00 vcs tvcs: UTCTime="2021-03-01 10:00:00,016" Module="network.sip" Level="DEBUG":  Action="Received" Local-ip="10.30.0.1" Local-port="5060" Src-ip="10.30.1.29" Src-port="5060" Msg-Hash="1")",
      R"(2021-03-01T10:00:00+00:00 vcs tvcs: UTCTime="2021-03-01 10:00:00,023" Module="network.sip" Level="DEBUG":  Action="Sent" Local-ip="10.30.0.1" Local-port="5060" Dst-ip="10.30.2.30" Dst-port="5061" Msg-Hash="2")",
      // Offsets east and west, a fraction, a lower-case T, hours rolling over.
      R"(2024-01-02T10:00:00.123456+05:30 x: UTCTime="2024-01-02 04:30:00,123" Module="network.sip" Src-ip="1.2.3.4" Src-port="1")",
      R"(2024-12-31t19:00:00-05:00 x: UTCTime="2025-01-01 00:00:00,999" Module="network.sip" dst-IP="1.2.3.4"   DST-port="")",
      // No offset, a broken one, one only after the UTC attribute.
      R"(UTCTime="2024-01-02 04:30:00,123" Module="network.sip" Src-ip="1.2.3.4" Src-port="1")",
      R"(2024-01-02T10:00:00.+05:30 2024-01-02T10:00:00+5:30 UTCTime="2024-01-02 04:30:00,123" 2024-01-02T10:00:00.5-01:15)",
      // A UTC attribute of the wrong shape before the right one; none right.
      R"(UTCTime="2024-01-02 4:30:00,123" UTCTime="2024-01-03 04:30:00,123" Module="network.sip")",
      R"(utctime="2024-01-02 04:30:00,12" Module="network.sip")",
      R"(UTCTime= "2024-01-02 04:30:00,123" Module="network.sip")",
      // Addresses the hand reading does not take: other bytes for the dots,
      // no blank before the port, a quote inside, empty parts.
      R"(UTCTime="2024-01-02 04:30:00,123" Src-ip="10x30.1.29" Src-port="7")",
      R"(UTCTime="2024-01-02 04:30:00,123" Src-ip="..." Dst-port="8")",
      R"(UTCTime="2024-01-02 04:30:00,123" Src-ip="1.2.3.4"Src-port="9" Dst-ip="5.6.7.8" Dst-port="10")",
      R"(UTCTime="2024-01-02 04:30:00,123" Src-ip="1"2.3.4" Src-port="11")",
      R"(UTCTime="2024-01-02 04:30:00,123" Src-ip="1.2.3.4" Src-port="12x" Src-ip="9.9.9.9" Dst-port="13")",
      R"(UTCTime="2024-01-02 04:30:00,123" xSrc-ip="1.2.3.4" Src-port="14")",
      // Node addresses of the wrong shape before a right one.
      R"(UTCTime="2024-01-02 04:30:00,123" Local-ip="1.2.3" Local-ip="1.2.3.4.5" LOCAL-IP="7.7.7.7" Src-ip="1.2.3.4" Src-port="1")",
      R"(Local-ip="1.2.3." Local-ip=".." Module="network.sip")",
      // Nothing at all; text cut short after each attribute name.
      R"(Module="network.sip")",
      R"(Module="network.sip" UTCTime=")",
      R"(Module="network.sip" Src-ip=")",
      R"(Module="network.sip" Src-ip="1.2.3.4" Src-port=")",
      R"(Module="network.sip" Local-ip="1.2.3.4)",
      R"(2024-01-02T10:00:00.123+05:3)",
  };
  for (const std::string& line : lines)
    CheckAgainstPatterns(line);
}

// Lines put together from pieces of the attributes, so that near misses of
// every part meet the reading.
TEST(VcsSipFlavour, PieceworkLinesReadAsTheirPatternsReadThem) {
  const std::vector<std::string> pieces = {
      "UTCTime=\"", "2024-01-02 ", "04:30:00,123\"", "2024-01-02T10:00:00", ".5", "+05:30",
      "-01:00", "Src-ip=\"", "Dst-ip=\"", "10.1.2.3", "\"", " ", "Src-port=\"", "Dst-port=\"",
      "5060", "Local-ip=\"", ".", "x", "-", "=", "T", "\n", "9", "  ",
      // Whole attributes, so that the near misses meet right ones.
      "UTCTime=\"2024-01-02 04:30:00,123\" ", "2024-01-02T10:00:00.5+05:30 ",
      "2024-01-02t10:00:00-01:00", "Src-ip=\"10.1.2.3\" ", "Dst-ip=\"10.1.2.3\" ",
      "Src-port=\"5060\"", "Dst-port=\"\"", "Local-ip=\"10.5.5.5\" "};
  std::mt19937 random(39);
  for (int n = 0; n < 3000; ++n) {
    std::string line = "Module=\"network.sip\" ";
    const int count = 1 + static_cast<int>(random() % 14);
    for (int i = 0; i < count; ++i)
      line += pieces[random() % pieces.size()];
    CheckAgainstPatterns(line);
  }
}

// The address marks at every place of a 16-byte step and the tail after it,
// after near misses, high bytes and marks in other case, and the line cut
// short at every length.
TEST(VcsSipFlavour, MarksAtEveryPlaceReadAsTheirPatternsReadThem) {
  const std::string tail =
      R"(LOCAL-iP="1.1.1" lOcal-Ip="10.5.5.5" src-IP="1.2.3"4" DST-ip="10.1.2.3" Dst-port="99")";
  const std::vector<std::string> fills = {"x", "\xC3\xA9", "-ip=", "=\"", "-iq=\"", "\xFF-IP=\""};
  for (const std::string& fill : fills) {
    for (size_t pad = 0; pad < 40; ++pad) {
      std::string line = "Module=\"network.sip\" ";
      for (size_t i = 0; i < pad; ++i)
        line += fill[i % fill.size()];
      CheckAgainstPatterns(line + tail);
    }
  }
  const std::string whole = "Module=\"network.sip\" " + tail;
  for (size_t cut = 0; cut <= whole.size(); ++cut)
    CheckAgainstPatterns(whole.substr(0, cut));
}

// Addresses whose parts put the closing quote before, at and past the end of
// a sixteen-byte read, with bytes just outside the digits, high bytes and
// the text ending inside the address.
TEST(VcsSipFlavour, AddressesOfEveryLengthReadAsTheirPatternsReadThem) {
  const std::vector<std::string> odd = {"", "/", ":", "\xB0", "\x80", "\xFF", " ", "\""};
  for (size_t a = 0; a < 7; ++a) {
    for (size_t d = 0; d < 12; ++d) {
      for (const std::string& o : odd) {
        const std::string ip =
            std::string(a, '1') + ".2." + std::string(a % 3, '3') + "." + std::string(d, '4') + o;
        const std::string line = "Module=\"network.sip\" Local-ip=\"" + ip + "\" Src-ip=\"" + ip +
                                 "\" Src-port=\"5\" Dst-ip=\"9.9.9.9\" Dst-port=\"6\"";
        CheckAgainstPatterns(line);
        CheckAgainstPatterns(line.substr(0, line.find(ip) + ip.size()));
      }
    }
  }
}

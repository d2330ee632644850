/*
 * Builds libpcap captures in memory, runs them through the reader and checks the resulting message
 * list, debug log and load state. Frames come from the trace generator as byte strings, get record
 * headers in a capture builder, and reach the reader through a small fixture that owns one load.
 * Most tests then compare the SIP text, names and addresses with what went in. The file-based
 * tests go through the windowed entry point instead, and the random one also drives the record
 * reader directly in two pieces. The byte order is an argument of the reading, so builder and
 * reader must be given the same one.
 */
#include "parsers/pcap/pcap_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../../../bench/tools/tracegen_pcap.h"
#include "parsers/pcap/pcap_sip_flavour.h"
#include "parsers/reader_rig.h"
#include "protocols/sip/pcap_header_data.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;
using tracegen_pcap::EthernetFrame;
using tracegen_pcap::FrameFields;
using tracegen_pcap::PcapBuilder;

namespace {

// The Content-Length of 4 covers the body "v=0" and its bare LF exactly, so a following message in
// the same TCP segment starts on the right byte. Tests also cut this text at fixed offsets; a
// change of the first lines moves those cuts.
const std::string kInvite = "INVITE sip:2000@10.0.0.2 SIP/2.0\r\n"
                            "Via: SIP/2.0/UDP 10.0.0.1:5060\r\n"
                            "From: <sip:1000@10.0.0.1>;tag=1\r\nTo: <sip:2000@10.0.0.2>\r\n"
                            "Call-ID: cap-1\r\nCisco-Guid: 1-2-3-4\r\nCSeq: 1 INVITE\r\n"
                            "Content-Length: 4\r\n\r\nv=0\n";
// Shares Call-ID and Cisco-Guid with the INVITE, so both belong to one call, but its To line names
// 2001 where the INVITE has 2000. The call record test tells the two called numbers apart by that.
const std::string kOk = "SIP/2.0 200 OK\r\nVia: SIP/2.0/TCP 10.0.0.1:5060\r\n"
                        "From: <sip:1000@10.0.0.1>;tag=1\r\nTo: <sip:2001@10.0.0.2>;tag=2\r\n"
                        "Call-ID: cap-1\r\nCisco-Guid: 1-2-3-4\r\nCSeq: 1 INVITE\r\n"
                        "Content-Length: 0\r\n\r\n";

// One load from an empty state. The state is handed the addresses of the pick lists and debug log
// in the same object, so a Loaded is used where it is built and not copied or moved.
struct Loaded {
  ReaderRig app;
  SourceFileRef file = std::make_shared<const SourceFile>(SourceFile{"c.pcap", "/t/c.pcap"});
  Loaded() { app.state = ParseState::Empty(&app.pickLists, &app.debugLog); }
  // The byte order is not worked out here: littleEndian has to be the value the capture was built
  // with, unless a mismatch is what the test wants.
  void Read(const std::string& bytes, bool littleEndian = true) {
    ParsePcap(app.ReaderContext(),
              {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, littleEndian,
              file);
  }
  size_t Count() const { return static_cast<size_t>(app.state.msgList->GetNumMessages()); }
  // The cast is unchecked and holds because these captures put SIP messages alone into the list.
  // The index has to be below Count(), which is why tests assert the number of messages before
  // they use it.
  const SIPMessage& At(size_t i) const {
    return static_cast<const SIPMessage&>(*app.state.msgList->At(i));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < Count(); ++i)
      names.push_back(At(i).GetMsgName());
    return names;
  }
  // The rows of the debug log that end with `text`.
  int Rows(std::string_view text) const {
    int n = 0;
    // The comparison adds 0 or 1, so a row counts once, however often and wherever in it the text
    // stands.
    for (const auto& row : app.debugLog.Rows())
      n += row.find(text) != std::string::npos;
    return n;
  }
};

// Every record gets the same time, 1,700,000,000 s and 250,000 µs, which is 11/14/2023
// 22:13:20.250 UTC. Tests that compare times rely on these two numbers. Link type 1 is Ethernet.
std::string Capture(const std::vector<std::string>& frames, bool littleEndian = true,
                    uint32_t linkType = 1) {
  PcapBuilder b(littleEndian, linkType);
  for (const std::string& f : frames)
    b.Record(1'700'000'000, 250'000, f);
  return b.bytes;
}

// The message text without its heading and time lines: the SIP text as read.
std::string SipText(const SIPMessage& m) {
  const std::string_view t = m.GetMsgText();
  // The first empty line is the one after the heading, ahead of the blank line that ends the SIP
  // headers. At the other end the mark needs "Timestamp: " right after two LFs: for a body "v=0\n"
  // three LFs stand in a row, and the first stays with the body. Both marks must be present, as a
  // failed find is not handled.
  const size_t start = t.find("\n\n") + 2;
  return std::string(t.substr(start, t.find("\n\nTimestamp: ") - start));
}

// What the reader should make of kInvite. Dropping each CR is enough because that text has only CR
// LF or LF line ends and no blanks at line edges. It must stay below kInvite, since
// namespace-scope objects of one source file are initialised in order of definition.
const std::string kInviteText = [] {
  std::string t = kInvite;
  for (size_t at; (at = t.find('\r')) != std::string::npos;)
    t.erase(at, 1);
  return t;
}();

TEST(PcapReader, FramesOfEveryShapeGiveTheSipMessageTheyCarry) {
  FrameFields udp;
  FrameFields vlan;
  // The tag puts four bytes between the MAC addresses and the EtherType, so the IP header begins
  // at byte 18 instead of 14.
  vlan.vlan = true;
  FrameFields tcp;
  tcp.tcp = true;
  tcp.srcPort = 41000;
  tcp.tcpOptionWords = 3; // data offset 8: 32 header bytes
  FrameFields ipOptions;
  // Two option words make the IP header 7 words, 28 bytes; a reader that assumed 20 would take the
  // options for the UDP header.
  ipOptions.ipOptionWords = 2;
  FrameFields noSource;
  noSource.src = {0, 0, 0, 0};
  struct Case {
    const char* what;
    std::string frame;
    std::string heading;
  };
  const Case cases[] = {
      {"UDP", EthernetFrame(udp, kInvite), "UDP SIP Message from 10.0.0.1:5060 to 10.0.0.2:5060"},
      {"802.1Q tag", EthernetFrame(vlan, kInvite),
       "UDP SIP Message from 10.0.0.1:5060 to 10.0.0.2:5060"},
      {"TCP with options", EthernetFrame(tcp, kInvite),
       "TCP SIP Message from 10.0.0.1:41000 to 10.0.0.2:5060"},
      {"IP options", EthernetFrame(ipOptions, kInvite),
       "UDP SIP Message from 10.0.0.1:5060 to 10.0.0.2:5060"},
      {"source 0.0.0.0", EthernetFrame(noSource, kInvite),
       "UDP SIP Message from invalid IP:5060 to 10.0.0.2:5060"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded l;
    l.Read(Capture({c.frame}));
    ASSERT_EQ(l.Count(), 1u);
    const SIPMessage& m = l.At(0);
    // The heading is the first line of the text. It is the one place here where transport and
    // ports show, so a payload or header offset that is wrong appears in it.
    EXPECT_EQ(m.GetMsgText().substr(0, m.GetMsgText().find('\n')), c.heading);
    EXPECT_EQ(SipText(m), kInviteText);
    EXPECT_EQ(m.GetMsgName(), "INVITE");
    EXPECT_EQ(m.GetDirectionText(), "Out");
    EXPECT_EQ(m.GetIPAddress(), "10.0.0.2");
    EXPECT_EQ(m.GetNodeId(),
              c.heading.find("invalid IP") != std::string::npos ? "invalid IP" : "10.0.0.1");
    EXPECT_EQ(m.GetTimestamp(), "11/14/2023 22:13:20.250");
    // A capture has no text lines, so the line number of the message and the count of lines
    // processed both stay 0.
    EXPECT_EQ(m.GetLineNumber(), 0);
    EXPECT_EQ(m.GetFileName(), "c.pcap");
    EXPECT_EQ(m.GetSourceFilePath(), "/t/c.pcap");
    EXPECT_EQ(l.app.state.linesProcessed, 0);
    EXPECT_TRUE(l.app.debugLog.Rows().empty());
  }
}

// The reader writes heading and normalised text in one copy; the message is
// the one the packet constructor builds from the payload and its record:
// line ends of every kind, blanks around lines, an IOS debug entry, every
// digit count of addresses and ports.
TEST(PcapReader, MessageIsTheOneBuiltFromThePayloadAndItsRecord) {
  struct Case {
    const char* what;
    std::string payload;
    tracegen_pcap::Ip4 src;
    unsigned srcPort;
  };
  std::vector<Case> cases = {
      {"CR LF", kInvite, {10, 0, 0, 1}, 5060},
      {"LF only", kInviteText, {255, 255, 255, 255}, 65535},
      {"doubled CR, lone CR, no end",
       "SIP/2.0 180 Ringing\r\r\nCall-ID: x\rCSeq: 1 INVITE\r\r\r\n\r\nDate: now\r",
       {1, 0, 0, 9},
       0},
      {"blanks around lines",
       "  \t\r\n  OPTIONS sip:a@b SIP/2.0 \r\n\tCall-ID:  y \r\n\f\v\r\n",
       {0, 0, 0, 1},
       7},
      {"IOS debug entry",
       "Jan  2 10:00:00.123: //-1/xxxx/SIP/Msg/ccsipDisplayMsg: SIP/2.0\r\nSent:\r\n" + kInvite,
       {192, 168, 10, 100},
       5061},
      {"marker cut short",
       "BYE sip:a@b SIP/2.0\r\nCall-ID: z\r\nX: ccsipDisplayMs",
       {10, 0, 0, 1},
       5060},
      {"last line without its end",
       "SIP/2.0 100 Trying\r\nCall-ID: z\r\nCSeq: 1 INVITE",
       {10, 0, 0, 1},
       5060},
      {"bytes below and above the blanks at line edges",
       std::string("SIP/2.0 200 OK\r\n\x01X-A: 1\x01\r\n\xA0X-B: 2\xFF\r\n") + '\0' +
           " \r\nCall-ID: h \0\r\n \t \r\n\v\r\n",
       {10, 0, 0, 10},
       10},
      {"blank lines first and last",
       "\r\n\r\n \r\nSIP/2.0 180 Ringing\r\nCall-ID: b\r\n\r\n\r\n",
       {10, 0, 0, 100},
       100},
  };
  // Line ends of each kind, and blanks before them, at every place about the
  // 16-byte steps of the copy.
  for (size_t run = 0; run < 40; ++run) {
    // Lengths 0 to 39 move a line end through two whole 16-byte steps and into a third. The X-B
    // line gets run - run / 2 characters, so its end falls at another offset than that of X-A: for
    // run 17 they hold 17 and 9.
    const std::string x(run, 'x');
    cases.push_back({"line ends after a run of every length",
                     "SIP/2.0 200 OK\r\nX-A: " + x + "\r\r\nX-B: " + x.substr(run / 2) +
                         "\rCall-ID: c" + x + "\r\nCSeq: 1 INVITE\n\r\n" + x,
                     {10, 0, 0, 1},
                     5060});
    // Here the blanks are the moving part: in front of a header, before LF, CR LF and a doubled
    // CR, and finally a line of nothing but run spaces.
    cases.push_back({"blanks around a run of every length",
                     "SIP/2.0 200 OK\r\n \tX-A: " + x + " \r\nX-B: " + x.substr(run / 2) +
                         "\t\nCall-ID: c" + x + "\f\r\r\n" + std::string(run, ' ') + "\r\n",
                     {10, 0, 0, 1},
                     5060});
  }
  // The reader's own notes of the lines stand for a split of the text; a text
  // without them is split as it comes.
  static const SipTraceFlavour headedRows[] = {kPcapHeadedSipFlavour};
  const SipFlavourTable headed(headedRows);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameFields frame;
    frame.src = c.src;
    frame.srcPort = c.srcPort;
    Loaded l;
    l.Read(Capture({EthernetFrame(frame, c.payload)}));
    ASSERT_EQ(l.Count(), 1u);
    const SIPMessage& read = l.At(0);

    PcapHeaderData header;
    header.srcIp = c.src == tracegen_pcap::Ip4{0, 0, 0, 0}
                       ? "invalid IP"
                       : std::to_string(c.src[0]) + "." + std::to_string(c.src[1]) + "." +
                             std::to_string(c.src[2]) + "." + std::to_string(c.src[3]);
    // The frame above sets only its source, so destination address, port and transport here must
    // repeat the defaults of FrameFields, and the time below must repeat what Capture stamps on
    // each record.
    header.dstIp = "10.0.0.2";
    header.srcPort = c.srcPort;
    header.dstPort = 5060;
    header.protocol = "UDP";
    header.timestamp = 1'700'000'000;
    header.timestampUsec = 250'000;
    ReaderRig rig;
    // The reference message: the raw payload goes through the default flavours together with the
    // record's header, without the reader. The pointer is to a local, so the header has to outlive
    // the construction.
    const SIPMessage built(rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(),
                                                        .text = std::string(c.payload),
                                                        .pcapHeader = &header});

    // Only the message read from the capture carries the time lines at its end, so they are cut
    // off before the texts are compared.
    EXPECT_EQ(read.GetMsgText().substr(0, read.GetMsgText().find("\n\nTimestamp: ")),
              built.GetMsgText());
    // The hashes must agree although one text has time lines and the other has none, so the time
    // may not enter the hash.
    EXPECT_EQ(read.GetMsgHash(), built.GetMsgHash());
    EXPECT_EQ(read.GetMsgName(), built.GetMsgName());
    EXPECT_EQ(read.IsRequest(), built.IsRequest());
    EXPECT_EQ(read.GetCallId(), built.GetCallId());
    EXPECT_EQ(read.GetCSeq(), built.GetCSeq());
    EXPECT_EQ(read.GetNodeId(), built.GetNodeId());
    EXPECT_EQ(read.GetIPAddress(), built.GetIPAddress());
    EXPECT_EQ(read.GetTimestamp(), built.GetTimestamp());

    PcapHeadedText unnoted;
    // The assignment goes to the base part only. The notes of the lines that PcapHeadedText adds
    // keep their default state, which forces the split of the text.
    static_cast<PcapHeaderData&>(unnoted) = header;
    // The input is the finished text of the other message, heading included. Running it through
    // once more must change nothing, neither the text nor the fields taken from it.
    const SIPMessage split(rig.debugLog, SipWrappedText{.flavours = headed,
                                                        .text = std::string(built.GetMsgText()),
                                                        .pcapHeader = &unnoted});
    EXPECT_EQ(split.GetMsgText(), built.GetMsgText());
    EXPECT_EQ(split.GetMsgHash(), built.GetMsgHash());
    EXPECT_EQ(split.GetMsgName(), built.GetMsgName());
    EXPECT_EQ(split.GetCallId(), built.GetCallId());
    EXPECT_EQ(split.GetNodeId(), built.GetNodeId());
    EXPECT_EQ(split.GetIPAddress(), built.GetIPAddress());
    EXPECT_EQ(split.GetDirectionText(), built.GetDirectionText());
  }
}

// Frames between ends met before, among others: each message names the ends
// of its own frame (addresses, ports, transport).
TEST(PcapReader, EachMessageNamesTheEndsOfItsOwnFrame) {
  struct End {
    tracegen_pcap::Ip4 src;
    tracegen_pcap::Ip4 dst;
    unsigned srcPort;
    unsigned dstPort;
    bool tcp;
    const char* heading;
  };
  const End a{{10, 0, 0, 1}, {10, 0, 0, 2}, 5060,
              5060,          false,         "UDP SIP Message from 10.0.0.1:5060 to 10.0.0.2:5060"};
  const End back{{10, 0, 0, 2}, {10, 0, 0, 1},
                 5060,          5060,
                 false,         "UDP SIP Message from 10.0.0.2:5060 to 10.0.0.1:5060"};
  // Differs from the first pair in the destination port alone, as the next one does in the
  // transport alone. Ends remembered by address only would give either of them the wrong heading.
  const End port{{10, 0, 0, 1}, {10, 0, 0, 2},
                 5060,          5062,
                 false,         "UDP SIP Message from 10.0.0.1:5060 to 10.0.0.2:5062"};
  const End tcp{{10, 0, 0, 1}, {10, 0, 0, 2},
                5060,          5060,
                true,          "TCP SIP Message from 10.0.0.1:5060 to 10.0.0.2:5060"};
  const End none{{0, 0, 0, 0}, {10, 0, 0, 2},
                 5060,         5060,
                 false,        "UDP SIP Message from invalid IP:5060 to 10.0.0.2:5060"};
  const End far{{172, 16, 254, 3},
                {10, 0, 0, 1},
                40000,
                5060,
                false,
                "UDP SIP Message from 172.16.254.3:40000 to 10.0.0.1:5060"};
  // Repeats come directly after each other, after one other pair and after several, so both a
  // memory of the last pair and one of many pairs are put to the test.
  const std::vector<End> order = {a,   a,    back, a,   port, back, tcp, a,   tcp,
                                  far, none, port, far, none, a,    a,   back};
  std::vector<std::string> frames;
  for (const End& e : order) {
    FrameFields f;
    f.src = e.src;
    f.dst = e.dst;
    f.srcPort = e.srcPort;
    f.dstPort = e.dstPort;
    f.tcp = e.tcp;
    frames.push_back(EthernetFrame(f, kInvite));
  }
  Loaded l;
  l.Read(Capture(frames));
  ASSERT_EQ(l.Count(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(i);
    const SIPMessage& m = l.At(i);
    const std::string_view heading = order[i].heading;
    EXPECT_EQ(m.GetMsgText().substr(0, m.GetMsgText().find('\n')), heading);
    // The address runs from behind "from " (five characters) to the next colon. This also works
    // for "invalid IP", which has a blank but no colon.
    const size_t from = heading.find("from ") + 5;
    EXPECT_EQ(m.GetNodeId(), heading.substr(from, heading.find(':', from) - from));
    // The destination starts after " to " and ends at the last colon of the heading, the one
    // before its port.
    const size_t to = heading.find(" to ") + 4;
    EXPECT_EQ(m.GetIPAddress(), heading.substr(to, heading.rfind(':') - to));
    EXPECT_EQ(m.GetDirectionText(), "Out");
    EXPECT_EQ(SipText(m), kInviteText);
  }
}

// More addresses than the reader keeps texts for, then some met long before
// and some that share bytes with others: each message still names its own.
TEST(PcapReader, MessagesNameTheirAddressesPastManyOthers) {
  using tracegen_pcap::Ip4;
  std::vector<std::pair<Ip4, Ip4>> ends;
  // 2100 pairs make 4200 different addresses. The two middle bytes are k split in high and low
  // byte: k = 1000 gives 10.3.232.x and the last, k = 2099, gives 10.8.51.x.
  for (unsigned k = 0; k < 2100; ++k) {
    const auto hi = static_cast<uint8_t>(k >> 8);
    const auto lo = static_cast<uint8_t>(k);
    ends.push_back({Ip4{10, hi, lo, 1}, Ip4{10, hi, lo, 2}});
  }
  const std::vector<std::pair<Ip4, Ip4>> later = {
      {{10, 0, 0, 1}, {10, 0, 0, 2}},       {{10, 0, 0, 2}, {10, 0, 0, 1}},
      {{11, 0, 0, 1}, {10, 0, 0, 1}},       {{1, 0, 0, 10}, {0, 0, 0, 0}},
      {{0, 0, 0, 0}, {255, 255, 255, 255}}, {{10, 3, 232, 1}, {10, 8, 51, 2}},
      {{10, 0, 0, 1}, {11, 0, 0, 1}},
  };
  ends.insert(ends.end(), later.begin(), later.end());
  const auto dotted = [](const Ip4& a) {
    if ((a[0] | a[1] | a[2] | a[3]) == 0)
      return std::string("invalid IP");
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]);
  };
  std::vector<std::string> frames;
  for (const auto& [src, dst] : ends) {
    FrameFields f;
    f.src = src;
    f.dst = dst;
    frames.push_back(EthernetFrame(f, kInvite));
  }
  Loaded l;
  l.Read(Capture(frames));
  ASSERT_EQ(l.Count(), ends.size());
  for (size_t i = 0; i < ends.size(); ++i) {
    SCOPED_TRACE(i);
    const SIPMessage& m = l.At(i);
    const std::string src = dotted(ends[i].first);
    const std::string dst = dotted(ends[i].second);
    // ASSERT stops at the first wrong message; one fault in a shared address would otherwise
    // report thousands of lines.
    ASSERT_EQ(m.GetNodeId(), src);
    ASSERT_EQ(m.GetIPAddress(), dst);
    ASSERT_EQ(m.GetMsgText().substr(0, m.GetMsgText().find('\n')),
              "UDP SIP Message from " + src + ":5060 to " + dst + ":5060");
  }
}

TEST(PcapReader, BothByteOrdersGiveTheSameMessagesAndRetransmissionsAreKept) {
  FrameFields back;
  back.tcp = true;
  std::swap(back.src, back.dst);
  // The same INVITE frame twice stands for a retransmission, and both must come out as messages.
  // The 200 goes the other way over TCP.
  const std::vector<std::string> frames = {EthernetFrame({}, kInvite), EthernetFrame({}, kInvite),
                                           EthernetFrame(back, kOk)};
  Loaded little, big, wrongOrder;
  little.Read(Capture(frames, true), true);
  big.Read(Capture(frames, false), false);
  // Big-endian bytes read as little-endian: the result has to be no message and no log row, not
  // messages with garbage in them.
  wrongOrder.Read(Capture(frames, false), true);
  ASSERT_EQ(little.Names(), (std::vector<std::string>{"INVITE", "INVITE", "200 OK"}));
  ASSERT_EQ(big.Count(), 3u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(little.At(i).GetMsgText(), big.At(i).GetMsgText());
  EXPECT_EQ(wrongOrder.Count(), 0u);
  EXPECT_TRUE(wrongOrder.app.debugLog.Rows().empty());
  // One call record for the GUID: the INVITE opened it, the 200 went on.
  ASSERT_EQ(little.app.state.iosGuidList->size(), 1u);
  const CdrDataStruct& call = *little.app.state.iosGuidList->at("1-2-3-4");
  // 2000 comes with the INVITE, while 2001 stands only in the To line of the 200. The later
  // message therefore updates the final number and leaves the original one alone.
  EXPECT_EQ(call.originalCalledPartyNumber(), "2000");
  EXPECT_EQ(call.finalCalledPartyNumber(), "2001");
  EXPECT_TRUE(little.app.state.messageTypesFound->containsSIPMessage);
}

TEST(PcapReader, CaptureTimeIsUtcFromTheRecord) {
  PcapBuilder b(true);
  b.Record(1, 999'999, EthernetFrame({}, kInvite));
  Loaded l;
  l.Read(b.bytes);
  ASSERT_EQ(l.Count(), 1u);
  // Microseconds are cut to milliseconds, not rounded: 999,999 gives .999 and not the next second.
  // The epoch value counts from 1904, so it is (2,082,844,800 + 1) * 1000 + 999.
  EXPECT_EQ(l.At(0).GetTimestamp(), "01/01/1970 00:00:01.999");
  EXPECT_EQ(l.At(0).GetEpochTimestamp(), 2'082'844'801'999);
}

// A microsecond field of a second or more is damaged: read as the second's
// last microsecond, so the message shows and sorts within its own second,
// and counted in one row.
TEST(PcapReader, MicrosecondFieldOfASecondOrMoreIsClamped) {
  Loaded l;
  const std::string path = std::string(SORVANE_TEST_DATA) + "/pcap/damaged_microseconds.pcap";
  l.file = std::make_shared<const SourceFile>(SourceFile{"damaged_microseconds.pcap", path});
  ParsePcapFile(l.app.ReaderContext(), l.file, true);
  ASSERT_EQ(l.Names(), (std::vector<std::string>{"INVITE", "180 Ringing", "200 OK"}));
  constexpr int64_t k1970 = 2'082'844'800'000; // 1904 to 1970 in ms
  EXPECT_EQ(l.At(0).GetEpochTimestamp(), k1970 + 1'700'000'000'250);
  EXPECT_EQ(l.At(1).GetEpochTimestamp(), k1970 + 1'700'000'000'999);
  EXPECT_EQ(l.At(2).GetEpochTimestamp(), k1970 + 1'700'000'001'100);
  const std::string shown = l.At(1).GetTimestamp();
  // The last 13 characters are the blank, eight of the time, the point and three digits. The date
  // is left out of the check.
  EXPECT_EQ(shown.substr(shown.size() - 13), " 22:13:20.999") << shown;
  EXPECT_EQ(l.Rows("damaged_microseconds.pcap: 1 records with a microsecond field of a second "
                   "or more, read as 999999"),
            1);
}

// Every frame here once came out as a message with garbage addresses, ports
// or name: only IPv4 carrying UDP or TCP is read, the rest is counted.
TEST(PcapReader, OnlyIpv4UdpAndTcpFramesGiveMessagesAndSkipsAreCountedInOneRow) {
  std::string qinq = EthernetFrame({}, kInvite);
  // Byte 12 follows the two MAC addresses. Two tags of four bytes go in there; one is read past,
  // as the 802.1Q case shows, but a second one is not. The length 8 is needed because the bytes
  // hold zeros.
  qinq.insert(12, std::string("\x81\x00\x00\x64\x81\x00\x00\x65", 8));
  std::string badHeaderLength = EthernetFrame({}, kInvite);
  // Byte 14 is the first of the IP header: version in the high half, header length in words in the
  // low one. 0x44 claims 4 words, 16 bytes, under the minimum of 20; 0x65 below is version 6 with
  // a valid length.
  badHeaderLength[14] = 0x44;
  std::string version6 = EthernetFrame({}, kInvite);
  version6[14] = 0x65;
  std::string arp = tracegen_pcap::ArpFrame() + kInvite;
  FrameFields later;
  later.fragmentOffset = 64;
  // The protocol is UDP, so only the fragment offset can rule the frame out. Without a transport
  // header, its first payload bytes would be taken for ports.
  later.protocol = 17;
  later.noTransport = true;
  FrameFields sctp;
  sctp.protocol = 132;
  struct Case {
    const char* what;
    std::string frame;
    const char* counted;
  };
  // Each frame must hold "SIP/2.0" to be counted. The last case therefore appends it to 30 bytes,
  // 14 of Ethernet and 16 of IP: of the 37 bytes, three lie past a 20-byte IP header, too few for
  // the eight of UDP.
  const Case cases[] = {
      {"IPv6", tracegen_pcap::Ipv6UdpFrame(kInvite), "not IPv4 1"},
      {"QinQ", qinq, "not IPv4 1"},
      {"ARP", arp, "not IPv4 1"},
      {"header length under 5", badHeaderLength, "not IPv4 1"},
      {"version 6 in an IPv4 EtherType", version6, "not IPv4 1"},
      {"ICMP quoting SIP", tracegen_pcap::IcmpQuotingSip(kInvite), "neither UDP nor TCP 1"},
      {"SCTP", EthernetFrame(sctp, kInvite), "neither UDP nor TCP 1"},
      {"later IP fragment", EthernetFrame(later, kInvite), "later IP fragment 1"},
      {"cut in the IP header", EthernetFrame({}, kInvite).substr(0, 30) + "SIP/2.0",
       "cut short or malformed 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded l;
    // A good frame follows each bad one, to show that a skip goes on to the next record.
    l.Read(Capture({c.frame, EthernetFrame({}, kOk)}));
    EXPECT_EQ(l.Names(), std::vector<std::string>{"200 OK"});
    EXPECT_EQ(l.Rows(" frames holding SIP/2.0 skipped"), 1);
    EXPECT_EQ(l.Rows(c.counted), 1);
  }
}

TEST(PcapReader, LinkTypeOtherThanEthernetAndHeaderOnlyFilesGiveNothing) {
  Loaded cooked, headerOnly, shortHeader;
  cooked.Read(Capture({EthernetFrame({}, kInvite)}, true, 113));
  headerOnly.Read(Capture({}));
  // 20 of the 24 bytes of the global header. Like a file with a header and no records, this is no
  // failure: only the other link type sets fileFailure.
  shortHeader.Read(Capture({}).substr(0, 20));
  EXPECT_EQ(cooked.Count(), 0u);
  EXPECT_EQ(cooked.Rows("not Ethernet 1"), 1);
  EXPECT_EQ(cooked.app.state.fileFailure, "libpcap capture c.pcap: link type 113 (Linux cooked) "
                                          "is not read; only Ethernet captures (link type 1) are");
  EXPECT_EQ(headerOnly.Count(), 0u);
  EXPECT_EQ(shortHeader.Count(), 0u);
  EXPECT_TRUE(headerOnly.app.debugLog.Rows().empty());
  EXPECT_EQ(headerOnly.app.state.fileFailure, "");
  EXPECT_EQ(shortHeader.app.state.fileFailure, "");
}

// A frame that holds "SIP/2.0" but too little for a message (a first IP
// fragment with a start line and a cut header line) leaves nothing behind:
// a capture of many takes no more of the load's memory than one does, and a
// message after them is kept whole.
TEST(PcapReader, FramesThatGiveNoMessageLeaveNothingInTheLoad) {
  FrameFields first;
  // Offset 0 with more fragments to come: the UDP header is there, so the frame is decoded up to
  // its SIP text before it turns out to give no message.
  first.moreFragments = true;
  PcapBuilder b(true);
  for (int i = 0; i < 20'000; ++i)
    b.Record(1'700'000'000, 0,
             EthernetFrame(first, "INVITE sip:" + std::to_string(i) +
                                      "@10.0.0.2 SIP/2.0\r\nVia: SIP/2.0/UDP 10.0.0.1:5060;bra"));
  b.Record(1'700'000'001, 0, EthernetFrame({}, kInvite));
  Loaded l;
  l.Read(b.bytes);
  ASSERT_EQ(l.Count(), 1u);
  EXPECT_EQ(SipText(l.At(0)), kInviteText);
  // The 20,000 frames hold more than 1.2 MB of SIP text. Staying within 64 KiB is possible only if
  // what a rejected frame took is given back or used again.
  EXPECT_LE(l.app.state.Arena()->BytesReserved(), size_t{64} << 10);
}

// The reserved bits under the data offset shifted the payload start, and the
// payload ran on into Ethernet padding and a captured FCS.
TEST(PcapReader, TcpPayloadStartsAtTheDataOffsetAndEndsAtTheIpTotalLength) {
  FrameFields reserved;
  reserved.tcp = true;
  // The data offset is the high half of its byte. With the low bits set, 0x5F still means 5 words,
  // 20 bytes; shifting by 2 without masking gives 23 and loses three bytes of the payload.
  reserved.tcpReserved = 0x0F;
  FrameFields padded;
  padded.trailer = std::string(6, '\0') + "\xDE\xAD\xBE\xEF";
  FrameFields offload = padded;
  // A total length of 0 occurs in captures taken before segmentation offload. Nothing then marks
  // the end of the packet but the captured length, so this frame may have no trailer.
  offload.zeroTotalLength = true;
  offload.trailer.clear();
  std::string tooSmall = EthernetFrame({}, kInvite);
  // Bytes 16 and 17 are the IP total length, high byte first. 24 is under the 28 of both headers,
  // and 0x7F in the high byte means at least 32,512. In either case the payload has to end with
  // the captured bytes.
  tooSmall[16] = 0;
  tooSmall[17] = 24; // less than the IP and UDP headers
  std::string beyond = EthernetFrame({}, kInvite);
  beyond[16] = 0x7F; // longer than what was captured
  struct Case {
    const char* what;
    std::string frame;
  };
  const Case cases[] = {
      {"reserved bits set", EthernetFrame(reserved, kInvite)},
      {"padding and FCS", EthernetFrame(padded, kInvite)},
      {"total length 0", EthernetFrame(offload, kInvite)},
      {"total length under the headers", tooSmall},
      {"total length beyond the capture", beyond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded l;
    l.Read(Capture({c.frame}));
    ASSERT_EQ(l.Count(), 1u);
    EXPECT_EQ(SipText(l.At(0)), kInviteText);
  }
}

// A segment holding two SIP messages was one message holding both; the tail
// of a message begun in an earlier segment made a message of its own.
TEST(PcapReader, TcpSegmentGivesOneMessagePerSipMessageAndNoneForAContinuation) {
  FrameFields tcp;
  tcp.tcp = true;
  const std::string noLength = "BYE sip:2000@10.0.0.2 SIP/2.0\r\nCall-ID: cap-1\r\n\r\n";
  struct Case {
    const char* what;
    std::string payload;
    std::vector<std::string> names;
  };
  // Offset 60 lies in the Via line, just before the port, so what follows has neither a start line
  // nor "SIP/2.0". The last case keeps 80 bytes of the 200, up to the CR of its From line: a start
  // line with a cut header is still a message.
  const Case cases[] = {
      {"two messages", kInvite + kOk, {"INVITE", "200 OK"}},
      {"continuation", kInvite.substr(60), {}},
      {"continuation then a message", kInvite.substr(60) + kOk, {"200 OK"}},
      {"no Content-Length", noLength + kOk, {"BYE", "200 OK"}},
      {"message cut short", kInvite + kOk.substr(0, 80), {"INVITE", "200 OK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded l;
    l.Read(Capture({EthernetFrame(tcp, c.payload)}));
    EXPECT_EQ(l.Names(), c.names);
  }
  Loaded two;
  two.Read(Capture({EthernetFrame(tcp, kInvite + kOk)}));
  ASSERT_EQ(two.Count(), 2u);
  EXPECT_EQ(SipText(two.At(0)), kInviteText);
  EXPECT_EQ(two.At(1).GetCallId(), "cap-1");
}

// Start lines one after the other in a segment: each gives a message that
// runs to the next start line, or to the Content-Length after the first blank
// line that follows it; a blank line or a length before a start line is not
// its own.
TEST(PcapReader, RepeatedStartLinesInOneSegmentEachEndAsBefore) {
  FrameFields tcp;
  tcp.tcp = true;
  struct Case {
    const char* what;
    std::string payload;
    std::vector<std::string> texts;
  };
  // A start line and its Call-ID, as sent and as read.
  const auto sent = [](char n) {
    return std::string("OPTIONS sip:") + n + "@h SIP/2.0\r\nCall-ID: " + n + "\r\n";
  };
  const auto read = [](char n) {
    return std::string("OPTIONS sip:") + n + "@h SIP/2.0\nCall-ID: " + n + "\n";
  };
  // With lengths 5 or 9 taken from a near name, the body "x" would swallow the first letters of
  // the next OPTIONS line, so the second text would be missing or damaged. The blank line without
  // a length stays in the text of its own message.
  const Case cases[] = {
      {"no blank line", sent('1') + sent('2') + sent('3'), {read('1'), read('2'), read('3')}},
      {"a length each, no blank line",
       sent('1') + "l: 2\r\n" + sent('2') + "l: 2\r\n",
       {read('1') + "l: 2\n", read('2') + "l: 2\n"}},
      {"a blank line without a length",
       sent('1') + sent('2') + "\r\n" + sent('3'),
       {read('1'), read('2') + "\n", read('3')}},
      {"the first takes in the start lines before its blank line and length",
       sent('1') + sent('2') + "Content-Length: 2\r\n\r\nxy" + sent('3'),
       {read('1') + read('2') + "Content-Length: 2\n\nxy", read('3')}},
      {"a later message takes the length after its own start line",
       sent('1') + "l: 1\r\n\r\nx" + sent('2') + sent('3') + "Content-Length: 3\r\n\r\nabc" +
           sent('4'),
       {read('1') + "l: 1\n\nx", read('2') + read('3') + "Content-Length: 3\n\nabc", read('4')}},
      {"a length in any case and spacing; near names are no length",
       sent('1') + "Xontent-Length: 5\r\nContent-Lengthy: 5\r\nCONTENT-length \t: 1\r\n\r\nx" +
           sent('2') + "L:2\r\n\r\nyz" + sent('3'),
       {read('1') + "Xontent-Length: 5\nContent-Lengthy: 5\nCONTENT-length \t: 1\n\nx",
        read('2') + "L:2\n\nyz", read('3')}},
      {"names one byte off the length's are no length",
       sent('1') + "Content_Length: 9\r\nContentLength: 9\r\nContent-Type: 9\r\n" +
           "Content-Lengt: 9\r\ncontent-lENGTH:1\r\n\r\nx" + sent('2'),
       {read('1') + "Content_Length: 9\nContentLength: 9\nContent-Type: 9\n" +
            "Content-Lengt: 9\ncontent-lENGTH:1\n\nx",
        read('2')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded l;
    l.Read(Capture({EthernetFrame(tcp, c.payload)}));
    std::vector<std::string> texts;
    for (size_t i = 0; i < l.Count(); ++i)
      texts.push_back(SipText(l.At(i)));
    EXPECT_EQ(texts, c.texts);
  }
}

// A record length far beyond any snapshot length meant the records after it
// were read from garbage offsets.
TEST(PcapReader, TruncatedAndOversizedRecordsEndTheReading) {
  const std::string frame = EthernetFrame({}, kInvite);
  PcapBuilder oversized(true);
  oversized.Record(1, 0, frame);
  // The length field is one over the maximum although the data is a normal frame. The good third
  // record must not be read, since a length like this leaves no way to tell where the next record
  // starts.
  oversized.Record(2, 0, frame, int64_t{kPcapMaxRecordBytes} + 1);
  oversized.Record(3, 0, frame);
  PcapBuilder longer(true);
  longer.Record(1, 0, frame);
  longer.Record(2, 0, frame, 100'000); // runs past the end of the file
  const std::string whole = Capture({frame, frame});
  struct Case {
    const char* what;
    std::string bytes;
    size_t messages;
    int logRows;
  };
  // A last record cut short still gives its message from the bytes that are there, without a log
  // row. In the final case 24 bytes of global header, 16 of record header and one frame are whole,
  // then 9 of the next 16 header bytes follow, so only the first message remains.
  const Case cases[] = {
      {"record length over the maximum", oversized.bytes, 1, 1},
      {"record longer than the file", longer.bytes, 2, 0},
      {"record data cut short", whole.substr(0, whole.size() - 10), 2, 0},
      {"record header cut short", whole.substr(0, 24 + 16 + frame.size() + 9), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded l;
    l.Read(c.bytes);
    EXPECT_EQ(l.Count(), c.messages);
    EXPECT_EQ(l.Rows("; reading stopped there"), c.logRows);
  }
}

// The file is read through a window: records that cross its edge, or that
// are longer than it, read as from memory.
TEST(PcapReader, FileReadThroughASmallWindowGivesWhatMemoryGives) {
  // The random number keeps test runs at the same time from writing to one another's file.
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("pcap_window_" + std::to_string(std::random_device{}()));
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(out);
  tracegen_pcap::CallCaptureWriter writer(out, false, 7);
  for (int i = 0; i < 40; ++i)
    writer.Call();
  writer.Flush();
  std::fclose(out);
  std::string bytes;
  {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    char buf[4096];
    for (size_t got; (got = std::fread(buf, 1, sizeof buf, in)) > 0;)
      bytes.append(buf, got);
    std::fclose(in);
  }
  Loaded memory, file;
  memory.Read(bytes, false);
  file.file = std::make_shared<const SourceFile>(SourceFile{"c.pcap", path.string()});
  ParsePcapFile(file.app.ReaderContext(), file.file, false, 300);
  // Removed before the first check below, so that a failed ASSERT leaves no file behind.
  std::filesystem::remove(path);
  // The writer's own count is the outside measure: two readings that lose the same messages would
  // still agree with each other.
  ASSERT_EQ(memory.Count(), writer.SipMessages());
  ASSERT_EQ(file.Count(), memory.Count());
  for (size_t i = 0; i < file.Count(); ++i)
    EXPECT_EQ(file.At(i).GetMsgText(), memory.At(i).GetMsgText());
  // Fragments, ICMP and IPv6 were skipped and counted, nothing else.
  EXPECT_EQ(file.Rows(" frames holding SIP/2.0 skipped"), 1);
}

// Random bytes and damaged captures, read whole and in pieces.
TEST(PcapReader, RandomAndTruncatedCapturesReadSafely) {
  // A fixed seed gives the same rounds in every run, so a failing one can be repeated.
  std::mt19937_64 rng(20261217);
  const std::string sip = "SIP/2.0 200 OK\r\nCall-ID: f\r\nContent-Length: 0\r\n\r\n";
  FrameFields tcp;
  tcp.tcp = true;
  FrameFields vlan;
  vlan.vlan = true;
  // Most frames hold "SIP/2.0" only in their padding: decoded in full, they
  // give no message (the round is about the frames, not the SIP text).
  FrameFields padded;
  padded.trailer = "SIP/2.0";
  FrameFields paddedTcp = padded;
  paddedTcp.tcp = true;
  FrameFields paddedVlan = padded;
  paddedVlan.vlan = true;
  const std::vector<std::string> frames = {
      EthernetFrame({}, sip),         EthernetFrame(tcp, sip + sip),
      EthernetFrame(padded, "x"),     EthernetFrame(paddedTcp, "y\r\n"),
      EthernetFrame(paddedVlan, "z"), tracegen_pcap::IcmpQuotingSip("SIP/2.0")};
  // By byte order; the first two hold a SIP message.
  std::vector<std::string> captures[2];
  for (int little = 0; little < 2; ++little) {
    for (size_t a = 0; a < frames.size(); ++a) {
      PcapBuilder capture(little == 1);
      capture.Record(1, 2, frames[a]);
      // 2 + a % 4 picks from the four frames that give no message, so a capture holds SIP messages
      // only through its first record.
      capture.Record(3, 4, frames[2 + a % 4]);
      captures[little].push_back(capture.bytes);
    }
  }
  ReaderRig app;
  auto file = std::make_shared<const SourceFile>(SourceFile{"f.pcap", "/t/f.pcap"});
  int64_t total = 0;
  std::string bytes;
  std::optional<ParseContext> ctx;
  for (int round = 0; round < 100'000; ++round) {
    // The state is replaced every 2000 rounds to bound the messages held, and the context is then
    // taken anew from the rig. Counts are added before the replacement; in round 0 there is no
    // list yet.
    if (round % 2000 == 0) {
      total += app.state.msgList ? app.state.msgList->GetNumMessages() : 0;
      app.state = ParseState::Empty(&app.pickLists, &app.debugLog);
      ctx.emplace(app.ReaderContext());
    }
    const bool little = rng() % 2;
    if (round % 4 == 0) {
      // Random records after a good global header.
      bytes = PcapBuilder(little).bytes;
      const size_t n = rng() % 200;
      for (size_t i = 0; i < n; ++i)
        bytes.push_back(static_cast<char>(rng()));
      // More than 40 bytes keeps the modulus above zero. The highest start is size - 17, so the
      // seven bytes fit and the length stays the same.
      if (rng() % 2 && bytes.size() > 40)
        bytes.replace(24 + rng() % (bytes.size() - 40), 7, "SIP/2.0");
    } else {
      const auto& from = captures[little ? 1 : 0];
      // One round in eight takes a capture with a SIP message, the others one of those whose text
      // is only in padding or quoted by ICMP.
      bytes = from[rng() % 8 == 0 ? rng() % 2 : 2 + rng() % (from.size() - 2)];
      // Damage falls mostly on the record and frame headers.
      for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips)
        bytes[24 + rng() % std::min<size_t>(bytes.size() - 24, 80)] = static_cast<char>(rng());
      // One time in three the capture is cut to a length from 0 up to its full size, which can
      // also fall inside the global header.
      bytes.resize(rng() % 3 == 0 ? rng() % (bytes.size() + 1) : bytes.size());
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // Every third round against every fourth above: both random and damaged bytes are read both
    // ways.
    if (round % 3 == 0) {
      // In two pieces, as through the file window.
      PcapRecordReader reader(*ctx, file, little);
      const size_t cut = rng() % (bytes.size() + 1);
      // Read returns how many bytes it used up. The second piece starts at the first unused one,
      // so a record across the cut is offered again from its beginning; true marks that no more
      // bytes follow.
      const size_t used = reader.Read({data, cut}, false);
      reader.Read({data + used, bytes.size() - used}, true);
      EXPECT_TRUE(reader.Done());
      reader.Finish();
    } else {
      ParsePcap(*ctx, {data, bytes.size()}, little, file);
    }
  }
  // Proves that the rounds get as far as real messages; if nothing were decoded, the test would
  // pass without having tried much.
  EXPECT_GT(total, 1'000);
}

} // namespace

/*
 * Tests how one SIP message is built from text and what can be asked of it afterwards. One
 * constructor takes log text in a wrapper and finds the flavour that reads it; the other takes
 * text already cut out, with its addresses and time given. Both then read the start line and the
 * header fields, and leave the shared stores alone until RegisterIdentifiers is called. Fixed
 * tables pin down single rules, and seeded random texts compare the hand-written scanners with a
 * plain search or a regular expression. Messages are built in a fresh rig in nearly each case, so
 * that stores and log rows do not carry over.
 */
#include "protocols/sip/sip_message.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/interned_text.h"
#include "core/pick_lists.h"
#include "core/regex.h"
#include "core/text.h"
#include "core/time_model.h"
#include "parsers/parse_state.h"
#include "parsers/servers/cusp_sip_flavour.h"
#include "parsers/sip_flavours/sip_flavour_table.h"
#include "protocols/sip/ios_trace_buffer_element.h"
#include "protocols/sip/pcap_header_data.h"

using namespace sorvane;

namespace {

// A small linear congruential generator: the same numbers on every
// platform, 15 bits each.
struct SmallRandom {
  // The whole state of the generator: a test that starts from the same seed sees the same texts on
  // each run, so a failure can be repeated.
  uint32_t seed;
  // The unsigned product wraps at 32 bits by definition, which the sequence relies on. The result
  // is taken from bits 16 to 30, because the low bits of such a generator repeat after short
  // periods. With seed 7 the new state is 3429651764 and the first number 19564.
  uint32_t operator()() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  }
};

// What a SIP message reaches while it is made and shown: the load's state
// (its SIP stores, its arena), the debug log and the pick lists.
struct SipRig {
  // Declared first because the next member refers into it. It is also destroyed last of the
  // members, after the log and the pick lists.
  ParseState state;
  SipStores& sip = state.sip;
  DebugLog debugLog;
  PickLists pickLists;
};

// The SIP lines every wrapper below carries.
const std::vector<std::string> kBody = {
    "INVITE sip:1000@10.0.0.2:5060 SIP/2.0",
    "Via: SIP/2.0/UDP 10.0.0.1:5060;branch=z9hG4bK1",
    "From: \"Alice\" <sip:2000@10.0.0.1>;tag=abc123",
    "To: <sip:1000@10.0.0.2>",
    "Call-ID: call-1@10.0.0.1",
    "CSeq: 101 INVITE",
    "Content-Length: 0",
};

// Puts the prefix, suffix and line end on each line, the last one included, so the result ends in
// a line end and more lines can be appended directly. With "^M" as the suffix it gives the line
// ends that some phone logs write out as two characters.
std::string Body(std::string_view prefix = "", std::string_view suffix = "",
                 std::string_view eol = "\n") {
  std::string out;
  for (const std::string& l : kBody)
    out.append(prefix).append(l).append(suffix).append(eol);
  return out;
}

// Returns the 16 raw bytes of the digest and not their hex form, which is also the form GetMsgHash
// is compared in.
std::string Md5(std::string_view data) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), d, &n, EVP_md5(), nullptr);
  return std::string(reinterpret_cast<const char*>(d), n);
}

// The lines are joined with nothing between them, so the digest does not depend on which line ends
// or prefixes a wrapper added.
std::string BodyHash() {
  std::string joined;
  for (const std::string& l : kBody)
    joined.append(l);
  return Md5(joined);
}

// One wrapper and what it must yield. The two pointers are null for the styles that consist of
// text alone; when one is set, direction and time come from that record and not from a log line.
struct FlavourCase {
  const char* name;
  std::string text;
  std::string deviceIp;
  const IosTraceBufferElement* ios;
  const PcapHeaderData* pcap;
  const char* direction;
  const char* ipAddress;
  const char* nodeId;
  const char* port;
};

} // namespace

// Every trace style around the same SIP request: direction and addresses come
// from the wrapper, the start line is found behind it, and the hash covers the
// SIP lines only, so it is the same for all wrappers.
TEST(SipMessageFlavours, WrapperGivesDirectionAddressesAndStartLine) {
  // The first value is the sent flag and the second the time in milliseconds since 1970, so this
  // record stands for a message sent.
  const IosTraceBufferElement sentRecord{1, 1'700'000'000'123};
  PcapHeaderData pcap;
  pcap.srcIp = "10.0.0.1";
  pcap.dstIp = "10.0.0.2";
  pcap.srcPort = 5060;
  pcap.dstPort = 5062;
  pcap.protocol = "UDP";
  pcap.timestamp = 1'700'000'000;
  pcap.timestampUsec = 456'000;

  const std::vector<FlavourCase> cases = {
      {"ios event", Body(), "", &sentRecord, nullptr, "Out", "10.0.0.2", "10.0.0.1", ""},
      {"capture", Body(), "", nullptr, &pcap, "Out", "10.0.0.2", "10.0.0.1", ""},
      {"ios debug",
       "Jan  2 10:00:00.123: //-1/xxxx/SIP/Msg/ccsipDisplayMsg:\n"
       "Received: SIP UDP message from 10.1.1.1:5060 to 10.2.2.2:5060\n" +
           Body(),
       "", nullptr, nullptr, "In", "10.1.1.1", "10.2.2.2", ""},
      {"jabber",
       "2024-01-02 10:00:00,123 DEBUG [0x1] [platform_print_sip_msg] sipio-sent---> \n" +
           Body("csf.sip-call-control: "),
       "10.9.9.9", nullptr, nullptr, "Out", "10.9.9.9", "10.0.0.1", ""},
      {"synergy lite", "Jan 02 10:00:00.123456 JAVA-sipio-recv<--- from peer^M\n" + Body("", "^M"),
       "", nullptr, nullptr, "In", "10.0.0.1", "10.0.0.2", ""},
      {"mpp phone",
       "Jan 02 10:00:00.123456 voice- =====> Send (TLS) [10.3.3.3]:5061 SIP MSG::  " +
           Body("", "^M").substr(0, Body("", "^M").find('\n')) + "\n" +
           Body("", "^M").substr(Body("", "^M").find('\n') + 1),
       "10.7.7.7", nullptr, nullptr, "Out", "10.3.3.3", "10.7.7.7", ""},
      {"vcs",
       "2024-01-02T10:00:00.123+01:00 vcs tvcs: UTCTime=\"2024-01-02 09:00:00,123\" "
       "Module=\"network.sip\" Level=\"DEBUG\": Action=\"Received\" Local-ip=\"10.5.5.5\" "
       "Local-port=\"5060\" Src-ip=\"10.8.8.8\" Src-port=\"5070\" Msg-Hash=\"1\"\n"
       "SIPMSG:\n" +
           Body(),
       "", nullptr, nullptr, "In", "10.8.8.8", "10.5.5.5", "5070"},
      {"cusp received",
       "Request received at 02 Jan 2024 10:00:00,123 on 10.0.0.5 on port 5060 from the Remote "
       "IP 10.0.0.6 on port 5070\n" +
           Body(),
       "", nullptr, nullptr, "In", "10.0.0.6", "10.0.0.5", ""},
      {"webex tahoe", "[20240102-100000.123 t1] INFO Send message ==> 10.6.6.6:5060\n" + Body(), "",
       nullptr, nullptr, "Out", "10.6.6.6", "10.0.0.1", ""},
      {"cusp trace", "2024-01-02 10:00:00.123\tTX\t\n" + Body(), "", nullptr, nullptr, "Out",
       "10.0.0.2", "10.0.0.1", ""},
      {"unified cm tcp",
       "01/02/2024 10:00:00.123 CCM|//SIP/SIPHandler/ccbId=0/scbId=0/SIP_PROCESS_ENQUEUE: "
       "Outgoing SIP TCP message to 10.4.4.4 on port 5061 index 7\n[1,NET]\n" +
           Body(),
       "", nullptr, nullptr, "Out", "10.4.4.4", "", "5061"},
      {"unified cm udp",
       "01/02/2024 10:00:00.123 CCM|Incoming SIP UDP message size 500 from 10.4.4.5:[5062]:\n" +
           Body(),
       "", nullptr, nullptr, "In", "10.4.4.5", "", "5062"},
  };
  for (const FlavourCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A rig of its own for each case, so one wrapper's log rows and stores cannot affect the next.
    SipRig rig;
    SIPMessage m(rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(),
                                              .text = c.text,
                                              .iosElement = c.ios,
                                              .pcapHeader = c.pcap,
                                              .deviceIp = c.deviceIp});
    EXPECT_EQ(m.GetMsgType(), kMsgTypeSIP);
    EXPECT_EQ(m.direction, c.direction);
    EXPECT_EQ(m.GetIPAddress(), c.ipAddress);
    EXPECT_EQ(m.GetNodeId(), c.nodeId);
    EXPECT_EQ(m.GetPortNumber(), c.port);
    EXPECT_EQ(m.GetMessageName(), "INVITE");
    EXPECT_TRUE(m.isRequest);
    EXPECT_EQ(m.GetCallId(), "call-1@10.0.0.1");
    EXPECT_EQ(m.GetDeviceTag(), "abc123");
    // GetCSeq gives the whole header line, unlike GetCSeqNumAndMethod, which gives the value
    // without the name.
    EXPECT_EQ(m.GetCSeq(), "CSeq: 101 INVITE");
    // Prefixes, "^M" endings and wrapper lines differ between the cases, and none of them may
    // reach the digest.
    EXPECT_EQ(m.GetMsgHash(), BodyHash());
  }
}

TEST(SipMessageFlavours, WrapperDetails) {
  SipRig rig;
  // IOS event record: the record's time, also for an empty text; is_sent 0 is "In".
  const IosTraceBufferElement received{0, 1000};
  SIPMessage empty(
      rig.debugLog,
      SipWrappedText{.flavours = DefaultSipFlavours(), .text = "", .iosElement = &received});
  // The record counts from 1970 and the message from 1904, so the constant is added to the
  // record's 1000 ms.
  EXPECT_EQ(empty.GetEpochTimestamp(), kMsec1904To1970 + 1000);

  SIPMessage ev(
      rig.debugLog,
      SipWrappedText{.flavours = DefaultSipFlavours(), .text = Body(), .iosElement = &received});
  EXPECT_EQ(ev.direction, "In");

  // Capture: heading in the text, the packet's time.
  PcapHeaderData pcap{"10.0.0.1", "10.0.0.2", 5060, 5062, "UDP", 10, 2000};
  SIPMessage cap(rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(),
                                              .text = std::string(Body()),
                                              .pcapHeader = &pcap});
  // Searching backwards from position 0 can match at the very start and nowhere else, so this
  // tests a prefix. The heading is followed by one empty line and then by the SIP lines.
  EXPECT_EQ(
      cap.GetMsgText().rfind("UDP SIP Message from 10.0.0.1:5060 to 10.0.0.2:5062\n\nINVITE", 0),
      0u);
  // The packet time is 10 seconds and 2000 microseconds, which makes 10,002 ms on top of the shift
  // from 1970 to 1904.
  EXPECT_EQ(cap.GetEpochTimestamp(), (kSeconds1904To1970 + 10) * 1000 + 2);

  // IOS debug: the address line logs one row.
  SipRig logRig;
  // Uses a rig of its own, because the rows are counted and the messages built above share the
  // first rig's log.
  SIPMessage ios(
      logRig.debugLog,
      SipWrappedText{.flavours = DefaultSipFlavours(),
                     .text =
                         "Jan  2 10:00:00.123: ccsipDisplayMsg:\nReceived: SIP UDP message from "
                         "10.1.1.1:5060 to 10.2.2.2:5060\n" +
                         Body()});
  ASSERT_EQ(logRig.debugLog.Count(), 1u);
  EXPECT_EQ(logRig.debugLog.Rows()[0],
            "Setting ipAddress to 10.1.1.1 and remoteIpAddr to 10.2.2.2");
  // A "Sent:" line without addresses: direction only.
  SIPMessage sent(
      rig.debugLog,
      SipWrappedText{.flavours = DefaultSipFlavours(),
                     .text = "Jan  2 10:00:00.123: ccsipDisplayMsg:\nSent:\n" + Body()});
  EXPECT_EQ(sent.direction, "Out");

  // Jabber: the line prefix is cut in the text as well.
  SIPMessage jab(
      rig.debugLog,
      SipWrappedText{
          .flavours = DefaultSipFlavours(),
          .text = "2024-01-02 10:00:00,123 DEBUG [platform_print_sip_msg] sipio-recv<--- \n" +
                  Body("csf.sip-call-control: ")});
  // The prefix has to go from the stored text and not just from the split lines; the check after
  // this one shows that the start line then stands directly behind a line end.
  EXPECT_EQ(jab.GetMsgText().find("csf.sip-call-control"), std::string::npos);
  EXPECT_NE(jab.GetMsgText().find("\nINVITE sip:1000@10.0.0.2:5060 SIP/2.0\n"), std::string::npos);

  // Synergy Lite: "^M" endings removed; the last line is left out of the
  // text only when it is an end marker (the readers take that off already).
  SIPMessage syn(rig.debugLog,
                 SipWrappedText{.flavours = DefaultSipFlavours(),
                                .text = "Jan 02 10:00:00.123456 JAVA-sipio-recv<--- x\n" +
                                        Body("", "^M") + "tail"});
  // "tail" is no end marker, so it stays although it is the last line; the message after this one
  // ends in a marker and loses it.
  EXPECT_NE(syn.GetMsgText().find("\ntail"), std::string::npos);
  EXPECT_EQ(syn.GetMsgText().find("^M"), std::string::npos);
  SIPMessage synEnd(rig.debugLog,
                    SipWrappedText{.flavours = DefaultSipFlavours(),
                                   .text = "Jan 02 10:00:00.123456 JAVA-sipio-recv<--- x\n" +
                                           Body("", "^M") + "::End-Of-Sip-Message::"});
  EXPECT_EQ(synEnd.GetMsgText().find("End-Of-Sip"), std::string::npos);

  // The VCS flavour does not trim: an indented header is not read.
  SIPMessage vcs(
      rig.debugLog,
      SipWrappedText{.flavours = DefaultSipFlavours(),
                     .text =
                         "x Module=\"network.sip\" Dst-ip=\"10.8.8.8\" Dst-port=\"5070\"\nSIPMSG:\n"
                         "INVITE sip:1@10.0.0.2 SIP/2.0\n Call-ID: indented\n"});
  // The log line names a destination and no source, and that gives the direction Out. The blank in
  // front of Call-ID then keeps that header from being recognised.
  EXPECT_EQ(vcs.direction, "Out");
  EXPECT_EQ(vcs.GetCallId(), "");

  // CUSP trace: a first line with both RX and TX is "In".
  SIPMessage cusp(rig.debugLog,
                  SipWrappedText{.flavours = DefaultSipFlavours(),
                                 .text = "2024-01-02 10:00:00.123  RX  TX\n" + Body()});
  EXPECT_EQ(cusp.direction, "In");

  // A bare SIP text: no direction, no addresses; time lines, no extra line end.
  SIPMessage bare(rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = Body()});
  EXPECT_EQ(bare.direction, "");
  EXPECT_EQ(bare.GetIPAddress(), "");
  // The wrapper-less text comes back unchanged, with no heading and no extra line end.
  EXPECT_EQ(bare.GetMsgText(), Body());
}

// The start line is the first line, from the one after the wrapper on,
// that holds "SIP/2.0" (in that case) anywhere; the line after the wrapper
// when none does.
TEST(SipMessageFlavours, StartLineIsTheFirstLineHoldingTheVersion) {
  // The message name is the text up to the first blank for a request and the text after it for a
  // response. A line counts as a response when it opens with "SIP/2.0" and a blank: "SIP/2.0  2 X"
  // gives " 2 X", since a single blank is taken off, while "SIP/2.0" alone is a request without a
  // name. In the third case the lower-case version is passed over and BYE is found one line later;
  // in the fifth the version split over two lines does not count.
  struct Case {
    const char* text;
    const char* messageName;
    bool isRequest;
  } cases[] = {
      {"x\nINVITE sip:a@b SIP/2.0\nCall-ID: c\n", "INVITE", true},
      {"x\nSIP/2.0 180 Ringing\nCall-ID: c\n", "180 Ringing", false},
      {"x\nfoo\nsip/2.0 200 OK\nBYE sip:a SIP/2.0\n", "BYE", true},
      {"x\nCall-ID: c\nmid SIP/2.0x\nSIP/2.0 200 OK\n", "mid", true},
      {"x\nSIP/2.\nIP/2.0 1\nSIP/2.0\n", "", true},
      {"x\nA XSIP/2.0\nSIP/2.0 200 OK\n", "A", true},
      {"x\nOPTIONS a\nfoo\nSIP/2\n", "OPTIONS", true},
      {"x\n\xff\x80SIP/2.0\xff 1\nSIP/2.0 200 OK\n", "\xff\x80SIP/2.0\xff", true},
      {"x\nSIP/2.0\n", "", true},
      {"x\nSIP/2.0  2 X\nfoo\n", " 2 X", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SipRig rig;
    SIPMessage m(rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = c.text});
    EXPECT_EQ(m.GetMessageName(), c.messageName);
    EXPECT_EQ(m.isRequest, c.isRequest);
  }
}

// With two lines the version in the first is not looked at, as the search starts behind the
// wrapper line. The second line is still read as a header, and the digest covers both lines
// because there is no start line to begin from.
TEST(SipMessageFlavours, TwoLineMessageHasNoStartLine) {
  SipRig rig;
  SIPMessage m(rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(),
                                            .text = "SIP/2.0 200 OK\nCall-ID: x"});
  EXPECT_EQ(m.GetMessageName(), "");
  EXPECT_FALSE(m.isRequest);
  EXPECT_EQ(m.GetCallId(), "x");
  EXPECT_EQ(m.GetMsgHash(), Md5("SIP/2.0 200 OKCall-ID: x"));
}

// A long line that nearly matches the CUSP entry (the last address has no
// dots) is refused by the linear check: the backtracking pattern never runs
// into its limit.
TEST(SipMessageFlavours, NearMatchingCuspLineIsRefusedWithoutBacktracking) {
  // 400 copies of "on port" give the pattern's open-ended parts a huge number of ways to divide
  // the line, and the last address then fails each of them.
  std::string line = "Request received at 02 Jan 2024 10:00:00,123 on ";
  for (int i = 0; i < 400; ++i)
    line.append("1.2.3.4 on port 5 ");
  line.append("from the Local IP x on port 5");
  // The pattern is shared and its counter keeps running, so the test compares the value before and
  // after and does not expect zero.
  const uint64_t before = CuspEntryPattern().LimitHits();
  SipRig rig;
  SIPMessage m(rig.debugLog,
               SipWrappedText{.flavours = DefaultSipFlavours(), .text = line + "\n" + Body()});
  EXPECT_EQ(CuspEntryPattern().LimitHits(), before);
  // Refusing the entry leaves the direction empty, yet the SIP lines below it are still found and
  // read.
  EXPECT_EQ(m.direction, "");
  EXPECT_EQ(m.GetMessageName(), "INVITE");

  // The same entry with a dotted last address is read.
  SIPMessage ok(
      rig.debugLog,
      SipWrappedText{
          .flavours = DefaultSipFlavours(),
          .text =
              "Response sent at 02 Jan 2024 10:00:00,123 to the Remote IP 10.0.0.6 on port 5070 "
              "from the Local IP 10.0.0.5 on port 5060\nSIP/2.0 200 OK\nCSeq: 1 INVITE\n"});
  EXPECT_EQ(ok.direction, "Out");
  EXPECT_EQ(ok.GetIPAddress(), "10.0.0.6");
  EXPECT_EQ(ok.GetNodeId(), "10.0.0.5");
  // The time is the entry's own, with the 123 behind the comma as milliseconds.
  EXPECT_EQ(ok.GetEpochTimestamp(), CivilToSeconds1904(2024, 1, 2, 10, 0, 0) * 1000 + 123);
}

namespace {

// Expected values of one message's fields. An empty string means the header is missing or did not
// yield a value.
struct HeaderCase {
  const char* name;
  const char* text; // a bare message (Unified CM flavour with no wrapper line)
  const char* messageName;
  bool isRequest;
  const char* callId;
  const char* fromTag;
  const char* toTag;
  const char* fromUser;
  const char* toUser;
  const char* via;
  // A blank stands between number and method even when both are missing, so a single blank means
  // there is no usable CSeq.
  const char* cseq; // number and method
  const char* analysisId;
};

} // namespace

// Both tags end at ";", ">" or a blank, so later parameters never become
// part of the tag that calls are matched on (not the rest of the line).
TEST(SipMessageHeaders, TagsEndAtSemicolonAngleOrBlankNotAtTheLineEnd) {
  struct Case {
    const char* header;
    const char* tag;
  } cases[] = {
      {"<sip:b@h2>;tag=t9;x=1", "t9"},
      {"<sip:b@h2;tag=t8>", "t8"},
      {"sip:b@h2;tag=t7 ;x", "t7"},
      {"<sip:b@h2>;tag=t6", "t6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    SipRig rig;
    // The same value goes into both headers, because the From tag and the To tag must end by the
    // same rule.
    const std::string text = std::string("x\nSIP/2.0 200 OK\nFrom: ") + c.header +
                             "\nTo: " + c.header + "\nCall-ID: c\n";
    SIPMessage m(rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = text});
    EXPECT_EQ(m.GetDeviceTag(), c.tag);
    EXPECT_EQ(m.GetToTag(), c.tag);
  }
}

TEST(SipMessageHeaders, StartLineAndHeaderFields) {
  // Each case pins one reading rule. The first Via wins, so the request gives 10.0.0.9. The
  // response shows that TAG= in capitals is accepted in the To line but not in the From line.
  // Refer-To must not pass for To, or the tag would be "no". The GUID 12-34-56-78 becomes
  // 0000000C, 00000022, 00000038 and 0000004E, with the part from "@" on cut off; 68719476735
  // needs nine hex digits and keeps them. Two blanks in a CSeq make it unusable, and one blank is
  // taken off after "Call-ID:", so the second stays in " lead".
  const HeaderCase cases[] = {
      {"request",
       "x\nINVITE sip:1@h SIP/2.0\nFrom: <sip:a@h1>;tag=f1\nTo: <sip:b@h2>\n"
       "Via: SIP/2.0/TCP 10.0.0.9:5060;branch=1\nVia: SIP/2.0/UDP 10.0.0.8\n"
       "Call-ID: c1\nCSeq: 102 INVITE\n",
       "INVITE", true, "c1", "f1", "", "a", "b", "10.0.0.9", "102 INVITE", ""},
      {"response", "x\nSIP/2.0 180 Ringing\nTo: <sip:b@h2>;TAG=xyz\nFrom: <sip:a@h1>;TAG=abc\n",
       "180 Ringing", false, "", "", "xyz", "a", "b", "", " ", ""},
      {"compact",
       "x\nBYE sip:1@h SIP/2.0\nf: <sip:a@h1>;tag=t1;x=1\nt: <sip:b@h2>\nv: SIP/2.0/UDP "
       "10.1.1.1:5060\ni:abc\n",
       "BYE", true, "abc", "t1", "", "a", "b", "10.1.1.1", " ", ""},
      {"refer-to is not to",
       "x\nREFER sip:1@h SIP/2.0\nRefer-To: <sip:r@h9>;tag=no\n"
       "To: <sip:b@h2>;tag=yes\nt: //x\n",
       "REFER", true, "", "", "yes", "", "b", "", " ", ""},
      {"tag ends at >", "x\nACK sip:1@h SIP/2.0\nFrom: <sip:a@h1;tag=t2>\n", "ACK", true, "", "t2",
       "", "a", "", "", " ", ""},
      {"cisco guid", "x\nINVITE sip:1@h SIP/2.0\nCall-ID: g1\nCisco-Guid: 12-34-56-78@host\n",
       "INVITE", true, "g1", "", "", "", "", "", " ", "0000000C00000022000000380000004E"},
      {"cisco guid past eight digits and zero",
       "x\nINVITE sip:1@h SIP/2.0\nCall-ID: g2\nCisco-Guid: 0-68719476735-255-4294967295\n",
       "INVITE", true, "g2", "", "", "", "", "", " ", "00000000FFFFFFFFF000000FFFFFFFFFF"},
      {"cseq two blanks", "x\nOPTIONS sip:h SIP/2.0\nCSeq: 102  OPTIONS\ni: two  \n", "OPTIONS",
       true, "two", "", "", "", "", "", " ", ""},
      {"no blank in start line", "x\nGARBAGE\nCall-ID:  lead\n", "", true, " lead", "", "", "", "",
       "", " ", ""},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    SipRig rig;
    SIPMessage m(rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = c.text});
    EXPECT_EQ(m.GetMessageName(), c.messageName);
    // The name seen through the general message interface must be the same one as the SIP-specific
    // getter gives.
    EXPECT_EQ(m.GetMsgName(), c.messageName);
    EXPECT_EQ(m.isRequest, c.isRequest);
    EXPECT_EQ(m.GetCallId(), c.callId);
    EXPECT_EQ(m.GetDeviceTag(), c.fromTag);
    EXPECT_EQ(m.GetToTag(), c.toTag);
    EXPECT_EQ(m.fromHeaderUser, c.fromUser);
    EXPECT_EQ(m.toHeaderUser, c.toUser);
    EXPECT_EQ(m.GetViaHeaderIp(), c.via);
    EXPECT_EQ(m.GetCSeqNumAndMethod(), c.cseq);
    EXPECT_EQ(m.GetAnalysisCallId(), c.analysisId);
  }
}

// Messages one after the other on a thread, repeating a dialog's fields or
// not, in the program's pool and in pools of scopes that come and go: each
// field reads its own message's text, held as the copy the pool of the time
// holds, and the analysis id follows the Guid of its own message.
TEST(SipMessageHeaders, FieldsRepeatedFromMessageToMessageAreTheCurrentPoolsCopies) {
  struct Case {
    const char* callId;
    const char* fromTag;
    const char* cseq;
    const char* guid; // empty: no Cisco-Guid line
    const char* analysisId;
  };
  // The order of the rows matters. The second repeats the first in full, the next ones change some
  // fields and keep others, and the fourth has no GUID at all. The sixth has three groups, which
  // give no analysis id, and stands between two rows with a valid one, so a result kept from the
  // message before would show up here.
  static constexpr Case kCases[] = {
      {"c1", "f1", "1 INVITE", "1-2-3-4", "00000001000000020000000300000004"},
      {"c1", "f1", "1 INVITE", "1-2-3-4", "00000001000000020000000300000004"},
      {"c2", "f1", "2 BYE", "1-2-3-5", "00000001000000020000000300000005"},
      {"c2", "f2", "2 BYE", "", ""},
      {"c1", "f1", "1 INVITE", "1-2-3-4", "00000001000000020000000300000004"},
      {"c1", "f1", "1 INVITE", "1-2-3", ""},
      {"c1", "f1", "1 INVITE", "1-2-3-4", "00000001000000020000000300000004"},
  };
  // Checks one message by address as well as by value. InternText gives the one copy that the
  // current pool holds of a text, so equal addresses prove both the right text and the right pool;
  // a copy remembered from an earlier pool would have equal text but another address.
  const auto check = [](const Case& c) {
    SipRig rig;
    std::string text = std::string("x\nINVITE sip:1@h SIP/2.0\nFrom: <sip:a@h>;tag=") + c.fromTag +
                       "\nCall-ID: " + c.callId + "\nCSeq: " + c.cseq + "\n";
    if (*c.guid)
      text += std::string("Cisco-Guid: ") + c.guid + "\n";
    SIPMessage m(rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = text});
    EXPECT_EQ(m.GetCallId(), c.callId);
    EXPECT_EQ(&m.GetCallId(), &InternText(c.callId));
    EXPECT_EQ(&m.GetDeviceTag(), &InternText(c.fromTag));
    EXPECT_EQ(m.GetCSeqNumAndMethod(), c.cseq);
    EXPECT_EQ(&m.GetCSeqMethod(), &InternText(m.GetCSeqMethod()));
    EXPECT_EQ(&m.ciscoGuid.str(), &InternText(c.guid));
    // The row without a GUID and the one with three groups must give an empty id, not the one of
    // the message before.
    EXPECT_EQ(m.GetAnalysisCallId(), c.analysisId);
    EXPECT_EQ(&m.GetAnalysisCallId(), &InternText(c.analysisId));
  };
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // Rounds 1 and 2 in pools of their own; 0 and 3 in the program's.
    std::shared_ptr<InternPool> pool =
        round == 1 || round == 2 ? std::make_shared<InternPool>() : nullptr;
    // The scope sets the pool for the messages built below and ends before the pool's own pointer
    // goes, because it is declared after it. The later rounds repeat the same texts, so round 3
    // returns to the program's pool after two others have come and gone.
    const InternScope scope(pool);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.callId + std::string(" ") + c.guid);
      check(c);
    }
  }
}

// Building a message leaves the stores alone; registering it, as a reader
// keeping it does, fills them.
TEST(SipMessageHeaders, IdentifiersAreRegisteredWhenAsked) {
  SipRig rig;
  // One message carries each kind of identifier: a Call-ID, a GUID, both session ids and a Call-ID
  // inside the body. They can be read right after construction, while the three maps checked below
  // are still empty.
  SIPMessage m(rig.debugLog,
               SipWrappedText{
                   .flavours = DefaultSipFlavours(),
                   .text =
                       "x\nINVITE sip:1@h SIP/2.0\nCall-ID: c1\nCisco-Guid: 12-34-56-78\n"
                       "Session-ID: "
                       "0123456789abcdef0123456789ABCDEF;remote=fedcba9876543210fedcba9876543210\n"
                       "Content-Type: "
                       "application/x-cisco-remotecc-request+xml\n<x><callid>rc1</callid></x>\n"});
  EXPECT_EQ(m.ciscoGuid, "12-34-56-78");
  EXPECT_EQ(m.GetRemoteCcCallId(), "rc1");
  EXPECT_EQ(m.GetSessionIdLocal(), "0123456789abcdef0123456789ABCDEF");
  EXPECT_EQ(m.GetSessionIdRemote(), "fedcba9876543210fedcba9876543210");
  EXPECT_TRUE(rig.sip.sipCiscoGuidToCallId.theMap.empty());
  EXPECT_TRUE(rig.sip.sipAnalysisIdToCallId.theMap.empty());
  EXPECT_EQ(rig.sip.sipSessionData.sessionIdToSessionIdMap.Count(), 0u);

  // The result is true here and for the next message, which has a GUID but no session id; the last
  // message has no identifier to store and returns false.
  EXPECT_TRUE(m.RegisterIdentifiers(rig.sip));
  EXPECT_EQ(rig.sip.sipCiscoGuidToCallId.GetCallIdGivenCiscoGuid("12-34-56-78").Items(),
            std::vector<std::string>{"c1"});
  // The id is produced in upper-case hex and looked up here in lower case, so the map must ignore
  // case. The same holds for the session id below, whose two halves are written in the opposite
  // case.
  EXPECT_EQ(
      rig.sip.sipAnalysisIdToCallId.GetCallIdGivenAnalysisId("0000000c00000022000000380000004e")
          .Items(),
      std::vector<std::string>{"c1"});
  EXPECT_TRUE(
      rig.sip.sipSessionData.sessionIdToSessionIdMap.HasKey("0123456789ABCDEF0123456789abcdef"));
  // The universal constructor does not link the remote-call-control Call-ID.
  EXPECT_EQ(rig.sip.sipSessionData.callIdToCallIdMap.Count(), 0u);

  // Three Cisco-Guid groups: registered under the full text, no analysis id.
  SIPMessage three(
      rig.debugLog,
      SipWrappedText{.flavours = DefaultSipFlavours(),
                     .text = "x\nINVITE sip:1@h SIP/2.0\nCall-ID: c2\nCisco-Guid: 1-2-3\n"});
  // The analysis id needs four groups and the GUID map does not, so the two kinds of lookup can
  // differ for one message.
  EXPECT_EQ(three.GetAnalysisCallId(), "");
  EXPECT_TRUE(three.RegisterIdentifiers(rig.sip));
  EXPECT_EQ(rig.sip.sipCiscoGuidToCallId.GetCallIdGivenCiscoGuid("1-2-3").Count(), 1u);

  // Only the first Content-Type counts; a local-only Session-ID registers nothing.
  SIPMessage sdp(
      rig.debugLog,
      SipWrappedText{
          .flavours = DefaultSipFlavours(),
          .text = "x\nINVITE sip:1@h SIP/2.0\nContent-Type: application/sdp\n"
                  "Content-Type: application/x-cisco-remotecc-request+xml\n<callid>no</callid>\n"
                  "Session-ID: 0123456789abcdef0123456789abcdef\n"});
  // The second Content-Type would have made the body a remote-call-control one; as it is ignored,
  // the callid element is not read either.
  EXPECT_EQ(sdp.contentType, "application/sdp");
  EXPECT_EQ(sdp.GetRemoteCcCallId(), "");
  // The line has an id but no remote part, and then even the local id stays empty.
  EXPECT_EQ(sdp.GetSessionIdLocal(), "");
  EXPECT_FALSE(sdp.RegisterIdentifiers(rig.sip));
}

// The messages feed the session store of the load's state.
TEST(SipMessageHeaders, MessagesRegisterTheirSessionIds) {
  SipRig rig;
  const std::string a = "0123456789abcdef0123456789abcdef";
  const std::string b = "fedcba9876543210fedcba9876543210";
  const std::string zero(32, '0');
  // The two messages have different Call-IDs and no session pair in common; what links them is the
  // id a, local in the first and remote in the second.
  SIPMessage m1(rig.debugLog,
                SipWrappedText{.flavours = DefaultSipFlavours(),
                               .text = "x\nINVITE sip:a@b SIP/2.0\nCall-ID: leg-a\nSession-ID: " +
                                       a + ";remote=" + zero + "\n"});
  SIPMessage m2(rig.debugLog,
                SipWrappedText{.flavours = DefaultSipFlavours(),
                               .text = "x\nSIP/2.0 200 OK\nCall-ID: leg-b\nSession-ID: " + b +
                                       ";remote=" + a + "\n"});
  m1.RegisterIdentifiers(rig.sip);
  m2.RegisterIdentifiers(rig.sip);
  // Registering just collects the pairs. The groups exist after this call, so it has to come after
  // both registrations and before the lookup.
  rig.sip.sipSessionData.CorrelateSessionData();
  const SessionData* group = rig.sip.sipSessionData.FindSessionDataForCallId("leg-a");
  ASSERT_NE(group, nullptr);
  // The comparison covers the order as well: the group lists leg-b first, although leg-a was
  // registered first.
  EXPECT_EQ(group->callIds.Items(), (std::vector<std::string>{"leg-b", "leg-a"}));
}

// The first Session-ID line counts wherever it stands: before the other
// headers, among them, or after every other header is read (in the body
// too), in both name forms; a later one never replaces it.
TEST(SipMessageHeaders, FirstSessionIdLineCountsWhereverItStands) {
  const std::string a = "0123456789abcdef0123456789abcdef";
  const std::string b = "fedcba9876543210fedcba9876543210";
  const std::string all = "From: <sip:a@h1>;tag=f1\nTo: <sip:b@h2>\nVia: SIP/2.0/UDP 10.0.0.9\n"
                          "Call-ID: c1\nCSeq: 1 INVITE\nCisco-Guid: 1-2-3-4\n"
                          "Content-Type: application/sdp\n";
  const std::string first = "Session-ID: " + a + ";remote=" + b + "\n";
  const std::string second = "Session-ID: " + b + ";remote=" + a + "\n";
  const std::string noBlank = "session-id:" + b + ";remote=" + a + "\n";
  struct Case {
    // Each case is read by both constructors, and the two can give different answers.
    const char* name;
    std::string headers;
    const std::string* local; // null: none
    // Differs from the field before it in one case. A name with no blank after the colon is
    // skipped for wrapped text, which goes on to the next line and finds a; for text split
    // beforehand it counts, and the result is b.
    const std::string* localPreSplit;
  } cases[] = {
      {"before the others", first + all + second, &a, &a},
      {"among the others", "Call-ID: c1\n" + first + all + second, &a, &a},
      {"after the others", all + "s=-\nsdp: x\n" + first + second, &a, &a},
      {"after the body", all + "\nv=0\ns=-\n" + first, &a, &a},
      {"no blank after the name", all + noBlank + first, &a, &b},
      {"first without ids", all + "Session-ID: none\n" + first, nullptr, nullptr},
      {"none", all, nullptr, nullptr},
  };
  // In "first without ids" the first line holds no id, and it still ends the search: the good line
  // after it is not used, so both expected values are null.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = "INVITE sip:1@h SIP/2.0\n" + c.headers;
    SipRig rig;
    // The headers are the same in both, but the wrapped text gets a filler line in front, because
    // the search for its start line begins at the second line.
    SIPMessage wrapped(rig.debugLog,
                       SipWrappedText{.flavours = DefaultSipFlavours(), .text = "x\n" + text});
    SIPMessage split(rig.debugLog,
                     SipSplitText{.text = text, .sourceIp = "1", .epochMsec = 1, .rxTx = "RX"});
    EXPECT_EQ(wrapped.GetSessionIdLocal(), c.local ? *c.local : "");
    // Each test line pairs a with b, so the remote id is the one of the two that is not local.
    EXPECT_EQ(wrapped.GetSessionIdRemote(), c.local ? (*c.local == a ? b : a) : "");
    EXPECT_EQ(split.GetSessionIdLocal(), c.localPreSplit ? *c.localPreSplit : "");
    EXPECT_EQ(wrapped.GetCallId(), "c1");
    EXPECT_EQ(split.GetCSeqNumAndMethod(), "1 INVITE");
  }
}

TEST(SipMessageDecode, TimeLinesFollowTheGmtOffset) {
  SipRig rig;
  SIPMessage m(rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = Body()});
  // Taken before the offset is set, to show that the first time line does not move with it.
  const std::string local = std::to_string(m.GetEpochTimestamp());
  m.SetNewGmtOffset(3600);
  // The offset is in seconds and the timestamp in milliseconds, so 3600 becomes 3,600,000 to
  // subtract.
  const std::string gmt = std::to_string(m.GetEpochTimestamp() - 3'600'000);
  EXPECT_EQ(m.Decode(false), Body() + "\n\nTimestamp: " + local + "\nUTC Timestamp:" + gmt);
  // The file name line is printed on request even while no name is known, and then ends after the
  // label.
  EXPECT_EQ(m.Decode(true), m.Decode(false) + "\nSource Filename: ");
  m.SetFileName("a.txt");
  EXPECT_TRUE(m.Decode(true).ends_with("\nSource Filename: a.txt"));

  // Rule A completion adds one line end before the time lines.
  const IosTraceBufferElement rec{1, 5};
  SIPMessage ios(
      rig.debugLog,
      SipWrappedText{.flavours = DefaultSipFlavours(), .text = Body(), .iosElement = &rec});
  // Three line ends stand here between the text and the time lines where the message above had
  // two: the text's own last one makes the difference of one more in either case.
  EXPECT_EQ(ios.Decode(false).rfind(Body() + "\n\n\nTimestamp: ", 0), 0u);
}

TEST(SipMessageDecode, PickListsAndRedactedSdp) {
  SipRig rig;
  SIPMessage m(rig.debugLog,
               SipWrappedText{
                   .flavours = DefaultSipFlavours(),
                   .text =
                       "x\nINVITE sip:1@h SIP/2.0\nSession-ID: "
                       "00000000000000000000000000000000;remote=0123456789abcdef0123456789abcdef\n"
                       "****redacted from logs****\n****REDACTED FROM LOGS****\n"});
  m.AddTypeValuesToPickLists(rig.pickLists);
  // A message without From or Call-ID still adds an entry, and that entry is empty.
  EXPECT_EQ(rig.pickLists.msgFromTagList.GetList(), std::vector<std::string>{""});
  EXPECT_EQ(rig.pickLists.msgCallIdList.GetList(), std::vector<std::string>{""});
  // One id is listed for the pair: the remote one, and not the local one made of zeros.
  EXPECT_EQ(rig.pickLists.msgSessionIdList.GetList(),
            std::vector<std::string>{"0123456789abcdef0123456789abcdef"});

  // The lower-case marker is the one replaced, by a line end and the given text. The upper-case
  // marker behind it stays where it was, which is why the check looks for the new text directly in
  // front of it.
  m.ReplaceRedactedSDP("v=0");
  EXPECT_NE(m.GetMsgText().find("\r\nv=0\n****REDACTED FROM LOGS****"), std::string::npos);
}

// The digest is taken when first asked for, of the lines as the message was
// built: trimmed or not as its flavour reads them, from the start line on,
// and not moved by a later rewrite of the text.
TEST(SipMessageDigest, IsOfTheLinesAsBuiltWheneverAsked) {
  const PcapHeaderData pcap{"10.0.0.1", "10.0.0.2", 5060, 5062, "UDP", 10, 2000};
  // Gives each text with the exact string its digest must cover. In the first case the blanks and
  // CR LF ends go, the empty line adds nothing and "v=0" follows the Call-ID directly. The VCS
  // case keeps its blanks, among them the one behind "indented". The capture case leaves out the
  // heading that its flavour puts in front of the text.
  struct Case {
    const char* name;
    std::string text;
    const PcapHeaderData* pcap;
    std::string hashed; // the lines digested, joined
  } cases[] = {
      {"plain, trimmed, CR LF", "x\r\n  INVITE sip:1@h SIP/2.0 \r\n  Call-ID: a \r\n\r\nv=0\r\n",
       nullptr, "INVITE sip:1@h SIP/2.0Call-ID: av=0"},
      {"wrapper line skipped", "x\nINVITE sip:1@h SIP/2.0\n****redacted from logs****\n", nullptr,
       "INVITE sip:1@h SIP/2.0****redacted from logs****"},
      {"vcs, not trimmed",
       "x Module=\"network.sip\" Dst-ip=\"10.8.8.8\" Dst-port=\"5070\"\nSIPMSG:\n"
       "INVITE sip:1@10.0.0.2 SIP/2.0\n Call-ID: indented \n****redacted from logs****",
       nullptr, "INVITE sip:1@10.0.0.2 SIP/2.0 Call-ID: indented ****redacted from logs****"},
      {"capture, text set by the flavour", Body() + "****redacted from logs****\n", &pcap,
       [] {
         // The expected string is built from the body lines alone, so a heading that got into the
         // digest would make this case fail.
         std::string joined;
         for (const std::string& l : kBody)
           joined.append(l);
         return joined + "****redacted from logs****";
       }()},
      {"phone log, text rebuilt from its lines",
       "Dec  1 08:00:00.009462 (1234) voice- =====> Send (TLS) [10.10.1.20]:5061 SIP MSG::  "
       "INVITE sip:2001@h SIP/2.0^M\n  Call-ID: a ^M\n^M\nv=0^M\n::End-Of-Sip-Message::",
       nullptr, "INVITE sip:2001@h SIP/2.0Call-ID: a v=0::End-Of-Sip-Message::"},
      {"one line", "INVITE", nullptr, "INVITE"},
      {"empty", "", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SipRig rig;
    // Makes a new message on each call, because each check below rewrites the one it is given. The
    // capture text is passed as a separate string, so the case itself stays unchanged for the next
    // message.
    auto make = [&] {
      return c.pcap ? std::make_unique<SIPMessage>(rig.debugLog,
                                                   SipWrappedText{.flavours = DefaultSipFlavours(),
                                                                  .text = std::string(c.text),
                                                                  .pcapHeader = c.pcap})
                    : std::make_unique<SIPMessage>(
                          rig.debugLog,
                          SipWrappedText{.flavours = DefaultSipFlavours(), .text = c.text});
    };
    const std::string want = Md5(c.hashed);
    auto asked = make();
    // This message is asked first and rewritten afterwards, so the value has to survive the
    // rewrite.
    EXPECT_EQ(asked->GetMsgHash(), want);
    asked->ReplaceRedactedSDP("v=1");
    EXPECT_EQ(asked->GetMsgHash(), want);

    // This one is rewritten twice before the first request. The digest must still be that of the
    // built lines, so a rewrite cannot simply drop the text they refer to.
    auto rewritten = make();
    rewritten->ReplaceRedactedSDP("v=1");
    rewritten->SetMsgText("other text");
    EXPECT_EQ(rewritten->GetMsgHash(), want);

    // Made in the load's arena, its text moved there: the same text and
    // digest, and a rewrite after the move as on the heap.
    auto placed =
        c.pcap
            ? rig.state.New<SIPMessage>(rig.debugLog,
                                        SipWrappedText{.flavours = DefaultSipFlavours(),
                                                       .text = std::string(c.text),
                                                       .pcapHeader = c.pcap})
            : rig.state.New<SIPMessage>(
                  rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = c.text});
    // An untouched message on the heap gives the text to compare with; both then get the same
    // replacement.
    auto heap = make();
    EXPECT_EQ(placed->GetMsgText(), heap->GetMsgText());
    placed->ReplaceRedactedSDP("v=1");
    heap->ReplaceRedactedSDP("v=1");
    EXPECT_EQ(placed->GetMsgText(), heap->GetMsgText());
    // This is the first request to the message in the arena, made after its text was moved and
    // then rewritten.
    EXPECT_EQ(placed->GetMsgHash(), want);
  }
}

// The digest covers the lines from the start line on whatever their
// number and length: texts of a few bytes up to thousands, short lines and
// empty ones.
TEST(SipMessageDigest, CoversEveryLineOfShortAndLongTexts) {
  // The lengths stand close around 16 and end just below 32, where code that works in sixteen-byte
  // steps changes from one path to another. Length 0 gives empty lines, which add nothing, so the
  // digest is that of the start line alone.
  for (const size_t length : {0, 1, 2, 7, 15, 16, 17, 31}) {
    // From one line up to 5000, which at 31 characters a line comes to 155,000 characters besides
    // the line ends.
    for (const size_t count : {1, 2, 3, 300, 600, 5000}) {
      SCOPED_TRACE(std::to_string(count) + " lines of " + std::to_string(length));
      std::string text = "x\nINVITE sip:1@h SIP/2.0";
      std::string hashed = "INVITE sip:1@h SIP/2.0";
      for (size_t i = 0; i < count; ++i) {
        // The letter changes from line to line, so a line that is left out, doubled or moved
        // changes the digest.
        const std::string line(length, static_cast<char>('a' + i % 26));
        text += "\n" + line;
        hashed += line;
      }
      SipRig rig;
      SIPMessage m(rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = text});
      EXPECT_EQ(m.GetMsgHash(), Md5(hashed));
    }
  }
}

// A flavour that splits the text and then joins lines, drops the last or
// cuts one in two: the lines hashed are the lines as the flavour left them,
// line ends inside a line included, though they still run over the text one
// line end apart.
TEST(SipMessageDigest, IsOfTheLinesAFlavourLeftAfterSplitting) {
  using Apply = void (*)(SIPMessage&, SipFlavourInput&);
  // Lines 2 and 3 made one, the line end between them inside it.
  static constexpr Apply join = [](SIPMessage&, SipFlavourInput& s) {
    s.Split();
    s.lines[2] = std::string_view(s.lines[2].data(),
                                  s.lines[3].data() + s.lines[3].size() - s.lines[2].data());
    s.lines.erase(s.lines.begin() + 3);
    // The count is a separate field and has to follow the vector, here from five down to four.
    s.lineCount = s.lines.size();
  };
  // As join, with the last line cut in two to keep the count of the split.
  static constexpr Apply joinAndCut = [](SIPMessage& m, SipFlavourInput& s) {
    // Starts from the joined lines, then cuts "v=0" into "v=" and "0". That brings the count back
    // to five, so a check on the count alone could not tell these lines from a plain split. The
    // digest is the same as for the joined case, as nothing is put between lines.
    join(m, s);
    const std::string_view all = s.text;
    const size_t last = all.rfind('\n') + 1;
    s.lines.back() = all.substr(last, 2);
    s.lines.push_back(all.substr(last + 2));
    s.lineCount = s.lines.size();
  };
  static constexpr Apply dropLast = [](SIPMessage&, SipFlavourInput& s) {
    s.Split();
    // The vector still holds the last line and just the count is lowered, so the digest must go by
    // the count.
    --s.lineCount;
  };
  static constexpr Apply asSplit = [](SIPMessage&, SipFlavourInput& s) { s.Split(); };
  static constexpr Apply trimmedNothing = [](SIPMessage&, SipFlavourInput& s) { s.SplitTrimmed(); };
  const std::string text = "x\nINVITE sip:1@h SIP/2.0\nCall-ID: a\nCSeq: 1 INVITE\nv=0";
  struct Case {
    const char* name;
    Apply apply;
    std::string hashed;
  } cases[] = {
      {"joined", join, "INVITE sip:1@h SIP/2.0Call-ID: a\nCSeq: 1 INVITEv=0"},
      {"joined and cut", joinAndCut, "INVITE sip:1@h SIP/2.0Call-ID: a\nCSeq: 1 INVITEv=0"},
      {"last dropped", dropLast, "INVITE sip:1@h SIP/2.0Call-ID: aCSeq: 1 INVITE"},
      {"as split", asSplit, "INVITE sip:1@h SIP/2.0Call-ID: aCSeq: 1 INVITEv=0"},
      {"trimmed nothing", trimmedNothing, "INVITE sip:1@h SIP/2.0Call-ID: aCSeq: 1 INVITEv=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A table with one row whose test accepts any text, so the function of the case is sure to be
    // the one that reads it.
    const SipTraceFlavour rows[] = {
        {"test", [](std::string_view, const SipFlavourInput&) { return true; }, c.apply}};
    const SipFlavourTable flavours(rows);
    SipRig rig;
    SIPMessage m(rig.debugLog, SipWrappedText{.flavours = flavours, .text = text});
    // In the two joined cases the line end between Call-ID and CSeq is part of a line and is
    // hashed, while the ends between lines are not.
    EXPECT_EQ(m.GetMsgHash(), Md5(c.hashed));
  }
}

TEST(SipMessagePreSplit, DirectionAddressesAndHeaders) {
  // The headers are chosen to mislead. The indented Refer-To must not pass for To, and "i:abc" has
  // no blank after the colon, so the Call-ID is "real" from the next line. Session-ID, Cisco-Guid
  // and Content-Type have no blank either, and for text that is split beforehand they do count.
  const std::string request =
      "INVITE sip:1@10.2.2.2 SIP/2.0\r\n  Refer-To: <sip:x@10.9.9.9>\r\nTo: <sip:b@10.2.2.2>\r\n"
      "Via: SIP/2.0/UDP 10.1.1.1:5060\r\ni:abc\r\ni: real\r\nSession-ID:"
      "0123456789abcdef0123456789abcdef;remote=fedcba9876543210fedcba9876543210\r\n"
      "Cisco-Guid:1-2-3-4\r\nContent-Type:application/x-cisco-remotecc-request+xml\r\n"
      "<callid>other</callid>\r\n";
  // The direction is read in any case from RX or TX and decides which of the two addresses is the
  // far end.
  struct Case {
    const char* rxTx;
    const char* src;
    const char* dst;
    const char* direction;
    const char* ip;
    const char* node;
  } cases[] = {
      {"TX", "10.0.0.1", "10.0.0.2", "Out", "10.0.0.2", "10.0.0.1"},
      {"rx", "10.0.0.1", "10.0.0.2", "In", "10.0.0.1", "10.0.0.2"},
      {"rx", "10.0.0.1", "", "In", "10.0.0.1", "10.2.2.2"}, // request: the To host
      {"xx", "10.0.0.1", "10.0.0.2", "", "", ""},
  };
  // An unknown direction leaves both addresses empty, although they were given.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rxTx) + c.dst);
    SipRig rig;
    SIPMessage m(rig.debugLog, SipSplitText{.text = request,
                                            .sourceIp = c.src,
                                            .destinationIp = c.dst,
                                            .epochMsec = 1000,
                                            .rxTx = c.rxTx});
    EXPECT_EQ(m.direction, c.direction);
    EXPECT_EQ(m.GetIPAddress(), c.ip);
    EXPECT_EQ(m.GetNodeId(), c.node);
    EXPECT_EQ(m.GetMessageName(), "INVITE");
    EXPECT_EQ(m.toHeaderUser, "b");
    EXPECT_EQ(m.GetCallId(), "real");
    EXPECT_EQ(m.GetAnalysisCallId(), "00000001000000020000000300000004");
    EXPECT_EQ(m.GetSessionIdRemote(), "fedcba9876543210fedcba9876543210");
    EXPECT_EQ(m.GetRemoteCcCallId(), "other");
    // The time is passed in as a fixed point, so no offset is applied and the local and the GMT
    // value are the same.
    EXPECT_FALSE(m.usingGlobalGmtOffset);
    EXPECT_EQ(m.GetEpochTimestamp(), kMsec1904To1970 + 1000);
    EXPECT_EQ(m.GetEpochTimestampGMT(), kMsec1904To1970 + 1000);
    // Building the message must not have stored the link yet. The key is in upper case although
    // the Call-ID reads "real", so this map is asked for the upper-case form.
    EXPECT_EQ(rig.sip.sipSessionData.callIdToCallIdMap.Find("REAL"), nullptr);
    m.RegisterIdentifiers(rig.sip);
    const CallIdToCallIdNode* link = rig.sip.sipSessionData.callIdToCallIdMap.Find("REAL");
    ASSERT_NE(link, nullptr);
    // Unlike the constructor for wrapped text, this one makes registering link the message's
    // Call-ID to the one in the remote-call-control body.
    EXPECT_EQ(link->relatedCallIds.Items(), std::vector<std::string>{"other"});
  }
  SipRig rig;
  // With no destination given, a response takes its node id from the Via host; the request above
  // took the To host instead.
  SIPMessage response(
      rig.debugLog,
      SipSplitText{.text = "SIP/2.0 200 OK\nVia: SIP/2.0/TCP 10.3.3.3:5060\nTo: <sip:b@10.2.2.2>",
                   .sourceIp = "10.0.0.1",
                   .rxTx = "RX"});
  EXPECT_FALSE(response.isRequest);
  EXPECT_EQ(response.GetNodeId(), "10.3.3.3");
  EXPECT_EQ(response.GetMsgHash(),
            Md5("SIP/2.0 200 OKVia: SIP/2.0/TCP 10.3.3.3:5060To: <sip:b@10.2.2.2>"));
}

// A message from a text already cut out of its log: the digest is of its
// lines, each trimmed, with nothing between them, whatever its line ends and
// blanks, in the arena as on the heap.
TEST(SipMessagePreSplit, DigestIsOfTheTrimmedLines) {
  // A lone carriage return ends a line just as a line feed does, and a doubled one before a line
  // feed adds no character to the digest. The empty and one-line texts show that the digest does
  // not need a full message.
  struct Case {
    const char* name;
    std::string_view text;
    std::string_view hashed;
  } cases[] = {
      {"plain", "INVITE sip:a@h SIP/2.0\nCall-ID: x\n\nv=0", "INVITE sip:a@h SIP/2.0Call-ID: xv=0"},
      {"CR LF, lone and doubled CR", "SIP/2.0 200 OK\r\nCall-ID: x\rTo: t\r\r\nv=0\r\n",
       "SIP/2.0 200 OKCall-ID: xTo: tv=0"},
      {"blanks at either end", "  BYE sip:a@h SIP/2.0 \n\tCall-ID: x\t\n \n",
       "BYE sip:a@h SIP/2.0Call-ID: x"},
      {"blanks on the last line only", "ACK sip:a@h SIP/2.0\nCall-ID: x  ",
       "ACK sip:a@h SIP/2.0Call-ID: x"},
      {"one line", "OPTIONS", "OPTIONS"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SipRig rig;
    // Both messages below are built from this one value, the first on the heap and the second in
    // the load's arena.
    const SipSplitText split{.text = c.text, .sourceIp = "1", .epochMsec = 1, .rxTx = "RX"};
    SIPMessage heap(rig.debugLog, split);
    EXPECT_EQ(heap.GetMsgHash(), Md5(c.hashed));
    const auto placed = rig.state.New<SIPMessage>(rig.debugLog, split);
    // The rewrite comes before the first request for the digest, so the lines as built must still
    // be available to the message in the arena.
    placed->ReplaceRedactedSDP("v=1");
    EXPECT_EQ(placed->GetMsgHash(), Md5(c.hashed));
  }
}

TEST(SipTextUtilities, HeaderAddressesAndUserParts) {
  // Without "@" the part behind "sip:" is the host and there is no user. The comma inside the
  // quoted name must not end the search early. A sips address yields its host but no user, and a
  // Via line has its host after the transport name and not after "sip:".
  struct Case {
    const char* line;
    const char* host;
    const char* user;
  } cases[] = {
      {"INVITE sip:1000@10.1.1.1:5060 SIP/2.0", "10.1.1.1", "1000"},
      {"From: \"Smith, John\" <sip:2000@10.2.2.2>;tag=1", "10.2.2.2", "2000"},
      {"Via: SIP/2.0/UDP 10.3.3.3:5060;branch=x", "10.3.3.3", ""},
      {"Via: SIP/2.0/TLS 10.4.4.4:5061;branch=x", "10.4.4.4", ""},
      {"From: <sips:u@10.5.5.5:5061>;tag=1", "10.5.5.5", ""},
      {"To: <SIP:Bob@host.example>", "host.example", "Bob"},
      {"To: <sip:host.only>", "host.only", ""},
      {"To: <tel:+1234> x", "", ""}, // nothing to anchor on: no address
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SIPMessage::ExtractHeaderIpAddress(c.line), c.host);
    EXPECT_EQ(SIPMessage::ExtractUriUserPart(c.line), c.user);
  }
}

// The From and To lines' user parts, hosts and tags are read by hand: on
// random lines (URI parts of every length about the sixteen-byte steps, odd
// case, stray stops, colons and "=", high bytes) they agree with the URI
// pattern and with a plain search for "tag=".
TEST(SipTextUtilities, UriPartsAndTagsAgreeWithThePatterns) {
  // The first group is the user when the second holds "@" and the host when it is empty; the third
  // is the host in the case with "@".
  static const Regex uriPattern(R"(<?sip:([^@<> :;]*)(@?)([^@<> :;]*)>?)");
  // Whole prefixes, pieces of them and near misses, so that joining them at random also makes
  // names that begin in one part and end in another.
  static const char* const kParts[] = {"<sip:",
                                       "sip:",
                                       "SIP:",
                                       "sIp:",
                                       "sips:",
                                       "sip",
                                       ":",
                                       "@",
                                       "<",
                                       ">",
                                       " ",
                                       ";",
                                       "tag=",
                                       "TAG=",
                                       "Tag",
                                       "ta",
                                       "g=",
                                       "=",
                                       "\"",
                                       "a",
                                       "4085581528",
                                       "10.30.1.29",
                                       "host.example",
                                       "\x80",
                                       "\xff",
                                       "\xe9t\xe9",
                                       "x=1",
                                       "-",
                                       "<sip:4085581528@",
                                       "sip:bob@",
                                       ";tag=f2051"};
  SmallRandom next{7u};
  // The plain form of the tag rule: skip the four characters of "tag=" and stop at the first of
  // the ending characters. When none follows, the search gives the largest possible value and the
  // minimum falls back to the rest of the line.
  const auto tagValue = [](std::string_view line, size_t p) {
    if (p == std::string_view::npos)
      return std::string_view();
    const std::string_view rest = line.substr(p + 4);
    return rest.substr(0, std::min(rest.size(), rest.find_first_of(";> \t")));
  };
  // Counts of lines that gave a result. Without them the test could pass although the random lines
  // held no user and no tag.
  int users = 0, tags = 0;
  for (int n = 0; n < 3000; ++n) {
    std::string rest;
    // Joins between 0 and 13 parts, so the empty line is tried as well.
    for (int i = 0, count = static_cast<int>(next() % 14); i < count; ++i)
      rest.append(kParts[next() % std::size(kParts)]);
    SCOPED_TRACE(rest);
    std::string_view user, host;
    bool found = false;
    if (Match m; uriPattern.Search(rest, m)) {
      found = true;
      const bool at = !m.Group(2).empty();
      user = at ? m.Group(1) : std::string_view();
      host = at ? m.Group(3) : m.Group(1);
    }
    users += !user.empty();
    EXPECT_EQ(SIPMessage::ExtractUriUserPart(rest), user);
    // The address is compared where the pattern finds a host; what the function returns for other
    // lines is not checked here.
    if (found && !host.empty() && rest.find(',') == std::string::npos) {
      EXPECT_EQ(SIPMessage::ExtractHeaderIpAddress(rest), host);
    }

    SipRig rig;
    const std::string from = "From: " + rest, to = "To: " + rest;
    SIPMessage m(rig.debugLog,
                 SipWrappedText{.flavours = DefaultSipFlavours(),
                                .text = "x\nSIP/2.0 200 OK\n" + from + "\n" + to + "\n"});
    EXPECT_EQ(m.fromHeaderUser, user);
    EXPECT_EQ(m.toHeaderUser, user);
    // The From tag is searched in exact case and the To tag in any case, so a line with just
    // "TAG=" gives a tag for one header and none for the other.
    EXPECT_EQ(m.GetDeviceTag(), tagValue(from, from.find("tag=")));
    EXPECT_EQ(m.GetToTag(), tagValue(to, FindNoCase(to, "tag=")));
    tags += !m.GetToTag().empty();
  }
  // The lines reach every branch: users and tags found and not.
  EXPECT_GT(users, 300);
  EXPECT_GT(tags, 300);
  // The upper bound makes sure that at least 300 of the 3000 lines had no tag to find.
  EXPECT_LT(tags, 2700);
}

// "CSeq:" (any case) and "Cisco-Guid: " are found anywhere in a line, by
// the colons: on random lines (the names at every place about the
// sixteen-byte steps, near names, stray colons, high bytes) the message reads
// the line a plain search finds first.
TEST(SipMessageHeaders, CSeqAndCiscoGuidAgreeWithAPlainSearch) {
  // The list has whole names, their endings and bare colons. The endings matter because the names
  // are found by their colons: "q:" or "d: " alone must be turned down after a closer look.
  static const char* const kParts[] = {"CSeq:",       "cseq:",
                                       "CSEQ: ",      "Cseq",
                                       "seq:",        "q:",
                                       "Q:",          "CSeq: 12 BYE",
                                       "cseq: 7 ACK", "Cisco-Guid: ",
                                       "Cisco-Guid:", "cisco-guid: ",
                                       "Guid: ",      "d:",
                                       "d: ",         ":",
                                       " ",           "7",
                                       "BYE",         "\x80",
                                       "\xff",        "ab",
                                       "\t"};
  SmallRandom next{11u};
  int cseqs = 0, guids = 0;
  for (int n = 0; n < 2000; ++n) {
    std::vector<std::string> lines;
    for (int l = 0, count = 1 + static_cast<int>(next() % 4); l < count; ++l) {
      // The X and the Z keep blanks away from both ends, so trimming cannot change the line. The 0
      // to 19 letters between them and the parts move the names to different offsets.
      std::string line = "X" + std::string(next() % 20, 'p');
      for (int i = 0, parts = static_cast<int>(next() % 6); i < parts; ++i)
        line.append(kParts[next() % std::size(kParts)]);
      lines.push_back(line + "Z");
    }
    std::string text = "x\nINVITE sip:a@b SIP/2.0\n";
    // A single blank is what the message gives when no CSeq can be used, so the expectation starts
    // from it.
    std::string cseq = " ", guid;
    bool cseqSeen = false, guidSeen = false;
    for (const std::string& line : lines) {
      text += line + "\n";
      if (!cseqSeen && FindNoCase(line, "cseq:") != std::string::npos) {
        // The first line with the name settles the matter even if its value turns out unusable;
        // later lines are not looked at.
        cseqSeen = true;
        const std::string_view value = Trim(Field(line, ':', 1));
        const size_t blank = value.find(' ');
        // The value must have exactly one blank: "12 BYE" is accepted, while "12" or "12  BYE"
        // leaves the expectation at a single blank.
        if (blank != std::string_view::npos && value.find(' ', blank + 1) == std::string_view::npos)
          cseq = std::string(value.substr(0, blank)) + " " + std::string(value.substr(blank + 1));
      }
      // This name is searched in exact case and with the blank behind its colon, so "cisco-guid: "
      // and "Cisco-Guid:" followed by another character do not count.
      if (!guidSeen && line.find("Cisco-Guid: ") != std::string::npos) {
        guidSeen = true;
        guid = line.substr(12);
      }
    }
    SCOPED_TRACE(text);
    SipRig rig;
    SIPMessage m(rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = text});
    EXPECT_EQ(m.GetCSeqNumAndMethod(), cseq);
    EXPECT_EQ(m.ciscoGuid, guid);
    cseqs += cseq != " ";
    guids += !guid.empty();
  }
  // Both lower bounds guard against a run in which neither name ever occurred with a value.
  EXPECT_GT(cseqs, 100);
  EXPECT_GT(guids, 100);
}

// Header names in any case, cut short, with and without the blank after the
// colon, before values of every length and high bytes, in texts split here
// and split before: the header each field comes from is the first line that
// StartsWithNoCase finds opening with one of its names.
TEST(SipMessageHeaders, HeaderNamesAgreeWithAPlainPrefixTest) {
  // Besides the names and short forms there are some that are one letter too short or too long.
  // The last one is written as two literals because the letter a is also a hex digit and would be
  // read as part of the escape before it.
  static const char* const kNames[] = {"Call-ID",
                                       "call-id",
                                       "CALL-ID",
                                       "Call-I",
                                       "Call-IDs",
                                       "i",
                                       "I",
                                       "From",
                                       "FROM",
                                       "f",
                                       "F",
                                       "To",
                                       "tO",
                                       "t",
                                       "Via",
                                       "VIA",
                                       "v",
                                       "Vi",
                                       "Content-Type",
                                       "content-type",
                                       "Content-Typ",
                                       "\xc3"
                                       "all-ID"};
  // A blank before the colon or no colon at all must stop the name from matching, while a tab or a
  // high byte after it counts as part of the value.
  static const char* const kSeparators[] = {":", ": ", ":  ", "", " :", ":\t", ":\xff"};
  static const char* const kValues[] = {"", "x", "<sip:u@h>;tag=", "SIP/2.0/UDP 10.0.0.", "\x80"};
  // The value after the first "tag=" (in any case when asked), as far as
  // ";", ">" or a blank.
  const auto tagValue = [](std::string_view line, bool anyCase) {
    const size_t p = anyCase ? FindNoCase(line, "tag=") : line.find("tag=");
    if (p == std::string_view::npos)
      return std::string_view();
    const std::string_view rest = line.substr(p + 4);
    return rest.substr(0, std::min(rest.size(), rest.find_first_of(";> \t")));
  };
  // The counts below show that the random lines did contain the two headers they are kept for.
  SmallRandom next{23u};
  int callIds = 0, types = 0;
  for (int n = 0; n < 3000; ++n) {
    // Odd rounds use the constructor for text split beforehand and even rounds the one for wrapped
    // text, whose rules for short names differ.
    const bool preSplit = n % 2 == 1;
    std::vector<std::string> lines;
    // Each line ends in its own number, so two lines with the same header still have different
    // values and picking the wrong one is noticed.
    for (int l = 0, count = 1 + static_cast<int>(next() % 5); l < count; ++l)
      lines.push_back(std::string(kNames[next() % std::size(kNames)]) +
                      kSeparators[next() % std::size(kSeparators)] +
                      kValues[next() % std::size(kValues)] + std::to_string(l));
    // The fields as a plain test of each trimmed line's start gives them.
    std::string callId, fromLine, toLine, viaLine, contentType;
    bool callIdSeen = false, fromSeen = false, toSeen = false, viaSeen = false, typeSeen = false;
    for (const std::string& text : lines) {
      const std::string_view line = Trim(text);
      // A prefix test that ignores case and is applied to the trimmed line, as the expectation is
      // about where a line opens and not about what it contains.
      const auto starts = [&](std::string_view name) { return StartsWithNoCase(line, name); };
      // "i:" without a blank is a Call-ID in wrapped text but not in text split beforehand. The
      // other short names follow the same rule below.
      if (!callIdSeen && (starts("Call-ID:") || starts("i: ") || (!preSplit && starts("i:")))) {
        callIdSeen = true;
        // The longer prefix is tried first, so that one blank after the colon is removed and
        // further ones stay. "Call-ID:  x0" is cut at 9 and gives " x0", and "i:x0" is cut at 2.
        const size_t from = starts("Call-ID: ")  ? 9
                            : starts("Call-ID:") ? 8
                            : starts("i: ")      ? 3
                                                 : 2;
        callId = line.substr(from);
      }
      if (!fromSeen && (starts("From:") || starts(preSplit ? "f: " : "f:"))) {
        fromSeen = true;
        fromLine = line;
      }
      if (!toSeen && (starts("To:") || starts(preSplit ? "t: " : "t:"))) {
        toSeen = true;
        toLine = line;
      }
      if (!viaSeen && (starts("Via:") || starts(preSplit ? "v: " : "v:"))) {
        viaSeen = true;
        viaLine = line;
      }
      // Here the blank is required for wrapped text and optional for text split beforehand. The
      // cut is at 14 with the blank and at 13 without it.
      if (!typeSeen && (starts("Content-Type: ") || (preSplit && starts("Content-Type:")))) {
        typeSeen = true;
        contentType = line.substr(starts("Content-Type: ") ? 14 : 13);
      }
    }
    std::string text = "INVITE sip:a@b SIP/2.0";
    for (const std::string& line : lines)
      text += "\n" + line;
    SCOPED_TRACE(text);
    SipRig rig;
    // Addresses, time and direction are left at their defaults, since just the header fields are
    // compared.
    const auto m = preSplit ? std::make_unique<SIPMessage>(rig.debugLog, SipSplitText{.text = text})
                            : std::make_unique<SIPMessage>(
                                  rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(),
                                                               .text = "x\n" + text});
    EXPECT_EQ(m->GetCallId(), callId);
    EXPECT_EQ(m->GetDeviceTag(), tagValue(fromLine, false));
    EXPECT_EQ(m->GetToTag(), tagValue(toLine, true));
    // No Via line means an empty address; otherwise the public helper, tested on its own above,
    // says what the line should give.
    EXPECT_EQ(m->GetViaHeaderIp(), viaSeen ? SIPMessage::ExtractHeaderIpAddress(viaLine) : "");
    EXPECT_EQ(m->contentType, contentType);
    callIds += callIdSeen;
    types += typeSeen;
  }
  EXPECT_GT(callIds, 300);
  EXPECT_GT(types, 100);
}

// The analysis id is each of the Guid's four numbers read as LeadingNumber
// reads them and printed in upper-case hex of eight digits at least.
TEST(SipMessageHeaders, AnalysisIdAgreesWithLeadingNumberAndPrintf) {
  // The values lie on both sides of limits: eight against nine hex digits, the signed and unsigned
  // 32- and 64-bit maxima, and numbers too long for either. Others mix in signs, blanks, tabs,
  // letters and high bytes, or lines of digits in blocks of eight and more. In "1-2-3-4@a-b" the
  // fourth dash stands behind the "@" and must not spoil the count of groups.
  static const char* const kGuids[] = {
      "1-2-3-4",
      "0-0-0-0",
      "9-10-15-16",
      "4294967295-4294967296-2882400171-3735928559",
      "2147483647-2147483648-123456789012345678-1234567890123456789",
      "9223372036854775807-9223372036854775808-99999999999999999999-18446744073709551615",
      " 12-  34-\t56-+78",
      "-1-+-+5-x",
      "12ab-0034x-56 7-8.9@host",
      "---",
      "1-2-3-4@a-b",
      "\x80\x39-\xff-1\x80-2",
      "0000000000000000000000000001-2-3-4",
      "abc-def-123-456",
      "12345678/1-1234567:90-12345;789-1234567?90",
      "\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9-99999999-999999999999999999-00000000",
      "1234567812345678-123456781234567812-0000000012345678-87654321",
  };
  // Works out the id the plain way. The part from "@" on goes first, because a host may contain
  // dashes; after that exactly three dashes must be left, or there is no id.
  const auto expected = [](std::string_view guid) {
    guid = guid.substr(0, guid.find('@'));
    if (std::count(guid.begin(), guid.end(), '-') != 3)
      return std::string();
    std::string out;
    for (int k = 0; k < 4; ++k) {
      const size_t dash = guid.find('-');
      // A 64-bit value takes at most 16 hex digits, so the buffer has room for them and the
      // closing zero.
      char hex[24];
      // The width 8 is a minimum: 12 is printed as 0000000C, while 68719476735 is printed with all
      // its nine digits.
      std::snprintf(hex, sizeof hex, "%08llX",
                    static_cast<unsigned long long>(LeadingNumber(guid.substr(0, dash))));
      out += hex;
      // After the last group there is no dash left, and the rest becomes empty instead of starting
      // at a position past the end.
      guid = dash == std::string_view::npos ? std::string_view() : guid.substr(dash + 1);
    }
    return out;
  };
  for (const char* guid : kGuids) {
    SCOPED_TRACE(guid);
    SipRig rig;
    const std::string text =
        std::string("x\nINVITE sip:1@h SIP/2.0\nCall-ID: g\nCisco-Guid: ") + guid + "\n";
    SIPMessage m(rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = text});
    EXPECT_EQ(m.GetAnalysisCallId(), expected(guid));
  }
  // Every value of a few bit patterns, through the same path.
  for (uint64_t v : {0x0ull, 0x9ull, 0xAull, 0xFull, 0x10ull, 0x9A9A9A9Aull, 0xA9A9A9A9ull,
                     0xFFFFFFFFull, 0x100000000ull, 0xFEDCBA9876543210ull}) {
    // Values above the signed maximum are replaced by it before they are written in decimal, so
    // the last pattern is tried as 9223372036854775807.
    const std::string number = std::to_string(v > INT64_MAX ? INT64_MAX : v);
    // The same number stands in all four groups, so an error that hits just one position of the id
    // is seen for each value.
    const std::string guid = number + "-" + number + "-" + number + "-" + number;
    SCOPED_TRACE(guid);
    SipRig rig;
    const std::string text = "x\nINVITE sip:1@h SIP/2.0\nCall-ID: g\nCisco-Guid: " + guid + "\n";
    SIPMessage m(rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(), .text = text});
    EXPECT_EQ(m.GetAnalysisCallId(), expected(guid));
  }
}

TEST(SipTextUtilities, CleaningAndPadding) {
  // Pairs of carriage returns are replaced from left to right in one pass, and the result is not
  // searched again. Three become two, since the last has no partner, and four become two as well.
  EXPECT_EQ(SIPMessage::StripLf("a\r\r\nb\r\r\n"), "a\r\nb\r\n");
  EXPECT_EQ(SIPMessage::StripLf("\r\r\r"), "\r\r");
  EXPECT_EQ(SIPMessage::StripLf("\r\r\r\r"), "\r\r");
  EXPECT_EQ(SIPMessage::StripLf("plain\n"), "plain\n");
  EXPECT_EQ(SIPMessage::StrPadZero("1A2B", 8), "00001A2B");
  // Padding never shortens: nine characters stay nine when eight are asked for.
  EXPECT_EQ(SIPMessage::StrPadZero("123456789", 8), "123456789");
  EXPECT_EQ(SIPMessage::StrPadZero("", 3), "000");
  const std::vector<std::string_view> in = {" a ", "  ", "b"};
  // An entry that is nothing but blanks becomes empty and keeps its place, so positions in the
  // result match those in the input.
  EXPECT_EQ(SIPMessage::ArrayTrim(in), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_TRUE(SIPMessage::ArrayTrim({}).empty());

  // Doubled carriage returns collapse before line ends are normalised.
  SipRig rig;
  SIPMessage m(rig.debugLog,
               SipWrappedText{.flavours = DefaultSipFlavours(),
                              .text = "x\r\r\nINVITE sip:a@b SIP/2.0\r\r\nCall-ID: z\r"});
  // Without the collapse, the doubled carriage return would leave an extra line end in each place.
  // The single one at the end of the text counts as a line end too.
  EXPECT_EQ(m.GetMsgText(), "x\nINVITE sip:a@b SIP/2.0\nCall-ID: z\n");
  EXPECT_EQ(m.GetCallId(), "z");
}

TEST(SipMessageFlavours, NearMatchingCuspLineDefeatsThePlainPattern) {
  // The pattern has eight open-ended parts that can each give way to the next, so the number of
  // divisions to try grows steeply with the length of the line.
  static const Regex entry(
      R"((Request|Response) (received|sent) at.*(\d\d) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) (\d\d\d\d) (\d\d):(\d\d):(\d\d),(\d\d\d).*(on|to the Remote IP) (.*\..*\..*\..*) on port (.*) from the (Local|Remote) IP (.*\..*\..*\..*) on port (.*))");
  std::string line = "Request received at 02 Jan 2024 10:00:00,123 on ";
  for (int i = 0; i < 400; ++i)
    line.append("1.2.3.4 on port 5 ");
  line.append("from the Local IP x on port 5");
  // The object is static and its counter runs on, so the test looks for a rise and not for a fixed
  // value.
  const uint64_t before = entry.LimitHits();
  // False here does not mean that the whole line was searched: the rise in the counter shows that
  // the search was given up at its limit. The message constructor avoids this by testing the line
  // with a linear check first.
  EXPECT_FALSE(entry.Search(line));
  EXPECT_GT(entry.LimitHits(), before);
}

// The linear check in front of the CUSP entry pattern must accept exactly the
// lines the pattern matches: random lines built from the pattern's parts.
TEST(SipMessageFlavours, CuspEntryCheckAgreesWithThePattern) {
  // Serves as the reference for the check. Groups 11 and 14 are the two addresses, group 10 the
  // words in front of the first and group 13 tells Local from Remote.
  static const Regex entry(
      R"((Request|Response) (received|sent) at.*(\d\d) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) (\d\d\d\d) (\d\d):(\d\d):(\d\d),(\d\d\d).*(on|to the Remote IP) (.*\..*\..*\..*) on port (.*) from the (Local|Remote) IP (.*\..*\..*\..*) on port (.*))");
  // The entry's parts in order, each sometimes dropped, with noise between.
  static const char* const kSkeleton[] = {"02 Jan 2024 10:00:00,123 ",
                                          "on ",
                                          "@ADDR",
                                          " on port ",
                                          "5060",
                                          " from the ",
                                          "Local IP ",
                                          "@ADDR",
                                          " on port ",
                                          "5070"};
  // Pieces that look like parts of the entry, so a line can have a second "on port" or a second
  // "from the" and the check must choose the same one as the pattern.
  static const char* const kNoise[] = {
      "on ", "to the Remote IP ", ".", " on port ", " from the Remote IP ", "x", "sent at ", "12"};
  // The pattern asks for three dots and does not care about digits: "a.b.c.d.e" and "1..2." have
  // enough of them, "1.2.3" and "x" do not.
  static const char* const kAddresses[] = {"10.0.0.1", "1.2.3", "a.b.c.d.e", "1..2.", "x"};
  SmallRandom next{12345u};
  int matched = 0;
  for (int n = 0; n < 3000; ++n) {
    std::string line = "Request received at ";
    for (const char* part : kSkeleton) {
      // Noise comes before a part in about 30 of 100 cases and is kept even if the part itself is
      // then dropped, which happens in about 8 of 100.
      if (next() % 100 < 30)
        line.append(kNoise[next() % std::size(kNoise)]);
      if (next() % 100 < 8)
        continue;
      // A leading "@" is a placeholder, drawn anew each time, so the two addresses of one line can
      // differ.
      if (part[0] == '@')
        line.append(kAddresses[next() % std::size(kAddresses)]);
      else
        line.append(part);
    }
    Match want;
    const bool expected = entry.Search(line, want);
    SipRig rig;
    SIPMessage m(rig.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(),
                                              .text = line + "\nINVITE sip:a@b SIP/2.0\n"});
    SCOPED_TRACE(line);
    // Each line says "received", so an accepted entry gives In and a refused one leaves the
    // direction empty. That makes the direction a sign of what the check decided.
    ASSERT_EQ(m.direction == "In", expected);
    if (expected) {
      ++matched;
      // For a received entry the first address is the own side and the second the far end, exactly
      // as long as the pattern's greedy groups make them.
      EXPECT_EQ(m.GetNodeId(), want.Group(11));
      EXPECT_EQ(m.GetIPAddress(), want.Group(14));
    }
  }
  EXPECT_GT(matched, 300);
  // Both bounds together demand a fair share of accepted and of refused lines; a test with just
  // one kind would say little about the check.
  EXPECT_LT(matched, 2700);
}

// Untrusted bytes: random mixes of wrapper markers, header names and bytes
// never crash or hang any constructor.
TEST(SipMessageFlavours, RandomTextsNeverFail) {
  // Markers of several flavours, header names with and without their values, and lone separators.
  // Joined at random they give half-open wrappers, addresses without an end and names without a
  // value.
  static const char* const kParts[] = {"ccsipDisplayMsg",
                                       "[platform_print_sip_msg]",
                                       "JAVA-sipio-",
                                       "voice- =====> Send",
                                       "Module=\"network.sip\" ",
                                       "Request received at ",
                                       "Send message ==> ",
                                       "\tRX",
                                       "sipio-recv",
                                       "SIP MSG::  ",
                                       "(TLS) [",
                                       "]:",
                                       "SIP/2.0",
                                       " ",
                                       "\n",
                                       "\r",
                                       "\r\r",
                                       "From:",
                                       "t:",
                                       "Via:",
                                       "i:",
                                       "Call-ID:",
                                       "Cisco-Guid: ",
                                       "-",
                                       "@",
                                       "CSeq:",
                                       "Session-ID: ",
                                       ";remote=",
                                       "Content-Type: application/x-cisco-remotecc-request+xml",
                                       "<callid>",
                                       "</callid>",
                                       "tag=",
                                       "<sip:",
                                       ">",
                                       ";",
                                       ",",
                                       "\"",
                                       "^M",
                                       "1.2.3.4"};
  SmallRandom next{99u};
  const IosTraceBufferElement rec{1, 5};
  const PcapHeaderData pcap{"a", "b", 1, 2, "TCP", 3, 4};
  for (int n = 0; n < 1500; ++n) {
    std::string text;
    const int count = static_cast<int>(next() % 30);
    for (int i = 0; i < count; ++i) {
      // About one part in four is a random byte, which can also be a zero byte, a line end or a
      // high byte.
      if (next() % 4 == 0)
        text.push_back(static_cast<char>(next() & 0xff));
      else
        text.append(kParts[next() % std::size(kParts)]);
    }
    SipRig rig;
    // The remainders vary the inputs beside the text. The event record is set in each seventh
    // round and the capture header in each eleventh, so both are present at multiples of 77, round
    // 0 included.
    SIPMessage universal(rig.debugLog,
                         SipWrappedText{.flavours = DefaultSipFlavours(),
                                        .text = text,
                                        .time = TraceTimeContext{"", n % 2 == 0, 0, true},
                                        .iosElement = n % 7 == 0 ? &rec : nullptr,
                                        .pcapHeader = n % 11 == 0 ? &pcap : nullptr,
                                        .deviceIp = n % 3 ? "10.0.0.1" : ""});
    // The same text goes through the second constructor, where no flavour is chosen and the
    // addresses and time come from the arguments.
    SIPMessage preSplit(
        rig.debugLog,
        SipSplitText{.text = text, .sourceIp = "1", .epochMsec = n, .rxTx = n % 2 ? "RX" : "tx"});
    EXPECT_EQ(universal.GetMsgType(), kMsgTypeSIP);
    // Decoding always writes the time lines and the file name label, so the result has content
    // even for an empty text.
    EXPECT_FALSE(preSplit.Decode(true).empty());
    universal.RegisterIdentifiers(rig.sip);
    preSplit.RegisterIdentifiers(rig.sip);
    // The stores now hold identifiers made from random bytes, and correlating them must come to an
    // end too. The result is not compared with anything; getting through the loop is the test.
    rig.sip.sipSessionData.CorrelateSessionData();
  }
}

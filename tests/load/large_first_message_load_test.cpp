// A message of a few hundred kilobytes first in a file, through whole loads of
// every reader family: the load's first message store must hold it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../../bench/tools/tracegen_pcap.h"
#include "app/app.h"
#include "load/intake_test_util.h"
#include "parsers/sip_log_test_util.h"

using namespace sorvane;
using sorvane::testing::ReadFixture;
using sorvane::testing::TempDir;

namespace {

// Characters of padding; the test requires some message text to be longer than this.
constexpr size_t kPad = 300'000;

// The text with a long header line after its first Call-ID line, in the
// line ending that line has.
std::string PadFirstMessage(std::string text) {
  // If there is no Call-ID, the search for the line end starts at npos and finds nothing, so both
  // cases return the empty string, which the test rejects before loading.
  const size_t at = text.find("Call-ID:");
  const size_t eol = text.find('\n', at);
  if (at == std::string::npos || eol == std::string::npos)
    return {};
  // The padding line copies the ending of the Call-ID line, so a CRLF message stays CRLF
  // throughout and the new header does not end differently from its neighbours.
  const bool crlf = eol > 0 && text[eol - 1] == '\r';
  // Inserting right after the Call-ID line keeps the padding among the headers of the first
  // message, ahead of the blank line or log line that ends it.
  text.insert(eol + 1, "X-Pad: " + std::string(kPad, 'p') + (crlf ? "\r\n" : "\n"));
  return text;
}

std::string IosLog() {
  return "*Mar  1 10:00:00.000: //1/AAAA/SIP/Msg/ccsipDisplayMsg:\n"
         "Received: SIP UDP message from 10.1.1.1:5060 to 10.1.1.2:5060\n"
         "INVITE sip:2000@10.1.1.2 SIP/2.0\nFrom: <sip:1000@10.1.1.1>;tag=a\n"
         "To: <sip:2000@10.1.1.2>\nCall-ID: ios-1\nCSeq: 1 INVITE\nCisco-Guid: 1-2-3-4\n\n"
         "*Mar  1 10:00:01.000: //1/AAAA/SIP/Msg/ccsipDisplayMsg:\n"
         "Sent: SIP UDP message from 10.1.1.2:5060 to 10.1.1.1:5060\n"
         "SIP/2.0 100 Trying\nCall-ID: ios-1\nCSeq: 1 INVITE\n\n";
}

// Holds a single BYE, so once padded the large message is also the last thing in the file.
std::string CamelotLog() {
  return "x | info     | siptransp    | sipx2: [start]\n"
         "x | info     | siptransp    | sipx2: [Mar  1 10:00:00.000: //1/A/SIP/Msg/"
         "ccsipDisplayMsg:\n"
         "Sent: SIP UDP message from 10.0.0.1:5060 to 10.0.0.2:5060\n"
         "BYE sip:a@10.0.0.2 SIP/2.0\nCall-ID: cam-1\nCSeq: 2 BYE\n";
}

// One TCP segment holding the whole message, as segmentation offload
// captures show it.
std::string Capture(bool littleEndian, bool pad) {
  std::string invite = "INVITE sip:2000@10.0.0.2 SIP/2.0\r\nCall-ID: big-1\r\n"
                       "From: <sip:1000@10.0.0.1>;tag=1\r\nTo: <sip:2000@10.0.0.2>\r\n"
                       "CSeq: 1 INVITE\r\n";
  // Here the padding goes into the body instead of a header, and Content-Length is computed from
  // it, so the length stated matches the bytes sent: 300000 when padded, 5 for "v=0" with its
  // CRLF.
  const std::string body = pad ? std::string(kPad, 'b') : "v=0\r\n";
  invite += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  tracegen_pcap::FrameFields tcp;
  tcp.tcp = true;
  // The IPv4 total length field has 16 bits and cannot state more than 65535, so a segment of over
  // 300000 bytes is recorded with zero there.
  tcp.zeroTotalLength = true;
  tracegen_pcap::PcapBuilder capture(littleEndian);
  capture.Record(1'700'000'000, 0, tracegen_pcap::EthernetFrame(tcp, invite));
  capture.Record(1'700'000'001, 0,
                 tracegen_pcap::EthernetFrame(
                     tcp, "SIP/2.0 100 Trying\r\nCall-ID: big-1\r\nCSeq: 1 INVITE\r\n\r\n"));
  return capture.bytes;
}

TEST(LargeFirstMessageLoad, EveryReaderFamilyKeepsAMessageOf300KbFirstInTheFile) {
  struct Case {
    const char* name; // the file's name in the load
    std::string plain;
    std::string padded;
  };
  // Loads the fixture under a name of its own and derives the padded text from the same bytes, so
  // the two versions differ only in the added header line.
  const auto fixture = [](const char* name, const char* path) {
    const std::string text = ReadFixture(path);
    return Case{name, text, PadFirstMessage(text)};
  };
  const Case cases[] = {
      fixture("sdi_pre8.txt", "sdi/kind1_all.txt"),
      fixture("sdi.txt", "sdi/kind2_header.txt"),
      fixture("sdl.txt", "sdl/sip_calls.txt"),
      {"ios.log", IosLog(), PadFirstMessage(IosLog())},
      {"camelot.log", CamelotLog(), PadFirstMessage(CamelotLog())},
      {"le.pcap", Capture(true, false), Capture(true, true)},
      {"be.pcap", Capture(false, false), Capture(false, true)},
      fixture("vcs.log", "servers/vcs.log"),
      fixture("cusp_trace.log", "servers/cusp_trace.log"),
      fixture("cusp_log.log", "servers/cusp_log.log"),
      fixture("broadworks.log", "servers/broadworks.log"),
      fixture("jabber.log", "clients/jabber_csf.log"),
      fixture("mpp.log", "phones/mpp_phone.log"),
      fixture("synergy.log", "phones/synergy_lite.log"),
      fixture("tahoe.log", "webex/tahoe.log"),
      fixture("webex.log", "webex/webex_app.log"),
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.plain.empty());
    ASSERT_FALSE(c.padded.empty());
    // The plain text is loaded first to learn how many messages the reader finds; the padded load
    // must find the same number. This avoids fixed counts per fixture, and the inner block drops
    // the first App before the second load.
    int64_t plainCount = 0;
    {
      App app;
      app.ParseFiles({dir.Write(c.name, c.plain)}, true);
      ASSERT_TRUE(app.state.msgList);
      plainCount = app.state.msgList->GetNumMessages();
      ASSERT_GT(plainCount, 0);
    }
    App app;
    app.ParseFiles({dir.Write(c.name, c.padded)}, true);
    ASSERT_TRUE(app.state.msgList);
    EXPECT_EQ(app.state.msgList->GetNumMessages(), plainCount);
    // An equal count would not reveal a message cut short, so the longest text is measured too. It
    // must exceed the padding alone, since the request line and the other headers belong to the
    // same message.
    size_t longest = 0;
    for (int64_t i = 0; i < app.state.msgList->GetNumMessages(); ++i)
      longest =
          std::max(longest, app.state.msgList->At(static_cast<size_t>(i))->GetMsgText().size());
    EXPECT_GT(longest, kPad);
  }
}

} // namespace

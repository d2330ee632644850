// One hand-made message of every kind, for the filter tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/message_list.h"
#include "protocols/q931/h225_asn_message.h"
#include "protocols/q931/h225_message.h"
#include "protocols/q931/h245_message.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/mgcp_backhaul_message.h"
#include "protocols/sccp_mgcp/mgcp_message.h"
#include "protocols/sccp_mgcp/skinny_message.h"
#include "protocols/sip/sip_message.h"

namespace sorvane::testing {

// Puts the octets into a trace line for the Q.931 message to parse. In "08 02 80 01 05" they are
// the protocol discriminator, a reference length of 2, the reference with its flag bit set, and
// the message type SETUP.
inline std::shared_ptr<Q931Message> Q931Frame(const std::string& octets) {
  return std::make_shared<Q931Message>(Q931TraceFrame{
      .text = "05/12/2026 13:45:10.250 |IsdnMsgData2= " + octets + "|<CLID::StandAloneCluster>",
      .inbound = true,
      .protocol = "Q931",
      .address = "10.1.1.1"});
}

// The name and handle are set by hand after construction, so the message carries just these values
// whatever the constructor took from the text.
inline std::shared_ptr<SkinnyMessage> SccpNamed(const std::string& name,
                                                const std::string& handle = "(0000123)") {
  auto m = std::make_shared<SkinnyMessage>("x|StationInit: " + handle + " " + name + "|y",
                                           TraceTimeContext::Sdi(), "", "");
  m->SetMessageName(name);
  m->SetTcpHandle(handle);
  return m;
}

// A SIP message; `startLine` "INVITE sip:b@x SIP/2.0" or "SIP/2.0 200 OK".
// `app` holds the load's state and the debug log (the application or a
// reader test's stand-in).
template <typename Holder>
std::shared_ptr<SIPMessage> Sip(Holder& app, const std::string& startLine,
                                const std::string& cseqMethod,
                                const std::string& callId = "call-1@10.4.4.4") {
  // The method of the CSeq header is given apart from the start line, so a response such as
  // "SIP/2.0 200 OK" can still belong to a REGISTER. The From tag and the two session ids are the
  // same in each message built here, and the empty line ends the headers.
  const std::string text =
      startLine +
      "\nVia: SIP/2.0/TCP 10.4.4.4:5060\nFrom: <sip:alice@example.com>;tag=abc123\n"
      "To: <sip:bob@example.com>\nCall-ID: " +
      callId + "\nCSeq: 1 " + cseqMethod +
      "\nSession-ID: 11111111111111111111111111111111;remote="
      "22222222222222222222222222222222\n\n";
  auto sip = std::make_shared<SIPMessage>(app.debugLog, SipSplitText{.text = text,
                                                                     .sourceIp = "10.4.4.4",
                                                                     .destinationIp = "10.5.5.5",
                                                                     .rxTx = "RX"});
  sip->RegisterIdentifiers(app.state.sip); // as a reader keeping it does
  return sip;
}

// The kinds in a fixed order: the columns of the line-test table.
enum Kind { kQ931, kH225, kSccp, kMgcpBh, kMgcp, kSip, kH245, kDump, kKindCount };

// Builds one message per kind. The Q.931, H.225 and H.245 ones carry reference 0x8001, which is 1
// without its flag bit, so a single call reference criterion meets all three.
struct AllKinds {
  template <typename Holder> explicit AllKinds(Holder& app) {
    auto q931 = Q931Frame("08 02 80 01 05 04 03 80 90 A2");
    auto h225 = std::make_shared<H225Message>();
    h225->SetProtocol("RAS");
    h225->SetCallRef("0802800105");
    auto sccp = SccpNamed("OffHookMessageID");
    auto bh = std::make_shared<MGCPBackhaulMessage>(
        "03/14/2011 10:21:33.123 CCM|MGCPBhHandler Receiving BhHdr: 0000 0001 0000 0007 0001 "
        "0010 more",
        "|<CLID::x><IP::10.3.3.3>", TraceTimeContext::Sdi());
    auto mgcp = std::make_shared<MGCPMessage>(
        "03/14/2011 10:21:33.123 CCM|MGCPHandler send MGCP msg to: 10.1.1.1\r\n"
        "CRCX 00123 S0/SU0/DS1-0/1@gw.example.com MGCP 0.1",
        TraceTimeContext::Sdi());
    auto sip = Sip(app, "INVITE sip:bob@example.com SIP/2.0", "INVITE");
    auto h245 = std::make_shared<H245Message>(
        "05/12/2026 13:45:10.250 |H245ASN - TtPid=(38478) -Outgoing #1", "",
        TraceTimeContext::Sdi());
    h245->SetCallRef(CallReference(0x8001, 2));
    auto dump = std::make_shared<H225ASNMessage>("value H323-UserInformation ::= { }",
                                                 "05/12/2026 13:45:10.250 |x", "Setup",
                                                 TraceTimeContext::Sdi());
    // The order must be that of Kind, because tests use a Kind value as the index here and as the
    // column of their expected rows. Adding a kind means extending both in the same place.
    messages = {q931, h225, sccp, bh, mgcp, sip, h245, dump};
  }
  std::vector<MessagePtr> messages;
};

} // namespace sorvane::testing

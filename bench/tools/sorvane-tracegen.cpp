// Writes synthetic trace files for the load benchmarks and the samples.
//
//   sorvane-tracegen sdi [--kind 1|2] [--size-mb N] [--noise N] [--seed N]
//                        [--gzip] [--crlf] [--no-markers] [--full-cdr]
//                        [--hostile open-dump] OUTPUT
//   sorvane-tracegen sdl [--size-mb N] [--noise N] [--seed N] [--gzip] [--crlf]
//                        [--no-header] [--full-cdr] [--hostile frame-group|backhaul-group] OUTPUT
//   sorvane-tracegen jabber|synergy|mpp|cms [--size-mb N] [--noise N] [--seed N]
//                        [--gzip] [--crlf] OUTPUT
//   sorvane-tracegen ios [--size-mb N] [--noise N] [--seed N] [--gzip] [--crlf] OUTPUT
//   sorvane-tracegen ios-event [--size-mb N] [--seed N] OUTPUT
//   sorvane-tracegen cdr [--lines N | --size-mb N] [--seed N] [--gzip] [--crlf] OUTPUT
//   sorvane-tracegen pcap [--size-mb N] [--seed N] [--big-endian] OUTPUT (tracegen_pcap.h)
//
// An SDI trace made of calls: SIP dialogs (TCP and UDP), SCCP phone calls with
// keepalives, PRI calls over MGCP backhaul with their Q.931 frames, H.323 calls
// with Q.931 frames, H.225 UUIE dumps, H.245 transport lines and dumps (some
// split over two trace entries, some with an interleaved line), MGCP commands
// and responses (keepalives among them) and CDR lines, with `--noise` ordinary
// trace lines (default 6) after every message line, as real traces have.
// Kind 1 lines begin with date and time; kind 2 files begin with a " HDR|"
// header that gives the date, and their lines with the time only.
// An SDL trace is a FileHead header and numbered line groups: SIP SPI signals
// with their SIP messages (some continued on a " ...contd ..." line), SCCP
// lines with and without correlation, MGCP command/response pairs, backhaul
// groups, H.245 transport lines and dumps over two lines, H.323 Q.931 groups
// with their UUIE dumps, CDR lines and `--noise` ordinary signal and
// application lines per group; now and then two groups are written in reverse
// number order, as SDL files have them.
// --no-header leaves out the SDL FileHead line, as in an excerpt copied out
// of a longer trace.
// The client and phone logs (Jabber, Synergy Lite, MPP) and the CMS SIP
// trace are SIP calls (INVITE, 100, 180, 200, ACK, BYE, 200) of one Cisco
// GUID each, every message a block ended by "::End-Of-Sip-Message::" and,
// but in MPP logs, followed by the line that names the far end; `--noise`
// ordinary log lines come after every block. Jabber lines now and then
// carry masked "{!token!}" values; MPP blocks now and then a wrapped line.
// --gzip compresses the output, --crlf writes CR LF line ends, --no-markers
// writes ordinary lines only (the intake's pure reading cost).
// An IOS gateway debug log is made of calls: a SIP leg in (INVITE, 100, 180,
// 200, ACK, BYE, 200 with SDP and Cisco-Guid headers) and an ISDN leg out
// (Q.931 SETUP to RELEASE COMPLETE), the two legs of a call under one
// correlation id, a cover buffer per call and `--noise` other debug lines
// after every block. An IOS binary event trace holds the SIP messages of
// such calls as big-endian 528-byte records, long messages split over
// several records.
// --full-cdr writes CDR lines of all 133 columns instead of the short ones.
// A CDR file is what Unified CM writes: a line of the column names and a
// line of their types, each in quotes, then one 133-column record per line.
// --hostile writes one shape that once made a reader's time grow with the
// square of the file's size, instead of calls or groups:
//   open-dump (sdi): H.225 dump headers whose "{" never comes, with now and
//     then an SCCP line that must still be read;
//   frame-group (sdl): groups of thousands of Q.931 frame lines after one
//     direction line, one gateway line and one UUIE dump;
//   backhaul-group (sdl): groups of thousands of MGCP backhaul lines around
//     one gateway line.
#include <zlib.h>

#include "full_cdr_line.h"
#include "trace_output.h"
#include "tracegen_calls.h"
#include "tracegen_pcap.h"
#include "tracegen_servers.h"
#include "tracegen_webex.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// It starts with its own "|" and has no line end, so it can close a line of text or stand on a
// line of its own after a message of several lines. Each user appends the "\n" after it.
constexpr std::string_view kTrailer =
    "|<CLID::StandAloneCluster><NID::10.10.1.10><LVL::Detailed><MASK::0002>";

// Writes the SDI trace as a stream of appends to buf_, so the order of the appends is the order in
// the file. The call number, the clock and the random source are shared by the helpers: call_
// picks addresses, ids and call references, and msec_ moves with the stamps. One more or one fewer
// draw from rng_ changes every random value after it, and so the file a given seed produces.
class SdiWriter : public TraceOutput {
public:
  SdiWriter(std::FILE* out, gzFile gz, bool crlf, int kind, int noise, uint64_t seed,
            bool fullCdr = false)
      : TraceOutput(out, gz, crlf), kind_(kind), noise_(noise), rng_(seed), fullCdr_(fullCdr) {}

  void Header() {
    // Kind 1 needs no header because Stamp puts the date on each of its lines. The date here is
    // the day Stamp starts from, so both kinds tell the same first day.
    if (kind_ == 2)
      Raw("00000001 HDR|12/17/2026,1,CUCM-PUB,10.10.1.10,Detailed|");
  }

  // One call of a randomly chosen kind, with the noise around it.
  void Call() {
    // Raised before use, so the first call is number 1. Helpers may rely on call_ staying the same
    // until the call's CDR line is written.
    ++call_;
    // The kind follows the call number, not rng_: of eight calls in a row, the remainders 0, 1, 2
    // and 7 are SIP, and 3, 4, 5 and 6 are SCCP, PRI, H.323 and MGCP. Conditions on call_ inside
    // those helpers therefore see only the numbers of their own remainder; H323Call, for one, gets
    // 5, 13, 21 and so on.
    switch (call_ % 8) {
    case 0:
    case 1:
    case 2:
      SipCall();
      break;
    case 3:
      SccpCall();
      break;
    case 4:
      PriCall();
      break;
    case 5:
      H323Call();
      break;
    case 6:
      MgcpExchange();
      break;
    default:
      SipCall();
      SccpKeepalive();
      break;
    }
    // The CDR line comes after the messages, so its times are taken from the clock as the call's
    // last lines left it.
    Cdr();
  }

  // Hostile: 32 dump headers without "{" (nor noise), then an SCCP line.
  void OpenDumpHeaders() {
    // The headers go without tags and noise, so nothing stands between one header and the next.
    // Neither call_ nor noise_ plays a part here, and the text is the same in each round but for
    // the time stamps.
    for (int i = 0; i < 32; ++i)
      Line("|H225 UUIE ASN Decode: value H323-UserInformation ::= ", false, false);
    Line("|StationInit: (0000123) OffHook.", true, false);
  }

  // Ordinary lines only, no message markers.
  void NoiseOnly() {
    // The member is changed for one batch of 64 lines because Noise reads its count there. It is
    // put back so that a later caller gets the configured count again; the `--noise` value has no
    // effect on this batch.
    const int saved = noise_;
    noise_ = 64;
    Noise();
    noise_ = saved;
  }

private:
  // --- line pieces ---
  // Advances the clock by `step` ms (1 to 3 at random when negative).
  void Stamp(int64_t step = -1) {
    // rng_ is drawn from only for a negative step. A step of 0 repeats the last time, which is how
    // two entries get the same millisecond, and leaves the random sequence where it was.
    msec_ += step >= 0 ? step : 1 + static_cast<int64_t>(rng_() % 3);
    const int64_t total = msec_;
    // msec_ counts from midnight of the first day. For example 28,923,456 gives 456 ms, 3 s, 2 min
    // and 8 h, printed as 08:02:03.456.
    const int64_t ms = total % 1000;
    const int64_t s = (total / 1000) % 60;
    const int64_t m = (total / 60000) % 60;
    const int64_t h = (total / 3600000) % 24;
    // Only kind 1 prints the day. It runs from 17 to 26 and then starts again at 17, so a very
    // long trace stays within the month; a kind 2 trace just passes from 23:59 to 00:00.
    const int64_t dayOffset = total / 86400000;
    char tmp[64];
    int n;
    if (kind_ == 2)
      n = std::snprintf(tmp, sizeof tmp,
                        "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64 " CCM", h, m, s, ms);
    else
      n = std::snprintf(tmp, sizeof tmp,
                        "12/%02" PRId64 "/2026 %02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64
                        " CCM",
                        17 + dayOffset % 10, h, m, s, ms);
    // n is used as the length without a check, so the text must stay shorter than tmp. The longer
    // form, "12/17/2026 08:00:00.000 CCM", takes 27 of the 64 bytes; a longer pattern needs a
    // larger buffer.
    buf_.append(tmp, static_cast<size_t>(n));
  }
  // A trace line: time stamp, text, the tags.
  void Line(std::string_view text, bool tags = true, bool noise = true, int64_t step = -1) {
    // The text brings its own leading "|", since the stamp ends in " CCM". Callers turn off the
    // tags when the entry goes on over further lines or has tags in its text, and turn off the
    // noise when the next line must follow at once.
    Stamp(step);
    buf_.append(text);
    if (tags)
      buf_.append(kTrailer);
    buf_.push_back('\n');
    if (noise)
      Noise();
  }
  // Writes noise_ ordinary lines, each a full entry with its own stamp and tags. A line takes two
  // draws from rng_, one for the time step and one for the text, so changing `--noise` also
  // changes the random values in the messages that follow.
  void Noise() {
    static constexpr std::string_view kNoise[] = {
        "|AppInfo  |Digit Analysis: star_DaReq: daReq.partitionSearchSpace(ea96-PT_Internal:), "
        "filteredPartitionSearchSpace(ea96-PT_Internal:), daReq.matchMode(Normal)",
        "|SdlSig    |CcSetupReq                            |restart0                      "
        "|Cdcc(1,100,219,5)               |Cc(1,100,224,1)                  |1,100,14,1.3^*^*    "
        "       |[R:N-H:0,N:2,L:0,V:0,Z:0,D:0] CI=27183456 CI.branch=0",
        "|AppInfo  |CcmdbHelper::IsDeviceRegistered - device SEP001122334455 is registered",
        "|AppInfo  |LineCdpc(32): -dispatchToAllDevices-, sigName=CcNotifyReq, device=SEP00112233",
        "|AppInfo  |StationD:    (0000047) DEBUG- star_StationOutputDisplayPromptStatus",
        "|AppInfo  |RouteListControl::idle_CcSetupReq - RouteList(RL_PSTN), numberOfDevices=2",
        "|AppInfo  |MediaManager(1) - wait_AuConnectInfo - recieved response, forwarding",
        "|AppInfo  |ccbId=21 - SIPHandler::checkSipMessageMatchesTransport transport TCP info ok",
        "|AppInfo  |DbRecord::update - table numplan, pkid 8f6c5c1e-5d2b-4e3c-9a1f-2b3c4d5e6f70",
        "|AppInfo  |Cdcc::CcSetupReq - cdcc.hookFlashOn(false) CI=27183456 Nature: Default",
    };
    for (int i = 0; i < noise_; ++i) {
      Stamp();
      buf_.append(kNoise[rng_() % std::size(kNoise)]).append(kTrailer).push_back('\n');
    }
    // This is the class's one call of MaybeFlush, made even when noise_ is 0. The message helpers
    // end in Noise, so a message is complete in buf_ before it can be written out.
    MaybeFlush();
  }

  // The last number runs from 1 to 250, never 0 or 255: host 249 gives 250 and host 250 gives 1
  // again. Calls whose numbers differ by 250 thus share an address.
  std::string Ip(int net, uint64_t host) const {
    return "10.10." + std::to_string(net) + "." + std::to_string(1 + host % 250);
  }
  static std::string HexIp(int net, uint64_t host) {
    // Little-endian hex of 10.10.net.host, as the Q.931 and H.245 lines write it.
    char tmp[16];
    std::snprintf(tmp, sizeof tmp, "%02X%02X0A0A", static_cast<unsigned>(1 + host % 250),
                  static_cast<unsigned>(net));
    return tmp;
  }

  // --- SIP ---
  void Sip(bool incoming, bool udp, const std::string& peer, std::string_view startLine,
           std::string_view method, const std::string& callId, bool withSdp) {
    std::string first = incoming ? "|AppInfo  |SIPTcp - wait_SdlReadRsp: Incoming SIP "
                                 : "|AppInfo  |SIPTcp - wait_SdlSPISignal: Outgoing SIP ";
    first += udp ? "UDP message " : "TCP message ";
    first += incoming ? "from " : "to ";
    if (udp)
      first += peer + ":[5060]:";
    else
      first += peer + " on port 5060 index 12";
    // One stamp covers the whole message. The lines that follow are written bare and belong to
    // this entry, until the tags on a line of their own close it.
    Stamp();
    buf_.append(first).push_back('\n');
    // The number in brackets counts the SIP messages of the whole file, in both directions and
    // over all calls, starting at 1.
    buf_.append("[").append(std::to_string(seq_++)).append(",NET]\n");
    buf_.append(startLine).push_back('\n');
    buf_.append("Via: SIP/2.0/")
        .append(udp ? "UDP " : "TCP ")
        .append(peer)
        .append(":5060;branch=z9hG4bK" + std::to_string(rng_() % 100000000) + "\n");
    // Both tags come from the call number, so they stay the same through the dialog and differ
    // from each other: call 7 has From tag 50 and To tag 51. HasToTag decides by start line and
    // method whether a message has the To tag yet.
    buf_.append("From: <sip:1000@" + peer + ">;tag=" + std::to_string(call_ * 7 + 1) + "\n");
    buf_.append("To: <sip:2000@10.10.1.10>");
    if (tracegen::HasToTag(startLine, method))
      buf_.append(";tag=" + std::to_string(call_ * 7 + 2));
    buf_.push_back('\n');
    buf_.append("Call-ID: " + callId + "\n");
    buf_.append("CSeq: 101 ").append(method).push_back('\n');
    buf_.append(
        "Session-ID: 0123456789abcdef0123456789abcdef;remote=00000000000000000000000000000000\n");
    // The third group is the call number, without leading zeros. It is the same in each message of
    // a call and is what tells the Cisco GUIDs of two calls apart.
    buf_.append("Cisco-Guid: 1234567890-1234567890-" + std::to_string(call_) + "-1234567890\n");
    buf_.append(
        "Max-Forwards: 70\nAllow: INVITE, OPTIONS, INFO, BYE, CANCEL, ACK, PRACK, UPDATE\n");
    if (withSdp) {
      buf_.append("Content-Type: application/sdp\nContent-Length: 230\n\nv=0\n");
      buf_.append("o=CiscoSystemsCCM-SIP 2000 1 IN IP4 10.10.1.10\ns=SIP Call\n");
      buf_.append("c=IN IP4 " + peer + "\nt=0 0\nm=audio 16384 RTP/AVP 0 101\n");
      buf_.append("a=rtpmap:0 PCMU/8000\na=rtpmap:101 telephone-event/8000\na=ptime:20\n");
    } else {
      // The empty line ends the header part of a message without a body; the SDP branch writes its
      // own empty line before "v=0".
      buf_.append("Content-Length: 0\n\n");
    }
    buf_.append(kTrailer.substr(0)).push_back('\n');
    Noise();
  }

  void SipCall() {
    // Odd calls use UDP and even ones TCP. With the remainders that lead here (0, 1, 2 and 7 of 8)
    // that makes two of each in every eight calls.
    const bool udp = (call_ & 1) != 0;
    const std::string peer = Ip(20, call_);
    const std::string callId = std::to_string(call_) + "-a1b2c3d4@" + peer;
    // The peer is the caller: its requests come in and the answers go out. The answers pass the
    // method of the request they answer, since that is what their CSeq line has to name; the two
    // "200 OK" differ in it.
    Sip(true, udp, peer, "INVITE sip:2000@10.10.1.10:5060 SIP/2.0", "INVITE", callId, true);
    Sip(false, udp, peer, "SIP/2.0 100 Trying", "INVITE", callId, false);
    Sip(false, udp, peer, "SIP/2.0 180 Ringing", "INVITE", callId, false);
    Sip(false, udp, peer, "SIP/2.0 200 OK", "INVITE", callId, true);
    Sip(true, udp, peer, "ACK sip:2000@10.10.1.10:5060 SIP/2.0", "ACK", callId, false);
    Sip(true, udp, peer, "BYE sip:2000@10.10.1.10:5060 SIP/2.0", "BYE", callId, false);
    Sip(false, udp, peer, "SIP/2.0 200 OK", "BYE", callId, false);
  }

  // --- SCCP ---
  void SccpCall() {
    // The remainder keeps the handle at seven digits, so "(0000003)" and its end byte fit the
    // buffer. The lines of one call are tied together by this handle.
    char handle[16];
    std::snprintf(handle, sizeof handle, "(%07" PRIu64 ")", call_ % 10000000);
    const std::string h = handle;
    const std::string tags = "|<CLID::StandAloneCluster><NID::10.10.1.10><IP::" + Ip(30, call_) +
                             "><DEV::SEP00112233" + std::to_string(4400 + call_ % 100) + ">";
    auto sccp = [&](std::string_view text) {
      Stamp();
      buf_.append(text).append(tags).push_back('\n');
      Noise();
    };
    sccp("|StationInit: " + h + " OffHook.");
    sccp("|StationD:    " + h + " SetLamp stimulus=9=Line stimulusInstance=1 lampMode=2=LampOn.");
    sccp("|StationD:    " + h + " StartTone tone=33=InsideDialTone direction=0.");
    for (int d = 0; d < 4; ++d)
      sccp("|StationInit: " + h + " KeypadButton kpButton=" + std::to_string(d + 1) + ".");
    // The call reference is built as in the short CDR line, where 27000000 + call_ appears again,
    // so the phone's call and its record can be matched: call 3 has 27000003 in both.
    sccp("|StationD:    " + h + " CallState callState=12=Proceed lineInstance=1 callReference=" +
         std::to_string(27000000 + call_) + ".");
    sccp("|StationD:    " + h + " DisplayPromptStatus timeOutValue=0 promptStatus='Ring Out'.");
    sccp("|StationInit: " + h + " OnHook.");
  }

  void SccpKeepalive() {
    // The remainder plus 1000 keeps the handle at four digits, 1000 to 9999. The phone's address
    // follows the call number, while the device and the handle in the answer below are fixed.
    Line("|InboundStim - KeepAliveMessage - TCPHandle=0x" + std::to_string(call_ % 9000 + 1000) +
         ", Socket=0x5, IPAddr=" + Ip(30, call_) + ", Port=51234, Device=SEP0011223344");
    Line("|StationD:    (0000047) KeepAliveAck.");
  }

  // --- Q.931 ---
  void Q931(bool in, std::string_view protocol, const std::string& gwHex, std::string_view frame) {
    // One message takes three entries in this order: the line that tells direction and protocol,
    // the gateway's line and the frame. Ordinary lines may stand between them, so a reader has to
    // join them across noise. A protocol other than "H225" is written as PRI, and the digit after
    // IsdnMsgData tells the direction again, 1 for in and 2 for out.
    Line(std::string(in ? "|In  Message -- " : "|Out Message -- ") +
         (protocol == "H225" ? "H225SetupMsg -- Protocol= H225Protocol"
                             : "PriSetupMsg -- Protocol= PriNi2Protocol"));
    Line("|MMan_Id= 1. (iep= 0 dsl= 0 sapi= 0 ces= 0 IpAddr=" + gwHex + " IpPort=2427)");
    // An H.225 message's UUIE dump follows its frame at once.
    Line(std::string("|IsdnMsgData") + (in ? "1" : "2") + "= " + std::string(frame), true,
         protocol != "H225");
  }

  void PriCall() {
    // The gateway's address is needed in both forms: the Q.931 lines print the reversed hex and
    // the backhaul lines the dotted one. Both must come from the same net and host, as here, where
    // call 4 gives "05020A0A" and 10.10.2.5.
    const std::string gw = HexIp(2, call_);
    const std::string gwIp = Ip(2, call_);
    // The mask keeps the reference at 7F or less, so it repeats after 128 calls. The byte before
    // it is 00 in the frames sent and 80 in those received, since in Q.931 the flag bit of the
    // call reference tells which side the call started from. A changed frame must keep that
    // pairing, or its messages no longer belong to one call.
    const std::string cr = Hex2(call_ & 0x7F);
    Q931(false, "Q931", gw,
         "08 02 00 " + cr +
             " 05 04 03 80 90 A2 18 03 A9 83 81 6C 06 00 81 31 30 30 30 70 05 81 32 30 30 30");
    Backhaul(false, gwIp, "0000 0000 0005 0001 0001 0010");
    Q931(true, "Q931", gw, "08 02 80 " + cr + " 02 18 03 A9 83 81");
    Backhaul(true, gwIp, "0000 0000 0005 0001 0001 0008");
    Q931(true, "Q931", gw, "08 02 80 " + cr + " 01 1E 02 81 88");
    Q931(true, "Q931", gw, "08 02 80 " + cr + " 07");
    Q931(false, "Q931", gw, "08 02 00 " + cr + " 45 08 02 80 90");
    Q931(true, "Q931", gw, "08 02 80 " + cr + " 4D");
    Q931(false, "Q931", gw, "08 02 00 " + cr + " 5A");
  }

  void Backhaul(bool in, const std::string& gwIp, std::string_view header) {
    // The entry has two lines, and the gateway's address stands only in the tags of the second
    // one. Line would put the fixed tags on the first, so the entry is put together by hand.
    Stamp();
    buf_.append(in ? "|MGCPBhHandler - Receiving BhHdr: " : "|MGCPBhHandler - Sending BhHdr: ")
        .append(header)
        .push_back('\n');
    buf_.append("|<CLID::StandAloneCluster><NID::10.10.1.10><IP::" + gwIp + ">\n");
    Noise();
  }

  // The mask limits the value to one byte, so the result has exactly two digits: 5 gives "05" and
  // 0x105 gives "05" too.
  static std::string Hex2(uint64_t v) {
    char tmp[4];
    std::snprintf(tmp, sizeof tmp, "%02X", static_cast<unsigned>(v & 0xFF));
    return tmp;
  }

  // --- H.323 ---
  void H225Dump(std::string_view body, std::string_view conference, const std::string& h245Hex,
                bool interleave) {
    // The header and the "|{" entry must follow each other directly, so the header is written
    // without tags and noise. Its step of 1 ms and the step of 0 for the next stamp give both the
    // same time.
    Line("|H225 UUIE ASN Decode: value H323-UserInformation ::= ", false, false, 1);
    Stamp(0);
    buf_.append("|{\n");
    buf_.append("  h323-uu-pdu \n  {\n    h323-message-body ").append(body).append(" : \n    {\n");
    buf_.append("      protocolIdentifier { 0 0 8 2250 0 4 },\n");
    if (interleave) {
      // Another component's line inside the dump; the reader handles it after the dump.
      Stamp(0);
      // It is a complete entry with stamp and tags in the middle of the open braces. The dump's
      // text goes on after it as if it were not there, so taking the line out leaves the same
      // dump.
      buf_.append("|In  Message -- H225CallProcMsg -- Protocol= H225Protocol").append(kTrailer);
      buf_.push_back('\n');
    }
    // An empty h245Hex leaves the whole address block out. H323Call passes one for
    // "callProceeding" and "connect" and none for "setup" and "releaseComplete".
    if (!h245Hex.empty()) {
      buf_.append("      h245Address ipAddress : \n      {\n        ip '").append(h245Hex);
      buf_.append("'H,\n        port 1720\n      },\n");
    }
    // The same 32 digits serve as conferenceID and as guid. The dumps of one call all get the same
    // value, which links them to each other.
    buf_.append("      conferenceID '").append(conference).append("'H,\n");
    buf_.append("      callIdentifier { guid '").append(conference).append("'H }\n    }\n  }\n}\n");
    buf_.append(kTrailer).push_back('\n');
    Noise();
  }

  void H245Dump(bool split) {
    const std::string pid = "(1,100,73," + std::to_string(call_ % 1000) + ")";
    // The stamp and the tags wrap a dump of several bare lines, and noise follows only after the
    // closing brace.
    Stamp();
    buf_.append("|H245ASN - TtPid=" + pid +
                " -Outgoing -value MultimediaSystemControlMessage ::= request : "
                "terminalCapabilitySet : \n");
    buf_.append("{\n  sequenceNumber 1,\n  protocolIdentifier { 0 0 8 245 0 8 },\n");
    // A split dump closes its first entry with tags after the open capability line and carries on
    // in a second, newly stamped entry that starts with "|". The braces balance only over both
    // entries together, so neither half can be read alone.
    if (split) {
      buf_.append("  multiplexCapability h2250Capability : ").append(kTrailer).push_back('\n');
      Stamp();
      buf_.append("|  {\n    maximumAudioDelayJitter 60\n  }\n");
    }
    buf_.append("}\n").append(kTrailer).push_back('\n');
    Noise();
  }

  void H323Call() {
    // The H.323 gateways are on net 3 and the PRI gateways on net 2, so the two kinds of call
    // never share a gateway address.
    const std::string gw = HexIp(3, call_);
    const std::string cr = Hex2(call_ & 0x7F);
    char conference[40];
    // The first 16 digits are the call number and the last 16 are random, so call 5 starts with
    // 0000000000000005 and no two calls share a value. The 32 digits and the end byte fit the 40
    // bytes.
    std::snprintf(conference, sizeof conference, "%016" PRIX64 "%016" PRIX64, call_, rng_());
    const std::string h245Hex = HexIp(3, call_ + 1); // reversed order is fine for the sample
    // Each frame is followed at once by its dump. The direction of the call is the reverse of
    // PriCall: here the gateway starts it, so the frames coming in have 00 before the reference
    // and those going out have 80.
    Q931(true, "H225", gw,
         "08 02 00 " + cr + " 05 04 03 80 90 A5 6C 06 00 81 31 30 30 30 70 05 81 32 30 30 30");
    // H.323 calls have numbers with remainder 5 of 8, so this test holds for every second one:
    // calls 5, 21 and 37 have the interleaved line, 13 and 29 do not.
    H225Dump("setup", conference, "", (call_ % 16) == 5);
    Line("|H245Interface(1,100,73," + std::to_string(call_ % 1000) +
         ")::waitTransportAddress - ip = " + HexIp(3, call_) +
         ", port = " + std::to_string(11000 + call_ % 1000) + ", tcp");
    Q931(false, "H225", gw, "08 02 80 " + cr + " 02");
    H225Dump("callProceeding", conference, h245Hex, false);
    Q931(false, "H225", gw, "08 02 80 " + cr + " 07");
    H225Dump("connect", conference, h245Hex, false);
    H245Dump((call_ % 4) == 1);
    // This text already ends in its own correlation fields after the "|", so the fixed tags are
    // left out.
    Line("|H245Interface-(1,100,73," + std::to_string(call_ % 1000) +
             ")::fastStart_H245TransportAddress, Inbound FastStart: TaIp = " + HexIp(3, call_) +
             ", TaPort = 16384|1,100,73," + std::to_string(call_ % 1000) + ".5^*^*",
         false);
    Q931(true, "H225", gw, "08 02 00 " + cr + " 5A 08 02 80 90");
    H225Dump("releaseComplete", conference, "", false);
  }

  // --- MGCP ---
  void Mgcp(bool send, const std::string& gw, std::initializer_list<std::string_view> lines) {
    // The command or response follows the stamped line as bare lines, given without line ends; the
    // tags on a line of their own close the entry. The views are read only during the call, so
    // they may point to the caller's locals.
    Stamp();
    buf_.append(send ? "|MGCPHandler send msg to: " : "|MGCPHandler received msg from: ")
        .append(gw)
        .push_back('\n');
    for (std::string_view l : lines)
      buf_.append(l).push_back('\n');
    buf_.append(kTrailer).push_back('\n');
    Noise();
  }

  void MgcpExchange() {
    const std::string gw = Ip(2, call_);
    // A response repeats the transaction id of its command, which is how the two are matched. The
    // ids of the two exchanges cannot meet: call numbers here have remainder 6 of 8 and those
    // numbers plus 7 have remainder 5, and 90000 is a multiple of 8. Call 6 uses 1006 and 1013.
    const std::string tid = std::to_string(1000 + call_ % 90000);
    const std::string tid2 = std::to_string(1000 + (call_ + 7) % 90000);
    const std::string rqnt =
        "RQNT " + tid + " S0/DS1-0/1@gw" + std::to_string(call_ % 50) + ".example.com MGCP 0.1";
    Mgcp(true, gw, {rqnt, "X: 1", "R: D/[0-9#*T](D)", "S: "});
    const std::string ok = "200 " + tid + " OK";
    Mgcp(false, gw, {ok});
    const std::string ntfy =
        "NTFY " + tid2 + " *@gw" + std::to_string(call_ % 50) + ".example.com MGCP 0.1";
    Mgcp(true, gw, {ntfy, "X: 0", "O: "});
    const std::string ok2 = "200 " + tid2 + " OK";
    Mgcp(false, gw, {ok2});
  }

  // --- CDR ---
  void Cdr() {
    // msec_ holds the time of day and already starts at 28,800 s. The first call therefore gets
    // about 1797494400 + 28800 = 1797523200, which is 16:00 UTC on 2026-12-17 for a line stamped
    // 08:00. Days that msec_ has passed are carried along, so the times keep growing over
    // midnight.
    const uint64_t start = 1797494400 + msec_ / 1000;
    // The full record is appended to the same "CDR data (N)-" opening as the short one. It is
    // built in a string of its own, so its length is not bound by the buffer below.
    if (fullCdr_) {
      std::string text =
          "|AppInfo  |EnvProcessCdr::outputCdrData: CDR data (" + std::to_string(call_) + ")-";
      tracegen::AppendFullCdr(text, call_, start);
      Line(text);
      return;
    }
    char tmp[512];
    // The seven numbers must stay in the order of the placeholders: the call number twice, the
    // first leg's id, the start, the second leg's id, then the start plus 1 and plus 30 seconds.
    std::snprintf(
        tmp, sizeof tmp,
        "|AppInfo  |EnvProcessCdr::outputCdrData: CDR data (%" PRIu64 ")-1,1,%" PRIu64 ",%" PRIu64
        ",%" PRIu64
        ",1,0,-1408103414,\"1000\",\"\",0,0,4,-1408103414,16384,4,20,0,0,0,0,0,0,0,0,%" PRIu64
        ",1,0,-1408103158,\"2000\",\"2000\",\"\",0,16,4,-1408103158,16384,4,20,0,"
        "0,0,0,0,0,0,0,%" PRIu64 ",%" PRIu64,
        call_, call_, 27000000 + call_, start, 27000001 + call_, start + 1, start + 30);
    Line(tmp);
  }

  int kind_;
  int noise_;
  // Seeded once. Stamps, noise, Via branches and conference ids all draw from it in the order of
  // writing.
  std::mt19937_64 rng_;
  bool fullCdr_;
  // 0 until the first call, so the numbers in the file start at 1.
  uint64_t call_ = 0;
  uint64_t seq_ = 1;
  // Milliseconds since midnight of the first day. It only grows and is never wrapped; Stamp takes
  // the day and the time of day from it.
  int64_t msec_ = 8 * 3600 * 1000; // 08:00:00.000
};

// SDL trace lines: "NNNNNNNN.SSS |HH:MM:SS.mmm |Kind |text".
class SdlWriter : public TraceOutput {
public:
  // Groups are built in a string of their own and not straight in buf_, because Group may keep one
  // back. This is why the helpers below take the string to write to.
  SdlWriter(std::FILE* out, gzFile gz, bool crlf, int noise, uint64_t seed, bool fullCdr = false)
      : TraceOutput(out, gz, crlf), noise_(noise), rng_(seed), fullCdr_(fullCdr) {}

  void Header() {
    // The line has number 0, written out by hand. Next raises number_ before the first group, so
    // the groups start at 1. The time is the start value of msec_, and the five hours behind UTC
    // are those that Cdr adds.
    Raw("00000000.000 |08:00:00.000 |FileHead |Date: 2026/12/17,HostIPAddress: ::ffff:10.10.1.10,"
        "HostName: CUCM-PUB,UTC: -05:00,AppVersion: CUCM Install=14.0.1.10000-1 Build,Node: 1,"
        "Process: Cisco CallManager|");
  }

  void Group() {
    ++group_;
    std::string text;
    // The type rotates with the group number: of nine in a row, the remainders 0, 1 and 8 are SIP
    // and each of the others is one type. The first group is number 1, so a trace starts with SIP.
    switch (group_ % 9) {
    case 0:
    case 1:
      Sip(text);
      break;
    case 2:
      Sccp(text);
      break;
    case 3:
      Mgcp(text);
      break;
    case 4:
      Backhaul(text);
      break;
    case 5:
      H245(text);
      break;
    case 6:
      H323(text);
      break;
    case 7:
      Cdr(text);
      break;
    default:
      Sip(text);
      break;
    }
    // Now and then a group is written after the one numbered next.
    if (!held_.empty()) {
      // A held group has the lower number and the earlier times, both fixed when it was built. It
      // goes out after the present group, and also after the noise groups written in between: with
      // noise 6, group 1 follows groups 2 to 8. Only with noise 0 are two neighbours simply
      // swapped.
      Append(text);
      Append(held_);
      held_.clear();
    } else if (rng_() % 16 == 0) {
      // About one group in 16 is kept back. The test is not reached while one is held, so there is
      // never more than one waiting, and a group that releases another is itself written at once.
      held_ = std::move(text);
    } else {
      Append(text);
    }
    // The noise is written directly and never held back, also when the group before it was.
    for (int i = 0; i < noise_; ++i)
      NoiseGroup();
  }

  // Hostile: one group of up to 10000 frame lines (fewer when `target`
  // bytes are written first) after its direction, gateway and UUIE dump.
  // Sub-numbers wrap; the group's one ".000" line comes first.
  void FrameGroup(uint64_t target) {
    ++group_;
    // Called once for the whole group: the lines below share this number, and another Next among
    // them would split the group.
    Next();
    Line(buf_, 0, "AppInfo  ", "In  Message -- H225SetupMsg -- Protocol= H225Protocol");
    Line(buf_, 1, "AppInfo  ",
         "MMan_Id= 1. (iep= 0 dsl= 0 sapi= 0 ces= 0 IpAddr=0A01A8C0 IpPort=2427)");
    Line(buf_, 2, "AppInfo  ", "H225 UUIE decode: value H323-UserInformation ::= ");
    Line(buf_, 3, "AppInfo  ", "{");
    // Lines without a number belong to the numbered line above them, here the one with sub-number
    // 003 that opens the dump.
    Physical(buf_, "  h323-uu-pdu ");
    Physical(buf_, "  {");
    Physical(buf_, "    h323-message-body setup : ");
    Physical(buf_, "    {");
    char b[128];
    std::snprintf(b, sizeof b, "      conferenceID '%032" PRIX64 "'H", group_);
    Physical(buf_, b);
    Physical(buf_, "    }");
    Physical(buf_, "  }");
    Physical(buf_, "}");
    // The opening lines are written in any case; the target only limits the frames. It is tested
    // before each frame, so a large group does not run far past the wanted size.
    for (int i = 0; i < 10000 && Written() < target; ++i) {
      // The shift binds before the mask, so i is split into a high and a low byte: 300 gives "01
      // 2C". With at most 10000 frames the 15 bits do not wrap, and each frame of the group has a
      // call reference of its own.
      std::snprintf(b, sizeof b, "IsdnMsgData1= 08 02 %02X %02X 05 04 03 80 90 A5",
                    static_cast<unsigned>(i >> 8 & 0x7F), static_cast<unsigned>(i & 0xFF));
      // Runs from 4 to 999 and then starts again at 4: i = 995 gives 999 and i = 996 gives 4. This
      // keeps the number at three digits and leaves 0 to 3 to the opening lines.
      Line(buf_, 4 + i % 996, "AppInfo  ", b);
      // The group goes straight into buf_ here and not through Append, so the loop itself has to
      // give the buffer the chance to be written out.
      MaybeFlush();
    }
  }

  // Hostile: one group of up to 10000 backhaul lines, its gateway line halfway.
  void BackhaulGroup(uint64_t target) {
    ++group_;
    Next();
    for (int i = 0; i < 10000 && Written() < target; ++i) {
      // The gateway line is the only one with sub-number 0; the others run from 1 to 999 and start
      // again at 1. A group cut short by the target before its 5000th line has no gateway line.
      if (i == 5000)
        Line(buf_, 0, "AppInfo  ",
             "MMan_Id= 1. (iep= 0 dsl= 0 sapi= 0 ces= 0 IpAddr=0101280a IpPort=2427)");
      else
        Line(buf_, 1 + i % 999, "AppInfo  ",
             "MGCPBhHandler - Sending BhHdr: 0000 0000 0005 0001 0001 0010");
      MaybeFlush();
    }
  }

  // Writes a group still held back, then everything buffered.
  void Finish() {
    // Needed as the last call in place of a plain Flush: a group still held is in neither buf_ nor
    // the file, and would be lost. With nothing held the append adds nothing.
    buf_.append(held_);
    held_.clear();
    Flush();
  }

private:
  void Append(const std::string& text) {
    buf_.append(text);
    MaybeFlush();
  }

  // A numbered line of the current group.
  void Line(std::string& out, int sub, std::string_view kind, std::string_view text) {
    // The clock moves 0 to 2 ms with each numbered line, so neighbours may share a time but never
    // go back. It moves when a line is built, not when it is written, which gives a held group
    // earlier times than the lines it ends up behind.
    msec_ += static_cast<int64_t>(rng_() % 3);
    char head[64];
    // The caller has to keep sub within 0 to 999, or the column grows past three digits. The
    // number is the one the last Next set. The kind is passed already filled up with spaces to
    // nine characters, as in "AppInfo  " and "SdlSig   ".
    std::snprintf(head, sizeof head,
                  "%08" PRIu64 ".%03d |%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64 " |",
                  number_, sub, (msec_ / 3600000) % 24, (msec_ / 60000) % 60, (msec_ / 1000) % 60,
                  msec_ % 1000);
    out.append(head).append(kind).append("|").append(text).push_back('\n');
  }
  void Physical(std::string& out, std::string_view text) { out.append(text).push_back('\n'); }
  // To be called before the first Line of a group. A helper that calls it twice writes two groups
  // in one string, and the two then stay together when Group holds the string back.
  void Next() { ++number_; }

  std::string Correlation(std::string_view ip, std::string_view device) {
    char c[128];
    std::snprintf(c, sizeof c, "1,100,14,%" PRIu64 ".1^%.*s^%.*s", number_,
                  static_cast<int>(ip.size()), ip.data(), static_cast<int>(device.size()),
                  device.data());
    return c;
  }

  void NoiseGroup() {
    std::string out;
    Next();
    // An even draw gives an application line and an odd one a signal line. Each is a group of one
    // line with its own number, so with noise on, number_ runs well ahead of group_.
    if (rng_() % 2) {
      char b[128];
      std::snprintf(b, sizeof b, "DaReq |wait |Da(1,100,220,1) |Cdcc(1,100,222,3) |%s |*",
                    Correlation("*", "*").c_str());
      Line(out, 0, "SdlSig   ", b);
    } else {
      Line(out, 0, "AppInfo  ",
           "Digit Analysis: star_DaReq: daReq.partitionSearchSpace(PT_Internal:PT_Lobby) "
           "daReq.callingPartyNumber(1000)");
    }
    Append(out);
  }

  void Sip(std::string& out) {
    Next();
    const uint64_t n = group_;
    char ip[32];
    // The two last numbers come from the group number: 602 / 250 is 2 and 602 % 250 + 1 is 103, so
    // group 602 has 10.20.2.103. The addresses repeat after 62,500 groups.
    std::snprintf(ip, sizeof ip, "10.20.%d.%d", static_cast<int>(n / 250 % 250),
                  static_cast<int>(n % 250 + 1));
    char device[32];
    std::snprintf(device, sizeof device, "SIPTrunk%d", static_cast<int>(n % 40));
    char b[256];
    std::snprintf(b, sizeof b,
                  "SIPSPISignal |wait |SIPHandler(1,100,72,1) |SIPTcp(1,100,64,1) |%s "
                  "|*TraceFlagOverrode",
                  Correlation(ip, device).c_str());
    // The signal line and the text line with sub-number 1 share one number and one address. The
    // device name is only in the signal's correlation, so a reader has to join the two lines to
    // know the trunk of the message.
    Line(out, 0, "SdlSig   ", b);
    std::snprintf(b, sizeof b,
                  "SIPTcp - wait_SdlReadRsp: Incoming SIP TCP message from %s on port 5060 index 7 "
                  "with 700 bytes:",
                  ip);
    Line(out, 1, "AppInfo  ", b);
    Physical(out, "[12,NET]");
    std::snprintf(b, sizeof b, "INVITE sip:2000@10.10.1.10:5060 SIP/2.0");
    Physical(out, b);
    std::snprintf(b, sizeof b, "Via: SIP/2.0/TCP %s:5060;branch=z9hG4bK%" PRIu64, ip, n);
    Physical(out, b);
    std::snprintf(b, sizeof b, "From: <sip:1000@%s>;tag=%" PRIu64, ip, n * 7);
    Physical(out, b);
    Physical(out, "To: <sip:2000@10.10.1.10>");
    // SIP groups have the remainders 0, 1 and 8 of 9, and only the first of these is divisible by
    // 3, so one SIP group in three is split. The numbered line falls between To and Call-ID, and
    // the headers after it still belong to the same message.
    const bool split = n % 3 == 0;
    if (split)
      Line(out, 2, "AppInfo  ", " ...contd ...");
    std::snprintf(b, sizeof b, "Call-ID: %" PRIu64 "-call@%s", n, ip);
    Physical(out, b);
    Physical(out, "CSeq: 101 INVITE");
    Physical(out, "Contact: <sip:1000@10.20.0.1:5060;transport=tcp>");
    Physical(out, "Content-Length: 0");
    // The empty line ends the SIP headers, and with them the message.
    Physical(out, "");
  }

  void Sccp(std::string& out) {
    Next();
    char b[160];
    std::snprintf(b, sizeof b,
                  "StationOutputStartTone |restart0 |Station(1,100,63,5) |StationCdpc(1,100,64,1) "
                  "|%s |*",
                  Correlation("10.30.1.5", "SEP001122334455").c_str());
    // The correlation on this signal line gives the phone's address and name to the text line
    // under the same number.
    Line(out, 0, "SdlSig   ", b);
    std::snprintf(b, sizeof b, "StationD:    (%07" PRIu64 ") StartTone tone=33=InsideDialTone.",
                  group_ % 9999999);
    Line(out, 1, "AppInfo  ", b);
    // The second SCCP line gets a number of its own with no signal line, so it has no correlation;
    // only the handle in its text links it to the phone.
    Next();
    std::snprintf(b, sizeof b, "StationInit: (%07" PRIu64 ") OffHook.", group_ % 9999999);
    Line(out, 0, "AppInfo  ", b);
  }

  void Mgcp(std::string& out) {
    Next();
    // The command and its response are two groups with different numbers. What pairs them is this
    // id, 1000 plus the group number, so group 3 has 1003 in both.
    const uint64_t tid = 1000 + group_ % 100000;
    Line(out, 0, "AppInfo  ", "MGCPHandler send msg SUCCESSFULLY to: 10.40.1.1");
    char b[128];
    std::snprintf(b, sizeof b, "AUEP %" PRIu64 " S0/SU0/DS1-0/1@gw1.example.com MGCP 0.1", tid);
    Physical(out, b);
    Physical(out, "F: X, A");
    Next();
    Line(out, 0, "AppInfo  ", "MGCPHandler received msg from: 10.40.1.1");
    std::snprintf(b, sizeof b, "200 %" PRIu64 " OK", tid);
    Physical(out, b);
  }

  void Backhaul(std::string& out) {
    Next();
    Line(out, 0, "AppInfo  ", "MGCPBhHandler - Sending BhHdr: 0000 0000 0005 0001 0001 0010");
    Line(out, 1, "AppInfo  ",
         "MMan_Id= 1. (iep= 0 dsl= 0 sapi= 0 ces= 0 IpAddr=0101280a IpPort=2427)");
  }

  void H245(std::string& out) {
    Next();
    char b[128];
    std::snprintf(b, sizeof b,
                  "H245Interface-(%d)::waitTransportAddress - ip = (10.50.1.1), port = 2000, tcp",
                  static_cast<int>(group_ % 1000));
    Line(out, 0, "AppInfo  ", b);
    // The transport line and the dump are separate groups. Of the dump, the part from the inner
    // "{" on stands under sub-number 1, so its braces close only when both numbered lines and
    // their bare lines are read as one text.
    Next();
    Line(out, 0, "AppInfo  ",
         "H245ASN - TtPid=(1,100,73,1) -Outgoing -value MultimediaSystemControlMessage ::= "
         "request : terminalCapabilitySet : ");
    Physical(out, "{");
    Physical(out, "  sequenceNumber 1,");
    Line(out, 1, "AppInfo  ", "  {");
    Physical(out, "    maximumAudioDelayJitter 60");
    Physical(out, "  }");
    Physical(out, "}");
  }

  void H323(std::string& out) {
    Next();
    Line(out, 0, "AppInfo  ", "In  Message -- H225SetupMsg -- Protocol= H225Protocol");
    Line(out, 1, "AppInfo  ",
         "MMan_Id= 1. (iep= 0 dsl= 0 sapi= 0 ces= 0 IpAddr=0A01A8C0 IpPort=2427)");
    char b[128];
    // The shift comes before the mask, so the group number gives both bytes of the reference:
    // group 303 has "01 2F". The mask keeps the top bit clear, and the references repeat after
    // 32,768 groups.
    std::snprintf(b, sizeof b, "IsdnMsgData1= 08 02 %02X %02X 05 04 03 80 90 A5",
                  static_cast<unsigned>(group_ >> 8 & 0x7F), static_cast<unsigned>(group_ & 0xFF));
    Line(out, 2, "AppInfo  ", b);
    Line(out, 3, "AppInfo  ", "H225 UUIE decode: value H323-UserInformation ::= ");
    Line(out, 4, "AppInfo  ", "{");
    Physical(out, "  h323-uu-pdu ");
    Physical(out, "  {");
    Physical(out, "    h323-message-body setup : ");
    Physical(out, "    {");
    Physical(out, "      h245Address ipAddress : ");
    Physical(out, "      {");
    // This is the gateway's address from the line with sub-number 1 in the opposite byte order:
    // 0A01A8C0 there and C0A8010A here are both 192.168.1.10.
    Physical(out, "        ip 'C0A8010A'H,");
    Physical(out, "        port 1720");
    Physical(out, "      },");
    std::snprintf(b, sizeof b, "      conferenceID '%032" PRIX64 "'H", group_);
    Physical(out, b);
    Physical(out, "    }");
    Physical(out, "  }");
    Physical(out, "}");
  }

  void Cdr(std::string& out) {
    Next();
    if (fullCdr_) {
      // The header's date at the trace's time of day, five hours behind UTC.
      const uint64_t end = 1797465600 + 5 * 3600 + static_cast<uint64_t>(msec_ / 1000);
      std::string text = "EnvProcessCdr::outputCdrData: CDR data (" + std::to_string(group_) + ")-";
      tracegen::AppendFullCdr(text, group_, end);
      Line(out, 0, "AppInfo  ", text);
      return;
    }
    char b[256];
    std::snprintf(b, sizeof b,
                  "EnvProcessCdr::outputCdrData: CDR data (%" PRIu64 ")-1,1,%" PRIu64
                  ",27000000,1799000000,1,0,-1408103414,\"1000\"",
                  group_, group_);
    Line(out, 0, "AppInfo  ", b);
  }

  int noise_;
  std::mt19937_64 rng_;
  bool fullCdr_;
  // The one group waiting to be written after a later one, complete with its line ends; empty when
  // none waits. Only Group fills it, and Group or Finish empties it.
  std::string held_;
  uint64_t group_ = 0;
  uint64_t number_ = 0;
  int64_t msec_ = 8 * 3600 * 1000;
};

// A client, phone or conference-server SIP log.
class SipLogWriter : public TraceOutput {
public:
  // The format decides the stamp, where the start line stands, the visible "^M" at line ends, the
  // transport and whether a line naming the far end follows.
  enum class Format { kJabber, kSynergy, kMpp, kCms };

  SipLogWriter(std::FILE* out, gzFile gz, bool crlf, Format format, int noise, uint64_t seed)
      : TraceOutput(out, gz, crlf), format_(format), noise_(noise), rng_(seed) {}

  void Header() {
    // MPP and CMS logs have no opening line; they begin with the first call.
    if (format_ == Format::kSynergy)
      Line("JAVA-[[MESSAGE_1.0]]: phone started [10.10.1.60]");
    else if (format_ == Format::kJabber)
      Line("INFO [0x7f8a1c0b3700] [csf.config] - user {!user!} signed in");
  }

  void Call() {
    ++call_;
    char guid[64];
    // The remainders keep both call-dependent groups at ten digits, so the whole has 43
    // characters. Call 1 gives 0000000001-0000007919-0123456789-0987654321.
    std::snprintf(guid, sizeof guid, "%010" PRIu64 "-%010" PRIu64 "-0123456789-0987654321",
                  static_cast<uint64_t>(call_ % 10000000000ULL),
                  static_cast<uint64_t>((call_ * 7919) % 10000000000ULL));
    const std::string callId = "gen" + std::to_string(call_) + "@10.10.1.50";
    const std::string from = std::to_string(1000 + call_ % 9000);
    const std::string to = std::to_string(2000 + call_ % 7000);
    // The log is that of the caller: requests are sent and answers received. The answers and the
    // ACK keep the INVITE's CSeq number 101, and the BYE opens a new transaction with 102.
    Message(true, "INVITE sip:" + to + "@10.10.1.20:5060 SIP/2.0", "INVITE", 101, callId, from, to,
            guid, true);
    Message(false, "SIP/2.0 100 Trying", "INVITE", 101, callId, from, to, guid, false);
    Message(false, "SIP/2.0 180 Ringing", "INVITE", 101, callId, from, to, guid, false);
    Message(false, "SIP/2.0 200 OK", "INVITE", 101, callId, from, to, guid, true);
    Message(true, "ACK sip:" + to + "@10.10.1.20:5060 SIP/2.0", "ACK", 101, callId, from, to, guid,
            false);
    Message(true, "BYE sip:" + to + "@10.10.1.20:5060 SIP/2.0", "BYE", 102, callId, from, to, guid,
            false);
    Message(false, "SIP/2.0 200 OK", "BYE", 102, callId, from, to, guid, false);
  }

private:
  void Line(std::string_view text) {
    buf_.append(Stamp()).append(text).push_back('\n');
    MaybeFlush();
  }

  // The time stamp the format starts its lines with.
  std::string Stamp() {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The clock is only read here; Message moves it. The lines of one block, with its noise,
    // therefore share one millisecond.
    const int64_t ms = msec_;
    // Runs from 1 to 28 and then starts again at 1, while the month stays December.
    const int64_t day = 1 + (ms / 86'400'000) % 28;
    const int64_t h = (ms / 3'600'000) % 24, m = (ms / 60'000) % 60, sec = (ms / 1000) % 60;
    char text[80];
    if (format_ == Format::kJabber)
      std::snprintf(text, sizeof text,
                    "2026-12-%02" PRId64 " %02" PRId64 ":%02" PRId64 ":%02" PRId64 ",%03" PRId64
                    " ",
                    day, h, m, sec, ms % 1000);
    else
      std::snprintf(text, sizeof text,
                    "%s %2" PRId64 " %02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64
                    "%03" PRId64 " ",
                    kMonths[11], day, h, m, sec, ms % 1000, static_cast<int64_t>(rng_() % 1000));
    return text;
  }

  // A line without a stamp, part of the message begun above. The ending in Synergy and MPP logs is
  // the two visible characters "^" and "M", not a carriage return byte.
  void Body(std::string_view text) {
    buf_.append(text);
    if (format_ == Format::kSynergy || format_ == Format::kMpp)
      buf_.append("^M");
    buf_.push_back('\n');
  }

  void Message(bool out, const std::string& startLine, std::string_view method, int cseq,
               const std::string& callId, const std::string& from, const std::string& to,
               const char* guid, bool withSdp) {
    msec_ += 1 + static_cast<int64_t>(rng_() % 40);
    // True for CMS as well as MPP: it marks the formats that put the SIP start line on the stamped
    // line itself. In Jabber and Synergy logs the stamped line ends after the arrow and the start
    // line follows on the next.
    const bool mpp = format_ == Format::kMpp || format_ == Format::kCms;
    std::string first;
    if (format_ == Format::kJabber)
      first = std::string("DEBUG [0x7f8a1c0b3700] [platform_print_sip_msg] - ") +
              (out ? "sipio-sent---> " : "sipio-recv<--- ");
    else if (format_ == Format::kSynergy)
      first = out ? "JAVA-sipio-sent---> " : "JAVA-sipio-recv<--- ";
    else
      first = std::string("(1234) voice- ") + (out ? "=====> Send" : "<===== Recv") +
              (format_ == Format::kMpp ? " (TLS) [10.10.1.20]:5061" : " (TCP) [10.10.1.20]:5060") +
              " SIP MSG::  ";
    if (mpp) {
      Line(first + startLine + "^M");
    } else {
      Line(first);
      Body(startLine);
    }
    // Must agree with the transport and port in the first line above: TLS and 5061 for MPP, TCP
    // and 5060 for the others.
    const std::string transport = format_ == Format::kMpp ? "TLS" : "TCP";
    const std::string port = format_ == Format::kMpp ? "5061" : "5060";
    // The method is appended through its bare pointer, so it must view text that ends in a zero
    // byte, as the literals passed by Call do. A request and its answers get the same branch:
    // "1INVITE" after the cookie for the first call.
    Body("Via: SIP/2.0/" + transport + " 10.10.1.50:" + port + ";branch=z9hG4bK" +
         std::to_string(call_) + method.data());
    // In every fourth Jabber call the display name is a masked token, and it is so in all messages
    // of that call.
    const bool jabberToken = format_ == Format::kJabber && call_ % 4 == 0;
    Body("From: \"" + std::string(jabberToken ? "{!display!}" : "Caller") + "\" <sip:" + from +
         "@10.10.1.20>;tag=" + std::to_string(call_ * 31));
    Body("To: <sip:" + to + "@10.10.1.20>" +
         (tracegen::HasToTag(startLine, method) ? ";tag=t1" : ""));
    Body("Call-ID: " + callId);
    Body("CSeq: " + std::to_string(cseq) + " " + std::string(method));
    Body(std::string("Cisco-Guid: ") + guid);
    // In every third MPP call the header breaks in the middle and goes on after a new stamp and
    // prefix. Joining ",OPTIONS,INFO" to the first part gives exactly the value of the unbroken
    // line below.
    if (format_ == Format::kMpp && call_ % 3 == 0) {
      Body("Allow: INVITE,ACK,BYE,CANCEL");
      Line("(1234) voice-,OPTIONS,INFO^M");
    } else {
      Body("Allow: INVITE,ACK,BYE,CANCEL,OPTIONS,INFO");
    }
    Body("User-Agent: Cisco-Generated/1.0");
    if (withSdp) {
      Body("Content-Type: application/sdp");
      Body("Content-Length: 120");
      Body("");
      Body("v=0");
      Body("o=Cisco-SIPUA 1 0 IN IP4 10.10.1.50");
      Body("s=SIP Call");
      Body("c=IN IP4 10.10.1.50");
      Body("t=0 0");
      Body("m=audio 16384 RTP/AVP 0 8 101");
      Body("a=rtpmap:101 telephone-event/8000");
    } else {
      Body("Content-Length: 0");
      Body("");
    }
    // Written directly, so the marker has neither a stamp nor the "^M" of the lines before it.
    buf_.append("::End-Of-Sip-Message::\n");
    // The far end is named after the marker, outside the message. CMS shares the Synergy wording;
    // an MPP log has the address in its first line only.
    if (format_ == Format::kJabber)
      Line(std::string("INFO [0x7f8a1c0b3700] [csf.sip] - [[MESSAGE_1.0]]: ") +
           (out ? "sent to" : "received from") + " [10.10.1.20]:5060");
    else if (format_ != Format::kMpp)
      Line(std::string("JAVA-[[MESSAGE_1.0]]: ") + (out ? "sent to" : "received from") +
           " [10.10.1.20]:5060");
    for (int i = 0; i < noise_; ++i) {
      if (format_ == Format::kJabber)
        Line("DEBUG [0x7f8a1c0b3710] [csf.ecc.media] - media flow check, no change in state");
      else if (format_ == Format::kSynergy)
        Line("JAVA-media: RTP stats pkts=" + std::to_string(rng_() % 100000));
      else
        Line("(1235) task- heartbeat pkts=" + std::to_string(rng_() % 100000) + "^M");
    }
    // A block of an MPP log without noise ends in plain appends, so the buffer has to be given its
    // chance here too.
    MaybeFlush();
  }

  Format format_;
  int noise_;
  std::mt19937_64 rng_;
  uint64_t call_ = 0;
  int64_t msec_ = 8 * 3600 * 1000;
};

// A Unified CM CDR file.
class CdrFileWriter : public TraceOutput {
public:
  using TraceOutput::TraceOutput;
  void Header() {
    tracegen::AppendCdrHeader(buf_);
    MaybeFlush();
  }
  void Record() {
    ++call_;
    // The division lets four records share a second: records 1 to 3 get 1797523200, which is 16:00
    // UTC on 2026-12-17, and records 4 to 7 one second more.
    tracegen::AppendFullCdr(buf_, call_, 1797523200 + call_ / 4);
    buf_.push_back('\n');
    MaybeFlush();
  }
  // Lets the caller stop at an exact number of records; the two header lines are not counted.
  uint64_t Records() const { return call_; }

private:
  uint64_t call_ = 0;
};

// Returns the exit code 2, so that a caller can end with "return Usage()". It is also handed to
// ServerMain as a function, which fixes its signature.
int Usage() {
  std::fprintf(stderr,
               "usage: sorvane-tracegen sdi [--kind 1|2] [--size-mb N] [--noise N] [--seed N] "
               "[--gzip] [--crlf] [--no-markers] [--full-cdr] [--hostile open-dump] "
               "OUTPUT\n"
               "       sorvane-tracegen sdl [--size-mb N] [--noise N] [--seed N] [--gzip] [--crlf] "
               "[--no-header] [--full-cdr] [--hostile frame-group|backhaul-group] OUTPUT\n"
               "       sorvane-tracegen jabber|synergy|mpp|cms [--size-mb N] [--noise N] "
               "[--seed N] [--gzip] [--crlf] OUTPUT\n"
               "       sorvane-tracegen ios [--size-mb N] [--noise N] [--seed N] [--gzip] [--crlf] "
               "OUTPUT\n"
               "       sorvane-tracegen ios-event [--size-mb N] [--seed N] OUTPUT\n"
               "       sorvane-tracegen cdr [--lines N | --size-mb N] [--seed N] [--gzip] [--crlf] "
               "OUTPUT\n"
               "       sorvane-tracegen cusp-trace|cusp-log|vcs|broadworks|tps|tropo [--size-mb N] "
               "[--seed N] [--gzip] OUTPUT\n"
               "       sorvane-tracegen pcap [--size-mb N] [--seed N] [--big-endian] OUTPUT\n"
               "       sorvane-tracegen webex-app|webex-cp|tahoe [--size-mb N] [--noise N] ...\n"
               "       sorvane-tracegen calls [--calls N] OUTPUT\n");
  return 2;
}

// --- IOS gateway traces ---

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The SIP messages of one gateway call, shared by the text and binary forms.
class IosCallMaker {
public:
  // The generator serves the message texts and, through Random, the writers' own needs. Their
  // draws fall between the calls, so the noise count and the number of stamps change the numbers
  // of later calls for the same seed.
  explicit IosCallMaker(uint64_t seed) : rng_(seed) {}

  struct Sip {
    std::string text; // CR LF line ends
    // As the gateway sees it: the requests are received and the answers sent.
    bool sent;
  };

  // The next call's SIP messages; `guid` and `callId` name it.
  std::vector<Sip> Call() {
    ++call_;
    // One draw gives all the call's random parts, taken from different bits. The two telephone
    // numbers always have ten digits: r = 123456 gives 33456 + 10000 for the caller, so
    // 4085543456, and 9193510000 for the called number.
    const uint64_t r = rng_();
    caller_ = "40855" + std::to_string(10000 + r % 90000);
    called_ = "91935" + std::to_string(10000 + (r >> 20) % 90000);
    char guid[64];
    // Each random group stays below 2^32 and so within ten digits. The second group is the call
    // number, which keeps the ids of two calls apart even if the random parts should meet.
    std::snprintf(guid, sizeof guid, "%010" PRIu64 "-%010" PRIu64 "-%010" PRIu64 "-%010" PRIu64,
                  static_cast<uint64_t>((r >> 3) % 4294967296u), call_,
                  static_cast<uint64_t>((r >> 11) % 4294967296u),
                  static_cast<uint64_t>(r % 4294967296u));
    guid_ = guid;
    callId_ = std::to_string(r % 0xFFFFFFFFull) + "-" + std::to_string(call_) + "@10.20.1.1";
    // The members for numbers, GUID and Call-ID must be set before this line, because Headers and
    // the request line read them.
    const std::string invite = Request("INVITE", "", true);
    std::vector<Sip> out;
    // IosWriter and its ISDN leg go by positions in this list: 0 INVITE, 1 to 3 the answers, 4
    // ACK, 5 BYE, 6 its answer. Another order or an added message needs the tests in
    // IosWriter::Call changed too. The To tag appears from the 180 on.
    out.push_back({invite, false});
    out.push_back({Response("100 Trying", "INVITE", false, false), true});
    out.push_back({Response("180 Ringing", "INVITE", true, false), true});
    out.push_back({Response("200 OK", "INVITE", true, true), true});
    out.push_back({Request("ACK", "tag-" + std::to_string(call_), false), false});
    out.push_back({Request("BYE", "tag-" + std::to_string(call_), false), false});
    out.push_back({Response("200 OK", "BYE", true, false), true});
    return out;
  }

  // These tell of the last call made. The references stay, but the next Call overwrites the text
  // behind them.
  const std::string& Caller() const { return caller_; }
  const std::string& Called() const { return called_; }
  const std::string& CallId() const { return callId_; }
  const std::string& Guid() const { return guid_; }
  uint64_t Number() const { return call_; }
  uint64_t Random() { return rng_(); }

private:
  // Gives the header lines without the length and without the closing empty line; Request and
  // Response add those, so a new header belongs in here or directly after it. An answer is passed
  // its request's method, and so gets the same CSeq number, 102 for BYE and 101 for the rest.
  std::string Headers(std::string_view method, std::string_view toTag, bool guid) {
    std::string h = "Via: SIP/2.0/UDP 10.20.1.1:5060;branch=z9hG4bK" +
                    std::to_string(rng_() % 100000) + "\r\nFrom: <sip:" + caller_ +
                    "@10.20.1.1>;tag=from-" + std::to_string(call_) + "\r\nTo: <sip:" + called_ +
                    "@10.20.1.2>";
    if (!toTag.empty())
      h.append(";tag=").append(toTag);
    h += "\r\nDate: Mon, 01 Mar 2021 10:00:00 GMT\r\nCall-ID: " + callId_ +
         "\r\nCSeq: " + std::string(method == "BYE" ? "102 " : "101 ") + std::string(method) +
         "\r\nMax-Forwards: 70\r\nUser-Agent: Cisco-SIPGateway/IOS-16.x\r\n";
    if (guid)
      h += "Cisco-Guid: " + guid_ + "\r\n";
    return h;
  }
  // Starts with header lines and holds the empty line itself, so it must directly follow the text
  // of Headers.
  std::string Body() const {
    return "Content-Type: application/sdp\r\nContent-Length: 160\r\n\r\nv=0\r\n"
           "o=CiscoSystemsSIP-GW-UserAgent 100 200 IN IP4 10.20.1.1\r\ns=SIP Call\r\n"
           "c=IN IP4 10.20.1.1\r\nt=0 0\r\nm=audio 16384 RTP/AVP 0 101\r\n"
           "a=rtpmap:0 PCMU/8000\r\na=ptime:20\r\n";
  }
  std::string Request(std::string_view method, std::string_view toTag, bool sdp) {
    std::string t = std::string(method) + " sip:" + called_ + "@10.20.1.2:5060 SIP/2.0\r\n";
    t += Headers(method, toTag, true);
    t += sdp ? Body() : "Content-Length: 0\r\n\r\n";
    return t;
  }
  std::string Response(std::string_view status, std::string_view method, bool tag, bool sdp) {
    std::string t = "SIP/2.0 " + std::string(status) + "\r\n";
    t += Headers(method, tag ? "tag-" + std::to_string(call_) : "", true);
    t += sdp ? Body() : "Content-Length: 0\r\n\r\n";
    return t;
  }

  std::mt19937_64 rng_;
  uint64_t call_ = 0;
  std::string caller_, called_, callId_, guid_;
};

// An IOS gateway debug log ("debug ccsip messages", "debug isdn q931").
class IosWriter : public TraceOutput {
public:
  IosWriter(std::FILE* out, gzFile gz, bool crlf, int noise, uint64_t seed)
      : TraceOutput(out, gz, crlf), noise_(noise), maker_(seed) {}

  void Header() { Raw("gw1#show logging"); }

  void Call() {
    // Made first, as Number, Caller, Called and the ids used below then belong to this call.
    const std::vector<IosCallMaker::Sip> sip = maker_.Call();
    char corr[16];
    // The mask leaves 48 bits, so the id has exactly 12 digits and fits the buffer with its end
    // byte. It is the search key of the cover buffer and part of each SIP block's first line,
    // which joins the two.
    std::snprintf(corr, sizeof corr, "%012" PRIX64,
                  static_cast<uint64_t>(maker_.Random() & 0xFFFFFFFFFFFFu));
    const uint64_t n = maker_.Number();
    for (size_t i = 0; i < sip.size(); ++i) {
      // The SIP leg has the id 2n, as the CallID in the cover buffer has; the cover gives 2n + 1
      // as the peer. Call 3 has 6 and 7, so no two calls share an id.
      SipBlock(sip[i], corr, static_cast<int64_t>(n * 2));
      // The ISDN leg follows the SIP block with the given position in the maker's list: SETUP
      // after the INVITE, ALERTING after the 180, CONNECT after the 200 and the release after the
      // BYE. The 100, the ACK and the last 200 have no counterpart.
      if (i == 0)
        Q931("TX -> SETUP", n, false);
      if (i == 2)
        Q931("RX <- ALERTING", n, true);
      if (i == 3)
        Q931("RX <- CONNECT", n, true);
      if (i == 5) {
        Q931("TX -> DISCONNECT", n, false);
        Q931("RX <- RELEASE", n, true);
        Q931("TX -> RELEASE_COMP", n, false);
      }
    }
    Cover(corr);
  }

private:
  std::string StampText(bool withYear) {
    // Each stamped line moves the clock by 1 to 40 ms, with a draw from the maker's generator.
    msec_ += 1 + static_cast<int64_t>(maker_.Random() % 40);
    const int64_t t = msec_;
    const int64_t day = 1 + (t / 86'400'000) % 28;
    char b[64];
    // Both patterns take the same values in the same order, so one argument list serves either.
    // The day runs from 1 to 28 within March, and then starts again at 1.
    std::snprintf(b, sizeof b,
                  withYear
                      ? "*%s %2" PRId64 " 2021 %02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64
                      : "*%s %2" PRId64 " %02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64,
                  kMonths[2], day, t / 3'600'000 % 24, t / 60'000 % 60, t / 1000 % 60, t % 1000);
    return b;
  }

  void SipBlock(const IosCallMaker::Sip& m, const char* corr, int64_t ccCall) {
    // About one SIP block in four has the year in its stamp, so a reader meets both forms in one
    // log; the ISDN and noise lines never have it.
    buf_ += StampText(maker_.Random() % 4 == 0) + ": //" + std::to_string(ccCall) + "/" + corr +
            "/SIP/Msg/ccsipDisplayMsg:\n";
    buf_ += m.sent ? "Sent: SIP UDP message from 10.20.1.2:5060 to 10.20.1.1:5060\n"
                   : "Received: SIP UDP message from 10.20.1.1:5060 to 10.20.1.2:5060\n";
    // The message text has CR LF line ends for the binary trace. The carriage returns are dropped
    // here, as the line ends of this file are chosen by the crlf flag given to TraceOutput.
    for (char c : m.text) {
      if (c != '\r')
        buf_.push_back(c);
    }
    buf_.push_back('\n');
    Noise();
  }

  void Q931(std::string_view what, uint64_t call, bool fromNetwork) {
    char ref[8];
    // The lower 15 bits name the call and the top bit marks the messages from the network, so call
    // 5 has 0x0005 in what is sent and 0x8005 in what is received.
    std::snprintf(ref, sizeof ref, "0x%04X",
                  static_cast<unsigned>((call % 0x7FFF) | (fromNetwork ? 0x8000 : 0)));
    buf_ += StampText(false) + ": ISDN Se0/0/0:23 Q931: " + std::string(what) +
            " pd = 8  callref = " + ref + "\n";
    buf_ += "        Bearer Capability i = 0x8090A2\n"
            "                Standard = CCITT\n"
            "                Transfer Capability = Speech\n";
    // The label decides which elements are added: the two numbers for SETUP, the cause for
    // DISCONNECT. A changed label text would drop them without notice.
    if (what.find("SETUP") != std::string_view::npos) {
      buf_ += "        Calling Party Number i = 0x2183, '" + maker_.Caller() + "'\n";
      buf_ += "        Called Party Number i = 0x80, '" + maker_.Called() + "'\n";
    }
    if (what.find("DISCONNECT") != std::string_view::npos)
      buf_ += "        Cause i = 0x8290 - Normal call clearing (16)\n";
    Noise();
  }

  void Cover(const char* corr) {
    // The cover ties the call's ids together: the correlation id, both leg ids, the numbers, the
    // SIP Call-ID and the GUID. It must come before the next maker call, which replaces these
    // values.
    buf_ += "------------------ Cover Buffer ---------------\n";
    buf_ += std::string("Search-key = ") + corr + "\n";
    buf_ += "Timestamp = 03/01/2021 10:00:00.000\nBuffer-Id = " + std::to_string(maker_.Number()) +
            "\nCallID = " + std::to_string(maker_.Number() * 2) +
            "\nPeer-CallID = " + std::to_string(maker_.Number() * 2 + 1) +
            "\nCorrelator = " + std::to_string(maker_.Number()) +
            "\nCalled-Number = " + maker_.Called() + "\nCalling-Number = " + maker_.Caller() +
            "\nSIP CallID = " + maker_.CallId() + "\nSIP Session ID = \nGUID = " + maker_.Guid() +
            "\nTenant = 0\n-----------------------------------------------\n";
    MaybeFlush();
  }

  void Noise() {
    // These lines carry -1 and a row of x in place of a leg id and a correlation id, so they
    // belong to no call.
    for (int i = 0; i < noise_; ++i)
      buf_ += StampText(false) + ": //-1/xxxxxxxxxxxx/CCAPI/cc_api_display_ie_subfields: ev " +
              std::to_string(maker_.Random() % 1000) + "\n";
    MaybeFlush();
  }

  int noise_;
  IosCallMaker maker_;
  int64_t msec_ = 10 * 3600 * 1000;
};

// An IOS binary SIP event trace.
class IosEventWriter {
public:
  IosEventWriter(std::FILE* out, uint64_t seed) : out_(out), maker_(seed) {
    unsigned char header[12] = {0, 0, 0, 184, 0, 0, 2, 16, 0, 0, 0, 0};
    // The header counts toward the size, so Written is the length of the file. This writer hands
    // each record straight to the stream and has no buffer of its own to flush.
    std::fwrite(header, 1, sizeof header, out_);
    written_ = sizeof header;
  }

  uint64_t Written() const { return written_; }

  void Call() {
    for (const IosCallMaker::Sip& m : maker_.Call()) {
      // The time is moved once for each message, so all its records carry the same one.
      msec_ += 1 + maker_.Random() % 50;
      constexpr size_t kData = 499;
      // A message of 1,200 bytes becomes records of 499, 499 and 202 bytes, and the third is the
      // last because 998 + 499 reaches past the end. A message of exactly 998 bytes ends with its
      // second record; no empty one follows.
      for (size_t at = 0; at < m.text.size(); at += kData) {
        const bool last = at + kData >= m.text.size();
        Record(std::string_view(m.text).substr(at, kData), last, m.sent);
      }
    }
  }

private:
  void Put(unsigned char* p, uint64_t v, int n) {
    // Fills from the last byte back, which gives big-endian order: 528 in four bytes becomes 00 00
    // 02 10. Bits that do not fit into n bytes are dropped.
    for (int i = n - 1; i >= 0; --i, v >>= 8)
      p[i] = static_cast<unsigned char>(v);
  }
  void Record(std::string_view data, bool last, bool sent) {
    // The zeroed record has the time at 0, the running count at 8, the fragment number at 16, the
    // low byte of the call number at 17, the text from 18, and the last and sent flags at 520 and
    // 524. Short text leaves zeros behind it.
    unsigned char r[528] = {};
    Put(r, msec_, 8);
    Put(r + 8, ++counter_, 8);
    r[16] = static_cast<unsigned char>(fragment_++);
    r[17] = static_cast<unsigned char>(maker_.Number());
    // There is room for 502 bytes before the flags at 520, and nothing here checks it, so the
    // caller has to cut the text. With its 499 bytes the text ends before offset 517 and at least
    // three zeros follow.
    std::memcpy(r + 18, data.data(), data.size());
    Put(r + 520, last ? 1 : 0, 4);
    Put(r + 524, sent ? 1 : 0, 4);
    // Reset only after the last record, so fragments count from 0 within each message, while
    // counter_ runs through the whole file from 1.
    if (last)
      fragment_ = 0;
    std::fwrite(r, 1, sizeof r, out_);
    written_ += sizeof r;
  }

  std::FILE* out_;
  IosCallMaker maker_;
  uint64_t written_ = 0;
  uint64_t counter_ = 0;
  unsigned fragment_ = 0;
  uint64_t msec_ = 1'614'592'800'000; // 2021-03-01 10:00 UTC
};

int IosMain(int argc, char** argv) {
  const bool binary = std::strcmp(argv[1], "ios-event") == 0;
  double sizeMb = 1;
  int noise = 2;
  uint64_t seed = 1;
  bool gzip = false;
  bool crlf = false;
  const char* output = nullptr;
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Takes the next argument and moves i past it, or gives null at the end of the line. It is
    // therefore called only after the option's name has matched; with null the test fails and the
    // chain ends in Usage, as the name starts with "-".
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--size-mb" && (v = value()))
      sizeMb = std::atof(v);
    else if (a == "--seed" && (v = value()))
      seed = std::strtoull(v, nullptr, 10);
    else if (a == "--noise" && !binary && (v = value()))
      noise = std::atoi(v);
    else if (a == "--gzip" && !binary)
      gzip = true;
    else if (a == "--crlf" && !binary)
      crlf = true;
    else if (!a.empty() && a[0] != '-' && !output)
      output = argv[i];
    else
      return Usage();
  }
  if (!output)
    return Usage();
  const auto target = static_cast<uint64_t>(sizeMb * 1024 * 1024);
  // Exactly one of the two handles is opened, and the other stays null; the later code picks how
  // to close by that. "wb1" asks zlib for its fastest compression level.
  gzFile gz = gzip ? gzopen(output, "wb1") : nullptr;
  std::FILE* out = gzip ? nullptr : std::fopen(output, "wb");
  if (gzip ? !gz : !out) {
    std::perror(output);
    return 1;
  }
  // Binary mode refuses `--gzip`, so out is the open handle here.
  if (binary) {
    IosEventWriter writer(out, seed);
    // The size is tested between calls, so the trace always ends with a whole call and may be
    // somewhat longer than asked.
    while (writer.Written() < target)
      writer.Call();
    std::fclose(out);
    return 0;
  }
  IosWriter writer(out, gz, crlf, noise < 0 ? 0 : noise, seed);
  writer.Header();
  while (writer.Written() < target)
    writer.Call();
  // Has to come before the handle is closed, since the text still in the buffer goes out through
  // it.
  writer.Flush();
  if (gz)
    gzclose(gz);
  else
    std::fclose(out);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  // The modes with an option parser of their own are sent on first; what is left shares the parser
  // below. A new mode must be caught before the check at its head, which refuses names it does not
  // know.
  if (argc >= 3 && tracegen_servers::IsServerMode(argv[1]))
    return tracegen_servers::ServerMain(argc, argv, Usage);
  if (argc >= 2 && std::strcmp(argv[1], "pcap") == 0)
    return tracegen_pcap::PcapMain(argc, argv);
  if (argc >= 3 && tracegen_webex::IsWebexMode(argv[1]))
    return tracegen_webex::WebexMain(argc, argv);
  if (argc >= 3 && std::strcmp(argv[1], "calls") == 0)
    return tracegen::CallsMain(argc, argv);
  if (argc >= 3 && (std::strcmp(argv[1], "ios") == 0 || std::strcmp(argv[1], "ios-event") == 0))
    return IosMain(argc, argv);
  static constexpr std::pair<std::string_view, SipLogWriter::Format> kSipLogs[] = {
      {"jabber", SipLogWriter::Format::kJabber},
      {"synergy", SipLogWriter::Format::kSynergy},
      {"mpp", SipLogWriter::Format::kMpp},
      {"cms", SipLogWriter::Format::kCms},
  };
  // Stays empty for the modes that are not SIP logs, and so serves below both as the test for them
  // and as the format.
  std::optional<SipLogWriter::Format> sipLog;
  for (const auto& [mode, format] : kSipLogs) {
    if (argc >= 2 && mode == argv[1])
      sipLog = format;
  }
  if (argc < 3 || (std::strcmp(argv[1], "sdi") != 0 && std::strcmp(argv[1], "sdl") != 0 &&
                   std::strcmp(argv[1], "cdr") != 0 && !sipLog))
    return Usage();
  const bool sdl = std::strcmp(argv[1], "sdl") == 0;
  const bool cdrFile = std::strcmp(argv[1], "cdr") == 0;
  bool fullCdr = false;
  // 0 means that no count was given, and the size decides.
  uint64_t lines = 0;
  int kind = 1;
  double sizeMb = 1;
  int noise = 6;
  uint64_t seed = 1;
  bool gzip = false;
  bool crlf = false;
  bool noMarkers = false;
  bool noHeader = false;
  std::string_view hostile;
  const char* output = nullptr;
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    // A value other than 2 counts as 1.
    if (a == "--kind" && (v = value()))
      kind = std::atoi(v) == 2 ? 2 : 1;
    else if (a == "--size-mb" && (v = value()))
      sizeMb = std::atof(v);
    else if (a == "--noise" && (v = value()))
      noise = std::atoi(v);
    else if (a == "--gzip")
      gzip = true;
    else if (a == "--crlf")
      crlf = true;
    else if (a == "--no-markers")
      noMarkers = true;
    else if (a == "--no-header" && sdl)
      noHeader = true;
    else if (a == "--full-cdr" && !cdrFile)
      fullCdr = true;
    else if (a == "--lines" && cdrFile && (v = value()))
      lines = std::strtoull(v, nullptr, 10);
    else if (a == "--seed" && (v = value()))
      seed = std::strtoull(v, nullptr, 10);
    else if (a == "--hostile" && (v = value()))
      hostile = v;
    else if (!a.empty() && a[0] != '-' && !output)
      output = argv[i];
    else
      return Usage();
  }
  if (!output)
    return Usage();
  // These refusals come before the output is opened, since opening it for writing empties a file
  // that is already there.
  if (cdrFile && (!hostile.empty() || noMarkers))
    return Usage();
  // The shapes belong to their formats: the two group shapes to SDL and the open dump to SDI. A
  // name from the other format is refused.
  if (!hostile.empty() && !cdrFile &&
      (sdl ? hostile != "frame-group" && hostile != "backhaul-group" : hostile != "open-dump"))
    return Usage();
  gzFile gz = gzip ? gzopen(output, "wb1") : nullptr;
  std::FILE* out = gzip ? nullptr : std::fopen(output, "wb");
  if (gzip && !gz) {
    std::perror(output);
    return 1;
  }
  if (!gzip && !out) {
    std::perror(output);
    return 1;
  }
  const auto target = static_cast<uint64_t>(sizeMb * 1024 * 1024);
  if (sipLog) {
    if (noMarkers || noHeader || !hostile.empty())
      return Usage();
    SipLogWriter writer(out, gz, crlf, *sipLog, noise < 0 ? 0 : noise, seed);
    writer.Header();
    // Whole calls are written until the size is reached, so the last one may run past it. With a
    // target of 0 the loop does not run and only the header is written.
    while (writer.Written() < target)
      writer.Call();
    writer.Flush();
    if (gz)
      gzclose(gz);
    else
      std::fclose(out);
    return 0;
  }
  if (cdrFile) {
    CdrFileWriter writer(out, gz, crlf);
    writer.Header();
    // A count given with `--lines` takes precedence over the size and is met exactly.
    while (lines ? writer.Records() < lines : writer.Written() < target)
      writer.Record();
    writer.Flush();
    if (gz)
      gzclose(gz);
    else
      std::fclose(out);
    return 0;
  }
  if (sdl) {
    SdlWriter writer(out, gz, crlf, noise < 0 ? 0 : noise, seed, fullCdr);
    if (!noHeader)
      writer.Header();
    while (writer.Written() < target) {
      // The two hostile shapes get the target as well, because one of their groups is so large
      // that testing between groups would overshoot far. Ordinary groups are small enough to be
      // tested from outside.
      if (hostile == "frame-group")
        writer.FrameGroup(target);
      else if (hostile == "backhaul-group")
        writer.BackhaulGroup(target);
      else
        writer.Group();
    }
    // Finish and not Flush, so that a group still held back gets into the file before it is
    // closed.
    writer.Finish();
    if (gz)
      gzclose(gz);
    else
      std::fclose(out);
    return 0;
  }
  SdiWriter writer(out, gz, crlf, kind, noise < 0 ? 0 : noise, seed, fullCdr);
  writer.Header();
  while (writer.Written() < target) {
    // A hostile shape takes precedence over `--no-markers` when both are given. Each branch writes
    // one batch and the size is tested again after it.
    if (!hostile.empty())
      writer.OpenDumpHeaders();
    else if (noMarkers)
      writer.NoiseOnly();
    else
      writer.Call();
  }
  writer.Flush();
  if (gz)
    gzclose(gz);
  else
    std::fclose(out);
  return 0;
}

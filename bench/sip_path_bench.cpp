// The shared SIP path as the readers take it: a message built from its text
// in the load's arena, its identifiers registered, its fields interned and
// the pick lists fed as it goes into the list. One iteration reads a load of
// generated messages of about 600 bytes (varied Call-IDs, tags, CSeq, From,
// To and Via) in one of three reader shapes:
//   0  a captured packet (CR LF text, PcapHeaderData, default flavours)
//   1  a VCS log entry (entry line, SIPMSG: tag, the SIP lines)
//   2  a BroadWorks entry (addresses, time and direction split out)
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "parsers/servers/vcs_sip_flavour.h"
#include "parsers/sip_flavours/sip_flavour_table.h"
#include "parsers/sip_log_reader_frame.h"
#include "parsers/text_reader_frame.h"
#include "protocols/sip/pcap_header_data.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;

namespace {

// Measures the path from message text to the message list for three reader shapes. Messages
// generates a load and keeps it, and BM_SharedSipPath, with the clock stopped, gives each
// iteration a new App with new lists. It then builds each message in the App's state and passes it
// on: the packet shape through AddSipLogMessage, the other two through KeepSipMessage and, if
// kept, RecordCiscoGuidCall. Tearing the App down is untimed as well. The shape numbers are the
// benchmark's first argument, so changing them changes what a run's name means.
enum Shape { kPcap = 0, kVcs = 1, kBroadworks = 2 };

struct Generated {
  std::string text;            // every message, one after the other
  std::vector<size_t> offsets; // message i is text[offsets[i], offsets[i + 1])
  std::vector<uint32_t> peers; // far end address per message (low byte pairs)
  std::vector<bool> sent;

  // Needs i < Count(), which leaves offsets[i + 1] in range. The view points into text and holds
  // only until Messages builds another load.
  std::string_view At(size_t i) const {
    return std::string_view(text).substr(offsets[i], offsets[i + 1] - offsets[i]);
  }
  // offsets has one entry more than there are messages, as Messages pushes a leading 0 first; it
  // must not be empty here.
  size_t Count() const { return offsets.size() - 1; }
};

// The last octet runs from 1 to 250: v = 249 gives .250 and v = 250 gives .1 again. net keeps
// callers (1), called parties (2) and peers (3) apart.
std::string Ip(uint32_t v, int net) {
  return "10.40." + std::to_string(net) + "." + std::to_string(1 + v % 250);
}

// The SIP lines of one message: a call of INVITE, 100, 180, 200, ACK, BYE, 200.
void AppendSip(std::string& out, std::mt19937_64& rng, uint64_t call, int step, bool crlf) {
  const std::string_view eol = crlf ? "\r\n" : "\n";
  // Seeded from the call number, so all seven messages of a call draw the same r and agree on
  // numbers, tags and Call-ID. Only rng moves on from message to message, for the branch.
  std::mt19937_64 callRng(call * 0x9e3779b97f4a7c15ull); // the call's fixed values
  const uint64_t r = callRng();
  const std::string a = Ip(static_cast<uint32_t>(r), 1);
  const std::string b = Ip(static_cast<uint32_t>(r >> 8), 2);
  const std::string caller = "40855" + std::to_string(10000 + r % 90000);
  const std::string called = "91935" + std::to_string(10000 + (r >> 20) % 90000);
  char guid[64];
  std::snprintf(guid, sizeof guid, "%" PRIu64 "-%" PRIu64 "-%" PRIu64 "-%" PRIu64, (r & 0xFFFFFFFF),
                call & 0xFFFFFFFF, (r >> 32) & 0xFFFF, r >> 48);
  static constexpr const char* kStarts[] = {
      "INVITE", "SIP/2.0 100 Trying", "SIP/2.0 180 Ringing", "SIP/2.0 200 OK", "ACK",
      "BYE",    "SIP/2.0 200 OK"};
  // The method for CSeq differs from the start line in responses: step 3 answers the INVITE and
  // step 6 the BYE, both as 200 OK.
  static constexpr const char* kMethods[] = {"INVITE", "INVITE", "INVITE", "INVITE",
                                             "ACK",    "BYE",    "BYE"};
  const bool request = step == 0 || step == 4 || step == 5;
  // BYE and its 200 take the next number: with r % 800 = 25 the INVITE and ACK carry 125 and steps
  // 5 and 6 carry 126.
  const uint64_t cseq = 100 + r % 800 + (step >= 5 ? 1 : 0);
  if (request)
    out.append(kStarts[step])
        .append(" sip:")
        .append(called)
        .append("@")
        .append(b)
        .append(":5060;transport=udp SIP/2.0");
  else
    out.append(kStarts[step]);
  out.append(eol);
  out.append("Via: SIP/2.0/UDP ")
      .append(request && step != 0 ? b : a)
      .append(":5060;branch=z9hG4bK")
      .append(std::to_string(rng() % 100000000))
      .append(eol);
  out.append("From: \"Caller ").append(caller).append("\" <sip:").append(caller).append("@");
  out.append(a)
      .append(">;tag=")
      .append(std::to_string(r % 99991))
      .append("-")
      .append(std::to_string(call));
  out.append(eol);
  out.append("To: <sip:").append(called).append("@").append(b).append(">");
  // Only the first INVITE has no To tag; the later steps share one, t10 for call 1.
  if (step > 0)
    out.append(";tag=t").append(std::to_string(call * 7 + 3));
  out.append(eol);
  out.append("Call-ID: ")
      .append(std::to_string(r % 1000000007))
      .append("-")
      .append(std::to_string(call))
      .append("@")
      .append(a)
      .append(eol);
  out.append("CSeq: ").append(std::to_string(cseq)).append(" ").append(kMethods[step]).append(eol);
  out.append("Cisco-Guid: ").append(guid).append(eol);
  out.append("Max-Forwards: 70").append(eol);
  out.append("User-Agent: Cisco-SIPGateway/IOS-16.12").append(eol);
  out.append("Allow: INVITE, OPTIONS, BYE, CANCEL, ACK, PRACK, UPDATE, REFER, NOTIFY").append(eol);
  if (step == 0 || step == 3) {
    out.append("Contact: <sip:").append(caller).append("@").append(a).append(":5060>").append(eol);
    out.append("Session-ID: ")
        .append(std::to_string(1000000000000000000ull + r % 1000000000000000000ull))
        .append("00000000000000")
        .append(";remote=00000000000000000000000000000000")
        .append(eol);
    const std::string sdp = "v=0\r\no=CiscoSystemsSIP-GW-UserAgent " + std::to_string(call) +
                            " 1 IN IP4 " + a + "\r\ns=SIP Call\r\nc=IN IP4 " + a +
                            "\r\nt=0 0\r\nm=audio " + std::to_string(16384 + r % 10000) +
                            " RTP/AVP 0 101\r\na=rtpmap:0 PCMU/8000\r\n";
    out.append("Content-Type: application/sdp").append(eol);
    // sdp is built with CR LF and its size in that form is the length given, also for shapes where
    // the loop below writes plain LF.
    out.append("Content-Length: ").append(std::to_string(sdp.size())).append(eol).append(eol);
    for (size_t i = 0; i < sdp.size(); ++i) {
      // Dropping CR and writing eol for LF lets one body serve both line endings.
      if (sdp[i] == '\r')
        continue;
      if (sdp[i] == '\n')
        out.append(eol);
      else
        out.push_back(sdp[i]);
    }
  } else {
    out.append("Supported: timer,resource-priority,replaces,sdp-anat").append(eol);
    out.append("Require: 100rel").append(eol);
    out.append("Remote-Party-ID: <sip:")
        .append(caller)
        .append("@")
        .append(a)
        .append(">;party=calling;screen=yes;privacy=off");
    out.append(eol);
    out.append("Content-Length: 0").append(eol);
  }
}

const Generated& Messages(Shape shape, size_t count) {
  static Generated g;
  static int madeShape = -1;
  static size_t madeCount = 0;
  // One load is kept, so calls with the same shape and count reuse it. Another pair overwrites g,
  // and with it whatever an earlier reference or view pointed to.
  if (madeShape == shape && madeCount == count)
    return g;
  g = Generated{};
  // A fixed seed makes the load the same from run to run, so figures can be compared.
  std::mt19937_64 rng(7);
  std::string sip;
  g.offsets.push_back(0);
  for (size_t i = 0; i < count; ++i) {
    const uint64_t call = i / 7; // seven messages per call
    const int step = static_cast<int>(i % 7);
    // Seven is odd, so this is true exactly when i is even: sent and received alternate over the
    // whole load, also from one call to the next.
    const bool sent = (i / 7 + static_cast<size_t>(step)) % 2 == 0;
    const uint32_t peer = static_cast<uint32_t>(rng());
    sip.clear();
    AppendSip(sip, rng, call + 1, step, shape == kPcap);
    if (shape == kVcs) {
      char entry[512];
      // Clock fields come from i: message 3725 gets 10:02:05,725, and the minutes start over after
      // 3600 messages. The strings from Ip live until the call returns, so c_str() is valid for
      // it.
      std::snprintf(
          entry, sizeof entry,
          "2026-03-01T10:%02d:%02d+00:00 vcs-gen tvcs: UTCTime=\"2026-03-01 10:%02d:%02d,%03d\" "
          "Module=\"network.sip\" Level=\"DEBUG\":  Action=\"%s\" Local-ip=\"10.40.0.1\" "
          "Local-port=\"5060\" %s-ip=\"%s\" %s-port=\"5060\" Msg-Hash=\"%u\"",
          static_cast<int>(i / 60 % 60), static_cast<int>(i % 60), static_cast<int>(i / 60 % 60),
          static_cast<int>(i % 60), static_cast<int>(i % 1000), sent ? "Sent" : "Received",
          sent ? "Dst" : "Src", Ip(peer, 3).c_str(), sent ? "Dst" : "Src",
          static_cast<unsigned>(rng() % 100000000));
      g.text.append(entry).append("\nSIPMSG:\n");
      // The reader drops the opening bar and trims each line.
      if (!sip.empty() && sip.back() == '\n')
        sip.pop_back();
      g.text.append(sip);
    } else {
      g.text.append(sip);
    }
    g.offsets.push_back(g.text.size());
    g.peers.push_back(peer);
    g.sent.push_back(sent);
  }
  madeShape = shape;
  madeCount = count;
  return g;
}

void BM_SharedSipPath(benchmark::State& state) {
  const auto shape = static_cast<Shape>(state.range(0));
  const size_t count = static_cast<size_t>(state.range(1));
  const Generated& g = Messages(shape, count);
  const auto file = std::make_shared<const SourceFile>(SourceFile{"gen.log", "/tmp/gen.log"});
  static const std::array kVcsRows = {kVcsSipFlavour};
  static const SipFlavourTable vcsTable(kVcsRows);
  const std::string server = "10.40.0.1";
  std::vector<std::string> peers;
  // The addresses are turned into strings before timing; the VCS text already holds them.
  if (shape != kVcs) {
    peers.reserve(count);
    for (size_t i = 0; i < count; ++i)
      peers.push_back(Ip(g.peers[i], 3));
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto app = std::make_unique<App>();
    const ParseContext ctx = app->ReaderContext();
    ParseState& ps = ctx.state;
    // Each load starts with its own new lists, set up while the clock is stopped, so iterations
    // don't add to each other.
    ps.msgList = ctx.NewMessageList();
    ps.messageTypesFound = std::make_shared<ContainsMessageType>();
    ps.iosGuidList = std::make_shared<IosGuidList>();
    state.ResumeTiming();
    for (size_t i = 0; i < count; ++i) {
      const std::string_view text = g.At(i);
      if (shape == kPcap) {
        PcapHeaderData header;
        header.srcIp = g.sent[i] ? server : peers[i];
        header.dstIp = g.sent[i] ? peers[i] : server;
        header.srcPort = 5060;
        header.dstPort = 5060;
        header.protocol = "UDP";
        // A hundred messages share a second: i = 250 gives 1,700,000,002 s and 250 microseconds.
        header.timestamp = static_cast<uint32_t>(1'700'000'000 + i / 100);
        header.timestampUsec = static_cast<uint32_t>(i % 1'000'000);
        auto message =
            ps.New<SIPMessage>(ctx.debugLog, SipWrappedText{.flavours = DefaultSipFlavours(),
                                                            .text = std::string(text),
                                                            .pcapHeader = &header});
        std::string noCarryOver;
        AddSipLogMessage(ctx, std::move(message), file, 0, noCarryOver);
      } else if (shape == kVcs) {
        auto message = ps.New<SIPMessage>(
            ctx.debugLog, SipWrappedText{.flavours = vcsTable, .text = std::string(text)});
        // message is not moved as in the packet shape, because it is needed again for the guid
        // call, which is recorded only for a kept message.
        if (KeepSipMessage(ctx, message, file, static_cast<int64_t>(i)))
          RecordCiscoGuidCall(ctx, *message);
      } else {
        const bool sent = g.sent[i];
        auto message = ps.New<SIPMessage>(
            ctx.debugLog, SipSplitText{.text = text,
                                       .sourceIp = sent ? server : peers[i],
                                       .destinationIp = sent ? peers[i] : server,
                                       .epochMsec = static_cast<int64_t>(1'700'000'000'000 + i),
                                       .rxTx = sent ? "TX" : "RX"});
        if (KeepSipMessage(ctx, message, file, static_cast<int64_t>(i)))
          RecordCiscoGuidCall(ctx, *message);
      }
    }
    benchmark::DoNotOptimize(ps.msgList->GetNumMessages());
    state.PauseTiming();
    // The message count has to be read before this, as ctx and ps depend on the App.
    app.reset();
    state.ResumeTiming();
  }
  const double messages = static_cast<double>(state.iterations()) * static_cast<double>(count);
  // The rate is millions of messages per second, and inverting it gives microseconds for each:
  // 1,000,000 messages in 5 s are 0.2, inverted 5.
  state.counters["us_per_msg"] =
      benchmark::Counter(messages / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // For the VCS shape this includes the entry line and the SIPMSG: tag.
  state.counters["bytes_per_msg"] = static_cast<double>(g.text.size()) / static_cast<double>(count);
  state.SetItemsProcessed(static_cast<int64_t>(messages));
}

} // namespace

// A load of a million messages per shape; the short runs are for profilers.
BENCHMARK(BM_SharedSipPath)
    ->ArgNames({"shape", "messages"})
    ->Args({kPcap, 1'000'000})
    ->Args({kVcs, 1'000'000})
    ->Args({kBroadworks, 1'000'000})
    ->Args({kPcap, 20'000})
    ->Args({kVcs, 20'000})
    ->Args({kBroadworks, 20'000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

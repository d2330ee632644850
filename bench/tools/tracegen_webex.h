// The Webex logs of sorvane-tracegen:
//
//   sorvane-tracegen webex-app|webex-cp|tahoe [--size-mb N] [--noise N] [--seed N]
//                    [--gzip] [--crlf] OUTPUT
//
// Each is made of SIP calls of one Cisco GUID each (INVITE, 100, 180, 200,
// ACK, BYE, 200) with `--noise` ordinary entries (default 4) after every
// message:
//   webex-app: a socket line per call, every message after its transport
//     line, the INVITE and the 200 OK with redacted session descriptions and
//     separately logged ones (the caller's before the INVITE, the far end's
//     after the 200 OK);
//   webex-cp: one "SAEVENT " JSON event per message, with status events as
//     noise;
//   tahoe: "Receive message <==" / "Send message ==>" entries on the caller's
//     side and "| Transmitting to ==> V4" / "| incoming from <== V4" on the
//     callee's, with INFO, DEBUG and WARN entries as noise.
#pragma once

#include <zlib.h>

#include "trace_output.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tracegen_webex {

// Generates Webex-style traces of SIP calls in one of three layouts until the requested size is
// reached. WebexMain picks the layout, opens the file and repeats Call, then flushes and closes.
// Call sets the numbers and identifiers of a new call and walks a fixed list of steps; for each,
// Message takes the header lines from Sip and wraps them for the layout, and Noise adds filler.
// All entries share one clock that moves on with every stamp, so the order in which lines are
// produced is also their time order.
class WebexWriter : public TraceOutput {
public:
  enum class Format { kApp, kCloudProxy, kTahoe };

  // A noise count of zero or less gives no filler, since the loop in Call then never runs.
  WebexWriter(std::FILE* out, gzFile gz, bool crlf, Format format, int noise, uint64_t seed)
      : TraceOutput(out, gz, crlf), format_(format), noise_(noise), rng_(seed) {}

  // Sets the call's numbers, GUID and Call-ID first, because Sip and Message read them from the
  // members. At the default noise of 4, the seven messages bring 28 filler entries.
  void Call() {
    ++call_;
    const uint64_t r = rng_();
    // Callers fall in 11000 to 19999 and called numbers in 21000 to 29999, so the two never
    // coincide.
    caller_ = std::to_string(11000 + r % 9000);
    called_ = std::to_string(21000 + (r >> 16) % 9000);
    char guid[64];
    // Four decimal groups of ten digits, enough for any 32-bit value. The third is the call
    // number, 0000000001 for the first call, which keeps GUIDs apart when the random groups
    // repeat.
    std::snprintf(guid, sizeof guid, "%010u-%010u-%010u-%010u", static_cast<unsigned>(r),
                  static_cast<unsigned>(r >> 32), static_cast<unsigned>(call_), 42u);
    guid_ = guid;
    char callId[64];
    std::snprintf(callId, sizeof callId, "c%" PRIu64 "-%" PRIu64 "@gen.example.com", call_,
                  r % 100000);
    callId_ = callId;
    if (format_ == Format::kApp)
      Line(Stamp() + " <Info> [0x7f01] stream_socket.cpp:210 connect:BWC:SCORTCH_IO: connected "
                     "local: std::shared_ptr<Address> >{ ip: 192.168.1.10, port: 50432 } "
                     "remote: std::shared_ptr<Address> >{ ip: 10.20.30.40, port: 8934 }");
    // Here sent means sent by the calling party. Each layout turns it into its own wording for the
    // direction.
    struct Step {
      bool sent; // by the calling side
      std::string_view start;
      bool sdp;
    };
    // The order is the order in the log. Only the INVITE and the first 200 carry a session
    // description.
    static constexpr Step kSteps[] = {{true, "INVITE", true},
                                      {false, "SIP/2.0 100 Trying", false},
                                      {false, "SIP/2.0 180 Ringing", false},
                                      {false, "SIP/2.0 200 OK", true},
                                      {true, "ACK", false},
                                      {true, "BYE", false},
                                      {false, "SIP/2.0 200 OK", false}};
    // The ACK keeps the INVITE's number and the BYE moves to 2. The last 200 stays at 2, which is
    // how Sip tells it from the 200 that answers the INVITE.
    int cseq = 1;
    for (const Step& s : kSteps) {
      if (s.start == "BYE")
        cseq = 2;
      Message(s.sent, s.start, s.sdp, cseq);
      for (int i = 0; i < noise_; ++i)
        Noise(i);
    }
  }

private:
  void Line(std::string_view line) { Raw(line); }

  // The clock moves 37 ms per entry from 2024-03-05 14:00 UTC.
  uint64_t NextMsec() { return msec_ += 37; }
  // Every use advances the clock by 37 ms, so call it exactly once per entry. The first stamp is
  // 2024-03-05T14:00:00.037Z.
  std::string Stamp() {
    const uint64_t ms = NextMsec();
    const uint64_t s = ms / 1000;
    char b[48];
    // Days run from 5 to 24 and then start again at 5, so the date stays within March.
    std::snprintf(b, sizeof b,
                  "2024-03-%02" PRIu64 "T%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ".%03" PRIu64 "Z",
                  5 + s / 86400 % 20, s / 3600 % 24, s / 60 % 60, s % 60, ms % 1000);
    return b;
  }
  // Uses the same clock in a compact form, such as [20240305-140000.037 0x1a2b] INFO. The level is
  // printed by length because a string_view need not be terminated.
  std::string TahoeStamp(std::string_view level) {
    const uint64_t ms = NextMsec();
    const uint64_t s = ms / 1000;
    char b[64];
    std::snprintf(b, sizeof b,
                  "[202403%02" PRIu64 "-%02" PRIu64 "%02" PRIu64 "%02" PRIu64 ".%03" PRIu64
                  " 0x1a2b] %.*s ",
                  5 + s / 86400 % 20, s / 3600 % 24, s / 60 % 60, s % 60, ms % 1000,
                  static_cast<int>(level.size()), level.data());
    return b;
  }

  // The SIP lines of one message: start line, headers, and the SDP lines
  // (empty when redacted or none).
  std::vector<std::string> Sip(bool sent, std::string_view start, int cseq, std::string& method) {
    // Anything that does not begin with SIP/ is a request. Shorter names such as ACK are fine, as
    // substr stops at the end.
    const bool request = start.substr(0, 4) != "SIP/";
    // A response does not name its method, so it is worked out from the sequence number: 1 means
    // INVITE, otherwise BYE.
    method = request ? std::string(start) : (cseq == 1 ? "INVITE" : "BYE");
    std::vector<std::string> l;
    if (request)
      l.push_back(std::string(start) + " sip:" + called_ + "@example.com SIP/2.0");
    else
      l.push_back(std::string(start));
    // The branch is made of the call and sequence numbers, so a response carries the same one as
    // its request. The called side's messages also get a received address.
    l.push_back("Via: SIP/2.0/TLS 192.168.1.10:50432;branch=z9hG4bK" + std::to_string(call_) + "-" +
                std::to_string(cseq) + (sent ? "" : ";received=203.0.113.5"));
    l.push_back("From: \"Caller " + caller_ + "\" <sip:" + caller_ + "@example.com>;tag=f" +
                std::to_string(call_));
    // Only the INVITE goes without a To tag; every later message has the call's tag.
    l.push_back("To: <sip:" + called_ + "@example.com>" +
                (start == "INVITE" ? std::string() : ";tag=t" + std::to_string(call_)));
    l.push_back("Call-ID: " + callId_);
    l.push_back("CSeq: " + std::to_string(cseq) + " " + method);
    l.push_back("Max-Forwards: 70");
    // The contact is the number of whichever side sends the message.
    l.push_back("Contact: <sip:" + (sent ? caller_ : called_) + "@10.0.0.1:5061;transport=tls>");
    l.push_back("Cisco-Guid: " + guid_);
    l.push_back("User-Agent: Webex/44.3.0 (generated)");
    // No content headers or blank line yet; Message adds those, as they differ by layout.
    return l;
  }

  // The lines have no line ends. SdpBlock writes the first one itself and starts at index 1, so
  // v=0 has to stay in front.
  static constexpr std::string_view kSdp[] = {"v=0",
                                              "o=BroadWorks 1 1 IN IP4 192.168.1.10",
                                              "s=-",
                                              "c=IN IP4 192.168.1.10",
                                              "t=0 0",
                                              "m=audio 5004 RTP/SAVP 0 8 101",
                                              "a=rtpmap:0 PCMU/8000",
                                              "a=rtpmap:101 telephone-event/8000",
                                              "a=sendrecv"};

  void Message(bool sent, std::string_view start, bool sdp, int cseq) {
    std::string method;
    std::vector<std::string> lines = Sip(sent, start, cseq, method);
    switch (format_) {
    case Format::kApp: {
      // The caller's own description is logged before its INVITE, the far
      // end's after the 200 OK that carries it.
      if (sdp && sent)
        SdpBlock();
      const bool request = start.substr(0, 4) != "SIP/";
      // This stamp is taken after the caller's block above and before the far end's block below,
      // so the times agree with the order of the lines.
      Line(Stamp() + " <Info> [0x7f01] transport_tcp.cpp:312 " +
           (sent ? "send:BWC:INTERNAL: Writing " : "recv:BWC:INTERNAL: Received ") +
           (request ? "request" : "response") + " on 10.20.30.40:8934");
      for (const std::string& l : lines)
        Line(l);
      // The marker stands where the body would be. For the 200 OK the real description follows as
      // an entry of its own.
      if (sdp) {
        Line("Content-Type: application/sdp");
        Line("Content-Length: 231");
        Line("");
        Line("****redacted from logs****");
        if (!sent)
          SdpBlock();
      } else {
        Line("Content-Length: 0");
      }
      break;
    }
    case Format::kCloudProxy: {
      const bool request = start.substr(0, 4) != "SIP/";
      // The base is midnight UTC on 2024-03-05, so these times match the dates in the other
      // layouts. Direction is seen from the proxy: what the caller sends is IN, what the called
      // side sends is OUT.
      std::string e = "SAEVENT {\"ts\":" + std::to_string(1709596800000 + NextMsec()) +
                      ",\"type\":\"ProtocolEvents\",\"id\":\"CloudproxyEvent\",\"level\":\"info\","
                      "\"dataParam\":{\"direction\":\"" +
                      (sent ? "IN" : "OUT") + "\",\"sipMsgType\":\"" +
                      (request ? "Request" : "Response") +
                      "\",\"localIPAddress\":\"10.1.1.1\",\"localPort\":5061,"
                      "\"remoteIPAddress\":\"203.0.113.9\",\"remotePort\":40001,"
                      "\"localAlias\":\"cp1\",\"cseqMethod\":\"" +
                      method + "\",";
      // The status line has eight characters before the code, so SIP/2.0 180 Ringing gives code
      // 180 and reason "180 Ringing", with the code repeated in the reason.
      if (request)
        e += "\"method\":\"" + method + "\",\"requestURI\":\"sip:" + called_ + "@example.com\",";
      else
        e += "\"code\":" + std::string(start.substr(8, 3)) + ",\"reason\":\"" +
             std::string(start.substr(8)) + "\",";
      // Headers as entries: "Name: value" lines after the start line.
      for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // Splits at the first colon followed by a space, so colons inside sip: addresses stay in
        // the value. Every header made by Sip has to contain that pair.
        const size_t colon = l.find(": ");
        std::string key = l.substr(0, colon);
        if (key == "CSeq")
          key = "CSEQ";
        std::string value;
        // Quotes and backslashes need escaping to keep the JSON valid; the From header has a
        // quoted display name.
        for (char c : std::string_view(l).substr(colon + 2)) {
          if (c == '"' || c == '\\')
            value.push_back('\\');
          value.push_back(c);
        }
        // Max-Forwards is written as a bare number, the other headers as strings.
        if (key == "Max-Forwards")
          e += "\"" + key + "\":" + value + ",";
        else
          e += "\"" + key + "\":\"" + value + "\",";
      }
      // The lines are joined into one string. The separator comes out as two backslashes, an n and
      // a space, so a JSON reader sees a literal backslash and n, not a line break.
      if (sdp) {
        e += "\"Content-Type\":\"application/sdp\",\"sdp\":\"";
        for (size_t i = 0; i < std::size(kSdp); ++i)
          e += (i ? "\\\\n " : "") + std::string(kSdp[i]);
        e += "\",";
      }
      // Every member before this one ends in a comma, so this one must stay last. The braces close
      // dataParam and then the event.
      e += "\"isInternallyGenerated\":false}}";
      Line(e);
      break;
    }
    case Format::kTahoe: {
      // The caller's leg is received and answered, the callee's leg sent
      // on; both in one trace.
      const bool callerLeg = call_ % 2 == 1;
      // The leg depends on the call number, so a whole call stays on one leg: call 1 uses the
      // Receive and Send wording, call 2 the Transmitting and incoming wording.
      std::string marker;
      if (callerLeg)
        marker = sent ? " SipStack - Receive message <== 203.0.113.9:5061"
                      : " SipStack - Send message ==> 203.0.113.9:5061";
      else
        marker = sent ? " CSipTransport | Transmitting to ==> V4 10.7.7.7:5060 (TLS)"
                      : " CSipTransport | incoming from <== V4 10.7.7.7:5060 (TLS)";
      // Only this line has a stamp; the SIP lines after it are written bare.
      Line(TahoeStamp("INFO") + marker);
      for (const std::string& l : lines)
        Line(l);
      // Here the description is logged in full, after the blank line that ends the headers.
      if (sdp) {
        Line("Content-Type: application/sdp");
        Line("");
        for (std::string_view l : kSdp)
          Line(l);
      } else {
        Line("Content-Length: 0");
      }
      break;
    }
    }
  }

  // The first SDP line shares the stamped log line, and the rest follow without a prefix.
  void SdpBlock() {
    Line(Stamp() + " <Info> [0x7f01] media_session.cpp:88 sdp:BWC:INTERNAL: v=0");
    for (size_t i = 1; i < std::size(kSdp); ++i)
      Line(kSdp[i]);
  }

  // The index counts the filler entries after one message and varies the text in two of the
  // layouts. Filler also advances the clock, so more noise spreads the messages further apart in
  // time.
  void Noise(int i) {
    switch (format_) {
    case Format::kApp:
      Line(Stamp() + " <Info> [0x7f01] call_manager.cpp:" + std::to_string(100 + i) +
           " update:BWC:INTERNAL: call " + std::to_string(call_) + " state refreshed, media " +
           "quality report queued");
      break;
    case Format::kCloudProxy:
      Line("SAEVENT {\"ts\":" + std::to_string(1709596800000 + NextMsec()) +
           ",\"type\":\"StatusEvents\",\"id\":\"CloudproxyEvent\",\"level\":\"info\","
           "\"dataParam\":{\"connections\":" +
           std::to_string(call_ % 97) + ",\"state\":\"up\",\"region\":\"us-east\"}}");
      break;
    case Format::kTahoe: {
      static constexpr std::string_view kLevels[] = {"INFO", "DEBUG", "WARN"};
      // With four entries the levels run INFO, DEBUG, WARN, INFO.
      Line(TahoeStamp(kLevels[i % 3]) + " TahoeMain - conference " + std::to_string(call_) +
           " roster updated, 3 participants");
      break;
    }
    }
  }

  Format format_;
  int noise_;
  std::mt19937_64 rng_;
  uint64_t call_ = 0;
  // Milliseconds since midnight on 5 March; 14 hours makes the start 14:00.
  uint64_t msec_ = 14 * 3600 * 1000;
  // Valid for the current call only; Call replaces all four before the first message.
  std::string caller_, called_, guid_, callId_;
};

// Check this before WebexMain, which treats any name it does not recognise as tahoe.
inline bool IsWebexMode(const char* mode) {
  return std::strcmp(mode, "webex-app") == 0 || std::strcmp(mode, "webex-cp") == 0 ||
         std::strcmp(mode, "tahoe") == 0;
}

// Needs the mode in argv[1]. Returns 2 for bad arguments, 1 if the output cannot be opened and 0
// at the end.
inline int WebexMain(int argc, char** argv) {
  const WebexWriter::Format format =
      std::strcmp(argv[1], "webex-app") == 0  ? WebexWriter::Format::kApp
      : std::strcmp(argv[1], "webex-cp") == 0 ? WebexWriter::Format::kCloudProxy
                                              : WebexWriter::Format::kTahoe;
  double sizeMb = 1;
  int noise = 4;
  uint64_t seed = 1;
  bool gzip = false;
  bool crlf = false;
  const char* output = nullptr;
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Null for the last argument, so an option left without its value falls through to the usage
    // message.
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--size-mb" && v) {
      sizeMb = std::atof(v);
      ++i;
    } else if (a == "--noise" && v) {
      noise = std::atoi(v);
      ++i;
    } else if (a == "--seed" && v) {
      seed = std::strtoull(v, nullptr, 10);
      ++i;
    } else if (a == "--gzip") {
      gzip = true;
    } else if (a == "--crlf") {
      crlf = true;
    } else if (!a.empty() && a[0] != '-' && !output) {
      output = argv[i];
    } else {
      std::fprintf(stderr, "usage: sorvane-tracegen webex-app|webex-cp|tahoe [--size-mb N] "
                           "[--noise N] [--seed N] [--gzip] [--crlf] OUTPUT\n");
      return 2;
    }
  }
  if (!output) {
    std::fprintf(stderr, "sorvane-tracegen: no output file\n");
    return 2;
  }
  // Opens just one of the two handles; the other stays null, and the close at the end picks by
  // that.
  gzFile gz = gzip ? gzopen(output, "wb1") : nullptr;
  std::FILE* out = gzip ? nullptr : std::fopen(output, "wb");
  if (gzip ? !gz : !out) {
    std::perror(output);
    return 1;
  }
  // A negative noise count is taken as 0.
  WebexWriter writer(out, gz, crlf, format, noise < 0 ? 0 : noise, seed);
  const auto target = static_cast<uint64_t>(sizeMb * 1024 * 1024);
  // The size is checked between calls, so the trace ends with a complete call and can exceed the
  // target.
  while (writer.Written() < target)
    writer.Call();
  // Has to come before the close, while the handle can still take the remaining output.
  writer.Flush();
  if (gz)
    gzclose(gz);
  else
    std::fclose(out);
  return 0;
}

} // namespace tracegen_webex

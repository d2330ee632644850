// The generator's server and platform log modes: CUSP SIP traces (column
// layout) and CUSP logs, VCS/Expressway diagnostic logs, BroadWorks/WxCAS
// logs, TPS XML logs and Tropo logs, each made of generated calls.
#pragma once

#include <zlib.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tracegen_servers {

// Writes synthetic SIP server logs until the text reaches a requested size. ServerMain reads the
// options, opens a plain or gzip file and drives a ServerLogWriter, which needs Begin once, then
// Call as often as wanted, then End. Each Call takes one generated call from ServerCallMaker and
// wraps its messages, in time order, in the layout of the chosen mode. The layouts append to one
// shared buffer and read one shared millisecond clock, and Flush moves the buffer to the file.
inline constexpr std::string_view kModes[] = {"cusp-trace", "cusp-log", "vcs",
                                              "broadworks", "tps",      "tropo"};

// Compares contents, not pointers. The mode must be a non-null, terminated string.
inline bool IsServerMode(const char* mode) {
  for (std::string_view m : kModes)
    if (m == mode)
      return true;
  return false;
}

// The SIP messages of one call through the server: the server's own side
// is 10.30.0.1, the far ends 10.30.1.x and 10.30.2.x.
class ServerCallMaker {
public:
  // The seed fixes the whole sequence of calls, so the same seed gives the same messages again.
  explicit ServerCallMaker(uint64_t seed) : rng_(seed) {}

  // Direction and peer are seen from the server. The peer has no port; the layouts add 5060
  // themselves.
  struct Sip {
    std::string text; // LF line ends
    bool sent;        // sent by the server
    std::string peer; // the far end's address
  };

  // Returns eight messages in time order: INVITE in and out, 100 back to the caller, 180 and 200
  // from the far end, 200 on to the caller, then BYE and its 200 on the caller's side. One random
  // value supplies the numbers, addresses and GUID; later draws supply the branches.
  std::vector<Sip> Call() {
    ++call_;
    const uint64_t r = rng_();
    // Adding 10000 to a remainder below 90000 keeps the tail at five digits, so the number has
    // ten: a remainder of 5 gives 4085510005.
    const std::string caller = "40855" + std::to_string(10000 + r % 90000);
    const std::string called = "91935" + std::to_string(10000 + (r >> 20) % 90000);
    char guid[64];
    // The call counter fills the last group, so GUIDs differ between calls even if the random
    // parts repeat. Call 1 ends in 000000000001.
    std::snprintf(guid, sizeof guid, "%08" PRIX64 "-%04X-%04X-%04X-%012" PRIX64,
                  static_cast<uint64_t>(r & 0xFFFFFFFF), static_cast<unsigned>(call_ & 0xFFFF),
                  static_cast<unsigned>((r >> 32) & 0xFFFF), static_cast<unsigned>(r >> 48),
                  static_cast<uint64_t>(call_));
    // The last octet stays within 1 to 250, so 0 and 255 do not occur.
    const std::string a = "10.30.1." + std::to_string(1 + r % 250);
    const std::string b = "10.30.2." + std::to_string(1 + (r >> 8) % 250);
    const std::string callId = "srv" + std::to_string(call_) + "@" + a;
    const std::string from =
        "From: <sip:" + caller + "@" + a + ">;tag=f" + std::to_string(r % 9973);
    // The untagged form serves both INVITEs and the 100. From the 180 on, every message uses the
    // tagged form below, with one tag for the whole call.
    const std::string toB = "To: <sip:" + called + "@" + b + ">";
    const std::string toTag = toB + ";tag=t" + std::to_string(call_);
    // Builds the start line and the common headers, and ends without the blank line. The caller
    // must append either a Content-Length line or the SDP text. Each use draws from the generator,
    // so reordering the messages changes the output for a given seed.
    auto head = [&](std::string_view start, std::string_view via, std::string_view to,
                    std::string_view cseq) {
      return std::string(start) + "\nVia: SIP/2.0/UDP " + std::string(via) +
             ":5060;branch=z9hG4bK" + std::to_string(rng_() % 1000000) + "\n" + from + "\n" +
             std::string(to) + "\nCall-ID: " + callId + "\nCSeq: " + std::string(cseq) +
             "\nCisco-Guid: " + guid + "\nUser-Agent: Generated/1.0\nMax-Forwards: 70\n";
    };
    // Starts with its own Content-Type header and the blank line, so it can be appended directly
    // to a header block. The audio port lies between 16384 and 26383.
    const std::string sdp = "Content-Type: application/sdp\n\nv=0\no=- " + std::to_string(call_) +
                            " 1 IN IP4 " + a + "\ns=-\nc=IN IP4 " + a + "\nt=0 0\nm=audio " +
                            std::to_string(16384 + r % 10000) +
                            " RTP/AVP 0 101\na=rtpmap:0 PCMU/8000\na=rtpmap:101 "
                            "telephone-event/8000\na=sendrecv\n";
    std::vector<Sip> out;
    const std::string invite = "INVITE sip:" + called + "@" + b + " SIP/2.0";
    out.push_back({head(invite, a, toB, "1 INVITE") + sdp, false, a});
    out.push_back({head(invite, "10.30.0.1", toB, "1 INVITE") + sdp, true, b});
    out.push_back(
        {head("SIP/2.0 100 Trying", a, toB, "1 INVITE") + "Content-Length: 0\n", true, a});
    out.push_back(
        {head("SIP/2.0 180 Ringing", "10.30.0.1", toTag, "1 INVITE") + "Content-Length: 0\n", false,
         b});
    out.push_back({head("SIP/2.0 200 OK", "10.30.0.1", toTag, "1 INVITE") + sdp, false, b});
    out.push_back({head("SIP/2.0 200 OK", a, toTag, "1 INVITE") + sdp, true, a});
    out.push_back({head("BYE sip:" + called + "@" + b + " SIP/2.0", a, toTag, "2 BYE") +
                       "Content-Length: 0\n",
                   false, a});
    out.push_back({head("SIP/2.0 200 OK", a, toTag, "2 BYE") + "Content-Length: 0\n", true, a});
    return out;
  }

private:
  std::mt19937_64 rng_;
  // Raised before use, so the first call is number 1.
  uint64_t call_ = 0;
};

// Formats calls in one mode and buffers the text. It borrows the output handle and never closes
// it, so the owner has to call End before closing.
class ServerLogWriter {
public:
  // A non-null gz takes all output; otherwise out must be an open file. The seed reaches only the
  // call maker, so the gaps between messages are the same for every seed in a given mode.
  ServerLogWriter(std::string_view mode, std::FILE* out, gzFile gz, uint64_t seed)
      : mode_(mode), out_(out), gz_(gz), maker_(seed) {}

  // Counts text before compression and includes what is still buffered, so a size limit applies to
  // the unpacked log.
  uint64_t Written() const { return written_ + buf_.size(); }

  // Opens the TPS root element that End closes, or writes a first line for BroadWorks and Tropo.
  // The other modes need no heading.
  void Begin() {
    if (mode_ == "tps")
      buf_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<call_protocol_messages>\n";
    else if (mode_ == "broadworks")
      buf_ += "Log start  Hostname: wxcas-gen-1.example.com\n";
    else if (mode_ == "tropo")
      buf_ += "2021-03-01 10:00:00.000 app1.us.tropo.com PRISM INFO log start\n";
  }

  void Call() {
    for (const ServerCallMaker::Sip& m : maker_.Call()) {
      // Each message comes 1 to 40 ms after the one before, so no two share a clock value. The
      // final else below makes Tropo the layout for any mode not named above it.
      msec_ += 1 + rng_() % 40;
      if (mode_ == "cusp-trace")
        CuspTrace(m);
      else if (mode_ == "cusp-log")
        CuspLog(m);
      else if (mode_ == "vcs")
        Vcs(m);
      else if (mode_ == "broadworks")
        Broadworks(m);
      else if (mode_ == "tps")
        Tps(m);
      else
        Tropo(m);
      // Checked after each message, so the buffer passes 1 MiB by no more than one formatted
      // message and its length fits the unsigned count gzwrite takes.
      if (buf_.size() > (1u << 20))
        Flush();
    }
  }

  // Without this last flush the text still in the buffer would be lost.
  void End() {
    if (mode_ == "tps")
      buf_ += "</call_protocol_messages>\n";
    Flush();
  }

private:
  // The fields are 64-bit to match the PRId64 formats. Year and month are fixed; Now fills in the
  // rest.
  struct Clock {
    int64_t year = 2021, month = 3, day, hour, minute, second, msec;
  };
  Clock Now() const {
    Clock c;
    // The day runs from 1 to 28 and then starts again at 1, so the date stays valid in March
    // however long the log gets.
    c.day = 1 + msec_ / 86'400'000 % 28;
    c.hour = msec_ / 3'600'000 % 24;
    c.minute = msec_ / 60'000 % 60;
    c.second = msec_ / 1000 % 60;
    c.msec = msec_ % 1000;
    return c;
  }

  // The start line of the message shares a row with the time and direction, separated by tabs; the
  // other lines follow as they are. The text already ends in a line end, so the extra one leaves
  // an empty line between entries.
  void CuspTrace(const ServerCallMaker::Sip& m) {
    const Clock c = Now();
    char b[96];
    std::snprintf(b, sizeof b,
                  "%04" PRId64 "-%02" PRId64 "-%02" PRId64 " %02" PRId64 ":%02" PRId64 ":%02" PRId64
                  ".%03" PRId64 "\t%s\t",
                  c.year, c.month, c.day, c.hour, c.minute, c.second, c.msec, m.sent ? "TX" : "RX");
    buf_ += b;
    buf_ += m.text;
    buf_ += "\n";
  }

  // The header takes a line of its own, with a thread number from 0 to 7, and the message starts
  // on the next line.
  void CuspLog(const ServerCallMaker::Sip& m) {
    const Clock c = Now();
    char b[256];
    std::snprintf(b, sizeof b,
                  "[DsTransportWire-%d] DEBUG %04" PRId64 ".%02" PRId64 ".%02" PRId64 " %02" PRId64
                  ":%02" PRId64 ":%02" PRId64 ":%03" PRId64 " DsSipLlApi.Wire - %s UDP packet on "
                  "10.30.0.1:5060, %s %s:5060\n",
                  static_cast<int>(rng_() % 8), c.year, c.month, c.day, c.hour, c.minute, c.second,
                  c.msec, m.sent ? "Sending" : "Received", m.sent ? "destination" : "source",
                  m.peer.c_str());
    buf_ += b;
    buf_ += m.text;
    buf_ += "\n";
  }

  // Gives the time twice, in whole seconds at the front and with milliseconds in UTCTime. The
  // message stands between two bars.
  void Vcs(const ServerCallMaker::Sip& m) {
    const Clock c = Now();
    char b[512];
    std::snprintf(
        b, sizeof b,
        "%04" PRId64 "-%02" PRId64 "-%02" PRId64 "T%02" PRId64 ":%02" PRId64 ":%02" PRId64
        "+00:00 vcs-gen tvcs: UTCTime=\"%04" PRId64 "-%02" PRId64 "-%02" PRId64 " %02" PRId64
        ":%02" PRId64 ":%02" PRId64 ",%03" PRId64
        "\" Module=\"network.sip\" Level=\"DEBUG\":  Action=\"%s\" Local-ip=\"10.30.0.1\" "
        "Local-port=\"5060\" %s-ip=\"%s\" %s-port=\"5060\" Msg-Hash=\"%" PRIu64 "\"\n",
        c.year, c.month, c.day, c.hour, c.minute, c.second, c.year, c.month, c.day, c.hour,
        c.minute, c.second, c.msec, m.sent ? "Sent" : "Received", m.sent ? "Dst" : "Src",
        m.peer.c_str(), m.sent ? "Dst" : "Src", static_cast<uint64_t>(rng_() % 100000000));
    buf_ += b;
    buf_ += "SIPMSG:\n|";
    buf_ += m.text;
    buf_ += "|\n";
    // About one SIP message in eight is followed by an H.323 entry, which reuses the same clock
    // reading.
    if (rng_() % 8 == 0)
      H323(c);
  }

  void H323(const Clock& c) {
    char b[512];
    std::snprintf(b, sizeof b,
                  "%04" PRId64 "-%02" PRId64 "-%02" PRId64 "T%02" PRId64 ":%02" PRId64 ":%02" PRId64
                  "+00:00 vcs-gen tvcs: UTCTime=\"%04" PRId64 "-%02" PRId64 "-%02" PRId64
                  " %02" PRId64 ":%02" PRId64 ":%02" PRId64 ",%03" PRId64
                  "\" Module=\"network.h323\" Level=\"DEBUG\":  Src-ip=\"10.30.3.%d\"  "
                  "Src-port=\"1719\"\n",
                  c.year, c.month, c.day, c.hour, c.minute, c.second, c.year, c.month, c.day,
                  c.hour, c.minute, c.second, c.msec, static_cast<int>(1 + rng_() % 250));
    buf_ += b;
    buf_ += "Received RAS PDU:\nvalue RasMessage ::= registrationRequest : {\n  requestSeqNum " +
            std::to_string(rng_() % 65536) + "\n}\n\n";
  }

  // The byte count covers the message text alone, not the line ends added after it.
  void Broadworks(const ServerCallMaker::Sip& m) {
    const Clock c = Now();
    char b[160];
    std::snprintf(b, sizeof b,
                  "%04" PRId64 ".%02" PRId64 ".%02" PRId64 " %02" PRId64 ":%02" PRId64 ":%02" PRId64
                  ":%03" PRId64 " UTC | Info       | Sip | Call Half Input Adapter\n",
                  c.year, c.month, c.day, c.hour, c.minute, c.second, c.msec);
    buf_ += b;
    buf_ += "\tudp " + std::to_string(m.text.size()) + " Bytes\n";
    buf_ += m.sent ? "\tSIP Bytes OUT to " : "\tSIP Bytes IN from ";
    buf_ += m.peer + ":5060\n";
    buf_ += m.text;
    // A message with SDP already holds a blank line after its headers and needs one more line end.
    // One without has none yet and gets two.
    buf_ += m.text.find("\n\n") == std::string::npos ? "\n\n" : "\n";
  }

  void Tps(const ServerCallMaker::Sip& m) {
    // The base is midnight UTC on 2021-03-01, the day Now starts from, so these stamps agree with
    // the other layouts for the first 28 days. This one does not wrap.
    const int64_t stamp = 1'614'556'800'000 + msec_;
    const std::string server = "10.30.0.1:5060", peer = m.peer + ":5060";
    buf_ += "<message protocol=\"SIP\" source=\"" + (m.sent ? server : peer) + "\" destination=\"" +
            (m.sent ? peer : server) + "\" timestamp=\"" + std::to_string(stamp) + "\">\n<" +
            (m.sent ? "TX" : "RX") + "_msg>\n<SIP>\n";
    // The text in pieces of a few lines each, XML-escaped.
    size_t at = 0;
    // Each piece ends just past a line end, so joining the pieces gives the text back. A message
    // with SDP has 20 lines and makes five pieces; one without has 10 and makes three, of 4, 4 and
    // 2 lines.
    while (at < m.text.size()) {
      size_t end = at;
      for (int lines = 0; lines < 4 && end < m.text.size(); ++lines) {
        const size_t nl = m.text.find('\n', end);
        end = nl == std::string::npos ? m.text.size() : nl + 1;
      }
      buf_ += "<piece Value=\"";
      for (size_t i = at; i < end; ++i) {
        const char ch = m.text[i];
        // The From and To headers hold angle brackets, which have to be escaped inside the
        // attribute value.
        if (ch == '<')
          buf_ += "&lt;";
        else if (ch == '>')
          buf_ += "&gt;";
        else if (ch == '&')
          buf_ += "&amp;";
        else if (ch == '"')
          buf_ += "&quot;";
        else
          buf_ += ch;
      }
      buf_ += "\"/>\n";
      at = end;
    }
    buf_ += "</SIP>\n</" + std::string(m.sent ? "TX" : "RX") + "_msg>\n</message>\n";
  }

  // Puts the whole message on one line by turning its line ends into spaces. The second line
  // reuses the prefix, so both carry the same time and SIP number.
  void Tropo(const ServerCallMaker::Sip& m) {
    const Clock c = Now();
    char b[128];
    std::snprintf(b, sizeof b,
                  "%04" PRId64 "-%02" PRId64 "-%02" PRId64 " %02" PRId64 ":%02" PRId64 ":%02" PRId64
                  ".%03" PRId64 " app1.us.tropo.com PRISM INFO [SIP-%d] ",
                  c.year, c.month, c.day, c.hour, c.minute, c.second, c.msec,
                  static_cast<int>(rng_() % 64));
    buf_ += b;
    buf_ += "/#SIP#: (o)[";
    for (char ch : m.text)
      buf_ += ch == '\n' ? ' ' : ch;
    buf_ += "] #[TropoSBCRouter]\n";
    buf_ += std::string(b) + "routing done\n";
  }

  // Adds the buffered length to written_ before clearing, so Written gives the same total before
  // and after.
  void Flush() {
    if (buf_.empty())
      return;
    if (gz_)
      gzwrite(gz_, buf_.data(), static_cast<unsigned>(buf_.size()));
    else
      std::fwrite(buf_.data(), 1, buf_.size(), out_);
    written_ += buf_.size();
    buf_.clear();
  }

  std::string mode_;
  std::FILE* out_;
  gzFile gz_;
  ServerCallMaker maker_;
  // Fixed seed, separate from the call maker's, for time gaps, thread numbers and other layout
  // details.
  std::mt19937_64 rng_{7};
  std::string buf_;
  uint64_t written_ = 0;
  // Milliseconds since midnight of the first day; ten hours puts the start at 10:00:00.000.
  int64_t msec_ = 10 * 3'600'000;
};

// sorvane-tracegen cusp-trace|cusp-log|vcs|broadworks|tps|tropo [--size-mb N]
// [--seed N] [--gzip] OUTPUT
inline int ServerMain(int argc, char** argv, int (*usage)()) {
  double sizeMb = 1;
  uint64_t seed = 1;
  bool gzip = false;
  const char* output = nullptr;
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    // An option that lacks its value fails this test, matches nothing below because of its dash,
    // and ends in usage. So does a second output name.
    if (a == "--size-mb" && i + 1 < argc)
      sizeMb = std::atof(argv[++i]);
    else if (a == "--seed" && i + 1 < argc)
      seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--gzip")
      gzip = true;
    else if (!a.empty() && a[0] != '-' && !output)
      output = argv[i];
    else
      return usage();
  }
  if (!output)
    return usage();
  // Level 1 is zlib's fastest compression. Only one of the two handles is opened.
  gzFile gz = gzip ? gzopen(output, "wb1") : nullptr;
  std::FILE* out = gzip ? nullptr : std::fopen(output, "wb");
  if (gzip ? !gz : !out) {
    std::perror(output);
    return 1;
  }
  const auto target = static_cast<uint64_t>(sizeMb * 1024 * 1024);
  ServerLogWriter writer(argv[1], out, gz, seed);
  writer.Begin();
  // The size is tested between calls, so the last call is complete and the log may run past the
  // target. A size of 0 leaves just the opening and closing text.
  while (writer.Written() < target)
    writer.Call();
  writer.End();
  if (gz)
    gzclose(gz);
  else
    std::fclose(out);
  return 0;
}

} // namespace tracegen_servers

// Writes a large synthetic Unified CM SDI-style trace for the load
// benchmarks: timestamped CCM noise lines with SIP messages and SCCP lines
// among them.
//
//   sorvane_tracegen <output> <megabytes> [--gzip] [--crlf] [--no-markers]
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Xorshift generator with a fixed seed, so the same arguments give the same trace on each run. The
// state must never be zero, since shifts and XORs would keep it there; from a nonzero seed it
// can't reach zero.
struct Rng {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 11);
  }
  // Gives 0 to n - 1; n must not be 0.
  uint32_t Below(uint32_t n) { return Next() % n; }
};

// Collects lines in memory and passes them in large blocks to either a gzip or a plain file. Check
// ok() after construction, as opening can fail.
class Sink {
public:
  Sink(const char* path, bool gzip) : gzip_(gzip) {
    if (gzip_) {
      // Level 1 favors speed over size.
      gz_ = gzopen(path, "wb1");
    } else {
      f_ = std::fopen(path, "wb");
    }
  }
  ~Sink() {
    // The last partial block is still in memory, so it has to go out before the handles are
    // closed.
    Flush();
    if (gz_)
      gzclose(gz_);
    if (f_)
      std::fclose(f_);
  }
  bool ok() const { return gz_ || f_; }
  void Add(const std::string& s) {
    buffer_.append(s);
    // Counted before compression and before the flush, so with --gzip the size asked for is that
    // of the unpacked text.
    written_ += s.size();
    if (buffer_.size() > (4u << 20))
      Flush();
  }
  uint64_t written() const { return written_; }

private:
  void Flush() {
    if (buffer_.empty())
      return;
    if (gz_)
      gzwrite(gz_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
    if (f_)
      std::fwrite(buffer_.data(), 1, buffer_.size(), f_);
    buffer_.clear();
  }
  bool gzip_;
  gzFile gz_ = nullptr;
  FILE* f_ = nullptr;
  std::string buffer_;
  uint64_t written_ = 0;
};

const char* const kNoise[] = {
    "CCM|Digit analysis: match(pi=\"2\", fqcgpn=\"\", cgpn=\"1001\", ctxid=\"1\", dd=\"1002\", "
    "dc=\"0\")|<CLID::StandAloneCluster><NID::10.10.10.11><CT::1,100,45,1.11><IP::><DEV::>",
    "CCM|LineCdpc(1): -dispatchToAllDevices-, sigName=CcSetupReq, device=SEP001122334455|<CLID::"
    "StandAloneCluster><NID::10.10.10.11><CT::1,100,45,1.11><IP::10.10.20.55><DEV::SEP0011223344"
    "55>",
    "CCM|DbMobility::ccmLogForIncomingRequest - isMobilityReady=0 featureOn=1|<CLID::"
    "StandAloneCluster><NID::10.10.10.11><CT::1,100,45,1.11><IP::><DEV::>",
    "CCM|CcmdbDbCacheSetup::getLineCoverage - lineIndex=1, dn=1001, partition=internal_pt|<CLID::"
    "StandAloneCluster><NID::10.10.10.11><CT::1,100,45,1.11><IP::><DEV::>",
    "CCM|ConnectionManager -wait_AuConnectRequest(16777217,16777218)|<CLID::StandAloneCluster><NID"
    "::10.10.10.11><CT::1,100,105,1.1><IP::><DEV::>",
    "CCM|MediaManager(1) - wait_AuConnectInfoInd, agenda=1 partyId=16777217 tcpHandle="
    "[1:100:45:7]|<CLID::StandAloneCluster><NID::10.10.10.11><CT::1,100,105,1.1><IP::><DEV::>",
};

// The empty last entry becomes the blank line that ends the SIP headers.
const char* const kSip[] = {
    "INVITE sip:1002@10.10.10.11:5060 SIP/2.0",
    "Via: SIP/2.0/TCP 10.10.20.55:51234;branch=z9hG4bK4b1c2d3e",
    "From: \"Alice\" <sip:1001@10.10.10.11>;tag=00112233445500021a2b3c4d-5e6f7a8b",
    "To: <sip:1002@10.10.10.11>",
    "Call-ID: 00112233-44550002-1a2b3c4d-5e6f7a8b@10.10.20.55",
    "Max-Forwards: 70",
    "Session-ID: 0123456789abcdef0123456789abcdef;remote=00000000000000000000000000000000",
    "CSeq: 101 INVITE",
    "User-Agent: Cisco-CP8865/12.8.1",
    "Contact: <sip:1c2d3e4f-5a6b-7c8d-9e0f-a1b2c3d4e5f6@10.10.20.55:51234;transport=tcp>",
    "Content-Type: application/sdp",
    "Content-Length: 0",
    "",
};

// Moves the clock on by 0 to 6 ms, so neighboring lines may share a time, and starts line afresh
// with it. For example, msec 36,061,005 gives 10:01:01.005. The date is fixed, so after midnight
// the clock returns to 00:00 on the same day.
void Stamp(Rng& rng, uint64_t& msec, std::string& line) {
  msec += rng.Below(7);
  const uint64_t ms = msec % 1000, s = (msec / 1000) % 60, m = (msec / 60000) % 60,
                 h = (msec / 3600000) % 24;
  char text[40];
  std::snprintf(text, sizeof text, "12/17/2026 %02llu:%02llu:%02llu.%03llu ",
                static_cast<unsigned long long>(h), static_cast<unsigned long long>(m),
                static_cast<unsigned long long>(s), static_cast<unsigned long long>(ms));
  line.assign(text);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <output> <megabytes> [--gzip] [--crlf] [--no-markers]\n",
                 argv[0]);
    return 2;
  }
  bool gzip = false, crlf = false, markers = true;
  for (int i = 3; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--gzip"))
      gzip = true;
    if (!std::strcmp(argv[i], "--crlf"))
      crlf = true;
    if (!std::strcmp(argv[i], "--no-markers"))
      markers = false;
  }
  // Shifting by 20 turns MiB into bytes; text that isn't a number reads as 0, and the loop then
  // writes nothing.
  const uint64_t target = std::strtoull(argv[2], nullptr, 10) << 20;
  Sink out(argv[1], gzip);
  if (!out.ok()) {
    std::perror(argv[1]);
    return 1;
  }
  const std::string eol = crlf ? "\r\n" : "\n";
  Rng rng;
  uint64_t msec = 10ull * 3600000;
  std::string line;
  uint64_t seq = 0;
  // Records are added whole, so the text passes the target by less than one record.
  while (out.written() < target) {
    Stamp(rng, msec, line);
    // Picks 0 to 2 give a SIP message, 3 to 7 an SCCP line and the rest noise, about 3, 5 and 92
    // in 100; without markers each pick gives noise.
    const uint32_t pick = rng.Below(100);
    if (markers && pick < 3) {
      line.append("CCM|//SIP/SIPHandler/ccbId=0/scbId=0/SIPNormalizeRecv: Incoming SIP TCP "
                  "message from 10.10.20.55 on port 51234 index 17 with 812 bytes:");
      line.append(eol);
      for (const char* sip : kSip)
        line.append(sip).append(eol);
    } else if (markers && pick < 8) {
      line.append("CCM|StationInit: (0000123) InboundStim - OffHookMessageID tcpHandle=0x4b5e3c8"
                  "|<CLID::StandAloneCluster><NID::10.10.10.11><CT::1,100,45,1.11><IP::10.10.20."
                  "55><DEV::SEP001122334455>");
      line.append(eol);
    } else {
      // Numbers run over the noise lines only, with no gaps where a SIP message or SCCP line falls
      // between.
      line.append(std::to_string(++seq)).append(". ");
      line.append(kNoise[rng.Below(sizeof kNoise / sizeof kNoise[0])]);
      line.append(eol);
    }
    out.Add(line);
  }
  return 0;
}

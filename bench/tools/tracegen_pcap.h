// Captures of SIP calls in the classic libpcap format, for the load
// benchmarks and the capture reader's tests (no capture tool needed).
//
//   sorvane-tracegen pcap [--size-mb N] [--seed N] [--big-endian]
//                         [--hostile first-fragments] OUTPUT
//
// Each call is INVITE, 100, 180, 200, ACK, BYE, 200 between two addresses,
// with SDP and a Cisco-Guid, over UDP or TCP, now and then behind an 802.1Q
// tag. Some INVITEs are sent twice (retransmissions), some over UDP are split
// into two IP fragments, some TCP segments carry two messages and some
// messages are split over two segments. RTP, ARP, ICMP quoting a SIP packet
// and SIP over IPv6 are mixed in. Standard C++ only: the tests include it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace tracegen_pcap {

using Ip4 = std::array<uint8_t, 4>;

inline void PutBe16(std::string& b, unsigned v) {
  b.push_back(static_cast<char>(v >> 8 & 0xFF));
  b.push_back(static_cast<char>(v & 0xFF));
}

inline void PutWord(std::string& b, uint32_t v, bool littleEndian) {
  for (int i = 0; i < 4; ++i) {
    const int shift = littleEndian ? 8 * i : 8 * (3 - i);
    b.push_back(static_cast<char>(v >> shift & 0xFF));
  }
}

// The shape of one Ethernet frame carrying IPv4.
struct FrameFields {
  bool tcp = false;
  bool vlan = false;
  Ip4 src{10, 0, 0, 1};
  Ip4 dst{10, 0, 0, 2};
  unsigned srcPort = 5060;
  unsigned dstPort = 5060;
  unsigned ipOptionWords = 0;  // IPv4 options, in 32-bit words
  unsigned tcpOptionWords = 0; // TCP options, in 32-bit words
  unsigned tcpReserved = 0;    // low four bits of the data-offset byte
  unsigned fragmentOffset = 0; // in 8-byte units
  bool moreFragments = false;
  bool zeroTotalLength = false; // as segmentation offload captures show it
  int protocol = -1;            // another IP protocol than UDP or TCP
  bool noTransport = false;     // the payload follows the IP header (later fragments)
  std::string trailer;          // bytes after the IP packet: padding, FCS
};

inline std::string EthernetHeader(bool vlan, unsigned etherType) {
  std::string b("\x00\x11\x22\x33\x44\x55\x00\x66\x77\x88\x99\xAA", 12);
  if (vlan) {
    PutBe16(b, 0x8100);
    PutBe16(b, 100);
  }
  PutBe16(b, etherType);
  return b;
}

inline std::string EthernetFrame(const FrameFields& f, std::string_view payload) {
  std::string b = EthernetHeader(f.vlan, 0x0800);
  std::string transport;
  if (!f.noTransport) {
    PutBe16(transport, f.srcPort);
    PutBe16(transport, f.dstPort);
    if (f.tcp && f.protocol < 0) {
      transport.append("\x00\x00\x10\x00\x00\x00\x20\x00", 8); // sequence, ack
      transport.push_back(static_cast<char>((5 + f.tcpOptionWords) << 4 | (f.tcpReserved & 0x0F)));
      transport.append("\x18\xFF\xFF\x00\x00\x00\x00", 7); // flags, window, sum, urgent
      for (unsigned i = 0; i < f.tcpOptionWords; ++i)
        transport.append("\x01\x01\x01\x01", 4); // NOPs
    } else if (f.protocol < 0) {
      PutBe16(transport, static_cast<unsigned>(8 + payload.size()));
      PutBe16(transport, 0);
    }
  }
  const unsigned ipBytes = 20 + 4 * f.ipOptionWords;
  const auto total = static_cast<unsigned>(ipBytes + transport.size() + payload.size());
  b.push_back(static_cast<char>(0x40 | (5 + f.ipOptionWords)));
  b.push_back(0);
  PutBe16(b, f.zeroTotalLength ? 0 : total);
  PutBe16(b, 0x1234);
  PutBe16(b, (f.moreFragments ? 0x2000 : 0) | (f.fragmentOffset & 0x1FFF));
  b.push_back(64);
  b.push_back(static_cast<char>(f.protocol >= 0 ? f.protocol : f.tcp ? 6 : 17));
  PutBe16(b, 0);
  b.append(reinterpret_cast<const char*>(f.src.data()), 4);
  b.append(reinterpret_cast<const char*>(f.dst.data()), 4);
  for (unsigned i = 0; i < f.ipOptionWords; ++i)
    b.append("\x01\x01\x01\x00", 4);
  b.append(transport);
  b.append(payload);
  b.append(f.trailer);
  return b;
}

// SIP over UDP in IPv6.
inline std::string Ipv6UdpFrame(std::string_view payload) {
  std::string b = EthernetHeader(false, 0x86DD);
  b.append("\x60\x00\x00\x00", 4);
  PutBe16(b, static_cast<unsigned>(8 + payload.size()));
  b.push_back(17);
  b.push_back(64);
  for (int i = 0; i < 2; ++i)
    b.append("\x20\x01\x0d\xb8\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01", 16);
  PutBe16(b, 5060);
  PutBe16(b, 5060);
  PutBe16(b, static_cast<unsigned>(8 + payload.size()));
  PutBe16(b, 0);
  b.append(payload);
  return b;
}

// An ICMP port-unreachable that quotes the start of a SIP packet over UDP.
inline std::string IcmpQuotingSip(std::string_view sip) {
  FrameFields quoted;
  const std::string inner = EthernetFrame(quoted, sip).substr(14);
  std::string icmp("\x03\x03\x00\x00\x00\x00\x00\x00", 8);
  icmp.append(inner.substr(0, 28 + 64 < inner.size() ? 28 + 64 : inner.size()));
  FrameFields f;
  f.protocol = 1;
  f.noTransport = true;
  f.src = {10, 0, 0, 2};
  f.dst = {10, 0, 0, 1};
  return EthernetFrame(f, icmp);
}

inline std::string ArpFrame() {
  std::string b = EthernetHeader(false, 0x0806);
  b.append(28, '\x01');
  return b;
}

// A capture being written: the global header, then records.
class PcapBuilder {
public:
  explicit PcapBuilder(bool littleEndian, uint32_t linkType = 1) : little_(littleEndian) {
    PutWord(bytes, 0xA1B2C3D4, little_);
    PutWord(bytes, 0x00040002, little_);
    PutWord(bytes, 0, little_);
    PutWord(bytes, 0, little_);
    PutWord(bytes, 262144, little_);
    PutWord(bytes, linkType, little_);
  }
  // `inclLen` other than the frame's size makes a damaged record.
  void Record(uint32_t sec, uint32_t usec, std::string_view frame, int64_t inclLen = -1) {
    PutWord(bytes, sec, little_);
    PutWord(bytes, usec, little_);
    PutWord(bytes,
            inclLen >= 0 ? static_cast<uint32_t>(inclLen) : static_cast<uint32_t>(frame.size()),
            little_);
    PutWord(bytes, static_cast<uint32_t>(frame.size()), little_);
    bytes.append(frame);
  }
  std::string bytes;

private:
  bool little_;
};

// Writes captures of calls; `Call` appends one call with the traffic around it.
class CallCaptureWriter {
public:
  CallCaptureWriter(std::FILE* out, bool littleEndian, uint64_t seed)
      : out_(out), rng_(seed), capture_(littleEndian) {}

  uint64_t Written() const { return written_ + capture_.bytes.size(); }
  uint64_t SipMessages() const { return sip_; }

  void Call() {
    ++call_;
    const uint64_t r = rng_();
    FrameFields a;
    a.tcp = r % 3 == 0;
    a.vlan = r % 5 == 0;
    a.src = {10, static_cast<uint8_t>(r >> 8), static_cast<uint8_t>(r >> 16), 10};
    a.dst = {10, static_cast<uint8_t>(r >> 24), static_cast<uint8_t>(r >> 32), 20};
    a.srcPort = a.tcp ? 40000 + static_cast<unsigned>(r >> 40) % 20000 : 5060;
    a.tcpOptionWords = a.tcp ? 3 : 0;
    FrameFields b = a;
    std::swap(b.src, b.dst);
    std::swap(b.srcPort, b.dstPort);
    const std::string caller = "4085" + std::to_string(100000 + r % 900000);
    const std::string called = "9193" + std::to_string(100000 + (r >> 20) % 900000);
    char guid[48];
    std::snprintf(guid, sizeof guid, "%u-%u-%u-%u", static_cast<unsigned>(r & 0xFFFFFFF),
                  static_cast<unsigned>(call_), static_cast<unsigned>(r >> 36 & 0xFFFF), 77u);
    const std::string callId = std::string("c").append(std::to_string(call_)) + "@" + Dotted(a.src);
    const std::string transport = a.tcp ? "TCP" : "UDP";
    const std::string via = "Via: SIP/2.0/" + transport + " " + Dotted(a.src) + ":" +
                            std::to_string(a.srcPort) + ";branch=z9hG4bK" +
                            std::to_string(r % 99991) + "\r\n";
    const std::string from = "From: <sip:" + caller + "@" + Dotted(a.src) +
                             ">;tag=" + std::to_string(call_ * 7) + "\r\n";
    const std::string toNoTag = "To: <sip:" + called + "@" + Dotted(a.dst) + ">";
    const std::string to = toNoTag + ";tag=" + std::to_string(call_ * 11) + "\r\n";
    const std::string common = "Call-ID: " + callId + "\r\nCisco-Guid: " + guid +
                               "\r\nMax-Forwards: 70\r\nUser-Agent: Cisco-CUCM14.0\r\n";
    const std::string sdp = Sdp(a.src);
    auto message = [&](const std::string& start, const std::string& toLine, const std::string& cseq,
                       const std::string& body) {
      return start + "\r\n" + via + from + toLine + common + "CSeq: " + cseq +
             "\r\nContact: <sip:" + caller + "@" + Dotted(a.src) + ":" + std::to_string(a.srcPort) +
             ">\r\n" + (body.empty() ? "" : "Content-Type: application/sdp\r\n") +
             "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const std::string uri = "sip:" + called + "@" + Dotted(a.dst) + ":5060";
    const std::string invite =
        message("INVITE " + uri + " SIP/2.0", toNoTag + "\r\n", "101 INVITE", sdp);
    const std::string trying = message("SIP/2.0 100 Trying", toNoTag + "\r\n", "101 INVITE", "");
    const std::string ringing = message("SIP/2.0 180 Ringing", to, "101 INVITE", "");
    const std::string ok = message("SIP/2.0 200 OK", to, "101 INVITE", Sdp(a.dst));
    const std::string ack = message("ACK " + uri + " SIP/2.0", to, "101 ACK", "");
    const std::string bye = message("BYE " + uri + " SIP/2.0", to, "102 BYE", "");
    const std::string byeOk = message("SIP/2.0 200 OK", to, "102 BYE", "");

    if (!a.tcp && r % 11 == 0)
      Fragmented(a, invite);
    else
      Send(a, invite);
    if (r % 7 == 0)
      Send(a, invite); // retransmission
    Send(b, trying);
    Send(b, ringing);
    Send(b, ok);
    if (a.tcp && r % 4 == 0) {
      Send(a, ack + bye, 2); // two messages in one segment
    } else {
      Send(a, ack);
      Rtp(a, b, 4);
      if (a.tcp && r % 4 == 1) {
        const size_t cut = bye.size() / 2; // split over two segments
        Send(a, bye.substr(0, cut));
        Send(a, bye.substr(cut), 0);
      } else {
        Send(a, bye);
      }
    }
    Send(b, byeOk);
    if (r % 13 == 0)
      Frame(ArpFrame());
    if (r % 17 == 0)
      Frame(IcmpQuotingSip(trying));
    if (r % 19 == 0)
      Frame(Ipv6UdpFrame(
          "OPTIONS sip:ping@[2001:db8::1] SIP/2.0\r\nCall-ID: v6\r\nCSeq: 1 OPTIONS\r\n"
          "Content-Length: 0\r\n\r\n"));
    if (capture_.bytes.size() > (1u << 20))
      Flush();
  }

  void Flush() {
    if (!capture_.bytes.empty())
      std::fwrite(capture_.bytes.data(), 1, capture_.bytes.size(), out_);
    written_ += capture_.bytes.size();
    capture_.bytes.clear();
  }

private:
  static std::string Dotted(const Ip4& ip) {
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]);
  }

  static std::string Sdp(const Ip4& ip) {
    const std::string addr = Dotted(ip);
    return "v=0\r\no=CiscoSystemsCCM-SIP 2000 1 IN IP4 " + addr + "\r\ns=SIP Call\r\nc=IN IP4 " +
           addr +
           "\r\nt=0 0\r\nm=audio 24580 RTP/AVP 0 101\r\na=rtpmap:0 PCMU/8000\r\n"
           "a=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-15\r\na=ptime:20\r\n";
  }

  void Frame(const std::string& frame) {
    usec_ += 1000 + rng_() % 50000;
    sec_ += static_cast<uint32_t>(usec_ / 1000000);
    usec_ %= 1000000;
    capture_.Record(sec_, static_cast<uint32_t>(usec_), frame);
  }

  void Send(const FrameFields& f, const std::string& payload, int messages = 1) {
    Frame(EthernetFrame(f, payload));
    sip_ += static_cast<uint64_t>(messages);
  }

  // A UDP datagram in two IP fragments: the second has no UDP header.
  void Fragmented(const FrameFields& f, const std::string& payload) {
    const size_t cut = (payload.size() / 2) & ~size_t{7};
    FrameFields first = f;
    first.moreFragments = true;
    std::string head = EthernetFrame(f, payload).substr(14 + (f.vlan ? 4 : 0) + 20);
    Frame(EthernetFrame(Raw(first), head.substr(0, 8 + cut)));
    FrameFields second = Raw(f);
    second.fragmentOffset = static_cast<unsigned>((8 + cut) / 8);
    Frame(EthernetFrame(second, head.substr(8 + cut)));
    ++sip_;
  }

  static FrameFields Raw(FrameFields f) {
    f.protocol = 17;
    f.noTransport = true;
    return f;
  }

  void Rtp(const FrameFields& a, const FrameFields& b, int count) {
    for (int i = 0; i < count; ++i) {
      FrameFields f = i % 2 ? b : a;
      f.tcp = false;
      f.srcPort = 24580;
      f.dstPort = 24582;
      std::string rtp(172, '\0');
      for (char& c : rtp)
        c = static_cast<char>(rng_());
      Frame(EthernetFrame(f, rtp));
    }
  }

  std::FILE* out_;
  std::mt19937_64 rng_;
  PcapBuilder capture_;
  uint64_t written_ = 0;
  uint64_t call_ = 0;
  uint64_t sip_ = 0;
  uint32_t sec_ = 1'700'000'000;
  uint64_t usec_ = 0;
};

// The first IP fragments of UDP datagrams, each holding only the first 56
// bytes of a SIP request (its start line and a cut header line): every
// frame holds "SIP/2.0" and none gives a message.
inline void WriteFirstFragments(std::FILE* out, bool littleEndian, uint64_t target) {
  PcapBuilder capture(littleEndian);
  uint64_t written = 0;
  uint32_t usec = 0;
  for (uint64_t i = 0; written + capture.bytes.size() < target; ++i) {
    FrameFields f;
    f.moreFragments = true;
    std::string sip = "INVITE sip:" + std::to_string(1000 + i % 9000) +
                      "@10.0.0.2 SIP/2.0\r\nVia: SIP/2.0/UDP 10.0.0.1:5060;branch=z9hG4bK" +
                      std::to_string(i);
    sip.resize(56, 'x');
    capture.Record(1'700'000'000 + static_cast<uint32_t>(i / 1000), usec, EthernetFrame(f, sip));
    usec = (usec + 997) % 1'000'000;
    if (capture.bytes.size() > (1u << 20)) {
      std::fwrite(capture.bytes.data(), 1, capture.bytes.size(), out);
      written += capture.bytes.size();
      capture.bytes.clear();
    }
  }
  std::fwrite(capture.bytes.data(), 1, capture.bytes.size(), out);
}

inline int PcapMain(int argc, char** argv) {
  double sizeMb = 1;
  uint64_t seed = 1;
  bool littleEndian = true;
  bool firstFragments = false;
  const char* output = nullptr;
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--size-mb" && i + 1 < argc)
      sizeMb = std::atof(argv[++i]);
    else if (a == "--hostile" && i + 1 < argc && std::string_view(argv[i + 1]) == "first-fragments")
      firstFragments = true, ++i;
    else if (a == "--seed" && i + 1 < argc)
      seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--big-endian")
      littleEndian = false;
    else if (!a.empty() && a[0] != '-' && !output)
      output = argv[i];
    else
      output = nullptr, i = argc;
  }
  if (!output) {
    std::fprintf(stderr, "usage: sorvane-tracegen pcap [--size-mb N] [--seed N] [--big-endian] "
                         "[--hostile first-fragments] OUTPUT\n");
    return 2;
  }
  std::FILE* out = std::fopen(output, "wb");
  if (!out) {
    std::perror(output);
    return 1;
  }
  const auto target = static_cast<uint64_t>(sizeMb * 1024 * 1024);
  if (firstFragments) {
    WriteFirstFragments(out, littleEndian, target);
    std::fclose(out);
    return 0;
  }
  CallCaptureWriter writer(out, littleEndian, seed);
  while (writer.Written() < target)
    writer.Call();
  writer.Flush();
  std::fclose(out);
  std::fprintf(stderr, "%llu SIP messages\n",
               static_cast<unsigned long long>(writer.SipMessages()));
  return 0;
}

} // namespace tracegen_pcap

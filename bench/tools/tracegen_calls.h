// A Unified CM SDI trace of whole calls for the call list: each call is a
// SIP dialog (INVITE to the 200 OK of its BYE) with a phone of its own
// address, a minute after the call before it, closed by its 133-column CDR
// line, whose origination side names the phone's address and, as its
// protocol call reference, the dialog's Call-ID.
//
//   sorvane-tracegen calls [--calls N] OUTPUT
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cdr/cdr_fields.h"

namespace tracegen {

// Whether a SIP message of a generated dialog carries the called side's tag:
// every one but the first INVITE and its 100 Trying, as in real dialogs.
inline bool HasToTag(std::string_view startLine, std::string_view method) {
  if (method != "INVITE")
    return true;
  return startLine.starts_with("SIP/2.0") && !startLine.starts_with("SIP/2.0 100 ");
}

// 10.30.a.b packed with its first part in the lowest byte, as CDRs write it.
inline std::string PackedIp(unsigned a, unsigned b, unsigned c, unsigned d) {
  const uint32_t v = a | (b << 8) | (c << 16) | (d << 24);
  return std::to_string(static_cast<int32_t>(v));
}

class CallsTraceWriter {
public:
  // The trace's clock and the CDR's UTC clock agree (offset 0).
  static constexpr int64_t kFirstUnixSecond = 1797494400; // 12/17/2026 08:00:00

  std::string Write(uint64_t calls) {
    for (uint64_t k = 0; k < calls; ++k)
      Call(k);
    return std::move(out_);
  }

private:
  static constexpr std::string_view kTrailer =
      "|<CLID::StandAloneCluster><NID::10.10.1.10><LVL::Detailed><MASK::0002>";

  void Stamp(int64_t msec) {
    const int64_t s = msec / 1000;
    char tmp[64];
    std::snprintf(tmp, sizeof tmp,
                  "12/17/2026 %02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64 " CCM",
                  (8 + s / 3600) % 24, (s / 60) % 60, s % 60, msec % 1000);
    out_.append(tmp);
  }

  void Sip(int64_t msec, bool incoming, const std::string& peer, std::string_view startLine,
           std::string_view method, const std::string& callId, uint64_t k) {
    Stamp(msec);
    out_.append(incoming ? "|AppInfo  |SIPTcp - wait_SdlReadRsp: Incoming SIP TCP message from "
                         : "|AppInfo  |SIPTcp - wait_SdlSPISignal: Outgoing SIP TCP message to ");
    out_.append(peer).append(" on port 5060 index 12\n");
    out_.append("[").append(std::to_string(++seq_)).append(",NET]\n");
    out_.append(startLine).push_back('\n');
    out_.append("Via: SIP/2.0/TCP " + peer + ":5060;branch=z9hG4bK" + std::to_string(seq_) + "\n");
    out_.append("From: <sip:1" + Digits(k) + "@" + peer + ">;tag=" + std::to_string(k * 7 + 1) +
                "\n");
    out_.append("To: <sip:2" + Digits(k) + "@10.10.1.10>");
    if (HasToTag(startLine, method))
      out_.append(";tag=" + std::to_string(k * 7 + 2));
    out_.push_back('\n');
    out_.append("Call-ID: " + callId + "\n");
    out_.append("CSeq: 101 ").append(method).push_back('\n');
    out_.append("Content-Length: 0\n\n");
    out_.append(kTrailer).push_back('\n');
  }

  static std::string Digits(uint64_t k) {
    char tmp[16];
    std::snprintf(tmp, sizeof tmp, "%03" PRIu64, k % 1000);
    return tmp;
  }

  void Cdr(int64_t msec, uint64_t k, const std::string& callId, unsigned c, unsigned d,
           int64_t start, int64_t end) {
    std::vector<std::string> f(sorvane::kCdrColumnNames.size());
    auto set = [&](std::string_view name, std::string value) {
      for (size_t i = 0; i < f.size(); ++i)
        if (sorvane::kCdrColumnNames[i] == name)
          f[i] = std::move(value);
    };
    const bool busy = k % 5 == 4;
    set("cdrRecordType", "1");
    set("globalCallID_callManagerId", "1");
    set("globalCallID_callId", std::to_string(k + 1));
    set("dateTimeOrigination", std::to_string(start));
    set("origIpAddr", PackedIp(10, 30, c, d));
    set("callingPartyNumber", "\"1" + Digits(k) + "\"");
    set("origCause_value", busy ? "0" : "16");
    set("destIpAddr", PackedIp(10, 30, 250, 1));
    set("originalCalledPartyNumber", "\"2" + Digits(k) + "\"");
    set("finalCalledPartyNumber", "\"2" + Digits(k) + "\"");
    set("destCause_value", busy ? "17" : "16");
    set("dateTimeConnect", busy ? "0" : std::to_string(start + 1));
    set("dateTimeDisconnect", std::to_string(end));
    set("duration", busy ? "0" : std::to_string(end - start - 1));
    set("globalCallId_ClusterID", "\"StandAloneCluster\"");
    set("IncomingProtocolID", "1");
    set("IncomingProtocolCallRef", "\"" + callId + "\"");
    set("OutgoingProtocolID", "0");
    Stamp(msec);
    out_.append("|AppInfo  |EnvProcessCdr::outputCdrData: CDR data (" + std::to_string(k + 1) +
                ")-");
    for (size_t i = 0; i < f.size(); ++i)
      out_.append(i ? "," : "").append(f[i]);
    out_.append(kTrailer).push_back('\n');
  }

  void Call(uint64_t k) {
    const int64_t base = static_cast<int64_t>(k) * 60'000;
    const unsigned c = static_cast<unsigned>(k / 250), d = static_cast<unsigned>(1 + k % 250);
    const std::string peer = "10.30." + std::to_string(c) + "." + std::to_string(d);
    const std::string callId = "call" + std::to_string(k) + "-77@" + peer;
    const std::string to = "2" + Digits(k) + "@10.10.1.10:5060 SIP/2.0";
    Sip(base + 0, true, peer, "INVITE sip:" + to, "INVITE", callId, k);
    Sip(base + 20, false, peer, "SIP/2.0 100 Trying", "INVITE", callId, k);
    Sip(base + 400, false, peer, "SIP/2.0 180 Ringing", "INVITE", callId, k);
    Sip(base + 1000, false, peer, "SIP/2.0 200 OK", "INVITE", callId, k);
    Sip(base + 1010, true, peer, "ACK sip:" + to, "ACK", callId, k);
    Sip(base + 20'000, true, peer, "BYE sip:" + to, "BYE", callId, k);
    Sip(base + 20'010, false, peer, "SIP/2.0 200 OK", "BYE", callId, k);
    const int64_t start = kFirstUnixSecond + base / 1000;
    Cdr(base + 20'050, k, callId, c, d, start, start + 20);
  }

  std::string out_;
  uint64_t seq_ = 0;
};

// `sorvane-tracegen calls [--calls N] OUTPUT`; 0 on success.
inline int CallsMain(int argc, char** argv) {
  uint64_t calls = 20;
  const char* output = nullptr;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--calls") == 0 && i + 1 < argc)
      calls = std::strtoull(argv[++i], nullptr, 10);
    else
      output = argv[i];
  }
  if (!output)
    return 2;
  const std::string text = CallsTraceWriter().Write(calls);
  std::FILE* f = std::fopen(output, "wb");
  if (!f)
    return 1;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok ? 0 : 1;
}

} // namespace tracegen

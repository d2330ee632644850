#include "protocols/sip/sip_message.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "core/debug_log.h"
#include "core/pick_lists.h"
#include "protocols/sip/sip_maps.h"
#include "core/regex.h"
#include "core/text.h"
#include "protocols/sip/ios_trace_buffer_element.h"
#include "protocols/sip/pcap_header_data.h"

namespace sorvane {

namespace {

#ifdef _WIN32
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr std::string_view kLineEnd = "\n";
#endif

constexpr std::string_view kRemoteCcType = "application/x-cisco-remotecc-request+xml";
constexpr std::string_view kZeroSessionId = "00000000000000000000000000000000";

// Collapses doubled carriage returns, then turns CR LF, CR and LF into LF.
std::string NormaliseLineEnds(std::string_view in) {
  std::string out;
  if (in.find('\r') == npos) {
    out.assign(in);
    return out;
  }
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    const char c = in[i];
    if (c != '\r') {
      out.push_back(c);
      ++i;
      continue;
    }
    i += (i + 1 < in.size() && in[i + 1] == '\r') ? 2 : 1; // a doubled CR counts once
    if (i < in.size() && in[i] == '\n')
      ++i;
    out.push_back('\n');
  }
  return out;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  return Split(text, "\n");
}

// The text after "tag=" up to the end of the parameter.
std::string_view TagValue(std::string_view rest) {
  const size_t e = rest.find_first_of(";> \t");
  return e == npos ? rest : rest.substr(0, e);
}

std::string_view StripCaretM(std::string_view line) {
  return EndsWith(line, "^M") ? line.substr(0, line.size() - 2) : line;
}

bool IsIn(std::string_view direction) {
  return EqualsNoCase(direction, "In");
}
bool IsOut(std::string_view direction) {
  return EqualsNoCase(direction, "Out");
}

// --- the CUSP received/sent entry ---

#define SORVANE_CUSP_ENTRY                                                                         \
  R"((Request|Response) (received|sent) at.*(\d\d) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) (\d\d\d\d) (\d\d):(\d\d):(\d\d),(\d\d\d).*(on|to the Remote IP) (.*\..*\..*\..*) on port (.*) from the (Local|Remote) IP (.*\..*\..*\..*) on port (.*))"

bool IsMonthAt(std::string_view s) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  for (std::string_view m : kMonths)
    if (EqualsNoCase(s, m))
      return true;
  return false;
}

// "dd Mon yyyy hh:mm:ss,mmm" at the start of `s`.
bool IsCuspDateAt(std::string_view s) {
  static constexpr std::string_view kShape = "dd Mmm dddd dd:dd:dd,ddd";
  if (s.size() < kShape.size())
    return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const char want = kShape[i];
    if (want == 'd') {
      if (!IsDigit(s[i]))
        return false;
    } else if (want == 'M' || want == 'm') {
      continue;
    } else if (s[i] != want) {
      return false;
    }
  }
  return IsMonthAt(s.substr(3, 3));
}

// End (0-based, one past) of the earliest occurrence of any needle at or
// after `from`, or npos.
size_t EarliestEnd(std::string_view line, size_t from,
                   std::initializer_list<std::string_view> needles) {
  size_t best = npos;
  for (std::string_view n : needles) {
    const size_t p = FindNoCase(line, n, from);
    if (p != npos && (best == npos || p + n.size() < best))
      best = p + n.size();
  }
  return best;
}

// End of three dots and then " on port " at or after `from`, or npos.
size_t DotsThenPort(std::string_view line, size_t from) {
  size_t p = from;
  for (int dots = 0; dots < 3; ++dots) {
    p = line.find('.', p);
    if (p == npos)
      return npos;
    ++p;
  }
  return EarliestEnd(line, p, {" on port "});
}

// True exactly when the entry pattern has a match inside this one line. Each
// part of the pattern is sought at its earliest place after the previous
// one, which decides a match in linear steps; the pattern itself then runs
// only on a line where it will match.
bool CuspEntryCanMatch(std::string_view line) {
  size_t endA = npos;
  for (std::string_view verb : {std::string_view("received at"), std::string_view("sent at")}) {
    for (size_t p = FindNoCase(line, verb); p != npos; p = FindNoCase(line, verb, p + 1)) {
      const std::string_view before = line.substr(0, p);
      if (EndsWithNoCase(before, "request ") || EndsWithNoCase(before, "response ")) {
        if (endA == npos || p + verb.size() < endA)
          endA = p + verb.size();
        break;
      }
    }
  }
  if (endA == npos)
    return false;
  size_t endD = npos;
  for (size_t p = endA; p + 24 <= line.size(); ++p) {
    if (IsDigit(line[p]) && IsCuspDateAt(line.substr(p))) {
      endD = p + 24;
      break;
    }
  }
  if (endD == npos)
    return false;
  const size_t endB = EarliestEnd(line, endD, {"on ", "to the Remote IP "});
  if (endB == npos)
    return false;
  const size_t endPort1 = DotsThenPort(line, endB);
  if (endPort1 == npos)
    return false;
  const size_t endFrom =
      EarliestEnd(line, endPort1, {" from the Local IP ", " from the Remote IP "});
  if (endFrom == npos)
    return false;
  return DotsThenPort(line, endFrom) != npos;
}

// The first line of the text that holds a CUSP entry; empty when none.
std::string_view FindCuspEntryLine(std::string_view text) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == npos)
      end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (CuspEntryCanMatch(line))
      return line;
    start = end + 1;
  }
  return {};
}

} // namespace

const Regex& CuspEntryPattern() {
  static const Regex re(SORVANE_CUSP_ENTRY);
  return re;
}

// Working state of one constructor run.
struct SIPMessage::SplitText {
  std::string text;                    // normalised, lines ended by LF
  std::vector<std::string_view> lines; // views into `text`
  size_t lineCount = 0;
  size_t startIndex = 0;
  std::string deviceIp;
  bool endpointFlavour = false;
  bool peerAddressSet = false;
  bool startLineFirst = false;
  bool vcsFlavour = false;
  bool tahoeFlavour = false;
  bool cuspTraceFlavour = false;

  void Split() {
    lines = SplitLines(text);
    lineCount = lines.size();
  }
  void Trim() {
    if (lineCount > 0)
      lines = ArrayTrim(lines);
  }
};

// --- constructors ---

SIPMessage::SIPMessage(SipStores& stores, DebugLog& log, std::string_view text, std::string_view dateString, bool isSdl,
                       int64_t gmtOffset, const IosTraceBufferElement* iosElement,
                       bool useGlobalOffset, const PcapHeaderData* pcapHeader,
                       std::string_view deviceIp) {
  msgType = kMsgTypeSIP;
  SplitText s;
  s.text = NormaliseLineEnds(text);
  s.deviceIp.assign(deviceIp);
  msgText = s.text;
  ParseTraceFlavour(log, s, dateString, isSdl, gmtOffset, iosElement, useGlobalOffset, pcapHeader);

  if (s.lineCount > 2) {
    for (size_t i = s.startIndex; i < s.lineCount; ++i) {
      if (Contains(s.lines[i], "SIP/2.0")) {
        s.startIndex = i;
        break;
      }
    }
    ReadStartLine(s.lines[s.startIndex]);
  }
  ComputeHash(s);
  std::string toHost;
  ScanHeaders(stores, s, false, toHost);
  CompleteAddresses(s, toHost);
}

SIPMessage::SIPMessage(SipStores& stores, DebugLog& log, std::string_view text, const PcapHeaderData& pcapHeader)
    : SIPMessage(stores, log, text, {}, false, 0, nullptr, true, &pcapHeader, {}) {}

SIPMessage::SIPMessage(SipStores& stores, DebugLog& log, std::string_view text, std::string_view sourceIp,
                       std::string_view /*sourcePort*/, std::string_view destinationIp,
                       std::string_view /*destinationPort*/, int64_t epochMsec,
                       std::string_view rxTx) {
  msgType = kMsgTypeSIP;
  SplitText s;
  s.text = NormaliseLineEnds(text);
  msgText = s.text;
  usingGlobalGmtOffset = false;
  SetIosEventTimestamp(static_cast<uint64_t>(epochMsec));
  s.Split();
  if (EqualsNoCase(rxTx, "RX")) {
    direction = "In";
    ipAddress.assign(sourceIp);
    nodeId.assign(destinationIp);
  } else if (EqualsNoCase(rxTx, "TX")) {
    direction = "Out";
    ipAddress.assign(destinationIp);
    nodeId.assign(sourceIp);
  }
  s.Trim();
  if (s.lineCount > 0)
    ReadStartLine(s.lines[0]);
  ComputeHash(s);
  std::string toHost;
  ScanHeaders(stores, s, true, toHost);
  if (nodeId.empty()) {
    if (IsIn(direction))
      nodeId = isRequest ? toHost : viaHeaderIp;
    else if (IsOut(direction))
      nodeId = isRequest ? viaHeaderIp : toHost;
  }
}

// --- trace flavours ---

void SIPMessage::ParseTraceFlavour(DebugLog& log, SplitText& s, std::string_view dateString, bool isSdl,
                                   int64_t gmtOffset, const IosTraceBufferElement* iosElement,
                                   bool useGlobalOffset, const PcapHeaderData* pcapHeader) {
  const std::string_view text = s.text;
  Match m;

  if (iosElement) {
    s.endpointFlavour = true;
    s.Split();
    if (s.lineCount > 0) {
      s.Trim();
      direction = iosElement->is_sent != 0 ? "Out" : "In";
    }
    SetIosEventTimestamp(iosElement->timestamp);
  } else if (pcapHeader) {
    SetPcapTimestamp(pcapHeader->timestamp, pcapHeader->timestamp_usec);
    nodeId = pcapHeader->srcIp;
    ipAddress = pcapHeader->dstIp;
    direction = "Out";
    s.Split();
    s.Trim();
    const std::string srcPort = std::to_string(pcapHeader->srcPort);
    const std::string dstPort = std::to_string(pcapHeader->dstPort);
    std::string heading;
    heading.reserve(64 + msgText.size());
    heading.append(pcapHeader->protocol)
        .append(" SIP Message from ")
        .append(pcapHeader->srcIp)
        .append(":")
        .append(srcPort)
        .append(" to ")
        .append(pcapHeader->dstIp)
        .append(":")
        .append(dstPort)
        .append("\n\n")
        .append(msgText);
    msgText = std::move(heading);
  } else if (Contains(text, "ccsipDisplayMsg")) {
    static const Regex addressLine(
        R"((Sent|Received): SIP (TCP|UDP|TLS) message from ([\d\.]*):\d* to ([\d\.]*):\d*)");
    s.endpointFlavour = true;
    SetIosTimestamp(text);
    s.Split();
    s.Trim();
    if (s.lines.size() >= 2) {
      std::string_view l = s.lines[1];
      auto readDirection = [&](std::string_view line) {
        if (Contains(line, "Received")) {
          direction = "In";
          return true;
        }
        if (Contains(line, "Sent")) {
          direction = "Out";
          return true;
        }
        return false;
      };
      if (!readDirection(l) && s.lineCount > 2) {
        l = s.lines[2];
        readDirection(l);
      }
      if (addressLine.Search(l, m)) {
        if (EqualsNoCase(m.Group(1), "Received")) {
          ipAddress.assign(m.Group(3));
          s.deviceIp.assign(m.Group(4));
        } else {
          ipAddress.assign(m.Group(4));
          s.deviceIp.assign(m.Group(3));
        }
        nodeId = s.deviceIp;
        s.peerAddressSet = true;
        std::string row;
        row.reserve(64 + ipAddress.size() + s.deviceIp.size());
        row.append("Setting ipAddress to ")
            .append(ipAddress)
            .append(" and remoteIpAddr to ")
            .append(s.deviceIp);
        log.Append(row);
      }
    }
  } else if (Contains(text, "[platform_print_sip_msg]") || Contains(text, "JAVA-sipio-")) {
    const bool synergy = !Contains(text, "[platform_print_sip_msg]");
    s.endpointFlavour = true;
    if (synergy)
      SetSynergyLiteTimestamp(text, &log);
    else
      SetCsfTimestamp(text);
    s.Split();
    s.Trim();
    if (s.lines.size() >= 2) {
      std::string_view l0 = s.lines[0];
      int64_t p = InStr(l0, "sipio-recv");
      if (p > 0) {
        direction = "In";
      } else {
        p = InStr(l0, "sipio-sent");
        if (p > 0)
          direction = "Out";
      }
      l0 = Mid(l0, p + 15);
      if (synergy)
        l0 = StripCaretM(l0);
      s.lines[0] = l0;
      std::string rebuilt;
      rebuilt.reserve(text.size() + s.lineCount * kLineEnd.size());
      rebuilt.append(l0).append(kLineEnd);
      const size_t last = synergy ? s.lineCount - 1 : s.lineCount;
      for (size_t i = 1; i < last; ++i) {
        std::string_view line = s.lines[i];
        if (synergy) {
          line = StripCaretM(line);
        } else {
          const int64_t q = InStr(line, "csf.sip-call-control: ");
          if (q > 0)
            line = Mid(line, q + 22);
        }
        s.lines[i] = line;
        rebuilt.append(line).append(kLineEnd);
      }
      msgText = std::move(rebuilt);
    }
  } else if (ContainsNoCase(text, "voice- =====> Send") ||
             ContainsNoCase(text, "voice- <===== Recv")) {
    static const Regex addressLine(R"(\(T..\) \[(.*)\]:\d* SIP MSG::  (.*))");
    s.endpointFlavour = true;
    SetSynergyLiteTimestamp(text, &log);
    s.Split();
    s.Trim();
    if (s.lines.size() >= 2) {
      std::string_view l0 = s.lines[0];
      int64_t p = InStr(l0, "voice- <===== Recv");
      if (p > 0) {
        direction = "In";
      } else {
        p = InStr(l0, "voice- =====> Send");
        if (p > 0)
          direction = "Out";
      }
      l0 = StripCaretM(Mid(l0, p + 15));
      if (addressLine.Search(l0, m)) {
        ipAddress.assign(m.Group(1));
        l0 = m.Group(2);
        nodeId = s.deviceIp;
        s.startLineFirst = true;
        s.peerAddressSet = true;
      }
      s.lines[0] = l0;
      std::string rebuilt;
      rebuilt.reserve(text.size() + s.lineCount * kLineEnd.size());
      rebuilt.append(l0).append(kLineEnd);
      for (size_t i = 1; i < s.lineCount; ++i) {
        s.lines[i] = StripCaretM(s.lines[i]);
        rebuilt.append(s.lines[i]).append(kLineEnd);
      }
      msgText = std::move(rebuilt);
    }
  } else if (Contains(text, R"(Module="network.sip" )")) {
    static const Regex addresses(R"re((Src|Dst)-ip="(\d*.\d*.\d*.\d*)" +(Src|Dst)-port="(\d*)")re");
    s.vcsFlavour = true;
    SetVcsTimestamp(text);
    s.Split();
    if (addresses.Search(text, m)) {
      direction = EqualsNoCase(m.Group(1), "Src") ? "In" : "Out";
      ipAddress.assign(m.Group(2));
      portNumber.assign(m.Group(4));
    }
  } else if (Contains(text, "Request received at") || Contains(text, "Response sent at") ||
             Contains(text, "Response received at") || Contains(text, "Request sent at")) {
    // The entry pattern backtracks heavily on long lines that nearly match:
    // it runs only on the one line that a linear check shows to match.
    const std::string_view entry = FindCuspEntryLine(text);
    SetCuspLogTimestamp(entry);
    s.Split();
    if (s.lineCount > 0 && !entry.empty() && CuspEntryPattern().Search(entry, m)) {
      s.Trim();
      const std::string_view l0 = s.lines[0];
      if (Contains(l0, " received at")) {
        direction = "In";
        nodeId.assign(m.Group(11));
        ipAddress.assign(m.Group(14));
      } else if (Contains(l0, " sent at")) {
        direction = "Out";
        nodeId.assign(m.Group(14));
        ipAddress.assign(m.Group(11));
      }
    }
  } else if (Contains(text, "Send message ==>") || Contains(text, "Receive message <==") ||
             Contains(text, "| Transmitting to ==> V") || Contains(text, "| incoming from <== V")) {
    static const Regex receive(R"(.* <== (.*):(.*))");
    static const Regex send(R"(.* ==> (.*):(.*))");
    static const Regex transmitting(R"(.* ==> V[46] ([\[\]:\d\.]*):(\d*))");
    static const Regex incoming(R"(.* <== V[46] ([\[\]:\d\.]*):(\d*))");
    s.tahoeFlavour = true;
    SetWebExTimestamp(text);
    s.Split();
    if (s.lineCount > 0) {
      s.Trim();
      const std::string_view l0 = s.lines[0];
      const Regex* pattern = nullptr;
      if (Contains(l0, "Receive")) {
        direction = "In";
        pattern = &receive;
      } else if (Contains(l0, "Send")) {
        direction = "Out";
        pattern = &send;
      } else if (Contains(l0, "Transmitting to")) {
        direction = "Out";
        pattern = &transmitting;
      } else if (Contains(l0, "incoming from")) {
        direction = "In";
        pattern = &incoming;
      }
      if (pattern && pattern->Search(text, m))
        ipAddress.assign(m.Group(1));
    }
  } else if (Contains(text, "\tTX") || Contains(text, "\tRX") || Contains(text, "  RX  ") ||
             Contains(text, "  TX  ")) {
    s.cuspTraceFlavour = true;
    SetCuspTimestamp(text);
    s.Split();
    if (s.lineCount > 0) {
      s.Trim();
      const std::string_view l0 = s.lines[0];
      if (Contains(l0, "RX"))
        direction = "In";
      else if (Contains(l0, "TX"))
        direction = "Out";
    }
  } else {
    static const Regex udpLine(R"((Incoming|Outgoing) SIP.*message .*(to|from) (.*):[[](\d*)[]])");
    static const Regex tcpLine(R"((Incoming|Outgoing) SIP.*message (to|from) (.*) on port (\d*))");
    if (isSdl)
      SetSdlTimestamp(text, dateString, gmtOffset, useGlobalOffset);
    else
      SetTimestamp(text);
    s.Split();
    if (s.lineCount > 0) {
      s.Trim();
      const std::string_view l0 = s.lines[0];
      const Regex& pattern = ContainsNoCase(l0, "UDP") ? udpLine : tcpLine;
      if (pattern.Search(l0, m)) {
        direction = EqualsNoCase(m.Group(1), "Incoming") ? "In" : "Out";
        ipAddress.assign(m.Group(3));
        portNumber.assign(m.Group(4));
      }
    }
  }

  if (s.lineCount > 2) {
    if (s.vcsFlavour)
      s.startIndex = 2;
    else if (StartsWith(s.lines[1], "[") || Contains(text, "ccsipDisplayMsg"))
      s.startIndex = 2;
    else if (iosElement)
      s.startIndex = 0;
    else if (Contains(text, "[platform_print_sip_msg]"))
      s.startIndex = 0;
    else if (Contains(text, "JAVA-sipio-") || s.startLineFirst)
      s.startIndex = 0;
    else if (pcapHeader)
      s.startIndex = 0;
    else
      s.startIndex = 1;
  }
}

// --- start line, hash and headers ---

void SIPMessage::ReadStartLine(std::string_view line) {
  const size_t sp = line.find(' ');
  const std::string_view first = sp == npos ? std::string_view() : line.substr(0, sp);
  if (EqualsNoCase(first, "SIP/2.0")) {
    messageName.assign(line.substr(sp + 1));
    isRequest = false;
  } else {
    messageName.assign(first);
    isRequest = true;
  }
}

void SIPMessage::ComputeHash(const SplitText& s) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (!ctx)
    return;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  bool ok = EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1;
  for (size_t i = s.startIndex; ok && i < s.lineCount; ++i)
    ok = EVP_DigestUpdate(ctx, s.lines[i].data(), s.lines[i].size()) == 1;
  ok = ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1;
  EVP_MD_CTX_free(ctx);
  if (ok)
    SetMsgHash(std::string(reinterpret_cast<const char*>(digest), length));
}

void SIPMessage::ScanHeaders(SipStores& stores, const SplitText& s, bool preSplit, std::string& toHost) {
  static const Regex callIdElement(R"(<callid>(.*)</callid>)");
  static const Regex sessionIds(R"(([a-f0-9]{32});remote=([a-f0-9]{32}))");
  static const Searcher ciscoGuid("Cisco-Guid: ");
  static const Searcher ciscoGuidNoBlank("Cisco-Guid:");
  static const Searcher cseq("CSeq:", true);
  static const Searcher callIdTag("<callid>", true);

  bool fromDone = false, toDone = false, viaDone = false, callIdDone = false;
  bool contentTypeFound = false, contentTypeDone = false, guidDone = false, cseqDone = false;
  bool sessionDone = false;
  bool guidFound = false;
  Match m;

  // Every header is read from the first line that qualifies for it; header
  // names are matched at the line start, in long and compact form.
  for (size_t i = 0; i < s.lineCount; ++i) {
    const std::string_view line = s.lines[i];
    if (!fromDone &&
        (StartsWithNoCase(line, "From:") || StartsWithNoCase(line, preSplit ? "f: " : "f:"))) {
      fromDone = true;
      fromHeaderUser = ExtractUriUserPart(line);
      const size_t p = line.find("tag=");
      if (p != npos)
        deviceTag.assign(TagValue(line.substr(p + 4)));
    }
    if (!toDone &&
        (StartsWithNoCase(line, "To:") ||
         (StartsWithNoCase(line, preSplit ? "t: " : "t:") && !ContainsNoCase(line, "t: //")))) {
      toDone = true;
      toHost = ExtractHeaderIpAddress(line);
      toHeaderUser = ExtractUriUserPart(line);
      const size_t p = FindNoCase(line, "tag=");
      if (p != npos)
        toTag.assign(line.substr(p + 4));
    }
    if (!viaDone &&
        (StartsWithNoCase(line, "Via:") || StartsWithNoCase(line, preSplit ? "v: " : "v:"))) {
      viaDone = true;
      viaHeaderIp = ExtractHeaderIpAddress(line);
    }
    if (!callIdDone) {
      int64_t from = 0;
      if (StartsWithNoCase(line, "Call-ID: "))
        from = 10;
      else if (StartsWithNoCase(line, "Call-ID:"))
        from = 9;
      else if (StartsWithNoCase(line, "i: "))
        from = 4;
      else if (!preSplit && StartsWithNoCase(line, "i:"))
        from = 3;
      if (from > 0) {
        callIdDone = true;
        CallID.assign(Mid(line, from));
      }
    }
    if (!contentTypeDone) {
      if (!contentTypeFound) {
        int64_t from = 0;
        if (StartsWithNoCase(line, "Content-Type: "))
          from = 15;
        else if (preSplit && StartsWithNoCase(line, "Content-Type:"))
          from = 14;
        if (from > 0) {
          contentTypeFound = true;
          ContentType.assign(Mid(line, from));
          if (!EqualsNoCase(ContentType, kRemoteCcType))
            contentTypeDone = true;
        }
      } else if (callIdTag.In(line) && callIdElement.Search(line, m)) {
        RemoteCcCallId.assign(m.Group(1));
        contentTypeDone = true;
      }
    }
    if (!guidDone) {
      if (ciscoGuid.In(line)) {
        CiscoGuid.assign(Mid(line, 13));
        guidDone = guidFound = true;
      } else if (preSplit && ciscoGuidNoBlank.In(line)) {
        CiscoGuid.assign(Mid(line, 12));
        guidDone = guidFound = true;
      }
    }
    if (!cseqDone && cseq.In(line)) {
      cseqDone = true;
      const std::vector<std::string_view> words = Split(Trim(Field(line, ':', 1)), " ");
      if (words.size() == 2) {
        cSeqNum.assign(words[0]);
        cSeqMethod.assign(words[1]);
      }
    }
    if (!sessionDone &&
        StartsWithNoCase(line, preSplit ? std::string_view("Session-ID:") : "Session-ID: ")) {
      sessionDone = true;
      if (sessionIds.Search(line, m)) {
        SessionIdLocal.assign(m.Group(1));
        SessionIdRemote.assign(m.Group(2));
      }
    }
  }

  // Registration, once the Call-ID is known.
  if (preSplit && !RemoteCcCallId.empty())
    stores.sipSessionData.AddSessionData(std::string_view(CallID), std::string_view(RemoteCcCallId));
  if (guidFound) {
    stores.sipCiscoGuidToCallId.AssignCallIdToCiscoGuid(CiscoGuid, CallID);
    const std::string_view guid = std::string_view(CiscoGuid).substr(0, CiscoGuid.find('@'));
    if (CountFields(guid, '-') == 4) {
      std::string id;
      id.reserve(32);
      for (size_t k = 0; k < 4; ++k) {
        const uint64_t value = static_cast<uint64_t>(LeadingNumber(Field(guid, '-', k)));
        char hex[17];
        int n = 0;
        uint64_t v = value;
        do {
          hex[n++] = "0123456789ABCDEF"[v & 0xF];
          v >>= 4;
        } while (v != 0);
        std::string digits(hex, static_cast<size_t>(n));
        std::reverse(digits.begin(), digits.end());
        id.append(StrPadZero(digits, 8));
      }
      AnalysisCallId = std::move(id);
      stores.sipAnalysisIdToCallId.AssignCallIdToAnalysisId(AnalysisCallId, CallID);
    }
  }
  if (!SessionIdLocal.empty())
    stores.sipSessionData.AddSessionData(SessionIdLocal, SessionIdRemote, CallID);
}

void SIPMessage::CompleteAddresses(const SplitText& s, std::string_view toHost) {
  auto ruleB = [&] {
    if (IsIn(direction))
      nodeId.assign(isRequest ? toHost : std::string_view(viaHeaderIp));
    else if (IsOut(direction))
      nodeId.assign(isRequest ? std::string_view(viaHeaderIp) : toHost);
  };
  const bool ruleA = (s.endpointFlavour && !s.peerAddressSet) || s.cuspTraceFlavour ||
                     (s.tahoeFlavour && ipAddress.empty());
  if (ruleA) {
    const bool in = IsIn(direction);
    if (in || IsOut(direction)) {
      // Incoming requests and outgoing responses came from the far end.
      const bool fromFarEnd = in == isRequest;
      if (!s.deviceIp.empty()) {
        ipAddress = s.deviceIp;
        if (fromFarEnd)
          nodeId.clear();
        else
          nodeId = viaHeaderIp;
      } else if (fromFarEnd) {
        ipAddress = viaHeaderIp;
        nodeId.assign(toHost);
      } else {
        ipAddress.assign(toHost);
        nodeId = viaHeaderIp;
      }
    }
    msgText.append(kLineEnd);
  } else if (s.tahoeFlavour) {
    ruleB();
    msgText.append(kLineEnd);
  }
  if (s.vcsFlavour) {
    static const Regex localIp(R"re(Local-ip="(\d*\.\d*\.\d*\.\d*)\")re");
    Match m;
    if (localIp.Search(s.text, m) && !m.Group(1).empty())
      nodeId.assign(m.Group(1));
    else
      ruleB();
    msgText.append(kLineEnd);
  }
}

// --- decode and pick lists ---

std::string SIPMessage::Decode(bool withFileName) {
  const std::string local = std::to_string(epochMsecTimestamp);
  const std::string gmt = std::to_string(epochMsecTimestampGmt);
  const std::string& fileName = GetFileName();
  std::string out;
  out.reserve(msgText.size() + 64 + fileName.size());
  // The time lines are built here so that they follow a later change of the
  // GMT offset.
  out.append(msgText)
      .append(kLineEnd)
      .append(kLineEnd)
      .append("Timestamp: ")
      .append(local)
      .append(kLineEnd)
      .append("UTC Timestamp:")
      .append(gmt);
  if (withFileName)
    out.append(kLineEnd).append("Source Filename: ").append(fileName);
  return out;
}

void SIPMessage::AddTypeValuesToPickLists(PickLists& pickLists) const {
  pickLists.msgFromTagList.Add(deviceTag);
  pickLists.msgCallIdList.Add(CallID);
  if (!SessionIdLocal.empty() && SessionIdLocal != kZeroSessionId)
    pickLists.msgSessionIdList.Add(SessionIdLocal);
  if (!SessionIdRemote.empty() && SessionIdRemote != kZeroSessionId)
    pickLists.msgSessionIdList.Add(SessionIdRemote);
}

std::string SIPMessage::GetCSeq() const {
  std::string out;
  out.reserve(8 + cSeqNum.size() + cSeqMethod.size());
  out.append("CSeq: ").append(cSeqNum).append(" ").append(cSeqMethod);
  return out;
}

std::string SIPMessage::GetCSeqNumAndMethod() const {
  std::string out;
  out.reserve(1 + cSeqNum.size() + cSeqMethod.size());
  out.append(cSeqNum).append(" ").append(cSeqMethod);
  return out;
}

// --- text utilities ---

std::string SIPMessage::ExtractHeaderIpAddress(std::string_view line) {
  static const Regex uri(R"(<?sip:([^@<> :;]*)(@?)([^@<> :;]*)>?)");
  static const Regex via(R"(SIP\/2.0\/(TCP|UDP) ([^;:]+))");
  std::string_view kept = line;
  const size_t comma = line.find(',');
  if (comma != npos) {
    const std::string_view first = line.substr(0, comma);
    const size_t quotes = static_cast<size_t>(std::count(first.begin(), first.end(), '"'));
    if (quotes != 1)
      kept = first;
  }
  Match m;
  std::string_view candidate;
  if (uri.Search(kept, m))
    candidate = m.Group(2) == "@" ? m.Group(3) : m.Group(1);
  else if (via.Search(kept, m))
    candidate = m.Group(2);
  if (!candidate.empty())
    return std::string(candidate);

  // Plain searches: the text after "@", after the blank that follows
  // "SIP/2.0", or after "<sip:".
  size_t p = kept.find('@'); // 0-based; the host starts after it
  if (p == npos) {
    const size_t v = kept.find("SIP/2.0");
    if (v != npos) {
      p = kept.find(' ', v);
    } else {
      p = kept.find("<sip:");
      if (p != npos)
        p += 4;
    }
  }
  // Nothing to anchor the host on: no address.
  if (p == npos)
    return {};
  const size_t s = p + 1;
  size_t e = kept.find(' ', s);
  if (e == npos)
    e = std::min(kept.find('>', s), kept.find(';', s));
  if (e == npos)
    return {};
  std::string_view host = kept.substr(s, e - s);
  const size_t colon = host.find(':');
  if (colon != npos)
    host = host.substr(0, colon);
  return std::string(host);
}

std::string SIPMessage::ExtractUriUserPart(std::string_view line) {
  static const Regex uri(R"(<?sip:([^@<> :;]*)(@?)([^@<> :;]*)>?)");
  Match m;
  if (uri.Search(line, m) && m.Group(2) == "@")
    return std::string(m.Group(1));
  return {};
}

std::vector<std::string_view> SIPMessage::ArrayTrim(const std::vector<std::string_view>& lines) {
  std::vector<std::string_view> out;
  out.reserve(lines.size());
  for (std::string_view l : lines)
    out.push_back(Trim(l));
  return out;
}

std::string SIPMessage::StripLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\r')
      ++i;
  }
  return out;
}

std::string SIPMessage::StrPadZero(std::string_view text, int64_t width) {
  std::string out;
  const int64_t pad = width - static_cast<int64_t>(text.size());
  if (pad > 0)
    out.assign(static_cast<size_t>(pad), '0');
  out.append(text);
  return out;
}

void SIPMessage::ReplaceRedactedSDP(std::string_view sdp) {
  static constexpr std::string_view kMarker = "****redacted from logs****";
  const size_t p = FindNoCase(msgText, kMarker);
  if (p == npos)
    return;
  std::string out;
  out.reserve(msgText.size() + sdp.size() + 2);
  out.append(std::string_view(msgText).substr(0, p))
      .append("\r\n")
      .append(sdp)
      .append(std::string_view(msgText).substr(p + kMarker.size()));
  msgText = std::move(out);
}

} // namespace sorvane

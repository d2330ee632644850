#include "parsers/pcap/pcap_sip_flavour.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "core/byte_scan.h"
#include "core/regex.h"
#include "core/text.h"
#include "core/time_model.h"
#include "protocols/sip/pcap_header_data.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

void SetPcapTimestamp(Message& message, uint32_t seconds, uint32_t microseconds) {
  const int64_t ms = microseconds / 1000;
  const int64_t secs = static_cast<int64_t>(seconds) + kSeconds1904To1970;
  // A malformed microsecond field: show what the record says.
  message.SetUtcTime(secs * 1000 + ms,
                     ms < 1000 ? std::string() : FormatTimestamp(SecondsToCivil1904(secs), ms));
}

namespace {

// The decimal digits of `value`, as std::to_string writes them.
std::string_view Decimal(char (&buffer)[24], int64_t value) {
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, static_cast<size_t>(written.ptr - buffer)};
}

} // namespace

void AppendPcapHeading(std::string& out, const PcapHeaderData& pcap) {
  constexpr std::string_view kFrom = " SIP Message from ";
  constexpr std::string_view kTo = " to ";
  char srcPortDigits[24];
  char dstPortDigits[24];
  const std::string_view srcPort = Decimal(srcPortDigits, pcap.srcPort);
  const std::string_view dstPort = Decimal(dstPortDigits, pcap.dstPort);
  // Sized once, then written in place.
  const size_t from = out.size();
  out.resize(from + pcap.protocol.size() + kFrom.size() + pcap.srcIp.size() + 1 + srcPort.size() +
             kTo.size() + pcap.dstIp.size() + 1 + dstPort.size() + 2);
  char* o = out.data() + from;
  const auto put = [&o](std::string_view piece) {
    std::memcpy(o, piece.data(), piece.size());
    o += piece.size();
  };
  put(pcap.protocol);
  put(kFrom);
  put(pcap.srcIp);
  *o++ = ':';
  put(srcPort);
  put(kTo);
  put(pcap.dstIp);
  *o++ = ':';
  put(dstPort);
  *o++ = '\n';
  *o++ = '\n';
}

namespace {

bool Matches(std::string_view, const SipFlavourInput& in) {
  return in.pcapHeader != nullptr;
}

// `source` and `destination`: the record's addresses, interned; `out`:
// "Out", interned.
void ReadRecord(SIPMessage& message, const PcapHeaderData& pcap, const InternedText& source,
                const InternedText& destination, const InternedText& out) {
  SetPcapTimestamp(message, pcap.timestamp, pcap.timestampUsec);
  message.SetNodeIdInterned(source);
  message.SetIpAddressInterned(destination);
  message.direction = out;
}

// Whether `text` holds "ccsipDisplayMsg": found by its one capital "D",
// which SIP text seldom has.
bool HoldsIosDebugEntry(std::string_view text) {
  constexpr std::string_view kMarker = "ccsipDisplayMsg";
  constexpr size_t kBefore = 5; // "ccsip"
  if (text.size() < kMarker.size())
    return false;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin + kBefore;
  while (p < end) {
    const auto* d = static_cast<const char*>(std::memchr(p, 'D', static_cast<size_t>(end - p)));
    if (!d)
      return false;
    if (static_cast<size_t>(end - (d - kBefore)) >= kMarker.size() &&
        std::memcmp(d - kBefore, kMarker.data(), kMarker.size()) == 0)
      return true;
    p = d + 1;
  }
  return false;
}

void Apply(SIPMessage& message, SipFlavourInput& s) {
  const PcapHeaderData& pcap = *s.pcapHeader;
  ReadRecord(message, pcap, InternedText(pcap.srcIp), InternedText(pcap.dstIp),
             InternedText("Out"));
  s.SplitTrimmed();
  // An IOS debug entry carried in the packet keeps its two wrapper lines.
  s.headerLine = HoldsIosDebugEntry(s.text) ? 2 : 0;
  const std::string& text = s.text; // the normalised text
  std::string heading;
  heading.reserve(64 + text.size());
  AppendPcapHeading(heading, pcap);
  heading.append(text);
  message.SetMsgText(std::move(heading));
}

// The text from `b` to `e` without the blanks around it, as Trim gives it.
std::string_view Trimmed(const char* b, const char* e) {
  while (b < e && IsSpace(*b))
    ++b;
  while (e > b && IsSpace(e[-1]))
    --e;
  return {b, static_cast<size_t>(e - b)};
}

void ApplyHeaded(SIPMessage& message, SipFlavourInput& s) {
  const auto& record = static_cast<const PcapHeadedText&>(*s.pcapHeader);
  // The texts as the reader interned them; a record it did not make has none.
  const InternedText out = record.out.empty() ? InternedText("Out") : record.out;
  if (record.srcIpText.empty())
    ReadRecord(message, record, InternedText(record.srcIp), InternedText(record.dstIp), out);
  else
    ReadRecord(message, record, record.srcIpText, record.dstIpText, out);
  const std::string_view all = s.text;
  s.lines.clear();
  size_t body = record.body;
  if (all.data() == record.text && all.size() == record.textSize) {
    // The text the reader wrote, moved in: its lines as noted.
    s.lines.assign(record.lines.begin(),
                   record.lines.begin() + static_cast<ptrdiff_t>(record.lineCount));
  } else {
    // The heading line holds no line end and a blank line follows it.
    const size_t blank = all.find('\n');
    body = blank == npos ? all.size() : std::min(all.size(), blank + 2);
    // The SIP lines, split and trimmed as Split and Trim do.
    s.lines.reserve((all.size() - body) / 16 + 8);
    const char* p = all.data() + body;
    const char* const end = all.data() + all.size();
    // Every line end in one pass over the message.
    ForEachByte(p, end, '\n', [&](const char* eol) {
      s.lines.push_back(Trimmed(p, eol));
      p = eol + 1;
    });
    s.lines.push_back(Trimmed(p, end));
  }
  s.lineCount = s.lines.size();
  s.headerLine = HoldsIosDebugEntry(all.substr(body)) ? 2 : 0;
}

} // namespace

const SipTraceFlavour kPcapSipFlavour{"pcap", Matches, Apply};
const SipTraceFlavour kPcapHeadedSipFlavour{"pcap", Matches, ApplyHeaded};

} // namespace sorvane

#include "parsers/ios/ios_sip_flavour.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/debug_log.h"
#include "core/text.h"
#include "protocols/sip/ios_trace_buffer_element.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr std::string_view kDebugMarker = "ccsipDisplayMsg";
// Milliseconds from 1970 to 10000-01-01: later record times are not dates.
constexpr uint64_t kEventTimeLimit = 253'402'300'800'000;

bool MatchesEvent(std::string_view, const SipFlavourInput& in) {
  return in.iosElement != nullptr;
}

void ApplyEvent(SIPMessage& message, SipFlavourInput& s) {
  s.endpointFlavour = true;
  s.SplitTrimmed();
  if (s.lineCount > 0) {
    message.direction = s.iosElement->isSent != 0 ? "Out" : "In";
  }
  if (s.iosElement->timestamp < kEventTimeLimit) {
    message.SetIosEventTimestamp(s.iosElement->timestamp);
  } else {
    // Kept with no time.
    s.log.Append("IOS event record time out of range: " + std::to_string(s.iosElement->timestamp));
  }
  // A debug entry inside the record keeps its two wrapper lines.
  s.headerLine = Contains(s.text, kDebugMarker) ? 2 : 0;
}

// Either letter case, as the readers find the block.
constexpr Needle kDebugNeedles[] = {{kDebugMarker, true}};

bool MatchesDebug(std::string_view text, const SipFlavourInput&) {
  return ContainsAnyNeedle(text, kDebugNeedles);
}

void ApplyDebug(SIPMessage& message, SipFlavourInput& s) {
  s.endpointFlavour = true;
  s.headerLine = 2;
  message.SetIosTimestamp(s.text);
  s.SplitTrimmed();
  if (s.lines.size() < 2)
    return;
  std::string_view l = s.lines[1];
  auto readDirection = [&](std::string_view line) {
    if (Contains(line, "Received")) {
      message.direction = "In";
      return true;
    }
    if (Contains(line, "Sent")) {
      message.direction = "Out";
      return true;
    }
    return false;
  };
  if (!readDirection(l) && s.lineCount > 2) {
    l = s.lines[2];
    readDirection(l);
  }
  const std::optional<IosAddressLine> a = ReadIosAddressLine(l);
  if (!a)
    return;
  if (a->received) {
    message.SetIpAddress(a->from);
    s.deviceIp.assign(a->to);
  } else {
    message.SetIpAddress(a->to);
    s.deviceIp.assign(a->from);
  }
  message.SetNodeId(s.deviceIp);
  s.peerAddressSet = true;
  std::string row;
  row.reserve(64 + message.GetIPAddress().size() + s.deviceIp.size());
  row.append("Setting ipAddress to ")
      .append(message.GetIPAddress())
      .append(" and remoteIpAddr to ")
      .append(s.deviceIp);
  s.log.Append(row);
}

// A literal of four to sixteen bytes matched ASCII letter case aside, as two
// words that may overlap: a byte ORed with bit 5 at a letter's place reads as
// the small letter only where it is that letter in either case; other bytes
// compare as they are.
class NoCaseLiteral {
public:
  explicit NoCaseLiteral(std::string_view text) : size_(text.size()) {
    wide_ = size_ >= 8;
    const size_t word = wide_ ? 8 : 4;
    Fold(text.substr(0, word), head_, headFold_);
    Fold(text.substr(size_ - word), tail_, tailFold_);
  }

  // Whether `s` holds the literal at `i`.
  bool At(std::string_view s, size_t i) const {
    if (i > s.size() || s.size() - i < size_)
      return false;
    const char* p = s.data() + i;
    if (wide_)
      return ((Load<uint64_t>(p) | headFold_) == head_) &&
             ((Load<uint64_t>(p + size_ - 8) | tailFold_) == tail_);
    return ((Load<uint32_t>(p) | headFold_) == head_) &&
           ((Load<uint32_t>(p + size_ - 4) | tailFold_) == tail_);
  }

private:
  template <typename T> static uint64_t Load(const char* p) {
    T w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  // The word of `text` in small letters, and the bit 5 of its letters.
  static void Fold(std::string_view text, uint64_t& word, uint64_t& fold) {
    unsigned char bytes[8] = {}, bits[8] = {};
    for (size_t k = 0; k < text.size(); ++k) {
      const auto c = static_cast<unsigned char>(ToLowerAscii(text[k]));
      const bool letter = c >= 'a' && c <= 'z';
      bytes[k] = c;
      bits[k] = letter ? 0x20 : 0;
    }
    word = text.size() == 8 ? Load<uint64_t>(reinterpret_cast<const char*>(bytes))
                            : Load<uint32_t>(reinterpret_cast<const char*>(bytes));
    fold = text.size() == 8 ? Load<uint64_t>(reinterpret_cast<const char*>(bits))
                            : Load<uint32_t>(reinterpret_cast<const char*>(bits));
  }

  size_t size_;
  bool wide_;
  uint64_t head_ = 0, headFold_ = 0, tail_ = 0, tailFold_ = 0;
};

const NoCaseLiteral kReceivedSip("Received: SIP ");
const NoCaseLiteral kSentSip("Sent: SIP ");
const NoCaseLiteral kMessageFrom(" message from ");
const NoCaseLiteral kTo(" to ");

// From p, a run of digits and dots then a colon: gives the run's end (the
// colon), npos when no colon follows the run.
size_t AddressEnd(std::string_view l, size_t p) {
  while (p < l.size() && (IsDigit(l[p]) || l[p] == '.'))
    ++p;
  return p < l.size() && l[p] == ':' ? p : std::string_view::npos;
}

// Whether the three bytes at p name a transport: TCP, UDP or TLS.
bool TransportAt(std::string_view l, size_t p) {
  if (p > l.size() || l.size() - p < 3)
    return false;
  const char a = ToLowerAscii(l[p]), b = ToLowerAscii(l[p + 1]), c = ToLowerAscii(l[p + 2]);
  return (a == 't' && b == 'c' && c == 'p') || (a == 'u' && b == 'd' && c == 'p') ||
         (a == 't' && b == 'l' && c == 's');
}

// The rest of an address line after "Sent: SIP " or "Received: SIP " at i.
std::optional<IosAddressLine> AddressLineAt(std::string_view l, size_t i, bool received) {
  size_t p = i + (received ? 14 : 10);
  if (!TransportAt(l, p))
    return std::nullopt;
  p += 3;
  if (!kMessageFrom.At(l, p))
    return std::nullopt;
  p += 14;
  const size_t fromEnd = AddressEnd(l, p);
  if (fromEnd == std::string_view::npos)
    return std::nullopt;
  IosAddressLine a{received, l.substr(p, fromEnd - p), {}};
  p = fromEnd + 1;
  while (p < l.size() && IsDigit(l[p]))
    ++p;
  if (!kTo.At(l, p))
    return std::nullopt;
  p += 4;
  const size_t toEnd = AddressEnd(l, p);
  if (toEnd == std::string_view::npos)
    return std::nullopt;
  a.to = l.substr(p, toEnd - p);
  return a;
}

} // namespace

std::optional<IosAddressLine> ReadIosAddressLine(std::string_view line) {
  // Every match has ": SIP " right after its first word; the earlier start of
  // the two words at each place comes first. A line that opens with a word
  // and ": SIP " has its first such place there, where the other word does
  // not end.
  constexpr std::string_view kSip = ": SIP ";
  size_t from = 0;
  if (kReceivedSip.At(line, 0)) {
    if (auto a = AddressLineAt(line, 0, true))
      return a;
    from = 9;
  } else if (kSentSip.At(line, 0)) {
    if (auto a = AddressLineAt(line, 0, false))
      return a;
    from = 5;
  }
  for (size_t c = FindNoCase(line, kSip, from); c != std::string_view::npos;
       c = FindNoCase(line, kSip, c + 1)) {
    if (c >= 8 && EqualsNoCase(line.substr(c - 8, 8), "Received")) {
      if (auto a = AddressLineAt(line, c - 8, true))
        return a;
    }
    if (c >= 4 && EqualsNoCase(line.substr(c - 4, 4), "Sent")) {
      if (auto a = AddressLineAt(line, c - 4, false))
        return a;
    }
  }
  return std::nullopt;
}

void TrimDebugBlockAddresses(SIPMessage& message) {
  const std::string_view node = Trim(message.GetNodeId());
  if (node.size() != message.GetNodeId().size())
    message.SetNodeId(std::string(node));
  const std::string_view ip = Trim(message.GetIPAddress());
  if (ip.size() != message.GetIPAddress().size())
    message.SetIpAddress(std::string(ip));
}

const SipTraceFlavour kIosEventSipFlavour{"ios-event", MatchesEvent, ApplyEvent};
const SipTraceFlavour kIosDebugSipFlavour{"ios-debug", MatchesDebug, ApplyDebug, kDebugNeedles};

} // namespace sorvane

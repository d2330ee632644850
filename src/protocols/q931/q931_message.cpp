#include "protocols/q931/q931_message.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <span>
#include <vector>

#include "core/byte_scan.h"
#include "core/conversions.h"
#include "core/debug_log.h"
#include "core/line_end.h"
#include "core/pick_lists.h"
#include "core/string_list.h"
#include "core/text.h"

namespace sorvane {

namespace {

struct TypeName {
  int64_t code;
  std::string_view name;
};

static constexpr TypeName kMessageTypes[] = {
    {0x01, "ALERTING"},        {0x02, "CALL_PROC"},      {0x03, "PROGRESS"},
    {0x05, "SETUP"},           {0x07, "CONNECT"},        {0x0D, "SETUP_ACK"},
    {0x0F, "CONNECT_ACK"},     {0x20, "USER_INFO"},      {0x21, "SUSPEND_REJ"},
    {0x22, "RESUME_REJ"},      {0x25, "SUSPEND"},        {0x26, "RESUME"},
    {0x2D, "SUSPEND_ACK"},     {0x2E, "RESUME_ACK"},     {0x45, "DISCONNECT"},
    {0x46, "RESTART"},         {0x4D, "RELEASE"},        {0x4E, "RESTART_ACK"},
    {0x5A, "RELEASE_COMP"},    {0x60, "SEGMENT"},        {0x62, "FACILITY"},
    {0x64, "1TR6 STATUS ACK"}, {0x67, "1TR6 INFO ACK"},  {0x6E, "NOTIFY"},
    {0x75, "STATUS_ENQ"},      {0x77, "1TR6 CLOSE_ACK"}, {0x79, "CONG_CONT"},
    {0x7B, "INFORMATION"},     {0x7D, "STATUS"},
};

static constexpr TypeName kMaintenanceTypes[] = {
    {0x07, "SERVICE ACK"},
    {0x0F, "SERVICE"},
};

std::string HexNoZeros(int64_t v) {
  char buf[20];
  auto res = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(v), 16);
  std::string out(buf, res.ptr);
  for (char& c : out)
    c = ToUpperAscii(c);
  return out;
}

// Each byte's value as a hex digit, or -1.
constexpr std::array<int8_t, 256> kHexValues = [] {
  std::array<int8_t, 256> values{};
  for (int c = 0; c < 256; ++c)
    values[static_cast<size_t>(c)] = static_cast<int8_t>(c >= '0' && c <= '9'   ? c - '0'
                                                         : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                                : -1);
  return values;
}();

// The frame's octets: whole hex pairs, each read as far as it is hex.
std::vector<uint8_t> FrameOctets(std::string_view hex) {
  std::vector<uint8_t> octets(hex.size() / 2);
  for (size_t i = 0; i < octets.size(); ++i) {
    const int high = kHexValues[static_cast<unsigned char>(hex[2 * i])];
    const int low = kHexValues[static_cast<unsigned char>(hex[2 * i + 1])];
    octets[i] = static_cast<uint8_t>(high < 0 ? 0 : low < 0 ? high : high * 16 + low);
  }
  return octets;
}

uint64_t Load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Whether the text at `p`, which has at least `room` bytes, is `word` (lower
// case) with its letters in any case: eight bytes at a time, folded together.
template <size_t N> bool WordAt(const char* p, size_t room, const char (&word)[N]) {
  constexpr size_t n = N - 1;
  if constexpr (n < 8) {
    // The word's bytes and, past them, zeros; the text's bytes as far.
    uint64_t w = 0;
    std::memcpy(&w, word, n);
    uint64_t t = 0;
    if (std::endian::native == std::endian::little && room >= 8)
      t = Load8(p) & (~uint64_t{0} >> (8 * (8 - n)));
    else
      std::memcpy(&t, p, n);
    return FoldAsciiWord(t) == w;
  } else {
    for (size_t i = 0; i + 8 <= n; i += 8)
      if (FoldAsciiWord(Load8(p + i)) != Load8(word + i))
        return false;
    // The rest as the last eight bytes of the word.
    return n % 8 == 0 || FoldAsciiWord(Load8(p + n - 8)) == Load8(word + n - 8);
  }
}

// As above, for `at` in `text`: false where the text has no room for it.
template <size_t N> bool WordAt(std::string_view text, size_t at, const char (&word)[N]) {
  return at <= text.size() && text.size() - at >= N - 1 &&
         WordAt(text.data() + at, text.size() - at, word);
}

// One byte a place must have, `offset` bytes on from it: a lower-case letter
// there in either case, any other byte as it is.
struct Probe {
  size_t offset;
  char byte;
};

// The first place at or after `from`, with `room` bytes of `text` from it,
// whose bytes stand as `probes` (each offset below `room`) say and where
// `fits` holds; npos when none. Sixteen places at a time where the processor
// compares sixteen bytes at once.
template <size_t N, typename Fits>
size_t FirstPlace(std::string_view text, size_t from, size_t room, const Probe (&probes)[N],
                  Fits fits) {
  if (text.size() < room)
    return npos;
  const size_t last = text.size() - room;
  const char* const t = text.data();
  const auto folded = [](char byte) {
    return static_cast<char>(byte >= 'a' && byte <= 'z' ? 0x20 : 0);
  };
  size_t p = from;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  __m128i folds[N];
  __m128i wanted[N];
  for (size_t k = 0; k < N; ++k) {
    folds[k] = _mm_set1_epi8(folded(probes[k].byte));
    wanted[k] = _mm_set1_epi8(probes[k].byte);
  }
  // The places of [at, at + 16) that have the probes' bytes, as bits.
  const auto places = [&](size_t at) {
    unsigned found = 0xFFFF;
    for (size_t k = 0; k < N; ++k) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at + probes[k].offset));
      found &= static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, folds[k]), wanted[k])));
    }
    return found;
  };
  // Every probe's sixteen bytes from a place up to `last - 15` lie in the
  // text; the last sixteen places end at `last`, of which only those not yet
  // seen count.
  if (last >= 15 && p <= last) {
    for (; p + 15 <= last; p += 16)
      for (unsigned found = places(p); found; found &= found - 1) {
        const size_t at = p + static_cast<size_t>(std::countr_zero(found));
        if (fits(at))
          return at;
      }
    if (p <= last) {
      const size_t q = last - 15;
      for (unsigned found = places(q) >> (p - q); found; found &= found - 1) {
        const size_t at = p + static_cast<size_t>(std::countr_zero(found));
        if (fits(at))
          return at;
      }
    }
    return npos;
  }
#endif
  for (; p <= last; ++p) {
    bool all = true;
    for (const Probe& probe : probes)
      all = all && static_cast<char>(t[p + probe.offset] | folded(probe.byte)) == probe.byte;
    if (all && fits(p))
      return p;
  }
  return npos;
}

constexpr char kIsdn[] = " isdn ";
constexpr size_t kIsdnSize = sizeof kIsdn - 1;
constexpr size_t kHeadSize = 13; // " Q931: TX -> "
constexpr char kPdWord[] = " pd = ";
constexpr char kRefWord[] = "  callref = 0x";
constexpr size_t kTailSize = 21; // " pd = 0  callref = 0x"

bool HeadAt(std::string_view line, size_t at) {
  if (at > line.size() || line.size() - at < kHeadSize)
    return false;
  const char* const p = line.data() + at;
  const char d = ToLowerAscii(p[7]);
  return p[5] == ':' && WordAt(p, kHeadSize, " q931: ") && (d == 't' || d == 'r') &&
         ToLowerAscii(p[8]) == 'x' && p[9] == ' ' &&
         ((p[10] == '-' && p[11] == '>') || (p[10] == '<' && p[11] == '-')) && p[12] == ' ';
}

bool TailAt(std::string_view line, size_t at) {
  if (at > line.size() || line.size() - at < kTailSize)
    return false;
  const char* const p = line.data() + at;
  return p[4] == '=' && IsDigit(p[6]) && WordAt(p, kTailSize, kPdWord) &&
         WordAt(p + 7, kTailSize - 7, kRefWord);
}

// The last place in [from, to] where `fits` holds, tried only where the byte
// `offset` on is `c` (a place `fits` needs it at); npos when none.
template <typename Fits>
size_t LastPlace(std::string_view line, size_t from, size_t to, size_t offset, char c, Fits fits) {
  const std::string_view bytes = line.substr(from + offset, to - from + 1);
  for (size_t b = bytes.rfind(c); b != npos; b = b == 0 ? npos : bytes.rfind(c, b - 1))
    if (fits(from + b))
      return from + b;
  return npos;
}

} // namespace

bool FindIosQ931Fields(std::string_view text, IosQ931Fields* out) {
  // Each line's first " ISDN " counts alone: later ones of the same line
  // leave less room. The " ISDN "s are sought through the text, and past a
  // line that has one but does not fit, from the next line on.
  static constexpr Probe kIsdnProbes[] = {{1, 'i'}, {3, 'd'}, {4, 'n'}};
  for (size_t from = 0; from <= text.size();) {
    const size_t isdn = FirstPlace(text, from, kIsdnSize, kIsdnProbes,
                                   [&](size_t at) { return WordAt(text, at, kIsdn); });
    if (isdn == npos)
      return false;
    size_t lineEnd = text.find('\n', isdn);
    if (lineEnd == npos)
      lineEnd = text.size();
    // The line as far as its end; nothing before the " ISDN " is read.
    const std::string_view line = text.substr(0, lineEnd);
    if (line.size() >= isdn + kIsdnSize + kHeadSize + kTailSize) {
      const size_t first = isdn + kIsdnSize;
      // The type runs to the last tail; the address to the last head before
      // it. A tail has its "=" four bytes in, a head its colon five.
      const size_t tail = LastPlace(line, first + kHeadSize, line.size() - kTailSize, 4, '=',
                                    [&](size_t at) { return TailAt(line, at); });
      const size_t head = tail == npos ? npos
                                       : LastPlace(line, first, tail - kHeadSize, 5, ':',
                                                   [&](size_t at) { return HeadAt(line, at); });
      if (head != npos) {
        out->address = line.substr(first, head - first);
        out->direction = line.substr(head + 7, 2);
        out->arrow = line.substr(head + 10, 2);
        out->type = line.substr(head + kHeadSize, tail - head - kHeadSize);
        out->pd = line.substr(tail + 6, 1);
        out->callRef = line.substr(tail + kTailSize);
        return true;
      }
    }
    from = lineEnd + 1;
  }
  return false;
}

bool FindIosCauseOctet(std::string_view text, std::string_view* octet) {
  // The first "cause i = 0x" followed by four bytes of its line and " - ".
  static constexpr char kCause[] = "cause i = 0x";
  constexpr size_t kCauseSize = sizeof kCause - 1;
  static constexpr Probe kCauseProbes[] = {{0, 'c'}, {8, '='}};
  const size_t at = FirstPlace(text, 0, kCauseSize, kCauseProbes, [&](size_t p) {
    if (!WordAt(text, p, kCause))
      return false;
    const size_t digits = p + kCauseSize;
    return text.size() - digits >= 7 && text.substr(digits, 4).find('\n') == npos &&
           text.substr(digits + 4, 3) == " - ";
  });
  if (at == npos)
    return false;
  *octet = text.substr(at + kCauseSize + 2, 2);
  return true;
}

Q931Message::Q931Message() {
  msgType = kMsgTypeQ931;
}

Q931Message::Q931Message(const Q931TraceFrame& frame) {
  msgType = kMsgTypeQ931;
  FrameParts& parts = Frame();
  parts.qsig = frame.qsig;
  parts.log = frame.log;
  direction = frame.inbound;
  parts.messageIEList.emplace();
  SetTraceTimestamp(frame.text, frame.time);
  ipAddress.assign(frame.address);
  SetProtocol(frame.protocol);
  hasCause = false;
  parts.frameString = CreateFrameString(frame.text);
  const std::string& frameString = parts.frameString;
  if (frameString.size() % 2 != 0)
    DebugMsgBox(parts.log, "Odd Number of Bytes in frameString for Q931Message");
  const int64_t messageSize = static_cast<int64_t>(frameString.size() / 2);
  parts.messageSize = messageSize;
  const std::vector<uint8_t> octets = FrameOctets(frameString);
  // Two hex digits: one octet.
  protocolDiscriminator = static_cast<uint8_t>(LeadingHex(Mid(frameString, 1, 2)));
  if (protocolDiscriminator != 0x08 && protocolDiscriminator != 0x03 &&
      protocolDiscriminator != 0x43)
    return;
  const int64_t length = SetCallRef(frameString);
  SetMessageType(frameString, length);
  const bool h225 = EqualsNoCase(protocol, "H225");
  for (int64_t index = length + 4; index <= messageSize;) {
    IE ie(octets, index, h225, parts.log);
    if (ie.GetIdentifier() == 0x08) {
      hasCause = true;
      causeCode = static_cast<uint8_t>(ie.GetCause());
    }
    index += ie.GetSize();
    parts.messageIEList->AddIE(std::move(ie));
  }
}

Q931Message::Q931Message(std::string text, std::string_view) {
  msgType = kMsgTypeQ931;
  fromIosLine_ = true;
  iosLine_ = std::move(text);
  const std::string_view iosLine = iosLine_.view();
  SetIosTimestamp(iosLine);
  IosQ931Fields m;
  if (!FindIosQ931Fields(iosLine, &m))
    return;
  SetProtocol("Q931");
  hasCause = false;
  ipAddress.assign(m.address);
  if (EqualsNoCase(m.direction, "TX"))
    direction = false;
  if (EqualsNoCase(m.direction, "RX"))
    direction = true;
  SetMessageType(m.type);
  protocolDiscriminator = static_cast<uint8_t>(LeadingNumber(m.pd)); // one digit
  // The reference is as long as it is written: "0x81" is a one-octet BRI
  // reference, "0x8001" a two-octet PRI one.
  const std::string_view ref = m.callRef;
  size_t digits = 0;
  while (digits < ref.size() && digits < 16 && IsHexDigit(ref[digits]))
    ++digits;
  hasCallRef_ = true;
  callRefValue_ = static_cast<int64_t>(LeadingHex(ref.substr(0, digits)));
  callRefLength_ = static_cast<uint8_t>((digits + 1) / 2);
  std::string_view octet;
  if (FindIosCauseOctet(iosLine, &octet)) {
    causeCode = static_cast<uint8_t>(LeadingHex(octet));
    hasCause = true;
  }
}

Q931Message::FrameParts& Q931Message::Frame() {
  if (!frame_)
    frame_ = std::make_unique<FrameParts>();
  return *frame_;
}

namespace {
const std::string kNoText;
} // namespace

const std::string& Q931Message::GetFrameString() const {
  return frame_ ? frame_->frameString : kNoText;
}

const std::string& Q931Message::GetH225ConferenceId() const {
  return frame_ ? frame_->h225ConferenceId : kNoText;
}

const std::string& Q931Message::GetUuieData() const {
  return frame_ ? frame_->uuieData : kNoText;
}

std::string Q931Message::CreateFrameString(std::string_view text) {
  const size_t eq = text.find('=');
  std::string_view rest = eq == npos ? text : text.substr(eq + 1);
  const size_t clid = rest.find("|<CLID::");
  if (clid != npos)
    rest = rest.substr(0, clid);
  // Every byte written, the write place moved past all but blanks.
  std::string out(rest.size(), '\0');
  char* const first = out.data();
  char* next = first;
  for (char c : rest) {
    *next = c;
    next += c != ' ';
  }
  out.resize(static_cast<size_t>(next - first));
  return out;
}

int64_t Q931Message::SetCallRef(std::string_view frameHex) {
  const CallReference ref(frameHex);
  hasCallRef_ = true;
  callRefValue_ = ref.GetValue();
  callRefLength_ = static_cast<uint8_t>(ref.GetLength()); // one octet's value
  return ref.GetLength();
}

void Q931Message::SetMessageType(std::string_view frameHex, int64_t callRefLength) {
  messageType = static_cast<uint8_t>(LeadingHex(Mid(frameHex, 2 * callRefLength + 5, 2)));
}

void Q931Message::SetMessageType(std::string_view name) {
  messageType = static_cast<uint8_t>(DecodeMessageTextToType(name));
}

void Q931Message::SetProtocol(std::string_view text) {
  if (EqualsNoCase(text, "H225") || EqualsNoCase(text, "Q931")) {
    protocol.assign(text);
  } else {
    protocol = "Unknown";
  }
}

std::string Q931Message::GetCallRefText() const {
  return hasCallRef_ ? CallReference(callRefValue_, callRefLength_).CallRefString(Log())
                     : std::string("NONE");
}

int64_t Q931Message::GetCallRefValueNoMSB() const {
  return hasCallRef_ ? CallReference(callRefValue_, callRefLength_).GetValueNoMSB() : 0;
}

void Q931Message::AddTypeValuesToPickLists(PickLists& pickLists) const {
  pickLists.msgCallRefList.Add(GetCallRefText());
}

void Q931Message::AddMsgNameToPickList(StringList& list) const {
  list.Add(MessageTypeName(protocolDiscriminator, messageType));
}

namespace {

std::string_view TypeNameOf(std::span<const TypeName> rows, int64_t type) {
  for (const TypeName& row : rows)
    if (row.code == type)
      return row.name;
  return "UNKNOWN";
}

} // namespace

std::string_view Q931Message::MessageTypeName(int64_t pd, int64_t type) {
  if (pd == 0x08)
    return TypeNameOf(kMessageTypes, type);
  if (pd == 0x03 || pd == 0x43)
    return TypeNameOf(kMaintenanceTypes, type);
  return "UNKNOWN PD";
}

std::string Q931Message::GetMessageTypeText(int64_t pd, int64_t type) {
  return std::string(MessageTypeName(pd, type));
}

std::string Q931Message::DecodeMessageType(int64_t type) {
  return std::string(TypeNameOf(kMessageTypes, type));
}

std::string Q931Message::DecodeMaintMessageType(int64_t type) {
  return std::string(TypeNameOf(kMaintenanceTypes, type));
}

int64_t Q931Message::DecodeMessageTextToType(std::string_view name) {
  for (const TypeName& row : kMessageTypes)
    if (EqualsNoCase(row.name, name))
      return row.code;
  return 0;
}

void Q931Message::AddUuieData(std::string_view text) {
  FrameParts& parts = Frame();
  std::string& uuieData = parts.uuieData;
  if (!uuieData.empty())
    uuieData.append(kLineEnd).append(kLineEnd);
  uuieData.append(text);
  static constexpr std::string_view kMarker = "conferenceID '";
  const size_t at = uuieData.find(kMarker);
  if (at == npos)
    return;
  const size_t s = at + kMarker.size();
  const size_t end = uuieData.find("'H", s);
  if (end != npos && end > s)
    parts.h225ConferenceId = uuieData.substr(s, end - s);
}

std::string Q931Message::FormatEntireMessage(std::string_view frameHex) {
  const size_t n = frameHex.size() / 2;
  std::string out = "Entire Message: ";
  out.reserve(out.size() + 3 * n + (n / 16 + 1) * 10);
  out.append(kLineEnd);
  int64_t h = 0;
  int64_t l = 16;
  out.append(HexNoZeros(h)).append(HexNoZeros(l)).append(":  ");
  for (size_t k = 1; k <= n; ++k) {
    if (++l > 255) {
      ++h;
      l = 16;
    }
    out.append(FormatHex(static_cast<int64_t>(LeadingHex(frameHex.substr(2 * k - 2, 2)))));
    out.push_back(' ');
    if (k % 16 == 0) {
      out.append(kLineEnd).append(HexNoZeros(h)).append(HexNoZeros(l)).append(":  ");
    }
  }
  return out;
}

std::string Q931Message::Decode(bool withSourceFile) {
  if (fromIosLine_) {
    // The line and a bare LF, whatever the platform's line end.
    std::string report;
    report.reserve(iosLine_.size() + 1);
    report.append(iosLine_.view()).push_back('\n');
    if (withSourceFile)
      report.append(kLineEnd).append("Source Filename: ").append(GetFileName());
    return report;
  }
  if (DecodeCache().empty()) {
    const std::string& frameString = GetFrameString();
    const IEList* messageIEList = GetIEList();
    const std::string& uuieData = GetUuieData();
    QsigDecoder* qsig = frame_ ? frame_->qsig : nullptr;
    const bool in = GetDirectionText() == "In";
    const std::string typeText = GetMessageTypeText();
    std::string out;
    out.reserve(256 + 4 * frameString.size());
    out.append(in ? "Inbound " : "Outbound ").append(protocol).push_back(' ');
    out.append(typeText).append(in ? " message from " : " message to ");
    out.append(GetIPAddress()).append(" at timestamp ").append(GetTimestamp());
    out.append(kLineEnd).append(kLineEnd);
    out.append(typeText).append(", pd = ").append(std::to_string(GetPD()));
    out.append(", callref = ").append(GetCallRefText());
    out.append(", Message Size = ").append(std::to_string(GetMessageSize())).append(" bytes");
    out.append(kLineEnd).append(kLineEnd);
    if (messageIEList && messageIEList->GetNumIE() > 0) {
      for (const IE& ie : messageIEList->Elements())
        out.append(ie.Decode(qsig)).append(kLineEnd);
      out.append(kLineEnd);
    }
    if (!uuieData.empty()) {
      out.append("UUIE ASN.1 Decode:").append(kLineEnd).append(kLineEnd);
      out.append(uuieData).append(kLineEnd).append(kLineEnd);
    }
    out.append(FormatEntireMessage(frameString)).append(kLineEnd);
    SetDecodeCache(std::move(out));
  }
  if (!withSourceFile)
    return DecodeCache();
  std::string report = DecodeCache();
  report.append(kLineEnd).append("Source Filename: ").append(GetFileName());
  return report;
}

} // namespace sorvane

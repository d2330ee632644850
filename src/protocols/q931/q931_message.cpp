#include "protocols/q931/q931_message.h"

#include <charconv>
#include <vector>

#include "core/conversions.h"
#include "core/debug_log.h"
#include "core/line_end.h"
#include "core/pick_lists.h"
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

// The frame's octets: whole hex pairs, each read as far as it is hex.
std::vector<uint8_t> FrameOctets(std::string_view hex) {
  std::vector<uint8_t> octets(hex.size() / 2);
  for (size_t i = 0; i < octets.size(); ++i)
    octets[i] = static_cast<uint8_t>(LeadingHex(hex.substr(2 * i, 2)));
  return octets;
}

// Whether `word` (lower case) is at `at` in `text`, letters in any case.
bool WordAt(std::string_view text, size_t at, std::string_view word) {
  if (at > text.size() || text.size() - at < word.size())
    return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (ToLowerAscii(text[at + i]) != word[i])
      return false;
  return true;
}

constexpr std::string_view kIsdn = " isdn ";
constexpr size_t kHeadSize = 13; // " Q931: TX -> "
constexpr std::string_view kPdWord = " pd = ";
constexpr std::string_view kRefWord = "  callref = 0x";
constexpr size_t kTailSize = 21; // " pd = 0  callref = 0x"

bool HeadAt(std::string_view line, size_t at) {
  if (at > line.size() || line.size() - at < kHeadSize || line[at + 5] != ':' ||
      !WordAt(line, at, " q931: "))
    return false;
  const std::string_view dir = line.substr(at + 7, 2);
  const std::string_view arrow = line.substr(at + 10, 2);
  return (WordAt(dir, 0, "tx") || WordAt(dir, 0, "rx")) && line[at + 9] == ' ' &&
         (arrow == "->" || arrow == "<-") && line[at + 12] == ' ';
}

bool TailAt(std::string_view line, size_t at) {
  return at <= line.size() && line.size() - at >= kTailSize && line[at + 4] == '=' &&
         WordAt(line, at, kPdWord) && IsDigit(line[at + 6]) && WordAt(line, at + 7, kRefWord);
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
  for (size_t lineStart = 0; lineStart <= text.size();) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == npos)
      lineEnd = text.size();
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    // Later " ISDN " of the same line leave less room, so only the first counts.
    const size_t isdn = FindNoCase(line, kIsdn);
    if (isdn != npos && line.size() >= isdn + kIsdn.size() + kHeadSize + kTailSize) {
      const size_t first = isdn + kIsdn.size();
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
    if (lineEnd == text.size())
      break;
    lineStart = lineEnd + 1;
  }
  return false;
}

bool FindIosCauseOctet(std::string_view text, std::string_view* octet) {
  // Each "cause i = 0x" has its only "=" eight bytes in: look at the "="s alone.
  static constexpr std::string_view kCause = "cause i = 0x";
  static constexpr size_t kEquals = 8;
  for (size_t eq = text.find('=', kEquals); eq != npos; eq = text.find('=', eq + 1)) {
    const size_t at = eq - kEquals;
    if (!WordAt(text, at, kCause))
      continue;
    const size_t digits = at + kCause.size();
    if (text.size() - digits < 7 || text.substr(digits, 4).find('\n') != npos ||
        text.substr(digits + 4, 3) != " - ")
      continue;
    *octet = text.substr(digits + 2, 2);
    return true;
  }
  return false;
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
  std::string out;
  out.reserve(rest.size());
  for (char c : rest)
    if (c != ' ')
      out.push_back(c);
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

std::string Q931Message::GetMessageTypeText(int64_t pd, int64_t type) {
  if (pd == 0x08)
    return DecodeMessageType(type);
  if (pd == 0x03 || pd == 0x43)
    return DecodeMaintMessageType(type);
  return "UNKNOWN PD";
}

std::string Q931Message::DecodeMessageType(int64_t type) {
  for (const TypeName& row : kMessageTypes)
    if (row.code == type)
      return std::string(row.name);
  return "UNKNOWN";
}

std::string Q931Message::DecodeMaintMessageType(int64_t type) {
  for (const TypeName& row : kMaintenanceTypes)
    if (row.code == type)
      return std::string(row.name);
  return "UNKNOWN";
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

#include "parsers/cucm/sdl_reader.h"

#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cdr/cdr_data_struct.h"
#include "core/conversions.h"
#include "core/file_io.h"
#include "core/intake_log.h"
#include "core/line_end.h"
#include "core/page_buffer.h"
#include "core/text.h"
#include "core/time_model.h"
#include "input/array_iterator.h"
#include "input/line_store.h"
#include "parsers/cucm/app_info_branch.h"
#include "parsers/cucm/cucm_line_tests.h"
#include "parsers/cucm/q931_call_state.h"
#include "parsers/cucm/sdi_line.h"
#include "parsers/cucm/sdl_address_scan.h"
#include "parsers/cucm/sdl_line_list.h"
#include "parsers/parse_state.h"
#include "parsers/text_reader_frame.h"
#include "protocols/q931/h225_asn_message.h"
#include "protocols/q931/h245_message.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/app_info_field.h"
#include "protocols/sccp_mgcp/mgcp_backhaul_message.h"
#include "protocols/sccp_mgcp/mgcp_message.h"
#include "protocols/sccp_mgcp/skinny_message.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

bool IsSdlHeaderLine(std::string_view line) {
  for (const Needle& marker : kSdlHeaderMarkers)
    if (Contains(line, marker.text))
      return true;
  return false;
}

bool IsSdlLine(std::string_view line) {
  if (line.size() < 14)
    return false;
  for (int i = 0; i < 8; ++i)
    if (!IsDigit(line[i]))
      return false;
  return line[8] == '.' && IsDigit(line[9]) && IsDigit(line[10]) && IsDigit(line[11]) &&
         line[12] == ' ' && line[13] == '|';
}

namespace {

// EqualsNoCase for a lower-case `word` of letters alone: a byte equals a
// letter without regard to case exactly when it does with bit 0x20 set.
bool IsWordNoCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size())
    return false;
  for (size_t i = 0; i < word.size(); ++i)
    if ((text[i] | 0x20) != word[i])
      return false;
  return true;
}

// The field without the blanks around it.
std::string_view TrimBlanks(std::string_view field) {
  size_t b = 0;
  size_t e = field.size();
  while (b < e && IsSpace(field[b]))
    ++b;
  while (e > b && IsSpace(field[e - 1]))
    --e;
  return field.substr(b, e - b);
}

// IsWordNoCase of the field without the blanks around it.
bool IsTrimmedWordNoCase(std::string_view field, std::string_view word) {
  return IsWordNoCase(TrimBlanks(field), word);
}

// The kinds of line the walk reads, told from the kind field once trimmed.
enum class LineKind { kOther, kAppInfo, kSdlSig };

// Eight bytes as the word a load of them gives on this machine.
constexpr uint64_t WordOf(std::string_view eight) {
  uint64_t w = 0;
  for (size_t i = 0; i < 8; ++i) {
    const size_t shift = std::endian::native == std::endian::little ? i : 7 - i;
    w |= uint64_t{static_cast<unsigned char>(eight[i])} << (8 * shift);
  }
  return w;
}

LineKind KindOf(std::string_view kindField) {
  // The usual fields, "AppInfo  " and "SdlSig   ", in one compare each: the
  // letters in either case, the blanks as they are.
  if (kindField.size() == 9 && kindField[8] == ' ') {
    uint64_t w;
    std::memcpy(&w, kindField.data(), 8);
    if ((w | WordOf("\x20\x20\x20\x20\x20\x20\x20\0")) == WordOf("appinfo "))
      return LineKind::kAppInfo;
    if ((w | WordOf("\x20\x20\x20\x20\x20\x20\0\0")) == WordOf("sdlsig  "))
      return LineKind::kSdlSig;
  }
  const std::string_view kind = TrimBlanks(kindField);
  if (IsWordNoCase(kind, "appinfo"))
    return LineKind::kAppInfo;
  if (IsWordNoCase(kind, "sdlsig"))
    return LineKind::kSdlSig;
  return LineKind::kOther;
}

// True when the field after `kind` (a field of `line`) names the signal that
// ProcessSdlSignal learns from: most signal lines are passed over here.
bool IsSipSpiSignal(std::string_view line, std::string_view kind) {
  const size_t start = static_cast<size_t>(kind.data() - line.data()) + kind.size() + 1;
  if (start >= line.size())
    return false; // no field after it, or an empty one
  // Most signals are others: a first byte that is neither a blank nor an
  // "s" rules the name out.
  if (const char first = line[start]; !IsSpace(first) && (first | 0x20) != 's')
    return false;
  const std::string_view rest = line.substr(start);
  const std::string_view field = rest.substr(0, rest.find('|'));
  constexpr std::string_view kName = "sipspisignal";
  return field.size() >= kName.size() && IsTrimmedWordNoCase(field, kName);
}

// What ProcessSdlSignal learns from a line whose signal field it read.
void LearnFromSipSpiSignal(const ParseContext& ctx, SdlLineList& list) {
  const CorrelationData* c = list.CurrentCorrelation();
  if (!c || c->correlationDevice.empty())
    return;
  // Never under an empty address, never over what the user typed.
  ctx.deviceAliasList.SetLearntDescriptionForIp(c->correlationIpAddr, c->correlationDevice);
}

// The gateway address field of an MMan_Id line; the address follows it.
constexpr std::string_view kIpAddrField = "IpAddr=";

// The markers the scan of a Q.931 group looks for, found in one pass.
enum Q931Marker : uint64_t {
  kInMessage = 1u << 0,
  kOutMessage = 1u << 1,
  kMmanId = 1u << 2,
  kValueH323 = 1u << 3,
  kAsnAssign = 1u << 4,
};
constexpr Needle kQ931Markers[] = {
    {.text = "In  Message -- ", .meaning = kInMessage},
    {.text = "Out Message -- ", .meaning = kOutMessage},
    {.text = "MMan_Id", .meaning = kMmanId},
    {.text = "value H323", .meaning = kValueH323},
    {.text = "::=", .meaning = kAsnAssign},
};

// The markers of a backhaul group's address lines.
enum BackhaulMarker : uint64_t {
  kHexAddress = 1u << 0,
  kDottedAddress = 1u << 1,
};
constexpr Needle kBackhaulMarkers[] = {
    {.text = "IpPort=2427", .meaning = kHexAddress},
    {.text = "TCP msg available from Device", .meaning = kDottedAddress},
};

// What the scan of one Q.931 group found: the call state its lines set (the
// last direction line, the last gateway line) and its H.225 dumps, in file
// order. Every frame line of the group takes the same.
struct Q931Group {
  struct Direction {
    bool inbound;
    std::string protocol;
    int64_t fileLineNum;
  };
  int64_t lineNum = 0;
  std::optional<Direction> direction;
  std::optional<std::string> gwIp;
  std::vector<std::shared_ptr<H225ASNMessage>> dumps;
};

// The addresses that the lines of one backhaul group give, found once for
// all its backhaul lines.
struct BackhaulGroup {
  int64_t lineNum = 0;
  std::string hex;
  std::string dotted;
};

// IntelToDecimal with the answer for the last text kept: a gateway's
// address repeats from group to group.
class DecimalAddressMemo {
public:
  std::string_view Of(std::string_view hex) {
    if (!kept_ || hex != hex_) {
      hex_.assign(hex);
      dotted_ = IntelToDecimal(hex);
      kept_ = true;
    }
    return dotted_;
  }

private:
  std::string hex_;
  std::string dotted_;
  bool kept_ = false;
};

// The per-file state the branches share.
struct SdlReader {
  SdlReader(const ParseContext& c, const SourceFileRef& f, const MessagesToRead& t)
      : ctx(c), state(c.state), q931(c.state.carried.Get<Q931CallState>()), file(f), toRead(t) {}

  const ParseContext& ctx;
  ParseState& state;
  Q931CallState& q931;
  const SourceFileRef& file;
  const MessagesToRead& toRead;

  std::string hostIpAddress;
  std::string hostName;
  int64_t gmtOffsetSeconds = 0;
  bool usingGlobalGmtOffset = true;
  std::string dateString;
  std::string versionText;

  SdlLineList lineList;
  SdlLineList::LineRef currentLine;
  // The AppInfo text of the line read: its physical lines with the
  // platform's line end between them. The SIP branch takes it as a string of
  // its own; the others read it where the list holds it when that line end
  // is the list's own.
  std::string appText;
  std::string_view appView;
  // The texts from the bar before the kind field of the last two AppInfo
  // lines that opened no branch (empty: none), and the one met last.
  std::array<std::string, 2> quietTexts;
  size_t quietLast = 0;
  // The correlation of the group of the AppInfo line read, as the list
  // keeps it (the branches read no other group's); none without one.
  const CorrelationData* correlation = nullptr;

  std::string sccpIpAddress;
  std::string sccpDeviceName;
  // Per TCP handle: the address and device name of its last correlated line.
  std::unordered_map<std::string, std::pair<std::string, std::string>> sccpCorrelations;
  int64_t messageLineNumber = 0;
  std::string h245TimestampLine;
  std::optional<Q931Group> q931Group; // the last group scanned
  std::optional<BackhaulGroup> backhaulGroup;
  DecimalAddressMemo backhaulAddress;
  DecimalAddressMemo gatewayAddress;
  int64_t malformed = 0;

  void ReadHeader(std::string_view first);
  // Walks the list; the text before the group under the cursor goes back
  // through `lines` as the walk passes it.
  void Walk(ArrayIterator& lines);
  // Reads the AppInfo line under the cursor, `kind` its kind field.
  void AppInfo(std::string_view kind);
  // ClassifyAppInfo of the line's text: many AppInfo lines that open no
  // branch repeat one of the last few but for number and time.
  AppInfoBranch Classify(std::string_view lines, std::string_view kind);

  // The line's text (SdlTraceLine::Text) in `scanText`.
  const std::string& ScanText(const SdlTraceLine& line) {
    scanText.clear();
    line.AppendText(scanText);
    return scanText;
  }

  void Finish(Message& m, int64_t lineNumber) {
    m.SetSource(file);
    m.SetLineNumber(lineNumber);
    m.SetNodeId(hostIpAddress);
  }
  void SetCorrelationTag(Message& m) {
    if (correlation)
      m.SetCorrelationTag(correlation->correlationTag);
  }
  TraceTimeContext TimeContext() const {
    return TraceTimeContext::Sdl(dateString, gmtOffsetSeconds, usingGlobalGmtOffset);
  }

  void SipBranch();
  void CdrBranch();
  void SccpBranch();
  void MgcpBranch();
  void BackhaulBranch();
  void TransportBranch();
  void H245Branch();
  void Q931Branch();
  void ScanQ931Group(int64_t group);
  void CarryOpenQ931Group();
  // Gathers an ASN.1 dump from `currentLine` on, while the group and the
  // braces go on; `timestampLine` gets the number and time fields of the
  // dump's first line that has them.
  // The dump goes to `dumpText`.
  void GatherDump(int64_t group, bool& braceSeen, std::string& timestampLine);
  // Room reused from message to message: a scanned line's text, and a dump
  // with its name and time stamp line.
  std::string scanText;
  std::string dumpText;
  std::string dumpName;
  std::string dumpTimestamp;
};

void SdlReader::ReadHeader(std::string_view first) {
  if (!IsSdlHeaderLine(first))
    return;
  if (CountFields(first, '|') < 4)
    return;
  const std::string_view entryField = Field(first, '|', 3);
  if (CountFields(entryField, ',') < 7)
    return;
  std::unordered_map<std::string, std::string, NoCaseHash, NoCaseEqual> entries;
  for (std::string_view entry : Split(entryField, ",")) {
    const size_t colon = entry.find(':');
    const std::string_view name = Trim(colon == npos ? std::string_view() : entry.substr(0, colon));
    const std::string_view value = Trim(colon == npos ? entry : entry.substr(colon + 1));
    entries[std::string(name)] = std::string(value);
  }
  if (auto ip = entries.find("HostIPAddress"); ip != entries.end()) {
    hostIpAddress = ip->second;
    if (StartsWithNoCase(hostIpAddress, "::ffff:"))
      hostIpAddress.erase(0, 7);
    if (auto host = entries.find("HostName"); host != entries.end()) {
      hostName = host->second;
      if (!hostName.empty())
        ctx.deviceAliasList.SetLearntDescriptionForIp(hostIpAddress, hostName);
    }
  }
  if (auto utc = entries.find("UTC"); utc != entries.end()) {
    gmtOffsetSeconds = FindUtcOffsetSeconds(utc->second);
    usingGlobalGmtOffset = false;
  }
  std::string date;
  if (auto d = entries.find("Date"); d != entries.end())
    date = d->second;
  dateString.assign(Mid(date, 6)).append("/").append(Left(date, 4));
  auto version = entries.find("AppVersion");
  if (version == entries.end()) {
    versionText = "9.0";
  } else {
    std::string_view appVersion = version->second;
    static constexpr std::string_view kInstall = "CUCM Install=";
    const size_t p = appVersion.find(kInstall);
    if (p != npos) {
      appVersion = appVersion.substr(p + kInstall.size());
      appVersion = appVersion.substr(0, appVersion.find(' '));
      const size_t dot = appVersion.find('.');
      versionText.assign(dot == npos ? appVersion
                                     : Left(appVersion, static_cast<int64_t>(dot) + 2));
    }
  }
}

void SdlReader::Walk(ArrayIterator& lines) {
  lineList.ResetSearchPosition();
  currentLine = lineList.GetNextTraceLine();
  LogIntake(ctx.debugLog, " Starting Parsing");
  // Text goes back in large steps: asking every few thousand lines is enough,
  // except where every passed byte goes back at once (and a late read shows).
  const size_t releaseStride = PageBuffer::ReleaseStep() > 0 ? 4096 : 1;
  size_t nextRelease = 0;
  while (currentLine) {
    const size_t position = lineList.Position();
    const int64_t fileLine = currentLine->fileLineNum;
    // A branch reads this line's group and what follows it, never a line
    // before (file line k is the iterator's line k - 1).
    if (position >= nextRelease) {
      nextRelease = position + releaseStride;
      if (const int64_t kept = lineList.FirstKeptFileLine(position); kept > 1)
        lines.PassedBefore(kept - 1);
    }
    try {
      if (const auto kind = currentLine->KindField()) {
        const LineKind k = KindOf(*kind);
        if (k == LineKind::kAppInfo)
          AppInfo(*kind);
        else if (k == LineKind::kSdlSig && IsSipSpiSignal(currentLine->Line(), *kind))
          LearnFromSipSpiSignal(ctx, lineList);
      }
    } catch (const std::exception& e) {
      // The line is skipped; the walk goes on with the line after it.
      ++malformed;
      std::string row = "Line ";
      row.append(std::to_string(fileLine)).append(" skipped: ").append(e.what());
      ctx.LogDebug(row);
      lineList.SetPosition(position);
      currentLine = lineList.GetCurrentTraceLine();
    }
    if (currentLine)
      lineList.MoveToNextTraceLine(currentLine);
  }
  CarryOpenQ931Group();
  lineList.ClearList();
  if (malformed > 0) {
    std::string row = " Skipped ";
    row.append(std::to_string(malformed)).append(" malformed lines in ");
    row.append(file ? file->name : std::string());
    LogIntake(ctx.debugLog, row);
  }
}

// True when no byte of `field` is 0x40 or above: it holds no letter, so no
// AppInfo marker (each has one) stands in it.
bool HoldsNoLetter(std::string_view field) {
  constexpr uint64_t kTopBits = 0xC0C0C0C0C0C0C0C0;
  if (field.size() == 13) { // the usual time field, as two words
    uint64_t a;
    uint64_t b;
    std::memcpy(&a, field.data(), 8);
    std::memcpy(&b, field.data() + 5, 8);
    return ((a | b) & kTopBits) == 0;
  }
  for (const char c : field)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0)
      return false;
  return true;
}

AppInfoBranch SdlReader::Classify(std::string_view lines, std::string_view kind) {
  // A marker found in the text either lies before the bar that opens the
  // kind field or after it: none holds a bar but at its start. Before it
  // stand the line number (no letter) and the time field.
  constexpr size_t kTimeField = 14;
  const size_t bar = static_cast<size_t>(kind.data() - lines.data()) - 1;
  if (bar < kTimeField || bar >= lines.size() ||
      !HoldsNoLetter(std::string_view(lines.data() + kTimeField, bar - kTimeField)))
    return ClassifyAppInfo(lines, toRead);
  const std::string_view text(lines.data() + bar, lines.size() - bar);
  for (size_t i = 0; i < quietTexts.size(); ++i) {
    if (quietTexts[i] == text) {
      quietLast = i;
      return AppInfoBranch::kNone;
    }
  }
  const AppInfoBranch branch = ClassifyAppInfo(lines, toRead);
  if (branch == AppInfoBranch::kNone) {
    quietLast = quietLast == 0 ? 1 : 0; // over the one asked for before the last
    quietTexts[quietLast].assign(text);
  }
  return branch;
}

void SdlReader::AppInfo(std::string_view kind) {
  correlation = nullptr;
  // No marker spans a line end: the lines as the file holds them decide the
  // branch, and most lines open none.
  const std::string_view lines = currentLine->Lines();
  if (lines.empty())
    return;
  const AppInfoBranch branch = Classify(lines, kind);
  if (branch == AppInfoBranch::kNone)
    return;
  // The platform's line end between physical lines, as the SDI reader joins
  // them: an empty physical line stays an empty line, and a one-line text
  // ends with its own last character.
  if (branch == AppInfoBranch::kSip || kLineEnd != "\n") {
    appText.clear();
    currentLine->AppendLines(appText, kLineEnd);
    appView = appText;
  } else {
    appView = lines;
  }
  // Only the SIP, Q.931 and SCCP messages take the group's correlation.
  if (branch == AppInfoBranch::kSip || branch == AppInfoBranch::kQ931 ||
      branch == AppInfoBranch::kSccp)
    correlation = lineList.CurrentCorrelation();
  switch (branch) {
  case AppInfoBranch::kSip:
    return SipBranch();
  case AppInfoBranch::kCdr:
    return CdrBranch();
  case AppInfoBranch::kQ931:
    return Q931Branch();
  case AppInfoBranch::kSccp:
    return SccpBranch();
  case AppInfoBranch::kMgcp:
    return MgcpBranch();
  case AppInfoBranch::kBackhaul:
    return BackhaulBranch();
  case AppInfoBranch::kTransport:
    return TransportBranch();
  case AppInfoBranch::kH245:
    return H245Branch();
  case AppInfoBranch::kNone:
    return;
  }
}

void SdlReader::SipBranch() {
  const int64_t lineNumber = currentLine->fileLineNum;
  // Every continuation line that follows belongs to the message. The message
  // consumes them: the walk goes on after the last one.
  for (SdlLineList::LineRef next = lineList.PeekNextTraceLine();
       next && EqualsNoCase(next->FieldIfAny(3).value_or(std::string_view()), " ...contd ...");
       next = lineList.PeekNextTraceLine()) {
    // Blanks closing the text so far go; an empty last line stays.
    while (!appText.empty() && (appText.back() == ' ' || appText.back() == '\t'))
      appText.pop_back();
    bool first = true; // the continuation's own SDL line
    next->ForEachTraceLine([&](std::string_view l) {
      if (first) {
        first = false;
        return;
      }
      appText.append(kLineEnd).append(l);
    });
    currentLine = lineList.GetNextTraceLine();
  }
  auto m = state.New<SIPMessage>(ctx.debugLog, SipWrappedText{.flavours = ctx.sipFlavours,
                                                              .text = std::move(appText),
                                                              .time = TimeContext()});
  Finish(*m, lineNumber);
  SetCorrelationTag(*m);
  if (m->GetMessageName().empty())
    return;
  ListSipMessage(ctx, std::move(m));
}

void SdlReader::CdrBranch() {
  // A line that yields no CDR text adds no call.
  state.parseCallList->AddCall(CdrDataStruct::FromTraceLine(
      appView, TimeContext(), versionText, &ctx.debugLog, state.Arena(), ctx.cdrTimes));
}

void SdlReader::SccpBranch() {
  if (correlation) {
    sccpIpAddress = correlation->correlationIpAddr;
    sccpDeviceName = correlation->correlationDevice;
  } else {
    // A line without correlation takes its address and device from its own text.
    sccpIpAddress.clear();
    sccpDeviceName.clear();
  }
  auto m = state.New<SkinnyMessage>(appView, TimeContext(), sccpIpAddress, sccpDeviceName);
  if (!m->OkToAdd())
    return;
  // The correlation of a connection's lines is its phone's: a station line
  // without one, that names no address itself, takes the last one given to
  // a line of the same connection in this file (never another phone's).
  if (m->GetTcpHandle().empty()) {
    // no connection to go by
  } else if (correlation) {
    sccpCorrelations[m->GetTcpHandle()] = {sccpIpAddress, sccpDeviceName};
  } else if (EqualsNoCase(m->GetDirectionText(), "In") && !m->IsKeepalive()) {
    const auto known = sccpCorrelations.find(m->GetTcpHandle());
    if (known != sccpCorrelations.end()) {
      if (m->GetIPAddress().empty())
        m->SetIPAddress(known->second.first);
      if (m->GetDeviceName().empty())
        m->SetDeviceName(known->second.second);
    }
  }
  Finish(*m, currentLine->fileLineNum);
  SetCorrelationTag(*m);
  state.msgList->AddMessage(std::move(m));
  state.messageTypesFound->containsSkinnyMessage = true;
}

void SdlReader::MgcpBranch() {
  auto m = state.New<MGCPMessage>(appView, TimeContext());
  state.pendingMGCPTransactions->PairMessage(m);
  Finish(*m, currentLine->fileLineNum);
  state.msgList->AddMessage(std::move(m));
  state.messageTypesFound->containsMGCPMessage = true;
}

void SdlReader::BackhaulBranch() {
  const int64_t group = currentLine->lineNum;
  if (!backhaulGroup || backhaulGroup->lineNum != group) {
    BackhaulGroup& g = backhaulGroup.emplace();
    g.lineNum = group;
    lineList.SavePosition();
    lineList.SetPositionToSdlLineNum(group);
    static const NeedleSet markers(kBackhaulMarkers);
    for (SdlLineList::LineRef scan = lineList.GetCurrentTraceLine(); scan && scan->lineNum == group;
         scan = lineList.GetNextTraceLine()) {
      // Neither the markers nor the addresses hold a line end: the lines
      // are read as the list holds them.
      const std::string_view lines = scan->Lines();
      const uint64_t found = markers.FindAll(lines);
      if (found & kHexAddress)
        if (const std::optional<std::string_view> hex = FindBackhaulHex(lines))
          g.hex.assign(*hex);
      if (found & kDottedAddress)
        if (const std::optional<std::string_view> dotted = FindBackhaulDotted(lines))
          g.dotted.assign(*dotted);
    }
    lineList.ReturnToSavedPosition();
    currentLine = lineList.GetCurrentTraceLine();
  }
  std::string_view dotted = backhaulGroup->dotted;
  const std::string& hex = backhaulGroup->hex;
  if (dotted.empty() && !hex.empty())
    dotted = backhaulAddress.Of(hex);
  auto msg = state.New<MGCPBackhaulMessage>(appView, dotted, TimeContext());
  Finish(*msg, currentLine->fileLineNum);
  state.msgList->AddMessage(std::move(msg));
  state.messageTypesFound->containsMGCPBHMessage = true;
}

void SdlReader::TransportBranch() {
  const std::optional<std::string_view> pid = FindH245Pid(appView);
  if (!pid || pid->empty())
    return;
  const std::optional<H245IpPort> a = FindH245Address(appView);
  if (a && !a->ip.empty() && !a->port.empty())
    state.h245pidToTransportMap.AssignIpPortToH245Pid(*pid, a->ip, a->port);
}

// The number of lines of `text` (split at '\n') that hold `c`.
size_t LinesHolding(std::string_view text, char c) {
  size_t n = 0;
  for (size_t at = text.find(c); at != npos; at = text.find(c, at)) {
    ++n;
    at = text.find('\n', at);
    if (at == npos)
      break;
    ++at;
  }
  return n;
}

void SdlReader::GatherDump(int64_t group, bool& braceSeen, std::string& timestampLine) {
  std::string& dump = dumpText;
  dump.clear();
  int64_t depth = 0;
  braceSeen = false;
  bool firstLine = true;
  std::string joined;
  while (currentLine && currentLine->lineNum == group && (!braceSeen || depth > 0)) {
    // The physical lines with the platform's line end between them: as the
    // list holds them where that is a line feed.
    std::string_view r = currentLine->Lines();
    if constexpr (kLineEnd != "\n") {
      joined.clear();
      currentLine->AppendLines(joined, kLineEnd);
      r = joined;
    }
    // Each physical line that holds a brace counts once, whatever its others.
    if (const size_t opening = LinesHolding(r, '{'); opening > 0) {
      depth += static_cast<int64_t>(opening);
      braceSeen = true;
    }
    depth -= static_cast<int64_t>(LinesHolding(r, '}'));
    if (const AppInfoField app = FindAppInfoField(r); app.Found()) {
      if (firstLine)
        timestampLine.assign(r.substr(0, app.pos + 1));
      r.remove_prefix(app.end());
    }
    if (!firstLine)
      dump.append(kLineEnd);
    firstLine = false;
    dump.append(r);
    currentLine = lineList.GetNextTraceLine();
  }
}

void SdlReader::H245Branch() {
  messageLineNumber = currentLine->fileLineNum;
  const int64_t group = currentLine->lineNum;
  bool braceSeen = false;
  GatherDump(group, braceSeen, h245TimestampLine);
  // Back onto the dump's last line: the line that ended it is walked next.
  currentLine = lineList.GetPreviousTraceLine();
  auto m = state.New<H245Message>(dumpText, h245TimestampLine, TimeContext());
  Finish(*m, messageLineNumber);
  state.msgList->AddMessage(std::move(m));
  state.messageTypesFound->containsH245Message = true;
}

// Scans the group from its ".000" line once for all its frame lines and
// brings the cursor back to the frame line. The record is made first, so a
// scan that fails half-way is not repeated either.
void SdlReader::ScanQ931Group(int64_t group) {
  static const NeedleSet markers(kQ931Markers);
  Q931Group& g = q931Group.emplace();
  g.lineNum = group;
  lineList.SavePosition();
  lineList.SetPositionToSdlLineNum(group);
  SdlLineList::LineRef scan = lineList.GetCurrentTraceLine();
  while (scan && scan->lineNum == group) {
    // The markers are looked for in the lines as the list holds them (no
    // marker holds a line end); the text is made for the lines that have one.
    const uint64_t found = markers.FindAll(scan->Lines());
    if (found & kInMessage) {
      const std::string& t = ScanText(*scan);
      q931.currentDirection = true;
      q931.currentProtocol = FindProtocol(t);
      messageLineNumber = scan->fileLineNum;
      g.direction = {true, q931.currentProtocol, messageLineNumber};
    } else if (found & kOutMessage) {
      const std::string& t = ScanText(*scan);
      q931.currentDirection = false;
      q931.currentProtocol = FindProtocol(t);
      messageLineNumber = scan->fileLineNum;
      g.direction = {false, q931.currentProtocol, messageLineNumber};
    } else if (found & kMmanId) {
      const std::string& t = ScanText(*scan);
      const size_t ip = t.find(kIpAddrField);
      if (ip == npos)
        ++malformed; // a bad cut; the address is still taken from the line's start
      const size_t s = ip == npos ? 0 : ip + kIpAddrField.size();
      const size_t e = t.find(' ', s);
      q931.currentGwIP.assign(Trim(std::string_view(t).substr(s, e == npos ? npos : e - s)));
      g.gwIp = q931.currentGwIP;
    } else if ((found & (kValueH323 | kAsnAssign)) == (kValueH323 | kAsnAssign)) {
      const std::string& t = ScanText(*scan);
      const size_t s = t.find("value H323") + 6;
      const size_t e = t.find(' ', s);
      dumpName.assign(t, s, e == npos ? npos : e - s);
      currentLine = lineList.GetNextTraceLine();
      bool braceSeen = false;
      dumpTimestamp.clear();
      GatherDump(group, braceSeen, dumpTimestamp);
      if (braceSeen) {
        currentLine = lineList.GetPreviousTraceLine();
        // Timed from its own first line; attached to the group's Q.931
        // messages, so it does not wait for the pairing after the load.
        auto d = state.New<H225ASNMessage>(dumpText, dumpTimestamp, dumpName, TimeContext());
        Finish(*d, messageLineNumber);
        g.dumps.push_back(std::move(d));
      }
      if (!lineList.GetCurrentTraceLine())
        break; // ran past the end of the list
    }
    scan = lineList.GetNextTraceLine();
  }
  lineList.ReturnToSavedPosition();
  currentLine = lineList.GetCurrentTraceLine();
}

// A rolled file can end inside a Q.931 group whose frame line opens the next
// file of the node: the direction and gateway lines of the file's last group,
// when it has no frame line, set the call state that file goes on from.
void SdlReader::CarryOpenQ931Group() {
  if (!toRead.q931)
    return;
  lineList.ResetSearchPosition();
  const SdlLineList::LineRef last = lineList.GetPreviousTraceLine();
  if (!last || (q931Group && q931Group->lineNum == last->lineNum))
    return;
  // From the group's first line: the lines before it may be given back.
  std::optional<std::pair<bool, std::string>> direction;
  std::optional<std::string> gwIp;
  lineList.SetPosition(lineList.GroupStart(lineList.Position()));
  for (SdlLineList::LineRef l = lineList.GetCurrentTraceLine(); l;
       l = lineList.GetNextTraceLine()) {
    const std::string t = l->Text();
    if (Contains(t, "|IsdnMsgData"))
      return; // a whole group, read as such
    if (Contains(t, "In  Message -- ")) {
      direction.emplace(true, FindProtocol(t));
    } else if (Contains(t, "Out Message -- ")) {
      direction.emplace(false, FindProtocol(t));
    } else if (Contains(t, "MMan_Id")) {
      const size_t ip = t.find(kIpAddrField);
      const size_t s = ip == npos ? 0 : ip + kIpAddrField.size();
      const size_t e = t.find(' ', s);
      gwIp.emplace(Trim(std::string_view(t).substr(s, e == npos ? npos : e - s)));
    }
  }
  if (direction) {
    q931.currentDirection = direction->first;
    q931.currentProtocol = direction->second;
  }
  if (gwIp)
    q931.currentGwIP = *gwIp;
}

void SdlReader::Q931Branch() {
  q931.currentIsdnData = appView;
  const int64_t group = currentLine->lineNum;
  if (!q931Group || q931Group->lineNum != group) {
    ScanQ931Group(group);
  } else if (const auto& d = q931Group->direction) {
    // Another frame line of the group scanned last: the scan's values again.
    q931.currentDirection = d->inbound;
    q931.currentProtocol = d->protocol;
    messageLineNumber = d->fileLineNum;
  }
  if (q931Group->gwIp)
    q931.currentGwIP = *q931Group->gwIp;
  const std::vector<std::shared_ptr<H225ASNMessage>>& dumps = q931Group->dumps;
  auto m = state.New<Q931Message>(Q931TraceFrame{.text = q931.currentIsdnData,
                                                 .inbound = q931.currentDirection,
                                                 .protocol = q931.currentProtocol,
                                                 .address = gatewayAddress.Of(q931.currentGwIP),
                                                 .time = TimeContext(),
                                                 .qsig = ctx.qsig,
                                                 .log = &ctx.debugLog});
  if (q931.currentDirection) {
    for (const auto& d : dumps)
      m->AddUuieData(d->GetMsgText());
  } else {
    for (auto it = dumps.rbegin(); it != dumps.rend(); ++it)
      m->AddUuieData((*it)->GetMsgText());
  }
  if (Contains(m->GetUuieData(), "h245Address ipAddress :")) {
    const H245TransportIpPort a = ExtractH245Address(m->GetUuieData());
    state.h245TransportToH225MessageMap.AssignH225MessageToIpPort(a.ipAddr, a.port, m);
  }
  if (!m->GetH225ConferenceId().empty())
    state.h225ConfIdToCallRefMap.AssignCallRefToConfId(m->GetH225ConferenceId(),
                                                       m->GetCallRefValueNoMSB());
  Finish(*m, messageLineNumber);
  SetCorrelationTag(*m);
  state.msgList->AddMessage(std::move(m));
  state.messageTypesFound->containsQ931Message = true;
}

} // namespace

void ParseSdlTraceFile(const ParseContext& ctx, ArrayIterator& iterator, const SourceFileRef& file,
                       const MessagesToRead& toRead) {
  ParseState& state = ctx.state;
  LogIntake(ctx.debugLog, " Starting File");
  SdlReader r(ctx, file, toRead);
  // Messages that follow the default offset get it now, also without a header.
  r.gmtOffsetSeconds = ctx.defaultUtcOffsetSeconds;
  if (iterator.Lines()) {
    r.lineList.SetBuffer(iterator.Lines()->Text());
    r.lineList.Reserve(iterator.Lines()->LineCount());
  }
  int64_t fileLineNumber = 0;
  // Lines before the first numbered line are dropped.
  auto takeLine = [&](std::string_view line) { r.lineList.AddFileLine(line, ++fileLineNumber); };
  if (!iterator.eof()) {
    const std::string_view first = iterator.ReadLine();
    r.ReadHeader(first);
    // Without a header the first line is an ordinary line of the trace.
    if (!IsSdlHeaderLine(first)) {
      ++state.linesProcessed;
      takeLine(first);
    } else {
      fileLineNumber = 1;
    }
  }
  // Lines without a date take the day the file was last written (a pasted
  // text is written to a file first), as log viewers date such lines.
  if (r.dateString.empty() && file && !file->path.empty())
    r.dateString = FileModificationDate(PathFromUtf8(file->path));
  // The node is the header's host address; a file without one starts afresh.
  r.q931.BeginFileFor(r.hostIpAddress);
  LogIntake(ctx.debugLog, " Pre-Processing SDL Trace Lines");
  // The lines are counted once they are all in.
  const int64_t firstLine = iterator.counter;
  LineRun run(iterator);
  while (run.More())
    r.lineList.AddFileLine(run.Take(), ++fileLineNumber);
  run.Sync();
  state.linesProcessed += iterator.counter - firstLine;
  LogIntake(ctx.debugLog, " Resetting Search Position");
  r.Walk(iterator);
}

void ProcessSdlSignal(const ParseContext& ctx, const SdlTraceLine& line, SdlLineList& list) {
  const auto name = line.FieldIfAny(3);
  if (name && IsTrimmedWordNoCase(*name, "sipspisignal"))
    LearnFromSipSpiSignal(ctx, list);
}

} // namespace sorvane

#include "parsers/cucm/sdi_reader.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cdr/cdr_data_struct.h"
#include "core/conversions.h"
#include "core/intake_log.h"
#include "core/line_end.h"
#include "core/regex.h"
#include "core/text.h"
#include "input/array_iterator.h"
#include "parsers/cucm/cucm_line_tests.h"
#include "parsers/cucm/q931_call_state.h"
#include "parsers/cucm/sdi_line.h"
#include "parsers/parse_state.h"
#include "parsers/text_reader_frame.h"
#include "protocols/q931/h225_asn_message.h"
#include "protocols/q931/h245_message.h"
#include "protocols/q931/h323_maps.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/mgcp_backhaul_message.h"
#include "protocols/sccp_mgcp/mgcp_message.h"
#include "protocols/sccp_mgcp/pending_transaction_list.h"
#include "protocols/sccp_mgcp/skinny_message.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

// Texts a field is found by; what follows one starts right after it.
constexpr std::string_view kNidTag = kSdiNodeIdTagText;
constexpr std::string_view kHeaderMark = kSdiHeaderMark;
constexpr std::string_view kIpAddrField = "IpAddr=";
constexpr std::string_view kHostIpField = " HostIPAddress: ";

// The markers a line holds, found in one pass over its bytes.
uint64_t ScanMarkers(std::string_view line) {
  static const NeedleSet kMarkers(kSdiMarkers);
  return kMarkers.FindAll(line);
}

// The SCCP markers among those a scan found.
SccpLineMarkers SccpMarkersOf(uint64_t found) {
  SccpLineMarkers m;
  m.keepAlive = found & kSdiKeepAlive;
  m.stationInit = found & kSdiStationInit;
  m.sipStationInit = found & kSdiSipStationInit;
  m.stationD = found & kSdiStationD;
  m.sipStationD = found & kSdiSipStationD;
  m.debug = found & kSdiDebug;
  m.info = found & kSdiInfo;
  return m;
}

// One brace step: at most one "{" up and one "}" down per line.
inline void BraceStep(std::string_view line, int64_t& depth) {
  if (line.find('{') != npos)
    ++depth;
  if (line.find('}') != npos)
    --depth;
}

// A line as the reader holds it: a view into the file's text, or its own
// text once a branch has put the header date in front of it.
class LineText {
public:
  std::string_view view() const { return owned_ ? std::string_view(buf_) : ext_; }
  void Set(std::string_view v) {
    ext_ = v;
    owned_ = false;
    prefixed_ = false;
  }
  // Puts the date and a blank in front (once); an empty date changes nothing.
  void Prefix(std::string_view date) {
    if (date.empty() || prefixed_)
      return;
    std::string text;
    const std::string_view v = view();
    text.reserve(date.size() + 1 + v.size());
    text.append(date).append(" ").append(v);
    buf_ = std::move(text);
    owned_ = true;
    prefixed_ = true;
  }

private:
  std::string buf_;
  std::string_view ext_;
  bool owned_ = false;
  bool prefixed_ = false;
};

// The pieces of a multi-line message text (views into the file's text),
// joined into one allocation once the message's end is known.
class PieceText {
public:
  void Start(std::string_view prefix, std::string_view first) {
    pieces_.clear();
    size_ = 0;
    if (!prefix.empty()) {
      Add(prefix);
      Add(" ");
    }
    Add(first);
  }
  void Add(std::string_view piece) {
    pieces_.push_back(piece);
    size_ += piece.size();
  }
  void AddLine(std::string_view line) {
    Add(kLineEnd);
    Add(line);
  }
  std::string Join() const {
    std::string text;
    text.reserve(size_);
    for (std::string_view piece : pieces_)
      text.append(piece);
    return text;
  }

private:
  std::vector<std::string_view> pieces_;
  size_t size_ = 0;
};

struct QueuedLine {
  std::string_view text;
  int64_t number; // the line's own number in the file
};

class SdiReader {
public:
  SdiReader(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
            const MessagesToRead& switches)
      : ctx_(ctx), state_(ctx.state), q931_(ctx.state.carried.Get<Q931CallState>()), lines_(lines),
        file_(file), switches_(switches),
        time_(TraceTimeContext::Sdi(ctx.defaultUtcOffsetSeconds)) {}

  void Run();

private:
  // --- reading ---
  bool HasNext(bool useQueue) const { return !lines_.eof() || (useQueue && !queue_.empty()); }
  std::string_view Next(bool useQueue, int64_t* number = nullptr);
  bool NextInEntry(bool useQueue, std::string_view& line);
  void TakeNodeId(std::string_view line, size_t tag);

  // --- the branches ---
  void Dispatch();
  void ReadHeader(std::string_view line);
  void Q931Line(std::string_view line);
  void GatewayAddress(std::string_view line);
  void BackhaulMessage();
  void SkinnyLine();
  void MgcpMessage();
  void SipMessage();
  void H245Transport(std::string_view line);
  void H245FastStart(std::string_view line);
  void H245Dump();
  void H225Dump();
  bool BraceComesBeforeNextDump(bool useQueue) const;
  void CdrLine();

  void Register(const std::shared_ptr<Message>& msg, int64_t lineNumber);
  void Malformed() { ++malformed_; }

  const ParseContext& ctx_;
  ParseState& state_;
  Q931CallState& q931_;
  ArrayIterator& lines_;
  const SourceFileRef& file_;
  const MessagesToRead& switches_;
  // SDI lines carry no offset: their messages take the preferences' default.
  const TraceTimeContext time_;

  std::deque<QueuedLine> queue_;
  bool fromQueue_ = false;
  bool headerFile_ = false; // a " HDR|" header: entries begin with their time
  int64_t lineCounter_ = 0;
  int64_t currentNumber_ = 0; // number of the current line in the file
  std::string headerDate_;
  std::string nodeId_;
  bool nodeIdKnown_ = false;
  LineText current_;
  LineText previous_;
  std::string scratch_;
  PieceText text_;
  int64_t malformed_ = 0;
};

std::string_view SdiReader::Next(bool useQueue, int64_t* number) {
  if (useQueue && !queue_.empty()) {
    const QueuedLine q = queue_.front();
    queue_.pop_front();
    if (number)
      *number = q.number;
    return q.text;
  }
  ++lineCounter_;
  ++state_.linesProcessed;
  if (number)
    *number = lineCounter_;
  return lines_.ReadLine();
}

// Reads the next line of a message whose end the trace may have lost. A line
// that opens the next entry is no part of it: it goes back to the front of
// the queue, with its own number, for the loop to dispatch, and the result
// is false.
bool SdiReader::NextInEntry(bool useQueue, std::string_view& line) {
  int64_t number = 0;
  const std::string_view next = Next(useQueue, &number);
  if (StartsSdiEntry(next, headerFile_)) {
    queue_.push_front({next, number});
    return false;
  }
  line = next;
  return true;
}

void SdiReader::TakeNodeId(std::string_view line, size_t tag) {
  const size_t start = tag + kNidTag.size();
  const size_t end = line.find('>', start);
  if (end == npos) {
    Malformed();
    return;
  }
  nodeId_.assign(line.substr(start, end - start));
  nodeIdKnown_ = true;
}

void SdiReader::Register(const std::shared_ptr<Message>& msg, int64_t lineNumber) {
  msg->SetSource(file_);
  msg->SetLineNumber(lineNumber);
  msg->SetNodeId(nodeId_);
  state_.msgList->AddMessage(msg);
}

// Where `text` first holds " HDR|", npos when nowhere. Searched from the
// 'H', which is rare in a trace, instead of from the blank, which is not.
size_t FindHeaderMark(std::string_view text) {
  static constexpr std::string_view kMark = kHeaderMark.substr(1);
  for (size_t at = 1; at < text.size();) {
    const void* h = std::memchr(text.data() + at, 'H', text.size() - at);
    if (!h)
      break;
    at = static_cast<size_t>(static_cast<const char*>(h) - text.data());
    if (text[at - 1] == ' ' && text.substr(at, kMark.size()) == kMark)
      return at - 1;
    ++at;
  }
  return npos;
}

// The node that wrote an SDI file: its " HDR|" header's node field (kind 2),
// else the first "<NID::" tag (kind 1); empty when neither names one.
// `hdr` is where the text holds " HDR|", npos when nowhere.
std::string_view FileNode(std::string_view text, size_t hdr) {
  if (hdr != npos) {
    SdiHeader header;
    return ReadSdiHeader(text, hdr, header) ? header.node : std::string_view();
  }
  const size_t nid = text.find(kNidTag);
  if (nid == npos)
    return {};
  const size_t start = nid + kNidTag.size();
  const size_t end = text.find_first_of(">\n", start);
  if (end == npos || text[end] != '>')
    return {};
  return text.substr(start, end - start);
}

void SdiReader::Run() {
  LogIntake(ctx_.debugLog, " Start Reading Messages");
  // The Q.931 state that one line leaves for the next goes on from the file
  // before only when that file came from the same node.
  const std::string_view text = lines_.Lines() ? lines_.Lines()->Text() : std::string_view();
  const size_t header = FindHeaderMark(text);
  headerFile_ = header != npos;
  q931_.BeginFileFor(FileNode(text, header));

  int64_t previousNumber = 0;
  while (!lines_.eof() || !queue_.empty()) {
    // What a line leaves for the next is the line itself (previous_) and
    // the queued lines: the lines before them are read for good.
    if (queue_.empty() && previousNumber > 0)
      lines_.PassedBefore(previousNumber - 1);
    if (!queue_.empty()) {
      const QueuedLine q = queue_.front();
      queue_.pop_front();
      current_.Set(q.text);
      currentNumber_ = q.number;
      fromQueue_ = true;
    } else {
      current_.Set(Next(false));
      currentNumber_ = lineCounter_;
      fromQueue_ = false;
    }
    try {
      Dispatch();
    } catch (const std::exception& e) {
      Malformed();
      std::string row = "Line ";
      row.append(std::to_string(currentNumber_)).append(" skipped: ").append(e.what());
      ctx_.LogDebug(row);
    }
    std::swap(previous_, current_);
    previousNumber = currentNumber_;
  }

  if (malformed_ > 0) {
    std::string row = " Skipped ";
    row.append(std::to_string(malformed_)).append(" malformed lines in ");
    row.append(file_ ? file_->name : std::string());
    LogIntake(ctx_.debugLog, row);
  }
  LogIntake(ctx_.debugLog, " Done Parsing");
}

void SdiReader::Dispatch() {
  const std::string_view line = current_.view();
  const uint64_t m = ScanMarkers(line);
  if (m == 0)
    return;
  if (m & kSdiHeader) {
    headerFile_ = true;
    ReadHeader(line);
  }
  if (!nodeIdKnown_ && (m & kSdiNodeIdTag))
    TakeNodeId(line, line.find(kNidTag));

  if ((m & kSdiIsdnMsgData) && switches_.q931)
    return Q931Line(line);
  if (m & kSdiInMessage) {
    q931_.currentDirection = true;
    q931_.currentProtocol.assign(FindProtocol(line));
    return;
  }
  if (m & kSdiOutMessage) {
    q931_.currentDirection = false;
    q931_.currentProtocol.assign(FindProtocol(line));
    return;
  }
  if (m & kSdiMManId)
    return GatewayAddress(line);
  if ((m & (kSdiBhReceiving | kSdiBhSending)) && switches_.mgcpBh)
    return BackhaulMessage();
  if (switches_.sccp) {
    if (IsSccpLine(SccpMarkersOf(m)))
      return SkinnyLine();
  }
  if ((m & kSdiMgcpHandler) && switches_.mgcp)
    return MgcpMessage();
  if ((m & kSdiSipMessage) && switches_.sip)
    return SipMessage();
  if (m & kSdiH245ClientSession)
    return H245Transport(line);
  if ((m & kSdiH245Interface) && (m & kSdiWaitTransport))
    return H245Transport(line);
  if ((m & kSdiH245Interface) && (m & kSdiFastStart))
    return H245FastStart(line);
  if ((m & kSdiH245Asn) && switches_.h245)
    return H245Dump();
  if ((m & kSdiValueH323) && (m & kSdiAsnAssignment) && switches_.q931)
    return H225Dump();
  if (m & kSdiCdr)
    return CdrLine();
}

void SdiReader::ReadHeader(std::string_view line) {
  SdiHeader header;
  bool unclosed = false;
  if (!ReadSdiHeader(line, line.find(kHeaderMark), header, &unclosed)) {
    if (unclosed)
      Malformed();
    return;
  }
  headerDate_.assign(header.date);
  if (!header.node.empty()) {
    nodeId_.assign(header.node);
    nodeIdKnown_ = true;
  }
}

// --- Q.931 and MGCP backhaul ---

void SdiReader::Q931Line(std::string_view line) {
  std::string& data = q931_.currentIsdnData;
  data.clear();
  data.reserve(headerDate_.size() + 1 + line.size());
  if (!headerDate_.empty())
    data.append(headerDate_).append(" ");
  data.append(line);
  const size_t p1 = data.find('|');
  if (p1 != npos) {
    const size_t p2 = data.find('|', p1 + 1);
    if (p2 != npos)
      data.resize(p2);
  }
  auto msg = state_.New<Q931Message>(Q931TraceFrame{.text = data,
                                                    .inbound = q931_.currentDirection,
                                                    .protocol = q931_.currentProtocol,
                                                    .address = IntelToDecimal(q931_.currentGwIP),
                                                    .time = time_,
                                                    .qsig = ctx_.qsig,
                                                    .log = &ctx_.debugLog});
  Register(msg, currentNumber_);
  state_.messageTypesFound->containsQ931Message = true;
}

void SdiReader::GatewayAddress(std::string_view line) {
  const size_t p = line.find(kIpAddrField);
  if (p == npos) {
    Malformed();
    return;
  }
  const std::string_view rest = line.substr(p + kIpAddrField.size());
  q931_.currentGwIP.assign(Trim(rest.substr(0, rest.find(' '))));
}

void SdiReader::BackhaulMessage() {
  const int64_t number = currentNumber_;
  const std::string_view address = HasNext(fromQueue_) ? Next(fromQueue_) : std::string_view();
  current_.Prefix(headerDate_);
  auto msg = state_.New<MGCPBackhaulMessage>(current_.view(), address, time_);
  Register(msg, number);
  state_.messageTypesFound->containsMGCPBHMessage = true;
}

// --- SCCP, MGCP and SIP ---

void SdiReader::SkinnyLine() {
  current_.Prefix(headerDate_);
  auto msg = state_.New<SkinnyMessage>(current_.view(), time_, "", "");
  if (!msg->OkToAdd())
    return;
  Register(msg, currentNumber_);
  state_.messageTypesFound->containsSkinnyMessage = true;
}

void SdiReader::MgcpMessage() {
  const int64_t number = currentNumber_;
  const bool useQueue = fromQueue_;
  std::string_view line = current_.view();
  text_.Start(headerDate_, line);
  while (HasNext(useQueue) && !StartsWith(line, "|")) {
    if (!NextInEntry(useQueue, line))
      break;
    current_.Set(line);
    if (!StartsWith(line, "|"))
      text_.AddLine(line);
  }
  auto msg = state_.New<MGCPMessage>(text_.Join(), time_);
  state_.pendingMGCPTransactions->PairMessage(msg);
  Register(msg, number);
  state_.messageTypesFound->containsMGCPMessage = true;
}

void SdiReader::SipMessage() {
  const int64_t number = currentNumber_;
  const bool useQueue = fromQueue_;
  std::string_view line = current_.view();
  text_.Start(headerDate_, line);
  bool ended = FoundEndOfMessage(line);
  while (HasNext(useQueue) && !ended) {
    if (!NextInEntry(useQueue, line))
      break;
    current_.Set(line);
    ended = FoundEndOfMessage(line);
    text_.AddLine(ended ? BeforeFirstBar(line) : line);
    if (!nodeIdKnown_) {
      const size_t tag = line.find(kNidTag);
      if (tag != npos)
        TakeNodeId(line, tag);
    }
  }
  auto msg = state_.New<SIPMessage>(
      ctx_.debugLog,
      SipWrappedText{.flavours = ctx_.sipFlavours, .text = text_.Join(), .time = time_});
  msg->SetNodeId(nodeId_);
  KeepSipMessage(ctx_, msg, file_, number);
}

// --- H.245 ---

void SdiReader::H245Transport(std::string_view line) {
  // Positions are 1-based here, 0 for "not found", as the cuts below count them.
  static constexpr std::string_view kInterface = "H245Interface";
  static constexpr std::string_view kIp = "ip = ";
  static constexpr std::string_view kPort = "port = ";
  const int64_t i = InStr(line, kInterface);
  const int64_t o = InStr(line, "(", i + std::ssize(kInterface));
  const int64_t c = o > 0 ? InStr(line, ")", o + 1) : 0;
  const int64_t p = InStr(line, kIp, c > 0 ? c : 1);
  if (o == 0 || c == 0 || p == 0) {
    Malformed();
    return;
  }
  // Stored under the process number the H.245 messages are looked up by: a
  // process id of four comma-separated numbers is known by its last.
  std::string_view pid = CutUpTo(line, o + 1, c);
  if (std::count(pid.begin(), pid.end(), ',') == 3)
    pid.remove_prefix(pid.rfind(',') + 1);
  std::string ip;
  int64_t e = 0;
  // The address follows "ip = ", in brackets or as one Intel-order number.
  const int64_t a = p + std::ssize(kIp);
  if (Mid(line, a, 1) == "(") {
    e = InStr(line, ")", a + 1);
    ip.assign(CutUpTo(line, a + 1, e));
  } else {
    e = InStr(line, ",", a);
    ip = IntelToDecimal(CutUpTo(line, a, e));
  }
  // A line without "port = " records nothing.
  const int64_t q = InStr(line, kPort, e > 0 ? e : a);
  if (q == 0)
    return;
  const int64_t e1 = InStr(line, ",", q + std::ssize(kPort));
  const int64_t e2 = InStr(line, "|", q + std::ssize(kPort));
  const int64_t end = (e2 > 0 && (e1 == 0 || e2 < e1)) ? e2 : e1;
  const std::string_view port = CutUpTo(line, q + std::ssize(kPort), end);
  if (!ip.empty() && !port.empty())
    state_.h245pidToTransportMap.AssignIpPortToH245Pid(pid, ip, port);
}

void SdiReader::H245FastStart(std::string_view line) {
  static const Regex kFastStart(
      R"(H245Interface-\((.*)\)::fastStart_H245TransportAddress, Inbound FastStart: TaIp = (.*), TaPort = (.*)\|.*,100,.*,(.*)\.)");
  Match m;
  if (!kFastStart.Search(line, m))
    return;
  const std::string ip = IntelToDecimal(m.Group(2));
  const std::string_view port = m.Group(3);
  if (!ip.empty() && !port.empty())
    state_.h245pidToTransportMap.AssignIpPortToH245Pid(m.Group(4), ip, port);
}

void SdiReader::H245Dump() {
  const int64_t number = currentNumber_;
  const bool useQueue = fromQueue_;
  std::string_view line = current_.view();
  text_.Start(headerDate_, line);
  int64_t depth = 0;
  bool continued = false;
  BraceStep(line, depth);
  while (HasNext(useQueue) && (!FoundEndOfMessage(line) || depth > 0)) {
    line = Next(useQueue);
    if (continued)
      line = AfterFirstBar(line);
    current_.Set(line);
    BraceStep(line, depth);
    if (FoundEndOfMessage(line)) {
      text_.AddLine(BeforeFirstBar(line));
      continued = depth > 0;
    } else {
      if (continued)
        text_.Add(line);
      else
        text_.AddLine(line);
      continued = false;
    }
    if (!nodeIdKnown_) {
      const size_t tag = line.find(kNidTag);
      if (tag != npos) {
        TakeNodeId(line, tag);
      } else {
        const size_t host = line.find(kHostIpField);
        if (host != npos) {
          const size_t start = host + kHostIpField.size();
          const size_t end = line.find(',', start);
          nodeId_.assign(end == npos ? line.substr(start) : line.substr(start, end - start));
          nodeIdKnown_ = true;
        }
      }
    }
  }
  previous_.Prefix(headerDate_);
  auto msg = state_.New<H245Message>(text_.Join(), previous_.view(), time_);
  Register(msg, number);
  state_.messageTypesFound->containsH245Message = true;
}

// --- H.225 dumps and CDR lines ---

void SdiReader::H225Dump() {
  std::string_view line = current_.view();
  static constexpr std::string_view kValue = "value ";
  const size_t v = line.find("value H323");
  const std::string_view afterValue = line.substr(v + kValue.size());
  const std::string typeName(afterValue.substr(0, afterValue.find(' ')));
  const int64_t number = currentNumber_;
  const bool useQueue = fromQueue_;
  const bool opened = line.find('{') != npos;

  std::string timestampLine;
  text_.Start("", "");
  int64_t depth = 0;
  bool continued = false;
  bool firstBrace = false;
  int64_t startTime = 0;
  int64_t currentTime = 0;
  // Lines of other messages met while gathering; they go to the queue
  // afterwards, so the gathering never takes back a line it set aside.
  std::vector<QueuedLine> deferred;

  if (opened) {
    depth = 1;
    firstBrace = true;
    if (line.find('}') != npos)
      --depth;
  }

  auto stillOpen = [&](std::string_view cur) {
    return !FoundEndOfMessage(cur) || depth > 0 || !firstBrace || cur.find("value H323") != npos;
  };
  auto timeOf = [&](std::string_view l) {
    if (headerDate_.empty())
      return GetTimestamp(l);
    scratch_.clear();
    scratch_.append(headerDate_).append(" ").append(l);
    return GetTimestamp(scratch_);
  };

  // A header whose "{" does not come before the next header gathers nothing
  // and reads no line: the lines after it are dispatched as they come.
  const bool gather = opened || BraceComesBeforeNextDump(useQueue);
  while (gather && currentTime < startTime + 3 && HasNext(useQueue) && stillOpen(line)) {
    int64_t lineNumber = 0;
    line = Next(useQueue, &lineNumber);
    current_.Set(line);

    if (!firstBrace) {
      if (line.find('{') == npos) {
        deferred.push_back({line, lineNumber});
        continue;
      }
      timestampLine.clear();
      if (!headerDate_.empty())
        timestampLine.append(headerDate_).append(" ");
      timestampLine.append(line);
      startTime = currentTime = GetTimestamp(timestampLine);
      ++depth;
      firstBrace = true;
      text_.Start("", AfterFirstBar(line));
      text_.Add(kLineEnd);
      continue;
    }

    const uint64_t m = ScanMarkers(line);
    if (m & (kSdiIsdnMsgData | kSdiInMessage | kSdiOutMessage | kSdiMManId)) {
      deferred.push_back({line, lineNumber});
      continue;
    }
    if (line.find("Ie - ") != npos)
      continue;

    std::string_view body = line;
    if (continued) {
      currentTime = timeOf(line);
      body = AfterFirstBar(line);
    }
    const bool ends = FoundEndOfMessage(body);
    if (!ends && continued && currentTime >= startTime + 3) {
      // The next trace entry, too late to continue this dump: kept whole for the loop.
      deferred.push_back({line, lineNumber});
      continue;
    }
    BraceStep(body, depth);
    if (ends) {
      text_.AddLine(BeforeFirstBar(body));
      continued = true;
    } else if (continued) {
      text_.Add(body);
      continued = false;
    } else {
      text_.AddLine(body);
    }
    line = body;
    current_.Set(body);
    if (!nodeIdKnown_) {
      const size_t tag = body.find(kNidTag);
      if (tag != npos)
        TakeNodeId(body, tag);
    }
  }
  for (const QueuedLine& q : deferred)
    queue_.push_back(q);

  auto msg = state_.New<H225ASNMessage>(text_.Join(), timestampLine, typeName, time_);
  msg->SetSource(file_);
  msg->SetLineNumber(number);
  msg->SetNodeId(nodeId_);
  state_.h225msgList->AddMessage(msg);
}

// Looks through the lines that the dump would read next, without reading
// them, for a "{" line; it stops at the next dump header, so every line is
// looked at by at most one header.
bool SdiReader::BraceComesBeforeNextDump(bool useQueue) const {
  // 1 for a "{" line, -1 for a dump header, 0 for any other line.
  auto verdict = [](std::string_view l) {
    if (l.find("value H323") != npos && l.find("::=") != npos)
      return -1;
    return l.find('{') != npos ? 1 : 0;
  };
  if (useQueue) {
    for (const QueuedLine& q : queue_)
      if (const int v = verdict(q.text))
        return v > 0;
  }
  if (const auto& store = lines_.Lines()) {
    for (int64_t i = lines_.counter < 0 ? 0 : lines_.counter; i <= lines_.size; ++i)
      if (const int v = verdict(store->Line(static_cast<size_t>(i))))
        return v > 0;
  }
  return false;
}

void SdiReader::CdrLine() {
  current_.Prefix(headerDate_);
  // A line that yields no CDR text adds no call.
  state_.parseCallList->AddCall(
      CdrDataStruct::FromTraceLine(current_.view(), TraceTimeContext::Sdi(), "8.0", &ctx_.debugLog,
                                   state_.Arena(), ctx_.cdrTimes));
}

} // namespace

bool ReadSdiHeader(std::string_view text, size_t mark, SdiHeader& header, bool* unclosed) {
  const size_t start = mark + kHeaderMark.size();
  const size_t end = text.find_first_of("|\n", start);
  if (end == npos || text[end] != '|') {
    if (unclosed)
      *unclosed = true;
    return false;
  }
  const std::string_view fields = text.substr(start, end - start);
  if (CountFields(fields, ',') < 5)
    return false;
  std::string_view date = Trim(Field(fields, ',', 0));
  if (date.find("CCM") != npos)
    date = Left(date, static_cast<int64_t>(date.size()) - 3);
  header.date = date;
  header.node = Trim(Field(fields, ',', 2));
  return true;
}

void ParseSdiTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                       const MessagesToRead& switches) {
  ParseState& state = ctx.state;
  if (!state.msgList)
    state.msgList = ctx.NewMessageList();
  if (!state.h225msgList)
    state.h225msgList = ctx.NewMessageList();
  if (!state.parseCallList)
    state.parseCallList = std::make_shared<CallList>();
  if (!state.pendingMGCPTransactions)
    state.pendingMGCPTransactions = std::make_shared<PendingTransactionList>(&ctx.debugLog);
  if (!state.messageTypesFound)
    state.messageTypesFound = std::make_shared<ContainsMessageType>();
  SdiReader(ctx, lines, file, switches).Run();
}

} // namespace sorvane

#include "parsers/pcap/pcap_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/byte_scan.h"
#include "core/file_io.h"
#include "core/intake_log.h"
#include "core/message_text.h"
#include "core/text.h"
#include "core/trace_time_context.h"
#include "parsers/file_split.h"
#include "parsers/parse_state.h"
#include "parsers/pcap/pcap_sip_flavour.h"
#include "parsers/sip_log_reader_frame.h"
#include "protocols/sip/pcap_header_data.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr size_t kGlobalHeaderBytes = 24;
constexpr size_t kRecordHeaderBytes = 16;
constexpr uint32_t kLinkEthernet = 1;
constexpr std::string_view kSipVersion = "SIP/2.0";

unsigned Byte(std::string_view b, size_t at) {
  return static_cast<unsigned char>(b[at]);
}

unsigned Be16(std::string_view b, size_t at) {
  return Byte(b, at) << 8 | Byte(b, at + 1);
}

bool IsTokenChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::strchr("-.!%*_+`'~", c) != nullptr;
}

// "SIP/2.0 " and a status code, or a method, a blank, a URI and " SIP/2.0".
bool IsStartLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  if (line.starts_with("SIP/2.0 "))
    return line.size() > 8 && line[8] >= '0' && line[8] <= '9';
  if (!line.ends_with(" SIP/2.0"))
    return false;
  size_t i = 0;
  while (i < line.size() && line[i] != '\0' && IsTokenChar(line[i]))
    ++i;
  return i > 0 && i < line.size() && line[i] == ' ';
}

// The first line from `from` on (`from` begins a line) that starts a SIP message.
size_t NextStartLine(std::string_view text, size_t from) {
  while (from < text.size()) {
    const size_t eol = text.find('\n', from);
    if (IsStartLine(text.substr(from, eol == npos ? npos : eol - from)))
      return from;
    if (eol == npos)
      break;
    from = eol + 1;
  }
  return npos;
}

// The value of a Content-Length header line ("l" in compact form); none for
// another line.
std::optional<size_t> ContentLength(std::string_view line) {
  if (line.empty())
    return std::nullopt;
  // Told by the first letter first: most lines are neither.
  const char first = static_cast<char>(line[0] | 0x20);
  size_t i = 0;
  // "Content-" and an "L" first: Content-Type, Contact and Call-ID are not.
  if (first == 'c' && line.size() >= 14 && line[7] == '-' && (line[8] | 0x20) == 'l' &&
      EqualsNoCase(line.substr(0, 14), "Content-Length"))
    i = 14;
  else if (first == 'l')
    i = 1;
  else
    return std::nullopt;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
    ++i;
  if (i >= line.size() || line[i] != ':')
    return std::nullopt;
  ++i;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
    ++i;
  size_t value = 0;
  bool digits = false;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    digits = true;
    value = std::min<size_t>(value * 10 + static_cast<size_t>(line[i] - '0'), 1u << 30);
  }
  return digits ? std::optional<size_t>(value) : std::nullopt;
}

// The ends of the SIP messages of one TCP segment. The lines after the start
// lines are read once however many start lines the segment holds: blank lines
// and Content-Length lines are noted as the scan passes them, and the start
// lines are asked about in the order of the text.
class MessageEnds {
public:
  explicit MessageEnds(std::string_view text)
      : text_(text), blanks_(Room().blanks), lengths_(Room().lengths) {
    blanks_.clear();
    lengths_.clear();
  }

  // Where the SIP message that starts at `start` ends by its Content-Length
  // (at most the end of the text); none when its headers do not end in the
  // text or give no length.
  size_t At(size_t start) {
    const size_t eol = text_.find('\n', start);
    if (eol == npos)
      return npos;
    const std::string_view first = LineText(start, eol);
    if (first.empty())
      return npos;
    std::optional<size_t> length = ContentLength(first);
    const size_t from = eol + 1;
    while (scanned_ < text_.size() && (blanks_.empty() || blanks_.back().start < from))
      ScanLine();
    const auto before = [](const Line& line, size_t at) { return line.start < at; };
    const auto blank = std::lower_bound(blanks_.begin(), blanks_.end(), from, before);
    if (blank == blanks_.end())
      return npos;
    if (!length) {
      const auto given = std::lower_bound(lengths_.begin(), lengths_.end(), from, before);
      if (given != lengths_.end() && given->start < blank->start)
        length = given->value;
    }
    return length ? std::min(text_.size(), blank->value + 1 + *length) : npos;
  }

private:
  struct Line {
    size_t start;
    size_t value; // a blank line's end of line; a Content-Length line's length
  };
  // The notes' room is the thread's, kept from one segment to the next.
  struct Notes {
    std::vector<Line> blanks;
    std::vector<Line> lengths;
  };
  static Notes& Room() {
    static thread_local Notes notes;
    return notes;
  }

  std::string_view LineText(size_t at, size_t eol) const {
    std::string_view line = text_.substr(at, eol - at);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    return line;
  }

  // Notes the line at `scanned_` and moves past it; a last line without its
  // end of line counts for nothing.
  void ScanLine() {
    const size_t eol = text_.find('\n', scanned_);
    if (eol == npos) {
      scanned_ = text_.size();
      return;
    }
    const std::string_view line = LineText(scanned_, eol);
    if (line.empty())
      blanks_.push_back({scanned_, eol});
    else if (const std::optional<size_t> length = ContentLength(line))
      lengths_.push_back({scanned_, *length});
    scanned_ = eol + 1;
  }

  std::string_view text_;
  size_t scanned_ = 0; // the start of the first line not yet noted
  std::vector<Line>& blanks_;
  std::vector<Line>& lengths_;
};

// The decimal digits of a byte: their count, then the digits.
struct ByteDigits {
  uint8_t count;
  char digits[3];
};
constexpr auto kByteDigits = [] {
  std::array<ByteDigits, 256> table{};
  for (unsigned v = 0; v < 256; ++v) {
    ByteDigits& d = table[v];
    if (v >= 100)
      d.digits[d.count++] = static_cast<char>('0' + v / 100);
    if (v >= 10)
      d.digits[d.count++] = static_cast<char>('0' + v / 10 % 10);
    d.digits[d.count++] = static_cast<char>('0' + v % 10);
  }
  return table;
}();

// Sets `out` to the dotted IPv4 of the four bytes at `at`; "invalid IP" for
// 0.0.0.0.
void SetDottedQuad(std::string& out, std::string_view b, size_t at) {
  if ((Byte(b, at) | Byte(b, at + 1) | Byte(b, at + 2) | Byte(b, at + 3)) == 0) {
    out.assign("invalid IP");
    return;
  }
  char dotted[16];
  char* o = dotted;
  for (size_t i = 0; i < 4; ++i) {
    const ByteDigits& d = kByteDigits[Byte(b, at + i)];
    std::memcpy(o, d.digits, 3);
    o += d.count;
    *o++ = '.';
  }
  out.assign(dotted, static_cast<size_t>(o - dotted - 1));
}

// Copies the bytes of [p, end) before the first CR or LF to `out` and moves
// `out` past them; gives the place of that byte, or `end`. `out` must have
// room for all of [p, end), as for CopyBefore.
const char* CopyBeforeLineEnd(const char* p, const char* end, char*& out) {
#if defined(SORVANE_BYTE_SCAN_SSE2)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  // Whole blocks of sixteen, by one offset into both runs.
  const size_t blocks = static_cast<size_t>(end - p) & ~size_t{15};
  size_t i = 0;
  for (; i < blocks; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
    if (const auto m = static_cast<unsigned>(_mm_movemask_epi8(ends))) {
      const size_t k = i + static_cast<size_t>(std::countr_zero(m));
      out += k;
      return p + k;
    }
  }
  p += i;
  out += i;
#endif
  for (; p < end && *p != '\r' && *p != '\n'; ++p)
    *out++ = *p;
  return p;
}

// Appends `text` with its line ends made LF: a doubled CR counts once, and
// CR LF, CR and LF each end one line. Notes each line written, trimmed as
// Trim trims it, in `record`.
void AppendNormalised(std::string& out, std::string_view text, PcapHeadedText& record) {
  const size_t from = out.size();
  out.resize(from + text.size()); // the text only shrinks
  char* const base = out.data();
  char* o = base + from;
  // The lines go to the room `record.lines` keeps, grown as needed.
  std::vector<std::string_view>& lines = record.lines;
  std::string_view* room = lines.data();
  size_t roomSize = lines.size();
  size_t count = 0;
  record.body = from;
  const auto note = [&](const char* b, const char* e) {
    // A line that ends in a byte above the blanks on both sides is whole.
    const auto high = [](char c) { return static_cast<unsigned char>(c) > ' '; };
    if (b < e && !(high(*b) && high(e[-1]))) {
      while (b < e && IsSpace(*b))
        ++b;
      while (e > b && IsSpace(e[-1]))
        --e;
    }
    if (count == roomSize) {
      lines.resize(std::max<size_t>(16, 2 * roomSize));
      room = lines.data();
      roomSize = lines.size();
    }
    room[count++] = std::string_view(b, static_cast<size_t>(e - b));
  };
  const char* p = text.data();
  const char* const end = p + text.size();
  char* line = o;
  while (true) {
    // `out` has room for the rest: what was written stands no later than
    // what was read.
    const char* const at = CopyBeforeLineEnd(p, end, o);
    if (at == end)
      break;
    note(line, o);
    if (*at == '\n') {
      p = at + 1;
    } else {
      p = at + ((at + 1 < end && at[1] == '\r') ? 2 : 1);
      if (p < end && *p == '\n')
        ++p;
    }
    *o++ = '\n';
    line = o;
  }
  note(line, o);
  record.lineCount = count;
  out.resize(static_cast<size_t>(o - base));
  record.text = out.data();
  record.textSize = out.size();
}

// Link types of captures met in practice that are not Ethernet, by name.
struct LinkTypeName {
  uint32_t linkType;
  const char* name;
};
static constexpr LinkTypeName kLinkTypeNames[] = {
    {0, "BSD loopback"},   {12, "raw IP"},           {14, "raw IP"},
    {101, "raw IP"},       {105, "802.11 wireless"}, {108, "OpenBSD loopback"},
    {113, "Linux cooked"}, {127, "802.11 radiotap"}, {228, "raw IPv4"},
    {229, "raw IPv6"},     {276, "Linux cooked v2"},
};

// "link type 113 (Linux cooked)".
std::string LinkTypeText(uint32_t linkType) {
  std::string text = "link type " + std::to_string(linkType);
  for (const LinkTypeName& n : kLinkTypeNames) {
    if (n.linkType == linkType)
      return text.append(" (").append(n.name).append(")");
  }
  return text;
}

// Only the flavour of a text that begins with its heading: a captured packet
// matches no other row before it.
const SipFlavourTable& HeadedPcapFlavours() {
  static const SipTraceFlavour rows[] = {kPcapHeadedSipFlavour};
  static const SipFlavourTable table(rows);
  return table;
}

// The start of the line after the one at `at`.
size_t LineAfter(std::string_view text, size_t at) {
  const size_t eol = text.find('\n', at);
  return eol == npos ? text.size() : eol + 1;
}

// The bytes read from a capture, not cleared first: only those read count.
class ReadWindow {
public:
  explicit ReadWindow(size_t size)
      : bytes_(std::make_unique_for_overwrite<unsigned char[]>(size)), size_(size) {}
  unsigned char* data() { return bytes_.get(); }
  size_t size() const { return size_; }
  // Room for `size` bytes at the least; the first `held` are kept.
  void Grow(size_t size, size_t held) {
    if (size <= size_)
      return;
    auto bigger = std::make_unique_for_overwrite<unsigned char[]>(size);
    if (held > 0)
      std::memcpy(bigger.get(), bytes_.get(), held);
    bytes_ = std::move(bigger);
    size_ = size;
  }

private:
  std::unique_ptr<unsigned char[]> bytes_;
  size_t size_;
};

// The capture named by `file`, opened for reading; throws with the reason
// when it cannot be opened.
using CaptureFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
CaptureFile OpenCapture(const SourceFile& file) {
  std::string refused;
  CaptureFile f(OpenRegularFile(PathFromUtf8(file.path), &refused), std::fclose);
  if (!f)
    throw std::runtime_error("cannot open " + file.name + ": " + refused);
  return f;
}

} // namespace

PcapRecordReader::PcapRecordReader(const ParseContext& ctx, const SourceFileRef& file,
                                   bool littleEndian)
    : ctx_(ctx), file_(file), littleEndian_(littleEndian) {}

uint32_t PcapRecordReader::Word(const unsigned char* p) const {
  if (littleEndian_)
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

uint32_t PcapRecordReader::Microseconds(const unsigned char* recordHeader) {
  constexpr uint32_t kPerSecond = 1000000;
  const uint32_t microseconds = Word(recordHeader + 4);
  if (microseconds < kPerSecond)
    return microseconds;
  ++damagedTimes_;
  return kPerSecond - 1;
}

size_t PcapRecordReader::Read(std::span<const unsigned char> bytes, bool atEnd) {
  if (done_)
    return 0;
  size_t at = 0;
  if (!headerRead_) {
    if (bytes.size() < kGlobalHeaderBytes) {
      done_ = atEnd;
      needed_ = kGlobalHeaderBytes;
      return 0;
    }
    if (Word(bytes.data()) != kPcapMagic) {
      done_ = true;
      return 0;
    }
    linkType_ = Word(bytes.data() + 20);
    headerRead_ = true;
    at = kGlobalHeaderBytes;
  }
  while (!done_) {
    const size_t left = bytes.size() - at;
    if (left < kRecordHeaderBytes) {
      // A record header cut short by the end of the file gives nothing.
      done_ = atEnd;
      needed_ = kRecordHeaderBytes;
      break;
    }
    const unsigned char* h = bytes.data() + at;
    const uint32_t length = Word(h + 8);
    if (length > kPcapMaxRecordBytes) {
      std::string row = " libpcap capture ";
      if (file_)
        row.append(file_->name).append(": ");
      row.append("record of ")
          .append(std::to_string(length))
          .append(" bytes at offset ")
          .append(std::to_string(offset_ + at))
          .append("; reading stopped there");
      LogIntake(ctx_.debugLog, row);
      done_ = true;
      break;
    }
    if (left - kRecordHeaderBytes < length && !atEnd) {
      needed_ = kRecordHeaderBytes + length;
      break;
    }
    // A record cut short by the end of the file is what the file holds.
    const size_t take = std::min<size_t>(length, left - kRecordHeaderBytes);
    Record(Word(h), Microseconds(h),
           std::string_view(reinterpret_cast<const char*>(h + kRecordHeaderBytes), take));
    at += kRecordHeaderBytes + take;
    done_ = take < length;
  }
  offset_ += at;
  return at;
}

void PcapRecordReader::Record(uint32_t seconds, uint32_t microseconds, std::string_view data) {
  // Other traffic costs this search and nothing else.
  const size_t sipAt = data.find(kSipVersion);
  if (sipAt == npos)
    return;
  if (linkType_ != kLinkEthernet) {
    ++skips_.linkType;
    return;
  }
  Frame(seconds, microseconds, data, sipAt);
}

void PcapRecordReader::Frame(uint32_t seconds, uint32_t microseconds, std::string_view b,
                             size_t sipAt) {
  const size_t n = b.size();
  if (n < 14) {
    ++skips_.malformed;
    return;
  }
  size_t tag = 0;
  unsigned type = Be16(b, 12);
  if (type == 0x8100) {
    if (n < 18) {
      ++skips_.malformed;
      return;
    }
    tag = 4;
    type = Be16(b, 16);
  }
  const size_t ip = 14 + tag;
  if (type != 0x0800) {
    ++skips_.notIpv4;
    return;
  }
  if (n < ip + 20) {
    ++skips_.malformed;
    return;
  }
  const unsigned words = Byte(b, ip) & 0x0F;
  if (Byte(b, ip) >> 4 != 4 || words < 5) {
    ++skips_.notIpv4;
    return;
  }
  // A later fragment carries no transport header.
  if ((Be16(b, ip + 6) & 0x1FFF) != 0) {
    ++skips_.fragment;
    return;
  }
  const unsigned protocol = Byte(b, ip + 9);
  if (protocol != 17 && protocol != 6) {
    ++skips_.otherProtocol;
    return;
  }
  const size_t transport = ip + 4 * words;
  size_t transportBytes = 8;
  if (protocol == 6) {
    if (n < transport + 13) {
      ++skips_.malformed;
      return;
    }
    // The data offset alone: the reserved bits below it do not count.
    const unsigned offset = Byte(b, transport + 12) >> 4;
    if (offset < 5) {
      ++skips_.malformed;
      return;
    }
    transportBytes = 4 * offset;
  }
  const size_t payload = transport + transportBytes;
  if (n < payload) {
    ++skips_.malformed;
    return;
  }
  // The IP total length ends the payload before Ethernet padding and a
  // captured FCS; none (segmentation offload) or a wrong one: the capture does.
  const size_t total = Be16(b, ip + 2);
  const size_t end = total >= payload - ip && ip + total <= n ? ip + total : n;

  Ends& frameEnds = EndsOf(b, ip, transport, protocol);
  frameEnds.record.timestamp = seconds;
  frameEnds.record.timestampUsec = microseconds;
  const std::string_view text = b.substr(payload, end - payload);
  if (protocol == 17) {
    if (sipAt < payload || sipAt + kSipVersion.size() > end) {
      if (text.find(kSipVersion) == npos)
        return;
    }
    Keep(text, frameEnds);
    return;
  }
  // One message per SIP message of the segment; what comes before the first
  // start line belongs to a message begun in an earlier segment.
  size_t start = NextStartLine(text, 0);
  MessageEnds messageEnds(text);
  while (start != npos) {
    const size_t ends = messageEnds.At(start);
    const size_t next = NextStartLine(text, ends != npos ? ends : LineAfter(text, start));
    const size_t stop = ends != npos ? ends : next != npos ? next : text.size();
    Keep(text.substr(start, stop - start), frameEnds);
    start = next;
  }
}

PcapRecordReader::Ends& PcapRecordReader::EndsOf(std::string_view b, size_t ip, size_t transport,
                                                 unsigned protocol) {
  // The bytes as they stand: only told equal or not.
  uint64_t addresses;
  std::memcpy(&addresses, b.data() + ip + 12, sizeof addresses);
  uint32_t ports;
  std::memcpy(&ports, b.data() + transport, sizeof ports);
  const auto same = [&](const Ends& e) {
    return e.addresses == addresses && e.ports == ports && e.protocol == protocol;
  };
  if (same(ends_[last_]))
    return ends_[last_];
  last_ ^= 1;
  Ends& ends = ends_[last_];
  if (same(ends))
    return ends;
  // Ends not among the last two: their texts are made, in the room of the
  // older ends'.
  ends.addresses = addresses;
  ends.ports = ports;
  ends.protocol = protocol;
  PcapHeadedText& record = ends.record;
  record.srcIpText = AddressText(b, ip + 12);
  record.dstIpText = AddressText(b, ip + 16);
  record.srcIp.assign(record.srcIpText.str());
  record.dstIp.assign(record.dstIpText.str());
  record.srcPort = Be16(b, transport);
  record.dstPort = Be16(b, transport + 2);
  record.protocol = protocol == 17 ? "UDP" : "TCP";
  if (record.out.empty())
    record.out = "Out";
  ends.heading.clear();
  AppendPcapHeading(ends.heading, record);
  return ends;
}

InternedText PcapRecordReader::AddressText(std::string_view b, size_t at) {
  // Half full at the most; past 4096 addresses the table starts again.
  constexpr size_t kFirstSlots = 256;
  constexpr size_t kMaxSlots = 8192;
  const auto slot = [](uint32_t bytes, size_t mask) {
    return static_cast<size_t>((bytes * 0x9E3779B1u) >> 16) & mask;
  };
  if (addressCount_ * 2 >= addresses_.size()) {
    if (addresses_.empty() || addresses_.size() >= kMaxSlots) {
      addresses_.assign(addresses_.empty() ? kFirstSlots : addresses_.size(), Address{});
      addressCount_ = 0;
    } else {
      std::vector<Address> old(addresses_.size() * 2);
      old.swap(addresses_);
      const size_t mask = addresses_.size() - 1;
      for (const Address& a : old) {
        if (!a.held)
          continue;
        size_t i = slot(a.bytes, mask);
        while (addresses_[i].held)
          i = (i + 1) & mask;
        addresses_[i] = a;
      }
    }
  }
  uint32_t bytes;
  std::memcpy(&bytes, b.data() + at, sizeof bytes);
  const size_t mask = addresses_.size() - 1;
  size_t i = slot(bytes, mask);
  for (; addresses_[i].held; i = (i + 1) & mask) {
    if (addresses_[i].bytes == bytes)
      return addresses_[i].text;
  }
  std::string dotted;
  SetDottedQuad(dotted, b, at);
  addresses_[i] = {.bytes = bytes, .held = true, .text = InternedText(dotted)};
  ++addressCount_;
  return addresses_[i].text;
}

void PcapRecordReader::Keep(std::string_view text, Ends& ends) {
  PcapHeadedText& header = ends.record;
  // Heading and normalised text in one copy, kept by the message as it is,
  // in the room the text placed before left.
  std::string headed = TakeTextRoom();
  headed.reserve(ends.heading.size() + text.size());
  headed.append(ends.heading);
  AppendNormalised(headed, text, header);
  // The text goes to the arena once the message is kept: a message dropped
  // for want of a name gives its arena storage back at once.
  auto message = ctx_.state.NewUnplaced<SIPMessage>(ctx_.debugLog,
                                                    SipWrappedText{.flavours = HeadedPcapFlavours(),
                                                                   .text = std::move(headed),
                                                                   .time = TraceTimeContext::Sdi(),
                                                                   .pcapHeader = &header});
  if (message->GetMessageName().empty())
    return;
  // No line number, and no node id carried over from the message before.
  std::string noCarryOver;
  AddSipLogMessage(ctx_, ctx_.state.Keep(std::move(message)), file_, 0, noCarryOver);
}

void PcapRecordReader::Finish(bool tell) {
  if (headerRead_ && linkType_ != kLinkEthernet) {
    // Nothing of such a capture is read: the user is told why.
    std::string why = "libpcap capture ";
    if (file_)
      why.append(file_->name).append(": ");
    why.append(LinkTypeText(linkType_))
        .append(" is not read; only Ethernet captures (link type 1) are");
    ctx_.ReportFailure(why);
  }
  if (tell)
    TellPcapTally(ctx_, file_, Tally());
}

std::vector<int64_t> PcapRecordReader::Tally() const {
  return {damagedTimes_,   skips_.linkType,      skips_.notIpv4,
          skips_.fragment, skips_.otherProtocol, skips_.malformed};
}

void TellPcapTally(const ParseContext& ctx, const SourceFileRef& file,
                   const std::vector<int64_t>& tally) {
  const auto at = [&](size_t i) { return i < tally.size() ? tally[i] : 0; };
  const int64_t damagedTimes = at(0);
  PcapRecordReader::Skips skips;
  skips.linkType = at(1);
  skips.notIpv4 = at(2);
  skips.fragment = at(3);
  skips.otherProtocol = at(4);
  skips.malformed = at(5);
  if (damagedTimes > 0) {
    std::string row = " libpcap capture ";
    if (file)
      row.append(file->name).append(": ");
    row.append(std::to_string(damagedTimes))
        .append(" records with a microsecond field of a second or more, read as 999999");
    LogIntake(ctx.debugLog, row);
  }
  if (skips.Total() == 0)
    return;
  std::string row = " libpcap capture ";
  if (file)
    row.append(file->name).append(": ");
  row.append(std::to_string(skips.Total()))
      .append(" frames holding SIP/2.0 skipped (not Ethernet ")
      .append(std::to_string(skips.linkType))
      .append(", not IPv4 ")
      .append(std::to_string(skips.notIpv4))
      .append(", later IP fragment ")
      .append(std::to_string(skips.fragment))
      .append(", neither UDP nor TCP ")
      .append(std::to_string(skips.otherProtocol))
      .append(", cut short or malformed ")
      .append(std::to_string(skips.malformed))
      .append(")");
  LogIntake(ctx.debugLog, row);
}

void ParsePcap(const ParseContext& ctx, std::span<const unsigned char> bytes, bool littleEndian,
               const SourceFileRef& file) {
  PcapRecordReader reader(ctx, file, littleEndian);
  reader.Read(bytes, true);
  reader.Finish();
}

void ParsePcapFile(const ParseContext& ctx, const SourceFileRef& file, bool littleEndian,
                   size_t windowBytes) {
  if (!file)
    return;
  const CaptureFile f = OpenCapture(*file);
  PcapRecordReader reader(ctx, file, littleEndian);
  // Records are read as views into a window over the file; the bytes of a
  // record not yet whole move to its front before the next read.
  ReadWindow window(std::max<size_t>(windowBytes, 64));
  size_t held = 0;
  while (!reader.Done()) {
    window.Grow(reader.Needed(), held);
    const size_t want = window.size() - held;
    const size_t got = std::fread(window.data() + held, 1, want, f.get());
    if (std::ferror(f.get()))
      throw std::runtime_error("read error in " + file->name);
    held += got;
    const size_t used = reader.Read({window.data(), held}, got < want);
    held -= used;
    if (held > 0 && used > 0)
      std::memmove(window.data(), window.data() + used, held);
  }
  reader.Finish();
}

namespace {

// A record header that may begin at `h`: times and lengths in range.
bool LooksLikeRecordHeader(const unsigned char* h, bool littleEndian, uint32_t firstSeconds) {
  const auto word = [&](size_t at) {
    const unsigned char* p = h + at;
    return littleEndian
               ? uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24
               : uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
  };
  constexpr uint32_t kWeek = 7 * 86400;
  const uint32_t seconds = word(0);
  const uint32_t length = word(8);
  return word(4) < 1000000 && length >= 14 && length <= word(12) && length <= 262144 &&
         seconds + kWeek >= firstSeconds && seconds <= firstSeconds + kWeek;
}

} // namespace

std::vector<uint64_t> PcapPieceStarts(const std::filesystem::path& path, bool littleEndian,
                                      size_t count) {
  std::vector<uint64_t> starts;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  std::string refused;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(OpenRegularFile(path, &refused), std::fclose);
  if (ec || !f || count < 2)
    return starts;
  unsigned char head[kGlobalHeaderBytes + kRecordHeaderBytes];
  if (std::fread(head, 1, sizeof head, f.get()) != sizeof head)
    return starts;
  const auto word = [&](const unsigned char* p) {
    return littleEndian
               ? uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24
               : uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
  };
  if (word(head) != kPcapMagic || word(head + 20) != kLinkEthernet)
    return starts;
  const uint32_t firstSeconds = word(head + kGlobalHeaderBytes);
  starts.push_back(kGlobalHeaderBytes);
  // A candidate holds if the records it leads to chain on: this many
  // headers in the window, or a chain that ends at the file's end.
  constexpr int kChain = 6;
  ReadWindow window(static_cast<size_t>(std::min<uintmax_t>(size, uintmax_t{1} << 20)));
  for (size_t k = 1; k < count; ++k) {
    const uint64_t guess = kGlobalHeaderBytes + (size - kGlobalHeaderBytes) / count * k;
    if (guess <= starts.back() || std::fseek(f.get(), static_cast<long>(guess), SEEK_SET) != 0)
      continue;
    const size_t got = std::fread(window.data(), 1, window.size(), f.get());
    const bool toEnd = guess + got >= size;
    std::optional<uint64_t> found;
    for (size_t p = 0; !found && p + kRecordHeaderBytes <= got / 2; ++p) {
      size_t at = p;
      int chained = 0;
      while (chained < kChain && at + kRecordHeaderBytes <= got &&
             LooksLikeRecordHeader(window.data() + at, littleEndian, firstSeconds)) {
        at += kRecordHeaderBytes + word(window.data() + at + 8);
        ++chained;
      }
      if (chained == kChain || (toEnd && at == got && chained > 0))
        found = guess + p;
    }
    if (found)
      starts.push_back(*found);
  }
  if (starts.size() < 2)
    starts.clear();
  return starts;
}

bool ReadPcapPiece(const ParseContext& ctx, const SourceFileRef& file, bool littleEndian,
                   uint64_t from, uint64_t to) {
  if (!file || from < kGlobalHeaderBytes || to < from)
    return false;
  const CaptureFile f = OpenCapture(*file);
  PcapRecordReader reader(ctx, file, littleEndian);
  unsigned char head[kGlobalHeaderBytes];
  if (std::fread(head, 1, sizeof head, f.get()) != sizeof head ||
      reader.Read({head, sizeof head}, false) != sizeof head)
    return false;
  if (std::fseek(f.get(), static_cast<long>(from), SEEK_SET) != 0)
    return false;
  reader.ResumeAt(from);
  const bool last = to == kPcapToFileEnd;
  ReadWindow window(
      static_cast<size_t>(std::min<uint64_t>(last ? 4u << 20 : to - from + 64, 1u << 20)));
  size_t held = 0;
  uint64_t at = from; // of the byte after those read
  while (!reader.Done()) {
    window.Grow(reader.Needed(), held);
    const size_t want =
        last ? window.size() - held
             : static_cast<size_t>(std::min<uint64_t>(window.size() - held, to - at));
    const size_t got = want == 0 ? 0 : std::fread(window.data() + held, 1, want, f.get());
    if (std::ferror(f.get()))
      throw std::runtime_error("read error in " + file->name);
    held += got;
    at += got;
    const size_t used = reader.Read({window.data(), held}, last && got < want);
    held -= used;
    if (held > 0 && used > 0)
      std::memmove(window.data(), window.data() + used, held);
    if (!last && (at == to || got < want))
      break;
  }
  // The counts go with the file's other pieces'.
  if (last) {
    reader.Finish(false);
    ctx.state.carried.Get<PieceSeam>().tally = reader.Tally();
    return true;
  }
  // Anything else a piece would tell belongs to the file's end: a piece
  // that has some is read again in order, with the pieces after it.
  DebugLogCapture told;
  reader.Finish(false);
  ctx.state.carried.Get<PieceSeam>().tally = reader.Tally();
  return !reader.Done() && held == 0 && at == to && told.Count() == 0 &&
         ctx.state.fileFailure.empty();
}

void ParsePcapLittleEndian(const ParseContext& ctx, ArrayIterator&, const SourceFileRef& file,
                           const MessagesToRead&) {
  ParsePcapFile(ctx, file, true);
}

void ParsePcapBigEndian(const ParseContext& ctx, ArrayIterator&, const SourceFileRef& file,
                        const MessagesToRead&) {
  ParsePcapFile(ctx, file, false);
}

} // namespace sorvane

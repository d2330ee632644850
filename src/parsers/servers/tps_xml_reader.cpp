#include "parsers/servers/tps_xml_reader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/byte_scan.h"
#include "core/intake_log.h"
#include "core/page_buffer.h"
#include "core/regex.h"
#include "core/text.h"
#include "input/array_iterator.h"
#include "parsers/text_reader_frame.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

pugi::xml_node FirstElement(pugi::xml_node node) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element)
      return c;
  return {};
}

struct HostPort {
  std::string_view address, port;
};

// "address:port"; the whole value is the address when it has no such shape.
HostPort SplitHostPort(std::string_view value) {
  // The usual "d.d.d.d:p" whole: the pattern's digit runs take all the
  // digits there, so its groups are the parts on either side of the ':'.
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && (at >= value.size() || value[at++] != '.'))
      break;
    const size_t start = at;
    while (at < value.size() && IsDigit(value[at]))
      ++at;
    if (at == start)
      break;
    if (part == 3 && at < value.size() && value[at] == ':') {
      const size_t colon = at++;
      while (at < value.size() && IsDigit(value[at]))
        ++at;
      if (at == value.size() && at > colon + 1)
        return {value.substr(0, colon), value.substr(colon + 1)};
    }
  }
  static const Regex re(R"((\d*.\d*.\d*.\d*):(\d*))");
  thread_local Match m;
  if (!re.Search(value, m))
    return {value, {}};
  return {m.Group(1), m.Group(2)};
}

// Milliseconds since 1970 of the "timestamp" attribute; none when it is not
// a whole, non-negative decimal number.
std::optional<int64_t> ReadTimestamp(std::string_view text) {
  text = Trim(text);
  // A '-' may lead, as for std::from_chars; of such numbers only zero is
  // not below 0.
  size_t i = 0;
  const bool minus = !text.empty() && text[0] == '-';
  if (minus)
    i = 1;
  if (i == text.size())
    return std::nullopt;
  // Past its leading zeros, a number of more than 19 digits is too large;
  // 19 digits do not overflow 64 bits unsigned.
  while (i + 1 < text.size() && text[i] == '0')
    ++i;
  if (text.size() - i > 19)
    return std::nullopt;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit > 9)
      return std::nullopt;
    value = value * 10 + digit;
  }
  if (value > uint64_t{INT64_MAX} || (minus && value != 0))
    return std::nullopt;
  return static_cast<int64_t>(value);
}

// The closing tags of "message" elements in a text: where each starts and
// where its '>' is, in 32 bits below 4 GB of text (at most 8 bytes for
// every 10 of the text).
class MessageCloses {
public:
  explicit MessageCloses(std::string_view text) : wide_(text.size() > UINT32_MAX) {
    constexpr std::string_view kClose = "</message";
    for (size_t p = FindNoCase(text, kClose); p != npos; p = FindNoCase(text, kClose, p + 1)) {
      size_t q = p + kClose.size();
      while (q < text.size() && IsSpace(text[q]))
        ++q;
      if (q >= text.size() || text[q] != '>')
        continue;
      if (wide_)
        wideCloses_.push_back({p, q});
      else
        narrowCloses_.push_back({static_cast<uint32_t>(p), static_cast<uint32_t>(q)});
    }
  }

  // Whether a closing tag lies wholly between `start` and `end`: the element
  // that starts at `start` was read whole.
  bool ClosedBefore(ptrdiff_t start, size_t end) const {
    if (start < 0 || static_cast<size_t>(start) >= end)
      return false;
    return wide_ ? ClosedBefore(wideCloses_, static_cast<size_t>(start), end)
                 : ClosedBefore(narrowCloses_, static_cast<size_t>(start), end);
  }

private:
  template <typename Closes>
  static bool ClosedBefore(const Closes& closes, size_t start, size_t end) {
    const auto first = std::lower_bound(
        closes.begin(), closes.end(), start,
        [](const typename Closes::value_type& close, size_t at) { return close.first < at; });
    return first != closes.end() && first->second < end;
  }

  bool wide_;
  std::vector<std::pair<uint32_t, uint32_t>> narrowCloses_;
  std::vector<std::pair<size_t, size_t>> wideCloses_;
};

// --- The plain shape, read without the XML parser ---
//
// TPS logs are a declaration, one root and, under it, elements with quoted
// attributes and blank text between them. Such a document is read straight
// from the file's text: no copy of the file and no tree. Whatever else the
// text holds (comments, CDATA, instructions, a DOCTYPE, text that is not
// blank, character references, names outside ASCII, a NUL byte, a fault) is
// left to the XML parser, so the messages are those the parser gives.

bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Name characters: 1 for those that may start a name, 2 for the others.
constexpr std::array<uint8_t, 256> kNameChars = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':')
      t[c] = 1;
    else if ((c >= '0' && c <= '9') || c == '-' || c == '.')
      t[c] = 2;
  }
  return t;
}();

bool IsNameStart(char c) {
  return kNameChars[static_cast<unsigned char>(c)] == 1;
}

bool IsNameChar(char c) {
  return kNameChars[static_cast<unsigned char>(c)] != 0;
}

constexpr std::pair<std::string_view, char> kEntities[] = {
    {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};

// The length of the predefined entity at the start of `rest` and its
// character; 0 when there is none.
size_t EntityAt(std::string_view rest, char& ch) {
  if (rest.size() < 4)
    return 0;
  for (const auto& [entity, c] : kEntities) {
    if (entity[1] == rest[1] && rest.substr(0, entity.size()) == entity) {
      ch = c;
      return entity.size();
    }
  }
  return 0;
}

// What an attribute value's bytes ask of its decoding.
enum ValueMarks : uint8_t {
  kEntity = 1,     // a predefined entity, expanded
  kCr = 2,         // a CR, made a line end
  kUndecodable = 4 // a '<' or an '&' of no predefined entity: the parser reads it
};

// An attribute value as written, between its quotes, and its marks.
struct RawValue {
  std::string_view text;
  uint8_t marks = 0;
};

// The place of the first `quote` at or after `from` in `text`, npos when
// there is none; `marks` gets the marks of the bytes before it. One pass
// finds the quote and the bytes that need decoding, 16 bytes at a time
// where the processor compares 16 at once.
size_t ValueEnd(std::string_view text, size_t from, char quote, uint8_t& marks) {
  // An entity holds no quote: it is read whole from the text.
  const auto note = [&](size_t at) {
    char ch = 0;
    switch (text[at]) {
    case '&':
      marks |= EntityAt(text.substr(at), ch) != 0 ? kEntity : kUndecodable;
      break;
    case '<':
      marks |= kUndecodable;
      break;
    case '\r':
      marks |= kCr;
      break;
    default:
      break;
    }
  };
  const size_t n = text.size();
  size_t i = from;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  if (n >= 16 && i < n) {
    const __m128i quotes = _mm_set1_epi8(quote);
    const __m128i amps = _mm_set1_epi8('&');
    const __m128i opens = _mm_set1_epi8('<');
    const __m128i crs = _mm_set1_epi8('\r');
    // The quotes and the other bytes looked for in the 16 bytes at `at`,
    // those before `skip` left out; the place of the quote, if any.
    const auto block = [&](size_t at, unsigned skip) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      const __m128i ends = _mm_cmpeq_epi8(b, quotes);
      const __m128i stops = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(b, amps), _mm_cmpeq_epi8(b, opens)), _mm_cmpeq_epi8(b, crs));
      // Most blocks hold none of them.
      if ((static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(ends, stops))) >> skip) == 0)
        return npos;
      const auto end = static_cast<unsigned>(_mm_movemask_epi8(ends)) >> skip << skip;
      auto stop = static_cast<unsigned>(_mm_movemask_epi8(stops)) >> skip << skip;
      if (end != 0)
        stop &= (end & (0u - end)) - 1; // the bits below the quote
      for (; stop != 0; stop &= stop - 1)
        note(at + static_cast<size_t>(std::countr_zero(stop)));
      return end != 0 ? at + static_cast<size_t>(std::countr_zero(end)) : npos;
    };
    for (; n - i >= 16; i += 16)
      if (const size_t end = block(i, 0); end != npos)
        return end;
    // The last 16 bytes, of which those before `i` are seen already.
    return i < n ? block(n - 16, static_cast<unsigned>(i - (n - 16))) : npos;
  }
#endif
  for (; i < n; ++i) {
    if (text[i] == quote)
      return i;
    note(i);
  }
  return npos;
}

// Whether a value needs nothing but what DecodeTo does.
bool Decodable(const RawValue& value) {
  return (value.marks & kUndecodable) == 0;
}

// Writes a Decodable value at `out` as the parser gives it: line ends made
// '\n', the predefined entities expanded. Gives the end of what it wrote,
// at most the value's length on from `out`.
char* DecodeTo(const RawValue& value, char* out) {
  const char* p = value.text.data();
  const char* const end = p + value.text.size();
  if ((value.marks & (kEntity | kCr)) == 0) {
    if (p != end)
      std::memcpy(out, p, value.text.size());
    return out + value.text.size();
  }
  char ch = 0;
  if ((value.marks & kCr) == 0) {
    while (true) {
      p = CopyBefore(p, end, '&', out);
      if (p == end)
        return out;
      p += std::max<size_t>(EntityAt(std::string_view(p, end - p), ch), 1);
      *out++ = ch;
    }
  }
  while (p < end) {
    if (*p == '\r') {
      *out++ = '\n';
      p += p + 1 < end && p[1] == '\n' ? 2 : 1;
    } else if (*p == '&') {
      p += std::max<size_t>(EntityAt(std::string_view(p, end - p), ch), 1);
      *out++ = ch;
    } else {
      *out++ = *p++;
    }
  }
  return out;
}

// Whether `text` is `name` in any letter case; as written, the usual way,
// it is seen at once.
bool IsNoCase(std::string_view text, std::string_view name) {
  return text == name || EqualsNoCase(text, name);
}

// A Decodable value as the parser gives it, in `scratch` when it needs
// decoding.
std::string_view Decoded(const RawValue& value, std::string& scratch) {
  if ((value.marks & (kEntity | kCr)) == 0)
    return value.text;
  scratch.resize(value.text.size());
  scratch.resize(static_cast<size_t>(DecodeTo(value, scratch.data()) - scratch.data()));
  return scratch;
}

// One child of the root as read: its name and the attributes the reader
// uses (undecoded), the name of its first child element, whether that one
// has a first child element and its name, and the "Value" attributes of
// the children of that; and the offset just past its end.
struct PlainMessage {
  std::string_view name;
  RawValue protocol, source, destination, timestamp;
  std::string_view directionName, sipName;
  bool hasSip = false;
  std::vector<RawValue> pieces;
  size_t end = 0;
};

class PlainTpsScanner {
public:
  explicit PlainTpsScanner(std::string_view text) : text_(text) {}

  // Calls `onMessage(const PlainMessage&)` for each child of the root in
  // order; stops when it gives false. False when the text is not of the
  // plain shape or a call gave false. Nothing before the end of the child
  // last handed out is read again, so its text may go.
  template <typename OnMessage> bool Run(OnMessage&& onMessage) {
    if (text_.empty() || text_[0] != '<' || text_.find('\0') != npos)
      return false;
    pos_ = 0;
    if (text_.substr(0, 5) == "<?xml" && text_.size() > 5 && IsXmlSpace(text_[5])) {
      const size_t end = text_.find("?>", 5);
      if (end == npos)
        return false;
      pos_ = end + 2;
    }
    std::vector<std::string_view> open;
    bool rootDone = false;
    bool inFirstDirection = false, inSip = false;
    while (true) {
      SkipSpace();
      if (pos_ >= text_.size())
        return rootDone;
      if (text_[pos_] != '<' || rootDone)
        return false;
      ++pos_;
      if (pos_ < text_.size() && text_[pos_] == '/') {
        // A closing tag: the name of the open element, blanks, '>'.
        ++pos_;
        if (open.empty())
          return false;
        const size_t depth = open.size() - 1;
        if (!(depth < kSeenDepths && Seen(elements_[depth])) && Name() != open.back())
          return false;
        SkipSpace();
        if (pos_ >= text_.size() || text_[pos_] != '>')
          return false;
        ++pos_;
        if (!Close(open, inFirstDirection, inSip, onMessage))
          return false;
        rootDone = open.empty();
        continue;
      }
      const size_t depth = open.size();
      std::string_view name = depth < kSeenDepths ? NameAsSeen(elements_[depth]) : Name();
      if (name.empty())
        return false;
      if (depth == 0) {
        // The root closes after all else: its name is kept apart.
        rootName_.assign(name);
        name = rootName_;
      }
      if (depth == 1) {
        message_.name = name;
        message_.protocol = message_.source = message_.destination = message_.timestamp = {};
        message_.directionName = message_.sipName = {};
        message_.hasSip = false;
        message_.pieces.clear();
        inFirstDirection = inSip = false;
      } else if (depth == 2 && message_.directionName.empty()) {
        message_.directionName = name;
        inFirstDirection = true;
      } else if (depth == 3 && inFirstDirection && !message_.hasSip) {
        message_.hasSip = true;
        message_.sipName = name;
        inSip = true;
      } else if (depth == 4 && inSip) {
        message_.pieces.emplace_back();
      }
      bool selfClosing = false;
      if (!Attributes(depth, inSip, selfClosing))
        return false;
      open.push_back(name);
      if (selfClosing && !Close(open, inFirstDirection, inSip, onMessage))
        return false;
      rootDone = open.empty();
    }
  }

private:
  void SkipSpace() {
    size_t at = pos_;
    while (at < text_.size() && IsXmlSpace(text_[at]))
      ++at;
    pos_ = at;
  }

  // A name as met before, in bytes of its own (the text it was read from
  // may be gone); empty for one too long to keep.
  struct SeenName {
    char bytes[16] = {};
    size_t size = 0;
  };
  // Names are kept by depth, and by depth and place in the tag: the same
  // ones recur element after element.
  static constexpr size_t kSeenDepths = 6;
  static constexpr size_t kSeenAttributes = 4;

  // Whether the name in `seen` stands at `pos_`, whole (no name character
  // follows); if so, moves past it.
  bool Seen(const SeenName& seen) {
    const size_t n = seen.size;
    if (n == 0 || text_.size() - pos_ < sizeof seen.bytes)
      return false;
    const char* const at = text_.data() + pos_;
#if defined(SORVANE_BYTE_SCAN_SSE2)
    const __m128i equal =
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(seen.bytes)));
    const unsigned want = (1u << n) - 1;
    if ((static_cast<unsigned>(_mm_movemask_epi8(equal)) & want) != want)
      return false;
#else
    if (std::memcmp(at, seen.bytes, n) != 0)
      return false;
#endif
    if (IsNameChar(at[n]))
      return false;
    pos_ += n;
    return true;
  }

  // The name at `pos_`, as Name reads it, found at once where it is the one
  // in `seen`; a name read otherwise is kept there.
  std::string_view NameAsSeen(SeenName& seen) {
    const size_t start = pos_;
    if (Seen(seen))
      return text_.substr(start, seen.size);
    const std::string_view name = Name();
    seen.size = name.size() < sizeof seen.bytes ? name.size() : 0;
    std::copy_n(name.data(), seen.size, seen.bytes);
    return name;
  }

  std::string_view Name() {
    const size_t start = pos_;
    if (start >= text_.size() || !IsNameStart(text_[start]))
      return {};
    size_t at = start + 1;
    while (at < text_.size() && IsNameChar(text_[at]))
      ++at;
    pos_ = at;
    return text_.substr(start, at - start);
  }

  // The attributes of a start tag up to its '>' or "/>": each after a
  // blank, "name = 'value'" or with double quotes. The ones the reader uses
  // are kept, the first of each name.
  bool Attributes(size_t depth, bool inSip, bool& selfClosing) {
    bool valueSeen = false;
    size_t index = 0; // of the attribute
    while (true) {
      if (pos_ >= text_.size())
        return false;
      const char c = text_[pos_];
      if (c == '>') {
        ++pos_;
        return true;
      }
      if (c == '/') {
        if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '>')
          return false;
        pos_ += 2;
        selfClosing = true;
        return true;
      }
      if (!IsXmlSpace(c))
        return false;
      SkipSpace();
      if (pos_ < text_.size() && (text_[pos_] == '>' || text_[pos_] == '/'))
        continue;
      const std::string_view name = depth < kSeenDepths && index < kSeenAttributes
                                        ? NameAsSeen(attributes_[depth][index])
                                        : Name();
      ++index;
      if (name.empty())
        return false;
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '=')
        return false;
      ++pos_;
      SkipSpace();
      if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\''))
        return false;
      RawValue value;
      const size_t end = ValueEnd(text_, pos_ + 1, text_[pos_], value.marks);
      if (end == npos)
        return false;
      value.text = text_.substr(pos_ + 1, end - pos_ - 1);
      pos_ = end + 1;
      if (depth == 1) {
        Keep(name, "protocol", value, message_.protocol);
        Keep(name, "source", value, message_.source);
        Keep(name, "destination", value, message_.destination);
        Keep(name, "timestamp", value, message_.timestamp);
      } else if (depth == 4 && inSip && !valueSeen && name == "Value") {
        message_.pieces.back() = value;
        valueSeen = true;
      }
    }
  }

  // The first attribute of a name counts; a missing one reads as empty.
  static void Keep(std::string_view name, std::string_view wanted, const RawValue& value,
                   RawValue& slot) {
    if (name == wanted && slot.text.data() == nullptr)
      slot = value;
  }

  template <typename OnMessage>
  bool Close(std::vector<std::string_view>& open, bool& inFirstDirection, bool& inSip,
             OnMessage& onMessage) {
    open.pop_back();
    const size_t depth = open.size();
    if (depth == 3)
      inSip = false;
    else if (depth == 2)
      inFirstDirection = false;
    else if (depth == 1) {
      message_.end = pos_;
      return onMessage(static_cast<const PlainMessage&>(message_));
    }
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
  SeenName elements_[kSeenDepths];
  SeenName attributes_[kSeenDepths][kSeenAttributes];
  PlainMessage message_;
  std::string rootName_;
};

} // namespace

namespace {

// Makes and keeps the message of one SIP "message" element.
class TpsMessageMaker {
public:
  TpsMessageMaker(const ParseContext& ctx, const SourceFileRef& file)
      : ctx_(ctx), file_(file), name_(file ? file->name : std::string()) {}

  const std::string& FileName() const { return name_; }

  void Make(std::string_view directionName, std::string_view sourceValue,
            std::string_view destinationValue, std::string_view stamp, std::string_view body) {
    const std::string_view direction = directionName.substr(0, 2);
    const HostPort source = SplitHostPort(sourceValue);
    const HostPort destination = SplitHostPort(destinationValue);
    const std::optional<int64_t> msec = ReadTimestamp(stamp);
    if (!msec)
      LogIntake(ctx_.debugLog, " " + name_ + ": TPS message time stamp \"" + std::string(stamp) +
                                   "\" is not a number; the message keeps time 0");
    auto message =
        ctx_.state.New<SIPMessage>(ctx_.debugLog, SipSplitText{.text = body,
                                                               .sourceIp = source.address,
                                                               .destinationIp = destination.address,
                                                               .epochMsec = msec.value_or(0),
                                                               .rxTx = direction});
    if (!message->GetNodeId().empty())
      nodeId_ = message->GetNodeId();
    else
      message->SetNodeId(nodeId_);
    KeepSipCall(ctx_, message, file_, 0);
  }

private:
  const ParseContext& ctx_;
  const SourceFileRef& file_;
  const std::string name_;
  std::string nodeId_;
};

// Reads a document of the plain shape straight from its text, calling
// `make(directionName, source, destination, timestamp, body)` for each SIP
// message and `passed(offset)` after each child of the root, whose text
// before `offset` is not read again; false (and nothing made) for any other
// document.
template <typename Make, typename Passed>
bool ReadPlainTps(std::string_view text, Make&& make, Passed&& passed) {
  PlainTpsScanner scanner(text);
  std::string protocol, source, destination, stamp, body;
  // Whether the element is a SIP message, its protocol decoded.
  auto wanted = [&](const PlainMessage& m) {
    return IsNoCase(m.name, "message") && m.hasSip && IsNoCase(m.sipName, "SIP") &&
           IsNoCase(Decoded(m.protocol, protocol), "SIP");
  };
  // One pass checks the whole text and notes where the SIP messages stand;
  // they are made once the pass is through, so a document handed to the
  // parser has no message made yet. The places are noted as 4-byte offsets:
  // a text too long for them goes to the parser.
  if (text.size() > UINT32_MAX)
    return false;
  struct Span {
    uint32_t at = 0, size = 0;
    uint8_t marks = 0;
  };
  const auto span = [&](std::string_view v, uint8_t marks = 0) {
    return Span{static_cast<uint32_t>(v.data() ? v.data() - text.data() : 0),
                static_cast<uint32_t>(v.size()), marks};
  };
  const auto spanOf = [&](const RawValue& v) { return span(v.text, v.marks); };
  const auto view = [&](Span s) { return text.substr(s.at, s.size); };
  const auto value = [&](Span s) { return RawValue{view(s), s.marks}; };
  struct Noted {
    Span directionName, source, destination, timestamp;
    uint32_t pieceCount = 0;
    uint32_t end = 0;
  };
  // In blocks, given back as the messages are made.
  std::deque<Noted> noted;
  std::deque<Span> pieces;
  const bool plain = scanner.Run([&](const PlainMessage& m) {
    if (!Decodable(m.protocol))
      return false;
    if (!wanted(m))
      return true;
    for (const RawValue* raw : {&m.source, &m.destination, &m.timestamp})
      if (!Decodable(*raw))
        return false;
    for (const RawValue& raw : m.pieces)
      if (!Decodable(raw))
        return false;
    noted.push_back({.directionName = span(m.directionName),
                     .source = spanOf(m.source),
                     .destination = spanOf(m.destination),
                     .timestamp = spanOf(m.timestamp),
                     .pieceCount = static_cast<uint32_t>(m.pieces.size()),
                     .end = static_cast<uint32_t>(m.end)});
    for (const RawValue& raw : m.pieces)
      pieces.push_back(spanOf(raw));
    return true;
  });
  if (!plain)
    return false;
  for (; !noted.empty(); noted.pop_front()) {
    const Noted& n = noted.front();
    // The pieces are decoded straight into the body's room, which no
    // decoding makes longer than the pieces as written.
    size_t room = 0;
    for (uint32_t i = 0; i < n.pieceCount; ++i)
      room += pieces[i].size;
    body.resize(room);
    char* out = body.data();
    for (uint32_t i = 0; i < n.pieceCount; ++i, pieces.pop_front())
      out = DecodeTo(value(pieces.front()), out);
    body.resize(static_cast<size_t>(out - body.data()));
    make(view(n.directionName), Decoded(value(n.source), source),
         Decoded(value(n.destination), destination), Decoded(value(n.timestamp), stamp), body);
    passed(n.end);
  }
  return true;
}

} // namespace

void ParseTpsProtocolLog(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                         const MessagesToRead&) {
  const std::shared_ptr<const LineStore>& store = lines.Lines();
  if (!store)
    return;
  const std::string_view text = store->Text();
  TpsMessageMaker maker(ctx, file);
  // The text read gives its pages back in steps, as a text reader's lines
  // do; a step's line is looked up only once the step is passed. The
  // parser's copy keeps the line starts until a fault's line is known.
  auto passed = [&](size_t offset, bool withStarts = true) {
    if (offset < store->ReleasedBytes() + PageBuffer::ReleaseStep())
      return;
    lines.PassedBefore(static_cast<int64_t>(store->LineAt(offset)), withStarts);
  };
  if (ReadPlainTps(
          text, [&](auto... parts) { maker.Make(parts...); }, passed)) {
    lines.PassedBefore(lines.LineCount());
    return;
  }
  // The parser works in a buffer of its own, in place; attribute values keep
  // their line breaks (the SIP text is in them). The file's text goes as it
  // is copied: the two are never held whole at once.
  const PageBuffer buffer(text.size() + 1);
  const size_t step = std::max<size_t>(PageBuffer::ReleaseStep(), size_t{1} << 16);
  for (size_t at = 0; at < text.size();) {
    const size_t count = std::min(step, text.size() - at);
    std::copy_n(text.data() + at, count, buffer.data() + at);
    at += count;
    passed(at, false);
  }
  buffer.data()[text.size()] = '\0';
  lines.PassedBefore(lines.LineCount(), false);
  const MessageCloses closes(std::string_view(buffer.data(), text.size()));
  pugi::xml_document doc;
  const unsigned flags = pugi::parse_default & ~pugi::parse_wconv_attribute;
  const pugi::xml_parse_result result =
      doc.load_buffer_inplace(buffer.data(), text.size(), flags, pugi::encoding_utf8);
  const std::string& name = maker.FileName();
  // A document cut short or damaged is reported, and the messages read whole
  // before the fault are kept.
  size_t readUpTo = text.size();
  if (!result) {
    const size_t at = static_cast<size_t>(std::max<ptrdiff_t>(result.offset, 0));
    ctx.ReportFailure("XML error in " + name + " at line " +
                      std::to_string(store->LineAt(std::min(at, text.size())) + 1) + ": " +
                      result.description());
    // Data that simply stops is reported at its last byte, which was read.
    readUpTo = at + 1 >= text.size() ? text.size() : at;
  }
  lines.PassedBefore(lines.LineCount());
  // Makes the message of one child of the root; false where reading stops.
  auto make = [&](pugi::xml_node element) {
    if (element.type() != pugi::node_element || !EqualsNoCase(element.name(), "message") ||
        !EqualsNoCase(element.attribute("protocol").value(), "SIP"))
      return true;
    if (!result && !closes.ClosedBefore(element.offset_debug(), readUpTo))
      return false;
    const pugi::xml_node directionNode = FirstElement(element);
    const pugi::xml_node sip = FirstElement(directionNode);
    if (!sip || !EqualsNoCase(sip.name(), "SIP"))
      return true;
    std::string body;
    for (pugi::xml_node piece = sip.first_child(); piece; piece = piece.next_sibling())
      body.append(piece.attribute("Value").value());
    maker.Make(directionNode.name(), element.attribute("source").value(),
               element.attribute("destination").value(), element.attribute("timestamp").value(),
               body);
    return true;
  };
  // Each child read leaves the tree, and the text before the next one goes
  // back in steps: the tree and the text shrink as the messages grow.
  pugi::xml_node root = doc.document_element();
  size_t releasedTo = 0;
  for (pugi::xml_node element = root.first_child(); element;) {
    if (!make(element))
      break;
    const pugi::xml_node next = element.next_sibling();
    root.remove_child(element);
    element = next;
    const ptrdiff_t nextAt = next ? next.offset_debug() : -1;
    if (nextAt > 0 && static_cast<size_t>(nextAt) >= releasedTo + PageBuffer::ReleaseStep()) {
      buffer.Release(releasedTo, static_cast<size_t>(nextAt));
      releasedTo = static_cast<size_t>(nextAt);
    }
  }
}

} // namespace sorvane

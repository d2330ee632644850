#include "parsers/webex/webex_cp_sip_flavour.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "core/json_read.h"
#include "core/text.h"

namespace sorvane {

namespace {

// The length of the well-formed UTF-8 sequence at `p`, 0 when ill formed.
size_t SequenceLength(std::string_view s, size_t p) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = byte(p);
  const auto cont = [&](size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
  if (c < 0x80)
    return 1;
  if (c >= 0xC2 && c <= 0xDF)
    return cont(p + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(p + 1) || !cont(p + 2))
      return 0;
    const unsigned char c1 = byte(p + 1);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F))
      return 0; // overlong, or a surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(p + 1) || !cont(p + 2) || !cont(p + 3))
      return 0;
    const unsigned char c1 = byte(p + 1);
    if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
      return 0;
    return 4;
  }
  return 0;
}

// One JSON event read in a single pass: the text is checked whole (as strict
// JSON, no array or object deeper than kMaxJsonNesting), and only what an
// event uses is kept: the top level's strings and whole numbers, and the
// members of its "dataParam" object. A key written twice keeps its first
// place and its later value. Texts are views into the event, or into
// `unescaped` for texts with escapes.
class EventScan {
public:
  enum class Kind { kMissing, kText, kWhole, kOther };

  struct Value {
    Kind kind = Kind::kMissing;
    std::string_view text;
    int64_t whole = 0;
  };

  struct Member {
    std::string_view key;
    Value value;
  };

  explicit EventScan(std::string_view json) : s_(json) {}

  // False when the text is not one JSON value nesting at most
  // kMaxJsonNesting deep, or that value is not an object.
  bool Read() {
    // A byte order mark may open the text.
    if (!s_.empty() && static_cast<unsigned char>(s_[0]) == 0xEF) {
      if (s_.size() < 3 || static_cast<unsigned char>(s_[1]) != 0xBB ||
          static_cast<unsigned char>(s_[2]) != 0xBF)
        return false;
      p_ = 3;
    }
    SkipBlanks();
    if (!At('{'))
      return false;
    if (!ReadTop())
      return false;
    SkipBlanks();
    return p_ == s_.size();
  }

  const Value& Top(std::string_view key) const {
    for (const auto& [name, value] : top_) {
      if (name == key)
        return value;
    }
    static const Value missing;
    return missing;
  }
  bool DataIsObject() const { return dataIsObject_; }
  const std::vector<Member>& Data() const { return data_; }

  // A member of "dataParam"; kMissing when it has none of that key.
  const Value& Data(std::string_view key) const {
    static const Value missing;
    if (!index_.empty()) {
      const auto it = index_.find(key);
      return it == index_.end() ? missing : data_[it->second].value;
    }
    for (const Member& m : data_) {
      if (m.key == key)
        return m.value;
    }
    return missing;
  }

private:
  // Past this many members "dataParam" finds its keys through a map.
  static constexpr size_t kIndexFrom = 64;

  bool At(char c) const { return p_ < s_.size() && s_[p_] == c; }

  void SkipBlanks() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\n' || s_[p_] == '\r' || s_[p_] == '\t'))
      ++p_;
  }

  // The top-level object, from its opening brace.
  bool ReadTop() {
    if (OpenObject())
      return true;
    for (;;) {
      std::string_view key;
      if (!ReadKey(key))
        return false;
      if (key == "dataParam" && At('{')) {
        if (!ReadData())
          return false;
      } else {
        Value v;
        if (!ReadValue(v, 1))
          return false;
        if (key == "dataParam") {
          dataIsObject_ = false;
        } else {
          for (auto& [name, value] : top_) {
            if (name == key)
              value = v;
          }
        }
      }
      if (const Next n = AfterMember(); n != Next::kMember)
        return n == Next::kClosed;
    }
  }

  // The "dataParam" object, from its opening brace, at depth 2.
  bool ReadData() {
    dataIsObject_ = true;
    data_.clear();
    index_.clear();
    keyBits_ = 0;
    if (OpenObject())
      return true;
    for (;;) {
      std::string_view key;
      Value v;
      if (!ReadKey(key) || !ReadValue(v, 2))
        return false;
      Put(key, v);
      if (const Next n = AfterMember(); n != Next::kMember)
        return n == Next::kClosed;
    }
  }

  // A bit of 64 for each key, so that most new keys are known new at once.
  static uint64_t KeyBit(std::string_view key) {
    const size_t n = key.size();
    const size_t h = n == 0 ? 0
                            : n * 7 + static_cast<unsigned char>(key[0]) * 5 +
                                  static_cast<unsigned char>(key[n - 1]);
    return uint64_t{1} << (h & 63);
  }

  void Put(std::string_view key, const Value& v) {
    const uint64_t bit = KeyBit(key);
    if (index_.empty() && (keyBits_ & bit) == 0) {
      keyBits_ |= bit;
      Append(key, v);
      return;
    }
    keyBits_ |= bit;
    if (!index_.empty()) {
      const auto [it, added] = index_.try_emplace(key, data_.size());
      if (added)
        data_.push_back({key, v});
      else
        data_[it->second].value = v;
      return;
    }
    for (Member& m : data_) {
      if (m.key == key) {
        m.value = v;
        return;
      }
    }
    Append(key, v);
  }

  // A new key; the map takes over once there are kIndexFrom of them.
  void Append(std::string_view key, const Value& v) {
    data_.push_back({key, v});
    if (data_.size() == kIndexFrom) {
      for (size_t i = 0; i < data_.size(); ++i)
        index_.emplace(data_[i].key, i);
    }
  }

  // Steps past an object's opening brace and the blanks after it; true
  // when the object closes at once (its brace is passed too).
  bool OpenObject() {
    ++p_;
    SkipBlanks();
    if (!At('}'))
      return false;
    ++p_;
    return true;
  }

  enum class Next { kMember, kClosed, kFailed };

  // What follows an object member: a comma (and the next member), the
  // closing brace, or anything else.
  Next AfterMember() {
    SkipBlanks();
    if (At(',')) {
      ++p_;
      SkipBlanks();
      return Next::kMember;
    }
    if (!At('}'))
      return Next::kFailed;
    ++p_;
    return Next::kClosed;
  }

  // A key, its colon and the blanks after it.
  bool ReadKey(std::string_view& key) {
    if (!ReadString(key))
      return false;
    SkipBlanks();
    if (!At(':'))
      return false;
    ++p_;
    SkipBlanks();
    return true;
  }

  // A member's value inside an object at `depth`.
  bool ReadValue(Value& v, size_t depth) {
    if (p_ >= s_.size())
      return false;
    const char c = s_[p_];
    if (c == '"') {
      v.kind = Kind::kText;
      return ReadString(v.text);
    }
    if (c == '-' || IsDigit(c))
      return ReadNumber(v);
    v.kind = Kind::kOther;
    if (c == '{' || c == '[')
      return SkipNested(depth);
    return ReadWord();
  }

  bool ReadWord() {
    for (std::string_view w : {"true", "false", "null"}) {
      if (s_.substr(p_, w.size()) == w) {
        p_ += w.size();
        return true;
      }
    }
    return false;
  }

  // A number; a whole one that fits 64 bits (unsigned, or signed when
  // negative) is kWhole, taken as signed; every other one kOther.
  bool ReadNumber(Value& v) {
    const size_t start = p_;
    const bool negative = At('-');
    if (negative)
      ++p_;
    if (p_ >= s_.size() || !IsDigit(s_[p_]))
      return false;
    if (s_[p_] == '0') {
      ++p_;
    } else {
      while (p_ < s_.size() && IsDigit(s_[p_]))
        ++p_;
    }
    const size_t digitsEnd = p_;
    bool whole = true;
    if (At('.')) {
      ++p_;
      if (p_ >= s_.size() || !IsDigit(s_[p_]))
        return false;
      while (p_ < s_.size() && IsDigit(s_[p_]))
        ++p_;
      whole = false;
    }
    if (At('e') || At('E')) {
      ++p_;
      if (At('+') || At('-'))
        ++p_;
      if (p_ >= s_.size() || !IsDigit(s_[p_]))
        return false;
      while (p_ < s_.size() && IsDigit(s_[p_]))
        ++p_;
      whole = false;
    }
    v.kind = Kind::kOther;
    const std::string_view number = s_.substr(start, p_ - start);
    if (!whole)
      return !Overflows(number);
    uint64_t n = 0;
    for (size_t i = start + (negative ? 1 : 0); i < digitsEnd; ++i) {
      const uint64_t d = static_cast<uint64_t>(s_[i] - '0');
      if (n > (std::numeric_limits<uint64_t>::max() - d) / 10)
        return !Overflows(number); // past 64 bits: not a whole number
      n = n * 10 + d;
    }
    if (negative) {
      constexpr uint64_t kMostNegative = uint64_t{1} << 63;
      if (n > kMostNegative)
        return !Overflows(number);
      v.whole = n == kMostNegative ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(n);
    } else {
      v.whole = static_cast<int64_t>(n);
    }
    v.kind = Kind::kWhole;
    return true;
  }

  // Whether a number read as a double is past its range (a number too
  // large to hold makes the event malformed; one too small is zero).
  static bool Overflows(std::string_view number) {
    double d = 0;
    if (std::from_chars(number.data(), number.data() + number.size(), d).ec !=
        std::errc::result_out_of_range)
      return false;
    // Out of range one way or the other: the sign of the decimal exponent
    // tells which.
    size_t i = number[0] == '-' ? 1 : 0;
    int64_t magnitude = 0;
    if (number[i] != '0') {
      while (i < number.size() && IsDigit(number[i])) {
        ++magnitude;
        ++i;
      }
      --magnitude;
    } else {
      ++i;
      if (i < number.size() && number[i] == '.') {
        ++i;
        while (i < number.size() && number[i] == '0') {
          --magnitude;
          ++i;
        }
        --magnitude;
      }
    }
    while (i < number.size() && number[i] != 'e' && number[i] != 'E')
      ++i;
    int64_t exponent = 0;
    if (i < number.size()) {
      ++i;
      const bool down = number[i] == '-';
      if (number[i] == '-' || number[i] == '+')
        ++i;
      for (; i < number.size(); ++i)
        exponent = std::min<int64_t>(exponent * 10 + (number[i] - '0'), int64_t{1} << 40);
      if (down)
        exponent = -exponent;
    }
    return std::min<int64_t>(magnitude, int64_t{1} << 40) + exponent > 0;
  }

  // Four hex digits after "\u" at p_ (on the 'u'); -1 when they are not.
  int ReadHex4() {
    if (p_ + 5 > s_.size())
      return -1;
    int code = 0;
    for (size_t i = 1; i <= 4; ++i) {
      const int d = HexDigitValue(s_[p_ + i]);
      if (d < 0)
        return -1;
      code = code * 16 + d;
    }
    p_ += 5;
    return code;
  }

  // Moves p_ past plain bytes: none a quote, backslash, control or high
  // byte; eight at a time while it can.
  void SkipPlain() {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    const auto hasZero = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    for (uint64_t w = 0; p_ + 8 <= s_.size(); p_ += 8) {
      std::memcpy(&w, s_.data() + p_, 8);
      if ((w & kHighs) | ((w - 0x20 * kOnes) & ~w & kHighs) | hasZero(w ^ ('"' * kOnes)) |
          hasZero(w ^ ('\\' * kOnes)))
        break;
    }
    while (p_ < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[p_]);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
        return;
      ++p_;
    }
  }

  // A string from its opening quote. Without escapes it is a view into the
  // event; with them it is written into unescaped_, which never holds more
  // than the event's bytes, so earlier views into it stay valid.
  bool ReadString(std::string_view& out) {
    if (!At('"'))
      return false;
    const size_t start = ++p_;
    bool escaped = false;
    size_t from = 0;    // where the text starts in unescaped_
    size_t run = start; // the bytes from here to p_ are not yet copied
    for (;;) {
      SkipPlain();
      if (p_ >= s_.size())
        return false;
      const unsigned char c = static_cast<unsigned char>(s_[p_]);
      if (c == '"') {
        if (escaped) {
          unescaped_.append(s_.substr(run, p_ - run));
          out = std::string_view(unescaped_).substr(from);
        } else {
          out = s_.substr(start, p_ - start);
        }
        ++p_;
        return true;
      }
      if (c < 0x20)
        return false;
      if (c >= 0x80) {
        const size_t n = SequenceLength(s_, p_);
        if (n == 0)
          return false;
        p_ += n;
        continue;
      }
      // A backslash.
      if (!escaped) {
        if (unescaped_.capacity() < s_.size())
          unescaped_.reserve(s_.size());
        from = unescaped_.size();
        escaped = true;
      }
      unescaped_.append(s_.substr(run, p_ - run));
      if (++p_ >= s_.size())
        return false;
      switch (s_[p_]) {
      case '"':
      case '\\':
      case '/':
        unescaped_.push_back(s_[p_++]);
        break;
      case 'b':
        unescaped_.push_back('\b');
        ++p_;
        break;
      case 'f':
        unescaped_.push_back('\f');
        ++p_;
        break;
      case 'n':
        unescaped_.push_back('\n');
        ++p_;
        break;
      case 'r':
        unescaped_.push_back('\r');
        ++p_;
        break;
      case 't':
        unescaped_.push_back('\t');
        ++p_;
        break;
      case 'u': {
        const int high = ReadHex4();
        if (high < 0 || (high >= 0xDC00 && high <= 0xDFFF))
          return false;
        uint32_t code = static_cast<uint32_t>(high);
        if (high >= 0xD800 && high <= 0xDBFF) {
          // A high surrogate only with its low one.
          if (p_ + 1 >= s_.size() || s_[p_] != '\\' || s_[p_ + 1] != 'u')
            return false;
          ++p_;
          const int low = ReadHex4();
          if (low < 0xDC00 || low > 0xDFFF)
            return false;
          code = 0x10000 + ((code - 0xD800) << 10) + static_cast<uint32_t>(low - 0xDC00);
        }
        AppendUtf8(unescaped_, code);
        break;
      }
      default:
        return false;
      }
      run = p_;
    }
  }

  // An array or object opened at p_ inside a container at `depth`: checked
  // and passed over without recursion.
  bool SkipNested(size_t depth) {
    std::array<bool, kMaxJsonNesting + 1> isObject{};
    size_t open = 0; // containers open inside this value
    for (;;) {
      // A value.
      if (p_ >= s_.size())
        return false;
      const char c = s_[p_];
      bool ended = true; // whether the value is whole
      if (c == '{' || c == '[') {
        if (depth + open + 1 > kMaxJsonNesting)
          return false;
        isObject[open++] = c == '{';
        ++p_;
        SkipBlanks();
        if (At(c == '{' ? '}' : ']')) {
          ++p_;
          --open;
        } else {
          ended = false;
          if (c == '{' && !SkipKey())
            return false;
        }
      } else if (c == '"') {
        std::string_view text;
        const size_t mark = unescaped_.size();
        if (!ReadString(text))
          return false;
        unescaped_.resize(mark);
      } else if (c == '-' || IsDigit(c)) {
        Value v;
        if (!ReadNumber(v))
          return false;
      } else if (!ReadWord()) {
        return false;
      }
      if (!ended)
        continue;
      // What follows whole values: commas and closing brackets.
      for (;;) {
        if (open == 0)
          return true;
        SkipBlanks();
        if (At(',')) {
          ++p_;
          SkipBlanks();
          if (isObject[open - 1] && !SkipKey())
            return false;
          break;
        }
        if (!At(isObject[open - 1] ? '}' : ']'))
          return false;
        ++p_;
        --open;
      }
    }
  }

  bool SkipKey() {
    std::string_view key;
    const size_t mark = unescaped_.size();
    const bool ok = ReadKey(key);
    unescaped_.resize(mark);
    return ok;
  }

  std::string_view s_;
  size_t p_ = 0;
  std::string unescaped_;
  std::array<std::pair<std::string_view, Value>, 4> top_ = {
      {{"ts", {}}, {"type", {}}, {"id", {}}, {"level", {}}}};
  bool dataIsObject_ = false;
  std::vector<Member> data_;
  uint64_t keyBits_ = 0; // KeyBit of every key of data_
  std::unordered_map<std::string_view, size_t> index_;
};

// Keys never written into the message, in the order they are dropped.
constexpr std::array<std::string_view, 9> kDropped = {
    "localAlias", "localSessionID",        "remoteAlias", "remoteSessionID",
    "cseqMethod", "isInternallyGenerated", "code",        "method",
    "stackTrace"};

struct NamedHeader {
  std::string_view key;
  std::string_view name;
};
constexpr NamedHeader kNamedHeaders[] = {{"Via", "Via: "},
                                         {"From", "From: "},
                                         {"To", "To: "},
                                         {"Call-ID", "Call-ID: "},
                                         {"CSEQ", "CSeq: "}};

using Kind = EventScan::Kind;

bool Skipped(std::string_view key, std::string_view startKey1, std::string_view startKey2) {
  if (key == startKey1 || key == startKey2 || key == "sdp")
    return true;
  for (std::string_view k : {"direction", "sipMsgType", "localIPAddress", "localPort",
                             "remoteIPAddress", "remotePort"}) {
    if (key == k)
      return true;
  }
  for (std::string_view k : kDropped) {
    if (key == k)
      return true;
  }
  for (const NamedHeader& h : kNamedHeaders) {
    if (key == h.key)
      return true;
  }
  return false;
}

void AppendLine(std::string& text, std::string_view a, std::string_view b = {}) {
  text.append(a).append(b).push_back('\n');
}

} // namespace

CloudProxyEvent ReadCloudProxyEvent(std::string_view json, CloudProxySip& out) {
  EventScan event(json);
  if (!event.Read())
    return CloudProxyEvent::kMalformed;
  const EventScan::Value &ts = event.Top("ts"), &type = event.Top("type"), &id = event.Top("id"),
                         &level = event.Top("level");
  if (ts.kind != Kind::kWhole || type.kind != Kind::kText || id.kind != Kind::kText ||
      level.kind != Kind::kText)
    return CloudProxyEvent::kMalformed;
  out.epochMsec = ts.whole;
  if (!EqualsNoCase(type.text, "ProtocolEvents") || !EqualsNoCase(id.text, "CloudproxyEvent") ||
      !EqualsNoCase(level.text, "info"))
    return CloudProxyEvent::kPassedOver;
  if (!event.DataIsObject())
    return CloudProxyEvent::kMalformed;

  const EventScan::Value &direction = event.Data("direction"), &msgType = event.Data("sipMsgType"),
                         &localIp = event.Data("localIPAddress"),
                         &localPort = event.Data("localPort"),
                         &remoteIp = event.Data("remoteIPAddress"),
                         &remotePort = event.Data("remotePort");
  if (direction.kind != Kind::kText || msgType.kind != Kind::kText || localIp.kind != Kind::kText ||
      localPort.kind != Kind::kWhole || remoteIp.kind != Kind::kText ||
      remotePort.kind != Kind::kWhole)
    return CloudProxyEvent::kMalformed;

  std::string& text = out.text;
  text.clear();
  std::string_view startKey1, startKey2;
  if (EqualsNoCase(msgType.text, "Request")) {
    const EventScan::Value &method = event.Data("method"), &uri = event.Data("requestURI");
    if (method.kind != Kind::kText || uri.kind != Kind::kText)
      return CloudProxyEvent::kMalformed;
    text.append(method.text).append(" ").append(uri.text).append(" SIP/2.0\n");
    startKey1 = "method";
    startKey2 = "requestURI";
  } else if (EqualsNoCase(msgType.text, "Response")) {
    const EventScan::Value& reason = event.Data("reason");
    if (reason.kind != Kind::kText)
      return CloudProxyEvent::kMalformed;
    AppendLine(text, "SIP/2.0 ", reason.text);
    startKey1 = "reason";
  } else {
    // Neither a request nor a response: no start line, so no message.
    return CloudProxyEvent::kPassedOver;
  }

  for (const NamedHeader& h : kNamedHeaders) {
    const EventScan::Value& v = event.Data(h.key);
    if (v.kind == Kind::kMissing)
      continue;
    if (v.kind != Kind::kText)
      return CloudProxyEvent::kMalformed;
    AppendLine(text, h.name, v.text);
  }
  for (const auto& [key, value] : event.Data()) {
    if (Skipped(key, startKey1, startKey2))
      continue;
    if (value.kind == Kind::kWhole)
      AppendLine(text, key, ": " + std::to_string(value.whole));
    else if (value.kind == Kind::kText)
      text.append(key).append(": ").append(value.text).push_back('\n');
    // Any other kind of value is left out.
  }
  if (const EventScan::Value& sdp = event.Data("sdp"); sdp.kind != Kind::kMissing) {
    if (sdp.kind != Kind::kText)
      return CloudProxyEvent::kMalformed;
    text.push_back('\n');
    const std::string_view body = sdp.text;
    constexpr std::string_view kSep = "\\n ";
    size_t from = 0;
    for (size_t at = body.find(kSep); at != std::string_view::npos; at = body.find(kSep, from)) {
      AppendLine(text, body.substr(from, at - from));
      from = at + kSep.size();
    }
    AppendLine(text, body.substr(from));
  }

  out.received = EqualsNoCase(direction.text, "IN");
  out.localIp = localIp.text;
  out.localPort = std::to_string(localPort.whole);
  out.remoteIp = remoteIp.text;
  out.remotePort = std::to_string(remotePort.whole);
  return CloudProxyEvent::kSip;
}

std::string_view WellFormedUtf8(std::string_view text, std::string& buffer) {
  size_t p = 0;
  // Plain ASCII eight bytes at a time.
  for (uint64_t word = 0; p + 8 <= text.size(); p += 8) {
    std::memcpy(&word, text.data() + p, 8);
    if (word & 0x8080808080808080ull)
      break;
  }
  while (p < text.size()) {
    const size_t n = SequenceLength(text, p);
    if (n == 0)
      break;
    p += n;
  }
  if (p == text.size())
    return text;
  buffer.assign(text.substr(0, p));
  while (p < text.size()) {
    const size_t n = SequenceLength(text, p);
    if (n == 0) {
      buffer.append("\xEF\xBF\xBD");
      ++p;
    } else {
      buffer.append(text.substr(p, n));
      p += n;
    }
  }
  return buffer;
}

} // namespace sorvane

/*
 * Fills a table of names and values from a JSON object and uses it to put values back where log
 * lines hold tokens. The file's text goes through a bounded scanner that decodes the names and
 * string values of the outer object and merely checks other values; members reach the table only
 * once the whole text has proved valid. Unmasking tries a single pass first and compares counts of
 * token openings to see whether the slower token-by-token replacement could give another line, in
 * which case that one decides.
 */
#include "parsers/calling_environment.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "core/file_io.h"
#include "core/text.h"
#include "input/line_store.h"

namespace sorvane {

namespace {

// Every occurrence of `from` (letter case ignored) replaced by `to`.
std::string ReplaceAllNoCase(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  for (size_t next; (next = FindNoCase(s, from, pos)) != std::string_view::npos;) {
    out.append(s.substr(pos, next - pos));
    out.append(to);
    // The search goes on behind the match in the source, so inserted text is not searched and a
    // value holding its own token cannot loop. `from` must not be empty, or `pos` would not
    // advance past a match.
    pos = next + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

// A JSON text read from the front; every step bounded by the text.
class JsonScanner {
public:
  // Keeps a view, so the text must outlive the scanner.
  explicit JsonScanner(std::string_view text) : s_(text) {}

  // Holds the first failure; later ones do not overwrite it.
  std::string error;

  void SkipSpace() {
    while (at_ < s_.size() &&
           (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
      ++at_;
  }
  bool AtEnd() const { return at_ >= s_.size(); }
  bool Take(char c) {
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  char Peek() const { return at_ < s_.size() ? s_[at_] : '\0'; }
  size_t Pos() const { return at_; }
  std::string_view Slice(size_t from) const { return s_.substr(from, at_ - from); }

  // Returns false so that a caller can report and leave in one statement. Offsets count from 0
  // inside and from 1 in the message: a failure at the very start reads "at byte 1".
  bool Fail(std::string_view what) {
    if (error.empty())
      error = std::string(what) + " at byte " + std::to_string(at_ + 1);
    return false;
  }

  // Appends the decoded text to `out`, or just checks the string when `out` is null. After a
  // failure `out` may hold the part decoded so far.
  bool String(std::string* out) {
    if (!Take('"'))
      return Fail("a string was expected");
    while (at_ < s_.size()) {
      const char c = s_[at_++];
      if (c == '"')
        return true;
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
      // text would be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20)
        return Fail("a control character in a string");
      if (c != '\\') {
        if (out)
          out->push_back(c);
        continue;
      }
      if (at_ >= s_.size())
        break;
      const char e = s_[at_++];
      char plain = 0;
      switch (e) {
      case '"':
        plain = '"';
        break;
      case '\\':
        plain = '\\';
        break;
      case '/':
        plain = '/';
        break;
      case 'b':
        plain = '\b';
        break;
      case 'f':
        plain = '\f';
        break;
      case 'n':
        plain = '\n';
        break;
      case 'r':
        plain = '\r';
        break;
      case 't':
        plain = '\t';
        break;
      case 'u': {
        uint32_t cp = 0;
        if (!Hex4(cp))
          return Fail("a bad \\u escape");
        if (cp >= 0xD800 && cp < 0xDC00 && at_ + 1 < s_.size() && s_[at_] == '\\' &&
            s_[at_ + 1] == 'u') {
          const size_t back = at_;
          at_ += 2;
          uint32_t low = 0;
          if (Hex4(low) && low >= 0xDC00 && low < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          else
            at_ = back;
        }
        if (out)
          AppendUtf8(*out, cp);
        // Skips the push below, which would add the zero still in `plain`.
        continue;
      }
      default:
        return Fail("a bad escape");
      }
      if (out)
        out->push_back(plain);
    }
    return Fail("an unclosed string");
  }

  // Any value, checked and passed over.
  bool SkipValue(int depth) {
    // Bounds the recursion, so deeply nested input gives an error instead of exhausting the stack.
    if (depth > kMaxDepth)
      return Fail("values nested too deep");
    SkipSpace();
    const char c = Peek();
    if (c == '"')
      return String(nullptr);
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++at_;
      SkipSpace();
      // An empty container can end only here; after a comma the loop demands another value, so
      // "[1,]" fails.
      if (Take(close))
        return true;
      for (;;) {
        if (c == '{') {
          SkipSpace();
          if (!String(nullptr))
            return false;
          SkipSpace();
          if (!Take(':'))
            return Fail("':' was expected");
        }
        if (!SkipValue(depth + 1))
          return false;
        SkipSpace();
        if (Take(close))
          return true;
        if (!Take(','))
          return Fail("',' was expected");
      }
    }
    if (c == '-' || (c >= '0' && c <= '9'))
      return Number();
    for (std::string_view word :
         {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
      // Compares a prefix only: "truex" passes here, and the caller then fails on the "x" where it
      // wants a comma or a closing bracket.
      if (s_.substr(at_, word.size()) == word) {
        at_ += word.size();
        return true;
      }
    }
    return Fail("a value was expected");
  }

private:
  static constexpr int kMaxDepth = 200;

  // `cp` must be 0 on entry, as digits are shifted into it. The position moves only when all four
  // digits are valid.
  bool Hex4(uint32_t& cp) {
    if (s_.size() - at_ < 4)
      return false;
    for (int i = 0; i < 4; ++i) {
      const int v = HexDigitValue(s_[at_ + static_cast<size_t>(i)]);
      if (v < 0)
        return false;
      cp = cp * 16 + static_cast<uint32_t>(v);
    }
    at_ += 4;
    return true;
  }

  bool Digits() {
    const size_t from = at_;
    while (at_ < s_.size() && IsDigit(s_[at_]))
      ++at_;
    return at_ > from;
  }

  bool Number() {
    Take('-');
    if (!Digits())
      return Fail("a bad number");
    if (Take('.') && !Digits())
      return Fail("a bad number");
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      if (!Take('+'))
        Take('-');
      if (!Digits())
        return Fail("a bad number");
    }
    return true;
  }

  // `at_` never passes the end of `s_`, which keeps the subtraction in Hex4 from wrapping.
  std::string_view s_;
  size_t at_ = 0;
};

} // namespace

// An empty result means success. Members are gathered in a list first, so a fault near the end of
// the text cannot leave the table half filled.
std::string MergeCallingEnvironmentJson(std::string_view text, CallingEnvironment& table) {
  // Drops a UTF-8 byte order mark; byte numbers in messages then count from behind it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF")
    text.remove_prefix(3);
  JsonScanner json(text);
  std::vector<std::pair<std::string, std::string>> members;
  json.SkipSpace();
  if (!json.Take('{'))
    return json.AtEnd() ? "the file is empty" : "the text is not a JSON object";
  json.SkipSpace();
  if (!json.Take('}')) {
    for (;;) {
      json.SkipSpace();
      std::string name;
      if (!json.String(&name))
        return json.error;
      json.SkipSpace();
      if (!json.Take(':'))
        return (json.Fail("':' was expected"), json.error);
      json.SkipSpace();
      std::string value;
      if (json.Peek() == '"') {
        if (!json.String(&value))
          return json.error;
      } else {
        // Spaces are already skipped and SkipValue stops right behind the value, so the slice is
        // the bare JSON text: [1, 2] is stored as "[1, 2]".
        const size_t from = json.Pos();
        if (!json.SkipValue(0))
          return json.error;
        value.assign(json.Slice(from));
      }
      members.emplace_back(std::move(name), std::move(value));
      json.SkipSpace();
      if (json.Take('}'))
        break;
      if (!json.Take(','))
        return (json.Fail("',' or '}' was expected"), json.error);
    }
  }
  json.SkipSpace();
  if (!json.AtEnd())
    return (json.Fail("text follows the object"), json.error);
  for (auto& [name, value] : members)
    table.insert_or_assign(std::move(name), std::move(value));
  return {};
}

void ParseCallingEnvironment(const ParseContext& ctx, ArrayIterator&, const SourceFileRef& file,
                             const MessagesToRead&) {
  if (!file)
    return;
  LineStore::ReadResult read = LineStore::ReadFile(PathFromUtf8(file->path));
  std::string reason;
  // A read error counts even when some text was obtained, so a partly read file is not merged.
  if (!read.opened || !read.store)
    reason = read.error.empty() ? "the file cannot be opened" : read.error;
  else if (!read.error.empty())
    reason = read.error;
  else
    reason = MergeCallingEnvironmentJson(read.store->Text(), ctx.callingEnvironment);
  if (!reason.empty())
    ctx.ReportFailure("Error parsing Calling Environment File. " + file->name + ": " + reason);
}

std::string UnmaskTokenByToken(std::string_view line, const CallingEnvironment& environment) {
  std::string out(line);
  if (environment.empty())
    return out;
  // Tokens are found in the line as given; each search starts after the last token.
  for (size_t open = line.find("{!"); open != std::string_view::npos;) {
    // Starting behind the opening keeps the "!" of "{!}" from serving as part of the closing mark
    // too.
    const size_t close = line.find("!}", open + 2);
    if (close == std::string_view::npos)
      break;
    // For "{!user!}", open is 0 and close is 6, so the name is the 4 characters from index 2.
    const std::string_view name = line.substr(open + 2, close - open - 2);
    auto it = environment.find(name);
    if (it != environment.end()) {
      std::string token;
      token.reserve(name.size() + 4);
      token.append("{!").append(name).append("!}");
      // Works on `out`, so it also reaches tokens that earlier values brought in. A token repeated
      // in the line is replaced the first time and finds nothing later.
      out = ReplaceAllNoCase(out, token, it->second);
    }
    open = line.find("{!", close + 2);
  }
  return out;
}

std::string UnmaskCallingEnvironmentTokens(std::string_view line,
                                           const CallingEnvironment& environment) {
  if (environment.empty())
    return std::string(line);
  // One pass, each known token replaced where it stands. Token by token, a
  // replacement works on the whole line as changed so far, and that differs
  // only where a "{!" lies inside a token, or where a value brings in or
  // completes a "{!" (a later token could then match across it): in those
  // lines the token-by-token road is taken.
  std::string out;
  out.reserve(line.size());
  size_t copied = 0;
  size_t marks = 0; // of "{!" in the line, replaced ones not counted
  size_t open = line.find("{!");
  for (; open != std::string_view::npos; ++marks) {
    const size_t close = line.find("!}", open + 2);
    if (close == std::string_view::npos)
      break;
    const size_t next = line.find("{!", open + 2);
    // With no further opening `next` is npos, the largest size_t, and the test is false.
    if (next < close)
      return UnmaskTokenByToken(line, environment);
    auto it = environment.find(line.substr(open + 2, close - open - 2));
    if (it != environment.end()) {
      out.append(line.substr(copied, open - copied)).append(it->second);
      copied = close + 2;
      // Cancels the loop's increment. At 0 the unsigned count wraps and the increment brings it
      // back to 0.
      --marks;
    }
    open = next;
  }
  // Reached with an opening left only when it has no closing mark; the openings from there on stay
  // in the output and must be counted.
  for (; open != std::string_view::npos; open = line.find("{!", open + 2))
    ++marks;
  out.append(line.substr(copied));
  size_t outMarks = 0;
  for (size_t at = out.find("{!"); at != std::string::npos; at = out.find("{!", at + 2))
    ++outMarks;
  // A different count means that a value brought in or completed an opening. With a = "{", the
  // line "{!a!}!x" becomes "{!x": no mark was expected but one is found, so the line is done again
  // token by token.
  return outMarks == marks ? out : UnmaskTokenByToken(line, environment);
}

} // namespace sorvane

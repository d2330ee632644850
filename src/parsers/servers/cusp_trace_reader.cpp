#include "parsers/servers/cusp_trace_reader.h"

#include <array>
#include <optional>

#include "core/text.h"
#include "parsers/servers/cusp_sip_flavour.h"
#include "parsers/text_reader_frame.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr size_t kDateLength = 23; // "yyyy-mm-dd hh:mm:ss.mmm"
constexpr size_t kFirstColon = 13;

bool IsColumnDateAt(std::string_view s, size_t i) {
  static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd?ddd";
  if (i + kDateLength > s.size())
    return false;
  for (size_t k = 0; k < kDateLength; ++k) {
    const char want = kShape[k];
    const char c = s[i + k];
    if (want == 'd' ? !IsDigit(c) : (want != '?' && c != want))
      return false;
  }
  return true;
}

// Offset of the first column date of the line, npos when none.
size_t FindColumnDate(std::string_view line) {
  for (size_t c = line.find(':', kFirstColon); c != npos; c = line.find(':', c + 1)) {
    if (IsColumnDateAt(line, c - kFirstColon))
      return c - kFirstColon;
  }
  return npos;
}

// Offset of the first "TX" or "RX" (either letter case) at or after `from`.
size_t FindDirectionWord(std::string_view line, size_t from) {
  for (size_t i = from; i + 1 < line.size(); ++i) {
    const char x = line[i + 1];
    if (x != 'X' && x != 'x')
      continue;
    const char c = ToUpperAscii(line[i]);
    if (c == 'T' || c == 'R')
      return i;
  }
  return npos;
}

// Offset of the direction word of the first column marker at or after
// `from`, npos when none.
size_t FindColumnMarker(std::string_view line, size_t from) {
  for (size_t x = line.find('X', from); x != npos; x = line.find('X', x + 1)) {
    if (x < 1 || x < from + 1 || (line[x - 1] != 'T' && line[x - 1] != 'R'))
      continue;
    const size_t word = x - 1;
    if (word >= 1 && line[word - 1] == '\t')
      return word;
    if (word >= 2 && line[word - 1] == ' ' && line[word - 2] == ' ' && x + 2 < line.size() &&
        line[x + 1] == ' ' && line[x + 2] == ' ')
      return word;
  }
  return npos;
}

// Where a column line is cut: its first date, the end of its direction word
// and the start of what follows the word and its blanks.
struct ColumnCut {
  size_t date, wordEnd, rest;
};

std::optional<ColumnCut> CutColumnLine(std::string_view line) {
  const size_t date = FindColumnDate(line);
  if (date == npos)
    return std::nullopt;
  size_t word = FindColumnMarker(line, date + kDateLength);
  if (word == npos)
    word = FindDirectionWord(line, date + kDateLength);
  if (word == npos)
    return std::nullopt;
  size_t rest = word + 2;
  while (rest < line.size() && line[rest] == ' ')
    ++rest;
  return ColumnCut{date, word + 2, rest};
}

bool HasSentencePhrase(std::string_view line) {
  for (const Needle& p : kCuspTraceMarkers)
    if (p.meaning == kCuspSentenceEntry && Contains(line, p.text))
      return true;
  return false;
}

enum Kind { kNone = 0, kColumn = 1, kSentence = 2 };

class CuspTraceReader {
public:
  static constexpr bool kEndLogLine = true;

  CuspTraceReader(const ParseContext& ctx, const SourceFileRef& file) : ctx_(ctx), file_(file) {}

  int StartsEntry(std::string_view line) {
    if (HasCuspColumnMarker(line)) {
      if (!IsCuspColumnLine(line))
        return kNone;
      splitEntry_ = ContainsNoCase(line, "SIP/2.0");
      return kColumn;
    }
    if (HasSentencePhrase(line) && CuspEntryCanMatch(line))
      return kSentence;
    return kNone;
  }
  BodyEnd EndsBody(int kind, std::string_view line) const {
    const bool ends = kind == kColumn ? IsCuspColumnLine(line) : CuspEntryCanMatch(line);
    return ends ? BodyEnd::kGiveBack : BodyEnd::kNo;
  }
  bool KeepsLine(int, std::string_view line) const { return NotBlank(line); }
  void AppendLine(int, std::string& body, std::string_view line) const {
    AppendBodyLine(body, line);
  }

  void Entry(int kind, std::string&& body, int64_t lineNumber) {
    // The column reader hands over its own flavour: a split entry may have
    // lost the double-blank marker that would tell a column text.
    static const std::array kColumnRows = {kCuspTraceEntrySipFlavour};
    static const std::array kSentenceRows = {kCuspLogSipFlavour};
    static const SipFlavourTable columnTable(kColumnRows);
    static const SipFlavourTable sentenceTable(kSentenceRows);
    if (kind == kColumn && splitEntry_)
      SplitFirstLine(body);
    KeepSipCall(
        ctx_,
        NewSipEntryMessage(ctx_, std::move(body), kind == kColumn ? columnTable : sentenceTable),
        file_, lineNumber);
  }
  void AtEnd() {}

private:
  // The body's first line cut as SplitCuspColumnLine cuts it, in place.
  static void SplitFirstLine(std::string& body) {
    const size_t end = std::min(body.find('\n'), body.size());
    const std::optional<ColumnCut> cut = CutColumnLine(std::string_view(body).substr(0, end));
    if (!cut)
      return;
    // The blanks after the word become the line end; what stands before the
    // date goes.
    body.replace(cut->wordEnd, cut->rest - cut->wordEnd, 1, '\n');
    body.erase(0, cut->date);
  }

  const ParseContext& ctx_;
  const SourceFileRef& file_;
  bool splitEntry_ = false;
};

} // namespace

bool HasCuspColumnMarker(std::string_view line) {
  return FindColumnMarker(line, 0) != npos;
}

bool IsCuspColumnLine(std::string_view line) {
  const size_t date = FindColumnDate(line);
  return date != npos && FindDirectionWord(line, date + kDateLength) != npos;
}

std::string SplitCuspColumnLine(std::string_view line) {
  const std::optional<ColumnCut> cut = CutColumnLine(line);
  if (!cut)
    return {};
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line.substr(cut->date, cut->wordEnd - cut->date));
  text.push_back('\n');
  text.append(line.substr(cut->rest));
  return text;
}

void ParseCuspTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                        const MessagesToRead&) {
  CuspTraceReader reader(ctx, file);
  RunTextReader(ctx, lines, reader);
}

} // namespace sorvane

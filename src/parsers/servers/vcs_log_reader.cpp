#include "parsers/servers/vcs_log_reader.h"

#include <algorithm>
#include <array>

#include "core/text.h"
#include "parsers/servers/vcs_sip_flavour.h"
#include "parsers/text_reader_frame.h"
#include "protocols/q931/h225_message.h"
#include "protocols/q931/h245_message.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

enum Kind { kNone = 0, kSip = 1, kH323 = 2 };

constexpr std::string_view kCommon = R"(Module="network.)";
static_assert(kVcsSipMarker.starts_with(kCommon) && kVcsH323Marker.starts_with(kCommon));
constexpr size_t kShortest = std::min(kVcsSipMarker.size(), kVcsH323Marker.size());

// EntryKind on a line whose first place where a marker may start is `m`.
// Both markers share their start, which is sought by its first byte at the
// places where a marker that fits may start: an entry line has no 'M' before
// its marker, and few body lines have one.
int FindEntryKind(std::string_view line, size_t m) {
  constexpr char kFirst = kCommon.front();
  const std::string_view starts = line.substr(0, line.size() - kShortest + 1);
  int kind = kNone;
  for (; m != npos; m = starts.find(kFirst, m + 1)) {
    const std::string_view rest = line.substr(m);
    if (!rest.starts_with(kCommon))
      continue;
    if (rest.starts_with(kVcsSipMarker))
      return kSip;
    if (rest.starts_with(kVcsH323Marker))
      kind = kH323;
  }
  return kind;
}

// The kind of entry the line starts: kSip when it holds the SIP marker, else
// kH323 when it holds the H.323 one. Most body lines are shorter than both,
// or have no byte a marker may start with where one would fit.
inline int EntryKind(std::string_view line) {
  if (line.size() < kShortest)
    return kNone;
  const void* const m = std::memchr(line.data(), kCommon.front(), line.size() - kShortest + 1);
  return m ? FindEntryKind(line, static_cast<size_t>(static_cast<const char*>(m) - line.data()))
           : kNone;
}

// IsBarAlone on a line that ends in a bar or a blank.
bool TrimsToBar(std::string_view line) {
  const std::string_view right = TrimRight(line);
  return !right.empty() && right.back() == '|' && TrimLeft(right).size() == 1;
}

// Whether the line is a bar with nothing but blanks around it. The last
// byte decides most lines: neither a bar nor a blank.
inline bool IsBarAlone(std::string_view line) {
  return !line.empty() && (line.back() == '|' || IsSpace(line.back())) && TrimsToBar(line);
}

class VcsLogReader {
public:
  static constexpr bool kEndLogLine = true;

  VcsLogReader(const ParseContext& ctx, const SourceFileRef& file) : ctx_(ctx), file_(file) {}

  int StartsEntry(std::string_view line) {
    const int kind = EntryKind(line);
    if (kind != kNone) {
      entry_ = EntryState{};
      runFrom_ = runTo_ = line.data() + line.size();
    }
    return kind;
  }

  BodyEnd EndsBody(int kind, std::string_view line) {
    const BodyEnd end = EndsBodyAt(kind, line);
    if (end != BodyEnd::kGiveBack)
      ++entry_.linesTaken;
    return end;
  }

  bool KeepsLine(int, std::string_view) const { return true; }

  // A piece that is the whole next line of the text goes on the run of
  // lines not yet added: most lines are, and the run is added at once.
  void AppendLine(int kind, std::string& body, std::string_view line) {
    if (entry_.drop)
      return;
    if (kind != kH323) {
      if (entry_.opening)
        line = line.substr(line.find('|') + 1);
      line = Trim(line);
    }
    if (runTo_ != nullptr && line.data() == runTo_ + 1 && *runTo_ == '\n') {
      runTo_ = line.data() + line.size();
      return;
    }
    AddRun(body);
    body.push_back('\n');
    body.append(line);
    runFrom_ = runTo_ = line.data() + line.size();
  }

  // A message's line is the last line its entry took: the closing line, or
  // the line before the next entry or the end of the file.
  void Entry(int kind, std::string&& body, int64_t entryLine) {
    if (!entry_.tagFound)
      return;
    AddRun(body);
    const int64_t lineNumber = entryLine + entry_.linesTaken;
    TrimFirstLine(body);
    if (kind == kSip) {
      static const std::array kRows = {kVcsEntrySipFlavour};
      static const SipFlavourTable table(kRows);
      KeepSipCall(ctx_, NewSipEntryMessage(ctx_, std::move(body), table), file_, lineNumber);
      return;
    }
    const bool h245 = ContainsNoCase(entry_.tagLine, "H.245");
    MessagePtr message;
    if (h245)
      message = ctx_.state.New<H245Message>(std::string_view(body));
    else {
      auto h225 = ctx_.state.New<H225Message>(std::string_view(body));
      h225->PlaceBlockIn(*ctx_.state.Arena());
      message = std::move(h225);
    }
    if (file_) {
      message->SetSource(file_); // shared by the file's messages
    }
    message->SetLineNumber(lineNumber);
    ctx_.state.msgList->AddMessage(message);
    if (h245)
      ctx_.state.messageTypesFound->containsH245Message = true;
    else
      ctx_.state.messageTypesFound->containsQ931Message = true;
  }

  void AtEnd() {}

private:
  BodyEnd EndsBodyAt(int kind, std::string_view line) {
    entry_.drop = false;
    entry_.opening = false;
    if (!entry_.tagFound) {
      // The line after the entry line carries the entry's tag, or the line
      // is not the rest of an entry.
      // Mostly the tag is all the line holds.
      const std::string_view tag = kind == kSip ? "SIPMSG:" : "PDU:";
      if (!line.starts_with(tag) && !Contains(line, tag))
        return BodyEnd::kGiveBack;
      entry_.tagFound = true;
      entry_.tagLine = line;
    } else if (EntryKind(line) != kNone) {
      return BodyEnd::kGiveBack;
    }
    if (kind == kH323) {
      entry_.drop = line.empty();
      return entry_.drop ? BodyEnd::kTake : BodyEnd::kNo;
    }
    if (!entry_.opened) {
      if (line.find('|') != npos && !Contains(line, "crypto")) {
        entry_.opened = true;
        entry_.opening = true;
      }
      return BodyEnd::kNo;
    }
    // Only a bar alone closes the message: a "|" inside a header or an
    // SDP line is text.
    entry_.drop = IsBarAlone(line);
    return entry_.drop ? BodyEnd::kTake : BodyEnd::kNo;
  }

  struct EntryState {
    int64_t linesTaken = 0; // body lines the entry consumed
    bool tagFound = false;
    std::string_view tagLine;
    bool opened = false;  // the first bar line was met
    bool opening = false; // the line at hand is that bar line
    bool drop = false;    // the line at hand closes the entry and is left out
  };

  // The run of lines not yet in the body, with the line end before each.
  void AddRun(std::string& body) {
    if (runTo_ == runFrom_)
      return;
    // Room for a whole message at the first addition, so the body grows once.
    constexpr size_t kMessageRoom = 1024;
    if (body.capacity() < kMessageRoom)
      body.reserve(kMessageRoom);
    body.append(runFrom_, static_cast<size_t>(runTo_ - runFrom_));
    runFrom_ = runTo_;
  }

  static void TrimFirstLine(std::string& body) {
    const size_t end = std::min(body.find('\n'), body.size());
    const std::string_view first = std::string_view(body).substr(0, end);
    const std::string_view trimmed = Trim(first);
    if (trimmed.size() == first.size())
      return;
    const size_t lead = static_cast<size_t>(trimmed.data() - first.data());
    body.erase(lead + trimmed.size(), end - lead - trimmed.size());
    body.erase(0, lead);
  }

  const ParseContext& ctx_;
  const SourceFileRef& file_;
  EntryState entry_;
  // The text after the body's last byte that belongs to it: whole lines in
  // the file's buffer, each after its line end.
  const char* runFrom_ = nullptr;
  const char* runTo_ = nullptr;
};

} // namespace

bool StartsVcsEntry(std::string_view line) {
  return EntryKind(line) != kNone;
}

void ParseVcsTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                       const MessagesToRead&) {
  VcsLogReader reader(ctx, file);
  RunTextReader(ctx, lines, reader);
}

} // namespace sorvane

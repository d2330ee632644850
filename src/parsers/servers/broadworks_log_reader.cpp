#include "parsers/servers/broadworks_log_reader.h"

#include <algorithm>
#include <string>

#include "core/regex.h"
#include "core/text.h"
#include "core/time_model.h"
#include "parsers/text_reader_frame.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr std::string_view kEntryMarker = " | Sip | ";
constexpr std::string_view kHostMarker = "Hostname: ";

// ms since 1970 of "yyyy.m.d h:m:s:ms UTC | " in the line; 0 when none.
int64_t EntryTime(std::string_view line) {
  static const Regex time(R"((\d\d\d\d)\.(\d+)\.(\d+) (\d+):(\d+):(\d+):(\d+) UTC \| )");
  thread_local Match m;
  if (!time.Search(line, m))
    return 0;
  auto field = [&](int g) { return std::min<int64_t>(LeadingNumber(m.Group(g)), 999'999); };
  const int64_t seconds =
      CivilToSeconds1904(field(1), field(2), field(3), field(4), field(5), field(6));
  return std::max<int64_t>(0, (seconds - kSeconds1904To1970) * 1000 + field(7));
}

class BroadworksLogReader {
public:
  static constexpr bool kEndLogLine = true;

  BroadworksLogReader(const ParseContext& ctx, const SourceFileRef& file)
      : ctx_(ctx), file_(file) {}

  int StartsEntry(std::string_view line) {
    const size_t host = line.find(kHostMarker);
    if (host != npos) {
      hostName_.assign(Trim(line.substr(host + kHostMarker.size())));
      return 0;
    }
    if (!Contains(line, kEntryMarker))
      return 0;
    entry_ = EntryState{};
    entry_.line = line;
    return 1;
  }

  BodyEnd EndsBody(int, std::string_view line) {
    static const Regex out(R"(SIP Bytes OUT to (\d+\.\d+\.\d+\.\d+):(\d+))");
    static const Regex in(R"(SIP Bytes IN from (\d+\.\d+\.\d+\.\d+):(\d+))");
    // An entry never reaches into the next one.
    if (Contains(line, kEntryMarker))
      return BodyEnd::kGiveBack;
    ++entry_.bodyLines;
    entry_.drop = true;
    if (entry_.bodyLines == 1)
      return BodyEnd::kNo;
    if (entry_.bodyLines == 2) {
      thread_local Match m;
      if (Contains(line, "SIP Bytes OUT")) {
        entry_.direction = "TX";
        if (out.Search(line, m)) {
          entry_.addrB.assign(m.Group(1));
          entry_.portB.assign(m.Group(2));
        }
      } else if (Contains(line, "SIP Bytes IN")) {
        entry_.direction = "RX";
        if (in.Search(line, m)) {
          entry_.addrA.assign(m.Group(1));
          entry_.portA.assign(m.Group(2));
        }
      } else {
        return BodyEnd::kTake; // no message: the entry ends here
      }
      return BodyEnd::kNo;
    }
    if (line.empty()) {
      if (entry_.blankSeen)
        return BodyEnd::kTake;
      entry_.blankSeen = true;
      entry_.blankPending = entry_.textLines > 0;
      return BodyEnd::kNo;
    }
    entry_.drop = false;
    return BodyEnd::kNo;
  }

  bool KeepsLine(int, std::string_view) const { return true; }

  void AppendLine(int, std::string& body, std::string_view line) {
    if (entry_.drop)
      return;
    if (entry_.textLines++ == 0)
      body.clear();
    else
      body.push_back('\n');
    if (entry_.blankPending) {
      // The one empty line between the headers and the body.
      body.push_back('\n');
      entry_.blankPending = false;
    }
    body.append(Trim(line));
  }

  void Entry(int, std::string&& body, int64_t lineNumber) {
    if (entry_.direction.empty())
      return;
    if (entry_.textLines == 0)
      body.clear();
    auto message = ctx_.state.New<SIPMessage>(ctx_.state.sip, ctx_.debugLog, body, entry_.addrA,
                                              entry_.portA, entry_.addrB, entry_.portB,
                                              EntryTime(entry_.line), entry_.direction);
    lastNodeId_ = message->GetNodeId();
    KeepSipCall(ctx_, message, file_, lineNumber);
  }

  void AtEnd() {
    // A description the user typed stays.
    if (!hostName_.empty() && !lastNodeId_.empty())
      ctx_.deviceAliasList.SetLearntDescriptionForIp(lastNodeId_, hostName_);
  }

private:
  struct EntryState {
    std::string_view line;
    int64_t bodyLines = 0;
    int64_t textLines = 0;
    std::string direction;
    std::string addrA, portA, addrB, portB;
    bool blankSeen = false;
    bool blankPending = false;
    bool drop = false; // the line at hand is not message text
  };

  const ParseContext& ctx_;
  const SourceFileRef& file_;
  EntryState entry_;
  std::string hostName_;
  std::string lastNodeId_;
};

} // namespace

void ParseBroadworkLog(const ParseContext& ctx, arrayIterator& lines, const SourceFileRef& file,
                       const messagesToRead&) {
  BroadworksLogReader reader(ctx, file);
  RunTextReader(ctx, lines, reader);
}

} // namespace sorvane

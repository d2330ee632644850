// The CUSP log reader: where a message ends, told by hand, against the
// pattern of a log record's first line; pieces of a file find the packet
// marker in their own lines and tell the line after them by that line alone.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/regex.h"
#include "input/array_iterator.h"
#include "parsers/file_split.h"
#include "parsers/servers/cusp_log_reader.h"
#include "parsers/sip_log_test_util.h"

namespace sorvane {
namespace {

struct Row {
  int64_t line = 0;
  std::string callId;
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << "{" << r.line << ", \"" << r.callId << "\"}";
}

constexpr std::string_view kPacketLine =
    "[w] DEBUG 2024.05.01 10:20:30:123 DsSipLlApi.Wire - Received UDP packet on 10.1.1.1:5060, "
    "source 10.1.1.2:5060";

// A line in a message's text ends it where it starts a log record as this
// pattern has it.
TEST(CuspLogReader, MessagesEndWhereTheRecordPatternMatches) {
  static const Regex record(
      R"(^(\[[^\]]*\])?[ \t]*(TRACE|DEBUG|INFO|WARN|ERROR|FATAL) +\d\d\d\d\.)",
      Regex::kCaseSensitive);
  std::vector<std::string> lines;
  // Every byte but a line end at each of a level word's first two places.
  for (int b = 0; b < 256; ++b) {
    if (b == '\n' || b == '\r')
      continue;
    const std::string c(1, static_cast<char>(b));
    lines.push_back(c);
    lines.push_back(c + "o: x");
    for (const std::string level : {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL"}) {
      lines.push_back(c + level.substr(1) + " 2024.05");
      lines.push_back(level.substr(0, 1) + c + level.substr(2) + "  2024.");
    }
  }
  // Random joins of the parts and their near misses.
  const std::vector<std::string> pieces = {
      "[",     "]",    "t",     " ",      "\t",   "TRACE", "DEBUG", "INFO", "WARN", "ERROR",
      "FATAL", "To: ", "From:", "INVITE", "2024", ".",     "05",    "\xe9", "E",    "Fa"};
  std::mt19937 random(17);
  for (int n = 0; n < 3000; ++n) {
    std::string line;
    const int parts = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < parts; ++i)
      line += pieces[random() % pieces.size()];
    lines.push_back(line);
  }

  // One packet per line, the line between its start line and its Call-ID.
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i)
    text += std::string(kPacketLine) + "\nBYE sip:a@b SIP/2.0\n" + lines[i] + "\nCall-ID: k" +
            std::to_string(i) + "\n";
  ReaderRig app;
  app.state = ParseState::Empty(&app.pickLists, &app.debugLog);
  testing::RunLogReader(app, ParseCuspLogTraceFile, text, "cusp.log");
  ASSERT_EQ(app.state.msgList->GetNumMessages(), static_cast<int64_t>(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const bool ends = record.Search(lines[i]);
    EXPECT_EQ(testing::SipAt(app, i).GetCallId(), ends ? "" : "k" + std::to_string(i));
  }
}

TEST(CuspLogReader, EveryPieceFindsTheMarkersOfItsLines) {
  struct Line {
    const char* text;
    bool marker;
  };
  // Each packet line is followed by a start line and a Call-ID; markers at
  // a line's start, end and middle, twice in a line, and near misses.
  const Line lines[] = {
      {"[w] DEBUG 2024.05.01 10:20:30:123 DsSipLlApi.Wire - Received UDP packet on "
       "10.1.1.1:5060, source 10.1.1.2:5060",
       true},
      {"BYE sip:a@b SIP/2.0", false},
      {"Call-ID: c2", false},
      {"a=X: LLLL DsSipLlApi.WireL", true},
      {"BYE sip:a@b SIP/2.0", false},
      {"Call-ID: c5", false},
      {"DsSipLlApi.Wir", false},
      {"DsSipLlApi.Wire", true},
      {"BYE sip:a@b SIP/2.0", false},
      {"Call-ID: c9", false},
      {"", false},
      {"x DsSipLlApi.WireDsSipLlApi.Wire", true},
      {"BYE sip:a@b SIP/2.0", false},
      {"Call-ID: c13", false},
      {"sSipLlApi.Wire DsSipLlApi:Wire", false},
      {"[w] DEBUG 2024.05.01 10:20:30:124 DsSipLlApi.Wire - Sending UDP packet on "
       "10.1.1.1:5060, destination 10.1.1.3:5060",
       true},
      {"BYE sip:a@b SIP/2.0", false},
      {"Call-ID: c17", false},
      {"DsSipLlApi.Wire", true},
  };
  const int64_t count = std::size(lines);
  std::string text;
  for (const Line& line : lines)
    text += (text.empty() ? "" : "\n") + std::string(line.text);

  ReaderRig app;
  auto file = std::make_shared<const SourceFile>(SourceFile{"cusp.log", "/logs/cusp.log"});
  for (int64_t first = 0; first < count; ++first) {
    for (int64_t last = first; last < count; ++last) {
      SCOPED_TRACE("lines " + std::to_string(first) + " to " + std::to_string(last));
      // A message per packet line whose start line is in the piece, with
      // the Call-ID where that is in the piece too.
      std::vector<Row> want;
      bool open = false;
      for (int64_t i = first; i <= last; ++i) {
        if (!lines[i].marker)
          continue;
        open = true;
        if (i + 1 <= last && !lines[i + 1].marker)
          want.push_back({i + 1, i + 2 <= last ? "c" + std::to_string(i + 2) : ""});
      }
      const bool goesOn = open && last + 1 < count && !lines[last + 1].marker;

      app.state = ParseState::Empty(&app.pickLists, &app.debugLog);
      ArrayIterator piece = ArrayIterator::FromText(text);
      piece.counter = first;
      piece.size = last;
      ParseCuspLogTraceFile(app.ReaderContext(), piece, file, MessagesToRead::All());
      std::vector<Row> got;
      if (app.state.msgList)
        for (int64_t i = 0; i < app.state.msgList->GetNumMessages(); ++i) {
          const auto& sip = testing::SipAt(app, static_cast<size_t>(i));
          got.push_back({sip.GetLineNumber(), std::string(sip.GetCallId())});
        }
      EXPECT_EQ(got, want);
      EXPECT_EQ(app.state.carried.Get<PieceSeam>().entryGoesOn, goesOn);
    }
  }
}

} // namespace
} // namespace sorvane

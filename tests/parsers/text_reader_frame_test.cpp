#include "parsers/text_reader_frame.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/regex.h"
#include "input/array_iterator.h"
#include "parsers/reader_rig.h"
#include "protocols/sip/sip_maps.h"
#include "protocols/sip/sip_message.h"

using namespace sorvane;

namespace {

// Entries start at lines holding "START"; a line holding "NEXT" ends a body
// and is given back, one holding "STOP" ends it and belongs to it.
struct Recorder {
  static constexpr bool kEndLogLine = true;
  struct Seen {
    std::string body;
    int64_t line;
  };
  std::vector<Seen> entries;
  int ends = 0;

  int StartsEntry(std::string_view line) const { return Contains(line, "START") ? 1 : 0; }
  BodyEnd EndsBody(int, std::string_view line) const {
    if (Contains(line, "STOP"))
      return BodyEnd::kTake;
    return Contains(line, "NEXT") || Contains(line, "START") ? BodyEnd::kGiveBack : BodyEnd::kNo;
  }
  bool KeepsLine(int, std::string_view line) const { return NotBlank(line); }
  void Entry(int, std::string&& body, int64_t line) { entries.push_back({std::move(body), line}); }
  void AtEnd() { ++ends; }
};

// A reader that keeps views: it records the body it finds at each entry's
// first body line (or at the entry, when it has none) and copies only long
// lines into it, as a reader does when its lines part in the file.
struct ViewsRecorder : Recorder {
  static constexpr bool kKeepsViews = true;
  std::vector<std::string> startBodies;
  bool atStart = true;
  void AppendLine(int, std::string& body, std::string_view line) {
    if (atStart)
      startBodies.push_back(body);
    atStart = false;
    if (line.size() > 20)
      body.append(line);
  }
  void Entry(int kind, std::string&& body, int64_t line) {
    if (atStart)
      startBodies.push_back(body);
    atStart = true;
    Recorder::Entry(kind, std::move(body), line);
  }
};

TEST(TextReaderFrame, EntriesBodiesLineNumbersAndCounts) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<Recorder::Seen> expected;
    int64_t lines;
  } cases[] = {
      {"no entry", "a\nb\nc", {}, 3},
      {"blank lines left out but counted",
       "START 1\n  body\n   \nlast \nSTART 5\nx",
       {{"START 1\n  body\nlast ", 1}, {"START 5\nx", 5}},
       6},
      {"two entry lines in a row", "START a\nSTART b", {{"START a", 1}, {"START b", 2}}, 2},
      {"a given-back line that starts nothing ends the body",
       "START\nx\nNEXT\ny\nSTART\nz",
       {{"START\nx", 1}, {"START\nz", 5}},
       6},
      {"a closing line belongs to the body", "START\nx\nSTOP\ny", {{"START\nx\nSTOP", 1}}, 4},
      {"the last entry runs to the end", "junk\nSTART\na\n\nb", {{"START\na\nb", 2}}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig app;
    ArrayIterator lines = ArrayIterator::FromText(c.text);
    Recorder r;
    RunTextReader(app.ReaderContext(), lines, r);
    ASSERT_EQ(r.entries.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(r.entries[i].body, c.expected[i].body);
      EXPECT_EQ(r.entries[i].line, c.expected[i].line);
    }
    EXPECT_EQ(app.state.linesProcessed, c.lines);
    EXPECT_EQ(r.ends, 1);
    EXPECT_TRUE(app.debugLog.Rows().back().ends_with(" Done Parsing"));
  }
}

// A reader that keeps views gets an empty body at every entry, even after
// an entry that filled its own, and the same entries and counts.
TEST(TextReaderFrame, ViewsReaderGetsAnEmptyBodyPerEntry) {
  static_assert(KeepsViews<ViewsRecorder>() && !KeepsViews<Recorder>());
  const std::string longLine(40, 'x');
  const std::string text = "START 1\n" + longLine + "\nSTART 3\nshort\nNEXT\nSTART 6\nSTART 7";
  ReaderRig app;
  ArrayIterator lines = ArrayIterator::FromText(text);
  ViewsRecorder r;
  RunTextReader(app.ReaderContext(), lines, r);
  const std::vector<Recorder::Seen> expected = {{longLine, 1}, {"", 3}, {"", 6}, {"", 7}};
  ASSERT_EQ(r.entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.entries[i].body, expected[i].body) << i;
    EXPECT_EQ(r.entries[i].line, expected[i].line) << i;
  }
  EXPECT_EQ(r.startBodies, std::vector<std::string>(4));
  EXPECT_EQ(app.state.linesProcessed, 7);
  EXPECT_EQ(r.ends, 1);
}

// A piece of a file keeps the file's line numbers and counts its own lines
// only; a long text reads alike across the cursor's stretches.
TEST(TextReaderFrame, PiecesAndLongTextsKeepLineNumbersAndCounts) {
  std::string longText;
  std::vector<Recorder::Seen> longEntries;
  for (int i = 1; i <= 3000; ++i) {
    if (i % 7 == 1) {
      longText += "START " + std::to_string(i) + "\n";
      longEntries.push_back({"START " + std::to_string(i), i});
    } else if (i % 7 == 3) {
      longText += "NEXT\n";
    } else {
      longText += "b" + std::to_string(i) + "\n";
      if (i % 7 == 2)
        longEntries.back().body += "\nb" + std::to_string(i);
    }
  }
  struct Case {
    const char* name;
    std::string text;
    int64_t counter; // the piece's first line (0-based)
    int64_t size;    // its last; -2: the text's last
    std::vector<Recorder::Seen> expected;
    int64_t lines;
  } cases[] = {
      {"a piece inside", "START 1\na\nSTART 3\nb\nSTART 5\nc", 2, 3, {{"START 3\nb", 3}}, 2},
      {"a piece from a body line", "START 1\na\nb\nSTART 4\nc", 1, -2, {{"START 4\nc", 4}}, 4},
      {"a given-back line at the piece's end", "x\nSTART 2\nNEXT\ny", 1, 2, {{"START 2", 2}}, 2},
      {"a long text", longText, 0, -2, longEntries, 3001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig app;
    ArrayIterator lines = ArrayIterator::FromText(c.text);
    lines.counter = c.counter;
    if (c.size != -2)
      lines.size = c.size;
    Recorder r;
    RunTextReader(app.ReaderContext(), lines, r);
    ASSERT_EQ(r.entries.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(r.entries[i].body, c.expected[i].body) << i;
      EXPECT_EQ(r.entries[i].line, c.expected[i].line) << i;
    }
    EXPECT_EQ(app.state.linesProcessed, c.lines);
    EXPECT_TRUE(lines.eof());
  }
}

TEST(TextReaderFrame, TimeStampedDebugLineAgreesWithThePattern) {
  const Regex pattern(
      "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) +(\\d+).* (\\d\\d):(\\d\\d):(\\d\\d).*: ");
  const char* fixed[] = {
      "*Mar  1 10:11:12.345: //123/ABC/SIP/Msg/ccsipDisplayMsg:",
      "Mar 1 10:11:12.345 UTC: ISDN Se0/0/0:23 Q931: TX -> SETUP",
      "Mar 1 10:11:12", // no colon and blank after the time
      "Mar 1 10:11:12 :x",
      "Mar  12 text 10:11:12 text: x",
      "mar 1 10:11:12: lower case",
      "Mar1 10:11:12: no blank after the month",
      "Jan Feb 3 10:11:12: ",
      "xxDec 9 x 01:02:03: ",
      "Via: SIP/2.0/UDP 10.0.0.1:5060;branch=z9hG4bK1",
      "Date: Mon, 01 Mar 2021 10:11:12 GMT",
      "Date: Mon, 01 Mar 2021 10:11:12 GMT: ",
      "Oct 5 1:2:3: ",
      "Nov 5 10:11:1: ",
  };
  for (const char* line : fixed)
    EXPECT_EQ(IsTimeStampedDebugLine(line), pattern.Search(line)) << line;
  // Random lines over the characters that matter.
  std::mt19937 rng(24);
  const std::string alphabet = "JanMarDecjnrc 0123456789: x";
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), len(0, 40);
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    for (size_t n = len(rng); n > 0; --n)
      line.push_back(alphabet[pick(rng)]);
    if (i % 3 == 0)
      line.insert(std::min(line.size(), len(rng)), "Mar 1 10:11:12");
    ASSERT_EQ(IsTimeStampedDebugLine(line), pattern.Search(line)) << line;
  }
}

// A SIP entry text with a Cisco-Guid and a Session-ID; `startLine` without a
// blank gives a message without a name.
std::string SipEntry(const std::string& startLine, const std::string& callId,
                     const std::string& local) {
  return "entry\n" + startLine + "\nCall-ID: " + callId +
         "\nCisco-Guid: 1-2-3-4\nSession-ID: " + local +
         ";remote=fedcba9876543210fedcba9876543210\n";
}

// The stores' contents: the GUID's Call-IDs and the session links.
std::vector<std::string> Stored(const SipStores& sip) {
  std::vector<std::string> rows = sip.sipCiscoGuidToCallId.Get("1-2-3-4").Items();
  for (const std::string& id : sip.sipAnalysisIdToCallId.Get("00000001000000020000000300000004"))
    rows.push_back("analysis " + id);
  for (const auto& n : sip.sipSessionData.sessionIdToCallIdMap.Nodes())
    for (const std::string& id : n.relatedCallIds)
      rows.push_back(n.uuid + " " + id);
  return rows;
}

// Building a message touches no store; keeping it registers its identifiers
// in the order kept; a message without a name is dropped and leaves nothing.
TEST(SipKeepSteps, KeptMessagesRegisterInKeepOrderDroppedOnesLeaveNothing) {
  const std::string a = "0123456789abcdef0123456789abcdef";
  const std::string b = "11111111111111111111111111111111";
  ReaderRig rig;
  const ParseContext ctx = rig.ReaderContext();
  auto first =
      NewSipEntryMessage(ctx, SipEntry("INVITE sip:1@h SIP/2.0", "c1", a), ctx.sipFlavours);
  auto second =
      NewSipEntryMessage(ctx, SipEntry("INVITE sip:2@h SIP/2.0", "c2", b), ctx.sipFlavours);
  auto nameless = NewSipEntryMessage(ctx, SipEntry("INVITE", "c3", a), ctx.sipFlavours);
  ASSERT_TRUE(nameless->GetMessageName().empty());
  EXPECT_TRUE(Stored(rig.state.sip).empty());

  EXPECT_FALSE(KeepSipMessage(ctx, nameless, nullptr, 3));
  EXPECT_TRUE(Stored(rig.state.sip).empty());
  EXPECT_TRUE(!rig.state.msgList || rig.state.msgList->GetNumMessages() == 0);

  EXPECT_TRUE(KeepSipMessage(ctx, second, nullptr, 2));
  EXPECT_TRUE(KeepSipMessage(ctx, first, nullptr, 1));
  const std::string remote = "fedcba9876543210fedcba9876543210";
  EXPECT_EQ(Stored(rig.state.sip),
            (std::vector<std::string>{"c2", "c1", "analysis c2", "analysis c1", b + " c2",
                                      remote + " c2", remote + " c1", a + " c1"}));
  ASSERT_TRUE(rig.state.msgList);
  EXPECT_EQ(rig.state.msgList->GetNumMessages(), 2);
  EXPECT_TRUE(rig.state.messageTypesFound->containsSIPMessage);
}

} // namespace

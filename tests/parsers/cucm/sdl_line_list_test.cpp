#include "parsers/cucm/sdl_line_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace sorvane;

namespace {

// Lines that are not in a buffer: the list keeps its own copy.
struct Lines {
  SdlLineList& list;
  void Add(const std::string& number, const std::string& rest, int64_t fileLine) {
    list.AddTraceLine(number + " " + rest, fileLine);
  }
};

std::vector<std::string_view> SplitLines(std::string_view all) {
  std::vector<std::string_view> views;
  for (size_t pos = 0;;) {
    const size_t nl = all.find('\n', pos);
    views.push_back(all.substr(pos, nl == std::string_view::npos ? nl : nl - pos));
    if (nl == std::string_view::npos)
      return views;
    pos = nl + 1;
  }
}

// Feeds the lines as the reader does: numbered lines open a line, the others
// go to the last one.
void Feed(SdlLineList& list, const std::vector<std::string_view>& lines) {
  int64_t fileLine = 0;
  for (std::string_view l : lines) {
    ++fileLine;
    if (l.size() > 13 && l[8] == '.' && l[13] == '|')
      list.AddTraceLine(l, fileLine);
    else
      list.AppendToLastLine(l);
  }
}

std::string Order(SdlLineList& list) {
  std::string out;
  list.ResetSearchPosition();
  while (auto l = list.GetNextTraceLine())
    out += std::to_string(l->lineNum) + "." + std::to_string(l->lineSubNum) + ":" +
           std::to_string(l->fileLineNum) + " ";
  return out;
}

// A line added, as the walk must give it.
struct ExpectedLine {
  int64_t number, sub, fileLine;
};

// The walk order of the lines: a stable sort by number.
std::string WalkOrder(std::vector<ExpectedLine> lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const ExpectedLine& a, const ExpectedLine& b) {
    return a.number < b.number;
  });
  std::string out;
  for (const ExpectedLine& e : lines)
    out += std::to_string(e.number) + "." + std::to_string(e.sub) + ":" +
           std::to_string(e.fileLine) + " ";
  return out;
}

// Each group asked for has the last of its ".000" lines as its signal line.
void ExpectSignalLines(SdlLineList& list, const std::vector<ExpectedLine>& lines,
                       const std::vector<int64_t>& asked, int round) {
  for (const int64_t number : asked) {
    int64_t signal = 0;
    for (const ExpectedLine& e : lines)
      if (e.number == number && e.sub == 0)
        signal = e.fileLine;
    const auto got = list.GetSdlSignal(number);
    ASSERT_EQ(got ? got->fileLineNum : 0, signal) << "round " << round << " group " << number;
  }
}

// The number of the line that arrives `i`-th in a list of `shape` 0 (nearly
// in order), 1 (shuffled) or 2 (a high number first).
int64_t ArrivalNumber(int shape, int i, std::mt19937& random) {
  if (shape == 0 && random() % 8 == 0)
    return static_cast<int64_t>(random() % (i + 1));
  if (shape == 1)
    return static_cast<int64_t>(random() % 20);
  if (shape == 2 && i == 0)
    return 1000;
  return i;
}

} // namespace

TEST(SdlLineList, KeepsLineNumberOrderAndArrivalOrderWithinGroups) {
  SdlLineList list;
  Lines t{list};
  t.Add("00000005.000", "|t|AppInfo |a", 1);
  t.Add("00000005.001", "|t|AppInfo |a", 2);
  t.Add("00000006.000", "|t|AppInfo |a", 3);
  t.Add("00000005.002", "|t|AppInfo |a", 4);
  t.Add("00000007.001", "|t|AppInfo |a", 5);
  t.Add("00000007.000", "|t|AppInfo |a", 6);
  t.Add("00000001.000", "|t|AppInfo |a", 7);
  EXPECT_EQ(Order(list), "1.0:7 5.0:1 5.1:2 5.2:4 6.0:3 7.1:5 7.0:6 ");
  EXPECT_EQ(list.GetSdlSignal(7)->fileLineNum, 6);
  EXPECT_FALSE(list.GetSdlSignal(8));
  // Stepping back from the first line leaves the cursor before it.
  list.ResetSearchPosition();
  list.GetNextTraceLine();
  EXPECT_FALSE(list.GetPreviousTraceLine());
  EXPECT_FALSE(list.GetCurrentTraceLine());
  EXPECT_EQ(list.GetPreviousTraceLine()->lineNum, 7); // from before the first: the last line
}

// Traces that are nearly in order, or not at all: the walk is a stable sort
// by number, also after lines were removed and more added, and a group's
// signal is its last ".000" line in that order.
TEST(SdlLineList, WalkIsAStableSortByNumberForAnyArrivalOrder) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    SdlLineList list;
    Lines t{list};
    std::vector<ExpectedLine> expected;
    const int count = 1 + static_cast<int>(random() % 60);
    const int shape = round % 3; // nearly in order, shuffled, a high number first
    int64_t fileLine = 0;
    auto add = [&](int64_t number) {
      ++fileLine;
      const int64_t sub = random() % 4 == 0 ? 1 : 0;
      char text[16];
      std::snprintf(text, sizeof text, "%08lld.%03lld", static_cast<long long>(number),
                    static_cast<long long>(sub));
      t.Add(text, "|t|AppInfo |a", fileLine);
      expected.push_back({number, sub, fileLine});
    };
    for (int i = 0; i < count; ++i)
      add(ArrivalNumber(shape, i, random));
    if (round % 5 == 0) {
      // Remove the second line in walk order, then add two more.
      list.ResetSearchPosition();
      list.GetNextTraceLine();
      if (list.GetNextTraceLine()) {
        const int64_t removed = list.GetCurrentTraceLine()->fileLineNum;
        list.RemoveCurrentMessage();
        std::erase_if(expected, [&](const ExpectedLine& e) { return e.fileLine == removed; });
      }
      add(static_cast<int64_t>(random() % 30));
      add(static_cast<int64_t>(random() % 30));
    }
    ASSERT_EQ(Order(list), WalkOrder(expected)) << "round " << round;
    // Groups asked for in rising order (as a walk asks), then in any order.
    std::vector<int64_t> asked;
    for (int64_t number = 0; number <= 60; ++number)
      asked.push_back(number);
    asked.push_back(1000);
    asked.push_back(1001);
    std::vector<int64_t> shuffled = asked;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    asked.insert(asked.end(), shuffled.begin(), shuffled.end());
    ExpectSignalLines(list, expected, asked, round);
    if (HasFatalFailure())
      return;
  }
}

// Lines read from one buffer, as the reader adds them, in any arrival
// order: the walk is a stable sort by number also when lines come after a
// walk has sorted the list, and each group's signal line is found.
TEST(SdlLineList, WalkOfBufferLinesIsAStableSortAlsoAfterEarlierWalks) {
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    const int count = 1 + static_cast<int>(random() % 60);
    const int extra = static_cast<int>(random() % 4);
    const int shape = round % 3; // nearly in order, shuffled, a high number first
    std::string text;
    std::vector<ExpectedLine> all;
    for (int i = 0; i < count + extra; ++i) {
      const int64_t number = ArrivalNumber(shape, i, random);
      const int64_t sub = random() % 4 == 0 ? 1 : 0;
      char head[16];
      std::snprintf(head, sizeof head, "%08lld.%03lld", static_cast<long long>(number),
                    static_cast<long long>(sub));
      text += std::string(head) + " |t|AppInfo |a\n";
      if (random() % 3 == 0)
        text += "unnumbered\n";
      all.push_back({number, sub, 0});
    }
    text.pop_back();
    SdlLineList list;
    list.SetBuffer(text);
    const std::vector<std::string_view> lines = SplitLines(text);
    std::vector<ExpectedLine> expected;
    int64_t fileLine = 0;
    size_t next = 0;
    auto feed = [&](size_t upTo) {
      for (; fileLine < static_cast<int64_t>(lines.size()); ++fileLine) {
        const std::string_view l = lines[static_cast<size_t>(fileLine)];
        if (l[0] == 'u') {
          list.AppendToLastLine(l);
          continue;
        }
        if (next == upTo)
          return;
        list.AddTraceLine(l, fileLine + 1);
        all[next].fileLine = fileLine + 1;
        expected.push_back(all[next++]);
      }
    };
    feed(static_cast<size_t>(count));
    if (round % 2 == 0)
      Order(list); // a walk sorts the list before the last lines come
    feed(all.size());
    ASSERT_EQ(Order(list), WalkOrder(expected)) << "round " << round;
    std::vector<int64_t> asked;
    for (int64_t number = 0; number <= 1001; number += number == 60 ? 940 : 1)
      asked.push_back(number);
    ExpectSignalLines(list, expected, asked, round);
    if (HasFatalFailure())
      return;
  }
}

// Lines handed over from a buffer, mostly one after the other but now and
// then with a byte other than a line feed between them, a line left out, or
// a line from elsewhere: every line reads as it does in a list that copies
// all of them.
TEST(SdlLineList, BufferLinesReadAsCopiedLines) {
  std::mt19937 random(17);
  for (int round = 0; round < 400; ++round) {
    std::string buffer;
    struct Piece {
      size_t at, size;
      bool numbered;
    };
    std::vector<Piece> pieces;
    const int count = 1 + static_cast<int>(random() % 30);
    for (int i = 0; i < count; ++i) {
      const bool numbered = i == 0 || random() % 3 != 0;
      char head[16];
      std::snprintf(head, sizeof head, "%08d.%03d", static_cast<int>(random() % 5),
                    static_cast<int>(random() % 2));
      const std::string line =
          numbered ? std::string(head) + " |t|AppInfo |" + std::string(random() % 3, 'a')
                   : std::string(random() % 4, 'u');
      pieces.push_back({buffer.size(), line.size(), numbered});
      buffer += line;
      const unsigned gap = random() % 12;
      buffer += gap == 0 ? "\r" : gap == 1 ? "\n\n" : gap == 2 ? "" : "\n";
    }
    const std::string elsewhere = "00000002.000 |t|AppInfo |from elsewhere";
    SdlLineList fromBuffer;
    SdlLineList copied;
    fromBuffer.SetBuffer(buffer);
    std::vector<std::string> copies; // the copied list's lines, kept alive
    copies.reserve(pieces.size());
    int64_t fileLine = 0;
    for (const Piece& piece : pieces) {
      ++fileLine;
      if (random() % 10 == 0)
        continue; // a line left out
      const bool outside = random() % 15 == 0 && piece.numbered;
      const std::string_view line = outside ? std::string_view(elsewhere)
                                            : std::string_view(buffer).substr(piece.at, piece.size);
      copies.emplace_back(line);
      if (piece.numbered) {
        fromBuffer.AddTraceLine(line, fileLine);
        copied.AddTraceLine(copies.back(), fileLine);
      } else {
        fromBuffer.AppendToLastLine(line);
        copied.AppendToLastLine(copies.back());
      }
    }
    ASSERT_EQ(fromBuffer.GetNumLines(), copied.GetNumLines()) << "round " << round;
    fromBuffer.ResetSearchPosition();
    copied.ResetSearchPosition();
    for (auto a = fromBuffer.GetNextTraceLine(), b = copied.GetNextTraceLine(); a || b;
         a = fromBuffer.GetNextTraceLine(), b = copied.GetNextTraceLine()) {
      ASSERT_TRUE(a && b) << "round " << round;
      ASSERT_EQ(a->Lines(), b->Lines()) << "round " << round;
      ASSERT_EQ(a->Line(), b->Line()) << "round " << round;
      ASSERT_EQ(a->fileLineNum, b->fileLineNum) << "round " << round;
    }
  }
}

// The first file line a walk at a position may still read is the lowest of
// its group's lines and all after them, for lines in order, out of order
// across many blocks of positions, and after a removal; asked at rising
// positions and again after a lower one.
TEST(SdlLineList, FirstKeptFileLineIsTheLowestFromTheGroupOn) {
  std::mt19937 random(23);
  for (const int count : {1, 2, 50, 4095, 4096, 4097, 10000}) {
    // In order, a few out of order, shuffled, shuffled and a line removed.
    for (int shape = 0; shape < 4; ++shape) {
      SdlLineList list;
      Lines t{list};
      for (int i = 0; i < count; ++i) {
        int64_t number = i / 2;
        if (shape == 1 && random() % 50 == 0)
          number = static_cast<int64_t>(random() % (i / 2 + 1));
        else if (shape >= 2)
          number = static_cast<int64_t>(random() % (count / 2 + 1));
        char text[16];
        std::snprintf(text, sizeof text, "%08lld.000", static_cast<long long>(number));
        t.Add(text, "|t|AppInfo |a", i + 1);
      }
      // A removed line counts as never passed: its text is kept.
      int64_t removed = std::numeric_limits<int64_t>::max();
      if (shape == 3 && count > 2) {
        list.ResetSearchPosition();
        list.GetNextTraceLine();
        removed = list.GetNextTraceLine()->fileLineNum;
        list.RemoveCurrentMessage();
      }
      // Each position's number and file line in walk order.
      std::vector<int64_t> numbers, fileLines;
      list.ResetSearchPosition();
      while (auto l = list.GetNextTraceLine()) {
        numbers.push_back(l->lineNum);
        fileLines.push_back(l->fileLineNum);
      }
      const size_t n = numbers.size();
      std::vector<int64_t> lowestFrom(n + 1, std::numeric_limits<int64_t>::max());
      for (size_t q = n; q-- > 0;)
        lowestFrom[q] = std::min(lowestFrom[q + 1], fileLines[q]);
      auto expected = [&](size_t position) {
        size_t start = position - 1;
        while (start > 0 && numbers[start - 1] == numbers[position - 1])
          --start;
        return std::min(lowestFrom[start], removed);
      };
      std::vector<size_t> asked;
      for (size_t p = 1; p <= n; p += 1 + random() % 13)
        asked.push_back(p);
      for (size_t b = 4096; b <= n + 1; b += 4096)
        for (size_t p = b - 1; p <= b + 1 && p <= n; ++p)
          asked.push_back(p);
      std::sort(asked.begin(), asked.end());
      asked.push_back(1);
      asked.push_back(n);
      for (const size_t p : asked)
        ASSERT_EQ(list.FirstKeptFileLine(p), expected(p))
            << "count " << count << " shape " << shape << " position " << p;
    }
  }
}

TEST(SdlLineList, CursorWalkAndPositions) {
  SdlLineList empty;
  CorrelationData c;
  EXPECT_FALSE(empty.GetNextTraceLine());
  EXPECT_FALSE(empty.PeekNextTraceLine());
  EXPECT_FALSE(empty.GetCurrentTraceLine());
  EXPECT_FALSE(empty.GetPreviousTraceLine());
  EXPECT_FALSE(empty.GetCorrelationData(c));

  SdlLineList list;
  Lines t{list};
  t.Add("00000001.000", "|t|AppInfo |a", 10);
  t.Add("00000002.001", "|t|AppInfo |a", 11);
  EXPECT_EQ(list.PeekNextTraceLine()->fileLineNum, 10);
  EXPECT_EQ(list.GetNextTraceLine()->fileLineNum, 10);
  EXPECT_EQ(list.GetNextTraceLine()->fileLineNum, 11);
  EXPECT_FALSE(list.GetNextTraceLine());
  EXPECT_EQ(list.GetNextTraceLine()->fileLineNum, 10); // starts again
  list.SavePosition();
  // Group 2 has no ".000" line: the cursor goes before the first line.
  list.SetPositionToSdlLineNum(2);
  EXPECT_FALSE(list.GetCurrentTraceLine());
  EXPECT_EQ(list.GetNextTraceLine()->fileLineNum, 10);
  list.ReturnToSavedPosition();
  EXPECT_EQ(list.GetCurrentTraceLine()->fileLineNum, 10);

  // Removing lines leaves no stale index entry.
  list.SetPositionToSdlLineNum(1);
  list.RemoveCurrentMessage();
  EXPECT_FALSE(list.GetSdlSignal(1));
  EXPECT_FALSE(list.GetCurrentTraceLine());
  EXPECT_EQ(list.GetNumLines(), 1);
  list.GetNextTraceLine();
  list.RemoveCurrentMessage();
  EXPECT_EQ(list.GetNumLines(), 0);
  t.Add("00000009.000", "|t|AppInfo |a", 12);
  EXPECT_EQ(list.GetSdlSignal(9)->fileLineNum, 12);
}

TEST(SdlLineList, CorrelationFromTheGroupsSignalLine) {
  struct Case {
    const char* field7;
    const char* tag;
    const char* ip;
    const char* device;
  } cases[] = {
      {" 12345 ^ 10.1.2.3 ^ *", "12345", "10.1.2.3", ""},
      {"1^*^SEP001122334455", "1", "", "SEP001122334455"},
      {"a^b", "", "", ""},
      {"a^b^c^d", "", "", ""},
  };
  for (const auto& c : cases) {
    SdlLineList list;
    Lines t{list};
    t.Add("00000003.000", std::string("|t|SdlSig |Sig|a|b|c|") + c.field7, 1);
    t.Add("00000003.001", "|t|AppInfo |x", 2);
    list.GetNextTraceLine();
    list.GetNextTraceLine();
    CorrelationData d;
    ASSERT_TRUE(list.GetCorrelationData(d)) << c.field7;
    EXPECT_EQ(d.correlationTag, c.tag);
    EXPECT_EQ(d.correlationIpAddr, c.ip);
    EXPECT_EQ(d.correlationDevice, c.device);
  }
  // Seven fields: no correlation data.
  SdlLineList list;
  Lines t{list};
  t.Add("00000003.000", "|t|SdlSig |Sig|a|b", 1);
  CorrelationData d;
  EXPECT_FALSE(list.GetCorrelationData(3, d));
}

TEST(SdlLineList, PhysicalLinesRunToTheNextNumberedLineInFileOrder) {
  // One buffer as the intake holds it: lines joined by '\n'. A line before
  // the first numbered line is dropped; the last line runs to the end.
  const std::string buffer =
      "stray\n"
      "00000002.000 |t|AppInfo |SIPTcp - wait\nINVITE sip:a SIP/2.0\nVia: x\n"
      "00000001.000 |t|AppInfo |one\n"
      "00000002.001 |t|AppInfo |two\n\n"
      "00000003.000 |t|SdlSig |x\n";
  const char* want[] = {
      "00000001.000 |t|AppInfo |one\r",
      "00000002.000 |t|AppInfo |SIPTcp - wait\rINVITE sip:a SIP/2.0\rVia: x\r",
      "00000002.001 |t|AppInfo |two\r\r",
      "00000003.000 |t|SdlSig |x\r\r",
  };
  const std::vector<std::string_view> lines = SplitLines(buffer);
  // In the buffer, and the same lines copied (no buffer): the same texts.
  for (bool inBuffer : {true, false}) {
    SdlLineList list;
    std::vector<std::string> copies(lines.begin(), lines.end());
    std::vector<std::string_view> fed(lines);
    if (inBuffer)
      list.SetBuffer(buffer);
    else
      fed.assign(copies.begin(), copies.end());
    list.Reserve(fed.size());
    Feed(list, fed);
    ASSERT_EQ(list.GetNumLines(), 4);
    for (const char* w : want) {
      auto l = list.GetNextTraceLine();
      ASSERT_TRUE(l);
      EXPECT_EQ(l->Text(), w) << inBuffer;
      if (inBuffer) { // kept as a view into the buffer
        EXPECT_TRUE(l->Line().data() >= buffer.data() &&
                    l->Line().data() < buffer.data() + buffer.size());
      }
    }
    auto sip = list.GetSdlSignal(2);
    ASSERT_TRUE(sip);
    std::string joined;
    sip->AppendLines(joined, "\r\n");
    EXPECT_EQ(joined, "00000002.000 |t|AppInfo |SIPTcp - wait\r\nINVITE sip:a SIP/2.0\r\nVia: x");
    joined.clear();
    sip->AppendLines(joined, "\n");
    EXPECT_EQ(joined, "00000002.000 |t|AppInfo |SIPTcp - wait\nINVITE sip:a SIP/2.0\nVia: x");
    EXPECT_EQ(sip->fileLineNum, 2);
    EXPECT_EQ(sip->Field(2), "AppInfo ");
    EXPECT_TRUE(sip->HasFields(4));
    EXPECT_FALSE(sip->HasFields(5));
  }
}

// A numbered line's own line ends where its first unnumbered line starts,
// in every form the list keeps its lines in: offsets into the buffer, its
// own copy, and the wide records (file lines from 2^31, numbers beyond 32
// bits), also when a line gains unnumbered lines after the list widened.
TEST(SdlLineList, OwnLineEndsAtTheFirstUnnumberedLine) {
  const std::string buffer = "00000001.000 |t|AppInfo |a\n"
                             "00000002.000 |t|AppInfo |b\n"
                             "more b\n"
                             "\n"
                             "00000003.000 |t|SdlSig |c\n"
                             "123456789012.000 |t|AppInfo |d\n"
                             "00000004.000 |t|AppInfo |e\n"
                             "more e";
  const std::vector<std::string_view> lines = SplitLines(buffer);
  struct Case {
    bool inBuffer;
    int64_t firstFileLine; // of the buffer's first line
  } cases[] = {
      {true, 1},
      {false, 1},
      {true, (int64_t{1} << 31) - 3}, // the fourth line is the first wide one
      {false, int64_t{1} << 31},
      {true, int64_t{1} << 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.inBuffer) + " " + std::to_string(c.firstFileLine));
    SdlLineList list;
    if (c.inBuffer)
      list.SetBuffer(buffer);
    std::vector<std::string> copies(lines.begin(), lines.end());
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string_view l = c.inBuffer ? lines[i] : std::string_view(copies[i]);
      const int64_t fileLine = c.firstFileLine + static_cast<int64_t>(i);
      if (l.find(".000 |") != std::string_view::npos) // numbered
        list.AddTraceLine(l, fileLine);
      else
        list.AppendToLastLine(l);
    }
    struct Want {
      const char* line;
      const char* lines;
      int64_t fileLine; // from the first
    } want[] = {
        {"00000001.000 |t|AppInfo |a", "00000001.000 |t|AppInfo |a", 0},
        {"00000002.000 |t|AppInfo |b", "00000002.000 |t|AppInfo |b\nmore b\n", 1},
        {"00000003.000 |t|SdlSig |c", "00000003.000 |t|SdlSig |c", 4},
        {"00000004.000 |t|AppInfo |e", "00000004.000 |t|AppInfo |e\nmore e", 6},
        {"123456789012.000 |t|AppInfo |d", "123456789012.000 |t|AppInfo |d", 5},
    };
    list.ResetSearchPosition();
    for (const Want& w : want) {
      const auto l = list.GetNextTraceLine();
      ASSERT_TRUE(l);
      EXPECT_EQ(l->Line(), w.line);
      EXPECT_EQ(l->Lines(), w.lines);
      EXPECT_EQ(l->fileLineNum, c.firstFileLine + w.fileLine);
    }
    EXPECT_FALSE(list.GetNextTraceLine());
    EXPECT_EQ(list.FirstKeptFileLine(1), c.firstFileLine);
  }
}

TEST(SdlLineList, LinesThatStopFollowingTheBufferAreCopied) {
  const std::string buffer = "00000001.000 |t|AppInfo |a\ncont\n00000002.000 |t|AppInfo |b";
  const std::vector<std::string_view> lines = SplitLines(buffer);
  SdlLineList list;
  list.SetBuffer(buffer);
  list.AddTraceLine(lines[0], 1);
  list.AppendToLastLine(lines[1]);
  list.AppendToLastLine("elsewhere"); // not in the buffer
  list.AddTraceLine(lines[2], 3);     // in the buffer again, but the list now copies
  list.AddTraceLine(std::string_view(buffer).substr(0, 5), 4); // a cut that is no whole line
  EXPECT_EQ(Order(list), "0.0:4 1.0:1 2.0:3 ");
  EXPECT_EQ(list.GetSdlSignal(1)->Text(), "00000001.000 |t|AppInfo |a\rcont\relsewhere\r");
  EXPECT_EQ(list.GetSdlSignal(2)->Text(), "00000002.000 |t|AppInfo |b\r");
  EXPECT_EQ(list.GetSdlSignal(0)->Text(), "00000\r");
  // Nothing to append to: dropped.
  SdlLineList empty;
  empty.AppendToLastLine("x");
  EXPECT_EQ(empty.GetNumLines(), 0);
}

TEST(SdlLineList, GroupSignalIsTheLastAddedZeroLine) {
  struct Case {
    std::vector<std::pair<const char*, int64_t>> lines; // number, file line
    int64_t group;
    int64_t wantFileLine; // 0: none
  } cases[] = {
      {{{"00000004.000", 1}, {"00000004.001", 2}}, 4, 1},
      {{{"00000004.000", 1}, {"00000004.000", 2}, {"00000004.001", 3}}, 4, 2},
      {{{"00000004.000", 1}, {"00000003.000", 2}, {"00000004.000", 3}}, 4, 3},
      {{{"00000004.001", 1}, {"00000004.002", 2}}, 4, 0},
      {{{"00000004.000", 1}}, 5, 0},
      {{{"00000006.000", 1}, {"00000002.000", 2}, {"00000004.000", 3}}, 2, 2},
      // Numbers beyond 32 bits (read leniently) move the list to wide records.
      {{{"00000004.000", 1}, {"123456789012.000", 2}, {"00000004.000", 5000000000}}, 4, 5000000000},
      {{{"00000004.000", 1}, {"123456789012.000", 2}}, 123456789012, 2},
  };
  for (const Case& c : cases) {
    SdlLineList list;
    for (const auto& [number, fileLine] : c.lines)
      list.AddTraceLine(std::string(number) + " |t|SdlSig |s", fileLine);
    auto signal = list.GetSdlSignal(c.group);
    EXPECT_EQ(signal ? signal->fileLineNum : 0, c.wantFileLine) << c.lines.size() << c.group;
    list.SetPositionToSdlLineNum(c.group);
    auto current = list.GetCurrentTraceLine();
    EXPECT_EQ(current ? current->fileLineNum : 0, c.wantFileLine);
  }
  // The number read leniently from a line of another layout.
  struct Number {
    const char* line;
    int64_t number, sub;
  } numbers[] = {
      {"123 |t|AppInfo |x", 0, 0},
      {"12.5 |t|AppInfo |x", 12, 5},
      {"00000012.005 |t|AppInfo |x", 12, 5},
      {"00000012.005", 0, 0},
  };
  for (const Number& n : numbers) {
    SdlLineList list;
    list.AddTraceLine(n.line, 1);
    auto l = list.GetNextTraceLine();
    EXPECT_EQ(l->lineNum, n.number) << n.line;
    EXPECT_EQ(l->lineSubNum, n.sub) << n.line;
    SdlTraceLine alone(n.line, 1);
    EXPECT_EQ(alone.lineNum, n.number) << n.line;
    EXPECT_EQ(alone.lineSubNum, n.sub) << n.line;
  }
}

// Every byte value at every place of the number field: a line is numbered
// exactly when its first twelve bytes are eight digits, ".", three digits,
// and then " |"; the number and sub-number read as their digits say.
TEST(SdlLineList, FixedLineNumberTakesDigitsOnly) {
  const std::string good = "98765432.109 |08:00:00.000 |AppInfo  |x";
  for (size_t at = 0; at < 14; ++at) {
    for (int b = 0; b < 256; ++b) {
      std::string line = good;
      line[at] = static_cast<char>(b);
      int64_t number = -1;
      int64_t sub = -1;
      const bool numbered = ReadFixedLineNumber(line, number, sub);
      bool expected = true;
      for (size_t i = 0; i < 12; ++i)
        expected = expected && (i == 8 ? line[i] == '.' : line[i] >= '0' && line[i] <= '9');
      expected = expected && line[12] == ' ' && line[13] == '|';
      ASSERT_EQ(numbered, expected) << at << " " << b;
      if (!numbered)
        continue;
      EXPECT_EQ(number, std::stoll(line.substr(0, 8))) << at << " " << b;
      EXPECT_EQ(sub, std::stoll(line.substr(9, 3))) << at << " " << b;
    }
  }
  int64_t number = 0;
  int64_t sub = 0;
  const struct {
    const char* line;
    bool numbered;
  } cases[] = {
      {"", false}, {"00000001.000 ", false}, {"00000001.000|x", false}, {"99999999.999 |", true}};
  for (const auto& c : cases)
    EXPECT_EQ(ReadFixedLineNumber(c.line, number, sub), c.numbered) << c.line;
  EXPECT_EQ(number, 99999999);
  EXPECT_EQ(sub, 999);
}

// The fields of a plain split at every bar, or none past the last.
void ExpectFieldsOfASplit(const std::string& line, const std::string& label) {
  const SdlTraceLine l(line, 1, 1, 0);
  std::vector<std::string_view> fields;
  for (size_t pos = 0;;) {
    const size_t bar = line.find('|', pos);
    fields.push_back(
        std::string_view(line).substr(pos, bar == std::string::npos ? bar : bar - pos));
    if (bar == std::string::npos)
      break;
    pos = bar + 1;
  }
  for (size_t n = 0; n < 40; ++n) {
    const auto field = l.FieldIfAny(n);
    ASSERT_EQ(field.has_value(), n < fields.size()) << label << " field " << n;
    if (field) {
      ASSERT_EQ(*field, fields[n]) << label << " field " << n;
    }
  }
  // The kind field, looked for at its usual place first, is field 2 too.
  const auto kind = l.KindField();
  ASSERT_EQ(kind.has_value(), fields.size() > 2) << label << " kind field";
  if (kind) {
    ASSERT_EQ(*kind, fields[2]) << label << " kind field";
  }
}

// Lines cut short around 64 bytes, where the first bytes are looked at
// together, and longer ones: a bar or another byte at any place of them
// moves the fields as a plain split does.
TEST(SdlLineList, FieldsOfLinesOfAnyLengthAreThoseOfASplit) {
  const std::string usual = "00000001.000 |08:00:00.000 |SdlSig   |SIPSPISignal |wait "
                            "|SIPHandler(1,100,72,1) |SIPTcp(1,100,64,1) |1,100,14,1.1^10.20.0.2^"
                            "SIPTrunk1 |*TraceFlagOverrode";
  const size_t lengths[] = {0,  1,  15, 16, 17, 37,  38,  62,  63,
                            64, 65, 66, 79, 80, 127, 128, 129, usual.size()};
  for (const size_t length : lengths) {
    const std::string cut = usual.substr(0, length);
    ExpectFieldsOfASplit(cut, "length " + std::to_string(length));
    for (size_t at = 0; at < cut.size(); ++at) {
      for (const char b : {'|', 'x', '\xfc', '\0'}) {
        std::string line = cut;
        line[at] = b;
        ExpectFieldsOfASplit(line, "length " + std::to_string(length) + " byte " +
                                       std::to_string(static_cast<unsigned char>(b)) + " at " +
                                       std::to_string(at));
      }
    }
  }
  // Bars only, and none.
  for (const size_t length : {63, 64, 65, 130})
    ExpectFieldsOfASplit(std::string(length, '|'), "bars " + std::to_string(length));
  ExpectFieldsOfASplit(std::string(100, 'x'), "no bar");
}

// A bar at any place of the first fields, or a byte next to one, moves the
// fields as a plain split at every bar does.
TEST(SdlLineList, FieldsAreThoseOfASplitAtEveryBar) {
  const std::string usual = "00000001.000 |08:00:00.000 |AppInfo  |a|b|c|d|e^f^g |h";
  for (size_t at = 0; at < 40; ++at) {
    for (const char b : {'|', 'x', '\0', '{', '}', '\xfc', '\x7d', '\x7b'}) {
      std::string line = usual;
      line[at] = b;
      const SdlTraceLine l(line, 1, 1, 0);
      std::vector<std::string_view> fields;
      for (size_t pos = 0;;) {
        const size_t bar = line.find('|', pos);
        fields.push_back(
            std::string_view(line).substr(pos, bar == std::string::npos ? bar : bar - pos));
        if (bar == std::string::npos)
          break;
        pos = bar + 1;
      }
      for (size_t n = 0; n < 12; ++n) {
        const auto field = l.FieldIfAny(n);
        ASSERT_EQ(field.has_value(), n < fields.size()) << at << " " << int(b) << " " << n;
        if (field) {
          ASSERT_EQ(*field, fields[n]) << at << " " << int(b) << " " << n;
        }
      }
    }
  }
}

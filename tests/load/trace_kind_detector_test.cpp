/*
 * Checks how a file gets the number of its trace kind, on small files written to a temporary
 * folder and on the marker chain directly. The first bytes are looked at first: a known magic word
 * settles a binary kind, and no lines are handed out. Other files are split into lines and
 * searched for markers; weaker signs, such as a phone log's start lines or the file's name, count
 * only where no marker was found. Kind 0 means that nothing matched, and -1 that the text could
 * not be read. The App in each test mainly supplies the debug log that detection writes to.
 */
#include "load/trace_kind_detector.h"

#include <gtest/gtest.h>

#include <new>

#include <string>
#include <vector>

#include "app/app.h"
#include "intake_test_util.h"
#include "load/marker_chain.h"
#include "parsers/servers/tropo_log_reader.h"

namespace sorvane {
namespace {

using sorvane::testing::TempDir;

// One line of text and the kind it must give, where 0 stands for no match; the id is only printed
// when a check fails.
struct MarkerCase {
  const char* id;
  std::string line;
  int64_t kind;
};

// One line per marker (and per alternative of a marker), plus the lines
// that must not match.
const std::vector<MarkerCase>& MarkerCases() {
  // Near misses stand beside the markers: "SIPStationInit: 1" contains "StationInit: 1" but gives
  // 0. The rows with AppInfo show what counts as an SDL line: with the eight digits of
  // 00001234.002 the line gives 3, while with the seven of 0001234.002 the SIP marker in it
  // decides and gives 1.
  static const std::vector<MarkerCase> cases = {
      {"A1 date", "10:00:00.000 |FileHead |Date: 2020", 3},
      {"A1 utc", "x FileHead |UTC 0", 3},
      {"A2", "00001| HDR|trace", 2},
      {"B1", "IsdnMsgData1=08 01", 1},
      {"B2", "x In  Message -- Setup", 1},
      {"B3", "x Out Message -- Setup", 1},
      {"B4", "MMan_Id= 1", 1},
      {"B5", "MGCPBhHandler - Receiving msg", 1},
      {"B6", "MGCPBhHandler - Sending msg", 1},
      {"B7", "StationInit: 12", 1},
      {"B8", "InboundStim - KeepAliveMessage x", 1},
      {"B9", "StationD: 12 stuff", 1},
      {"B10 received", "MGCPHandler received msg from", 1},
      {"B10 send", "MGCPHandler send msg to", 1},
      {"B11 udp", "Incoming SIP UDP message from", 1},
      {"B11 tcp", "Outgoing SIP TCP message to", 1},
      {"B11 plain", "Sending SIP message x", 1},
      {"B12 session", "(h245client SESSION) x", 1},
      {"B12 pair", "h245interface waittransportaddress", 1},
      {"B13", "H245INTERFACE FASTSTART_H245TRANSPORTADDRESS", 1},
      {"B14", "H245ASN - TtPid=1", 1},
      {"B15", "value H323-UserInformation ::= ", 1},
      {"B16", "EnvProcessCdr::outputCdrData x", 1},
      {"B17 caps", "CCSIPDISPLAYMSG:", 4},
      {"B18 tx", "Jan 1 ISDN Se0:23 q931: tx -> SETUP", 4},
      {"B18 rx", "Jan 1 ISDN Se0:23 Q931: RX <- SETUP", 4},
      {"B19", "DsSipLlApi.Wire x", 17},
      {"B20", "Module=\"network.sip\" Level=\"DEBUG\":  Dst", 6},
      {"B21", "Module=\"network.h323\" Level=\"DEBUG\":x", 6},
      {"B22 send", "Send message ==> x", 7},
      {"B22 receive", "Receive message <== x", 7},
      {"B22 transmit", "a | Transmitting to ==> V1", 7},
      {"B22 incoming", "a | incoming from <== V1", 7},
      {"B23", "x: This ccCallid = 5", 9},
      {"B24", "[platform_print_sip_msg] x", 12},
      {"B25", "JAVA-[[MESSAGE_1.0]]: x", 15},
      {"B26 send", "voice- =====> Send x", 19},
      {"B26 recv", "voice- <===== Recv x", 19},
      {"B27", "x:BWC:INTERNAL: y", 21},
      {"B28", "<call_protocol_messages>", 13},
      {"B29", std::string("host1") + std::string(kTropoHostSuffix) + " PRISM x", 14},
      {"B30", "t | info     | siptransp    | sipx2: [1]", 16},
      {"B31 req recv", "Request received at 1", 8},
      {"B31 resp sent", "Response sent at 1", 8},
      {"B31 resp recv", "Response received at 1", 8},
      {"B31 req sent", "Request sent at 1", 8},
      {"B32 tab tx", "a\tTX b", 8},
      {"B32 tab rx", "a\tRX b", 8},
      {"B32 rx", "a  RX  b", 8},
      {"B32 tx", "a  TX  b", 8},
      {"B33", "SAEVENT {\"ts\":1}", 18},
      {"B34", "a | Sip | Call Half Input Adapter", 24},
      // Lines that match nothing.
      {"B1 lower case", "isdnmsgdata", 0},
      {"B7 SIP station", "SIPStationInit: 1", 0},
      {"B9 debug", "StationD: DEBUG", 0},
      {"B9 info", "StationD: INFO", 0},
      {"B9 SIP station", "SIPStationD: 1", 0},
      {"B12 half", "H245Interface only", 0},
      {"B15 half", "value H323 only", 0},
      {"B20 no blank", "Module=\"network.sip\" Level=\"DEBUG\":x", 0},
      {"noise", "12/01/2020 10:00:00.000 CCM|Digit analysis: match", 0},
      // SDL lines cut out of a trace without its FileHead line are SDL text.
      {"B11 in a header-less SDL line",
       "00001234.002 |10:00:00.123 |AppInfo  |SIPTcp - wait_SdlReadRsp: Incoming SIP TCP message "
       "from 10.0.0.1 on port 5060 index 1 with 10 bytes:",
       3},
      {"B1 in a header-less SDL line", "00000012.000 |10:00:00.000 |AppInfo  |IsdnMsgData2= 08", 3},
      {"B1 in an SDI line", "12/01/2020 10:00:00.000 CCM|00000012.000 |IsdnMsgData2= 08", 1},
      {"B11 after a number without the SDL shape",
       "0001234.002 |10:00:00.123 |AppInfo  |Incoming SIP TCP message", 1},
      // Header and ordered item on one line: the ordered item wins.
      {"A1 and B1", " |FileHead |Date: IsdnMsgData", 1},
  };
  return cases;
}

// Gives only the kind and drops the error text. If the caller passes a place for the lines, its
// old content is replaced, also by nothing when detection gave no lines.
int64_t DetectFile(App& app, const std::filesystem::path& p,
                   std::optional<ArrayIterator>* lines = nullptr) {
  DetectedFile d = DetectTraceKind(app.debugLog, p);
  if (lines)
    *lines = std::move(d.lines);
  return d.kind;
}

TEST(TraceKindDetection, EveryMarkerGivesItsKind) {
  TempDir dir;
  for (const MarkerCase& c : MarkerCases()) {
    App app;
    // The marker stands on the second of three lines, so detection has to go past a line that does
    // not match. The same line is then given to the chain alone, and both ways must agree.
    const std::string text = "first line\n" + c.line + "\nlast line\n";
    EXPECT_EQ(DetectFile(app, dir.Write("trace.txt", text)), c.kind) << c.id;
    EXPECT_EQ(MarkerChain::Instance().MatchLine(c.line), c.kind) << c.id;
  }
}

// Text copied from a page or a mail keeps one blank of a run: the VCS SIP
// line is still known by its marker with one blank after the colon.
TEST(TraceKindDetection, VcsSipLineWithAnyRunOfBlanksAfterTheColon) {
  TempDir dir;
  // At least one blank is needed: the table above has the same marker text with no blank after the
  // colon, and that gives 0.
  for (std::string_view blanks : {" ", "  ", "   "}) {
    const std::string line = "2019-05-03T10:16:23.373-04:00 vcs tvcs: Module=\"network.sip\" "
                             "Level=\"DEBUG\":" +
                             std::string(blanks) + "Action=\"Sent\"";
    App app;
    EXPECT_EQ(DetectFile(app, dir.Write("vcs.txt", "first\n" + line + "\n")), kTraceVcs)
        << blanks.size();
    EXPECT_EQ(MarkerChain::Instance().MatchLine(line), kTraceVcs) << blanks.size();
  }
}

// A Synergy Lite console log need not hold an address line: its start lines
// decide, but only where no line of the file holds another marker, since MPP
// and Jabber logs can hold such lines before their own marker.
TEST(TraceKindDetection, SynergyLiteStartLinesDecideOnlyWithoutAnyOtherMarker) {
  // The "^M" is two plain characters, a caret and a letter, not a carriage return; the real line
  // end is the "\n" after it.
  const std::string sent = "4511 NOT Mar 05 14:22:10.512345 JAVA-sipio-sent---> INVITE sip:1@h "
                           "SIP/2.0^M\n";
  const std::string recv = "4520 NOT Mar 05 14:22:10.600000 JAVA-sipio-recv<--- SIP/2.0 100 "
                           "Trying^M\n";
  struct Case {
    const char* what;
    std::string text;
    int64_t kind;
    size_t kindLine; // of the file's lines, counted from 0
  };
  const Case cases[] = {
      {"sent line", "noise\n" + sent + "::End-Of-Sip-Message::\n", 15, 1},
      {"received line", recv, 15, 0},
      {"address line later", sent + "noise\nx JAVA-[[MESSAGE_1.0]]: [10.1.1.1]\n", 15, 2},
      {"MPP marker later", sent + recv + "Mar  5 (1) voice- =====> Send (TLS) x\n", 19, 2},
      {"Jabber marker later", recv + "x [platform_print_sip_msg] - sipio-recv<--- y\n", 12, 1},
      {"other letter case", "x java-sipio-sent---> INVITE\n", 0, 1},
      {"the marker cut short", "x JAVA-sipio-sent INVITE\n", 0, 1},
  };
  TempDir dir;
  for (const Case& c : cases) {
    App app;
    EXPECT_EQ(DetectFile(app, dir.Write("phone.log", c.text)), c.kind) << c.what;
    // One kind line, the one decided.
    int kindRows = 0;
    // The comparison adds 1 for a row that tells a kind and 0 for another. A start line that is
    // overruled later must not leave a row of its own.
    for (const std::string& row : app.debugLog.Rows())
      kindRows += row.find(" Pre-parse: File is") != std::string::npos;
    EXPECT_EQ(kindRows, c.kind == 0 ? 0 : 1) << c.what;
    // Reads the same file again and scans it without the detector, because DetectFile does not
    // tell which line decided.
    LineStore::ReadResult read = LineStore::ReadFile(dir.Path() / "phone.log");
    ASSERT_TRUE(read.store) << c.what;
    size_t line = 0;
    EXPECT_EQ(MarkerChain::Instance().Scan(*read.store, line), c.kind) << c.what;
    // With kind 0 no line decided, so the line number in those rows is not compared.
    if (c.kind != 0) {
      EXPECT_EQ(line, c.kindLine) << c.what;
    }
  }
  // The start lines are not among the ordered markers: matching a single line gives 0, and only
  // the separate fallback knows them. This is what lets a later marker win.
  EXPECT_EQ(MarkerChain::Instance().MatchLine(sent), 0);
  EXPECT_EQ(MarkerChain::Instance().MatchFallback(sent), 15);
}

TEST(TraceKindDetection, HeaderThenOrderedItemWritesBothKindLines) {
  TempDir dir;
  App app;
  // The one line holds both the SDL header and an ordered marker. The header is noted first and
  // logged, then the marker overrules it, so the result is 1 and the log has two rows in that
  // order.
  EXPECT_EQ(DetectFile(app, dir.Write("t.txt", " |FileHead |Date: x IsdnMsgData\n")), 1);
  std::vector<std::string> kinds;
  for (const std::string& row : app.debugLog.Rows()) {
    if (row.find(" Pre-parse: File is") != std::string::npos)
      kinds.push_back(row);
  }
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_NE(kinds[0].find("SDL"), std::string::npos);
  EXPECT_NE(kinds[1].find("pre-8.x"), std::string::npos);
}

TEST(TraceKindDetection, MagicWordsDecideBinaryKindsWithoutLines) {
  struct Case {
    std::string bytes;
    int64_t kind;
  };
  // Each string is given its length, since the bytes contain zeros that would otherwise end it.
  // Cases two and three are the libpcap magic number in its two byte orders, which are two kinds.
  // The case of 11 bytes lacks just the last byte of the third word.
  const Case cases[] = {
      {std::string("\x00\x00\x00\xB8\x00\x00\x02\x10\x00\x00\x00\x00rest", 16), 5},
      {std::string("\xD4\xC3\xB2\xA1\x02\x00\x04\x00", 8), 10},
      {std::string("\xA1\xB2\xC3\xD4\x00\x02\x00\x04", 8), 11},
      // Other first words go on to the text stages: each of the three words counts.
      {std::string("\x00\x00\x00\xB9\x00\x00\x02\x10\x00\x00\x00\x00", 12), 0},
      {std::string("\x00\x00\x00\xB8\x00\x00\x02\x11\x00\x00\x00\x00", 12), 0},
      {std::string("\x00\x00\x00\xB8\x00\x00\x02\x10\x00\x00\x00\x01", 12), 0},
      {std::string("\x00\x00\x00\xB8\x00\x00\x02\x10\x01\x00\x00\x00", 12), 0},
      // A file too short for the three words is no event trace.
      {std::string("\x00\x00\x00\xB8\x00\x00\x02\x10\x00\x00\x00", 11), 0},
      {std::string("\xD4\xC3\xB2", 3), 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    App app;
    std::optional<ArrayIterator> lines;
    EXPECT_EQ(DetectFile(app, dir.Write("bin.dat", c.bytes), &lines), c.kind);
    // Files that fall through to the text stages get lines even when their bytes are no text; a
    // binary kind gets none.
    EXPECT_EQ(lines.has_value(), c.kind == 0);
  }
}

TEST(TraceKindDetection, GzipAndLineEndsReadLikePlainLf) {
  const std::string lf = "noise one\nnoise two\nStationInit: 1\nafter\n";
  const std::string crlf = "noise one\r\nnoise two\r\nStationInit: 1\r\nafter\r\n";
  const std::string cr = "noise one\rnoise two\rStationInit: 1\rafter\r";
  TempDir dir;
  // The plain LF file must stay first, because its lines become the measure for the other files.
  const std::filesystem::path files[] = {dir.Write("lf.txt", lf), dir.Write("crlf.txt", crlf),
                                         dir.Write("cr.txt", cr), dir.WriteGzip("lf.txt.gz", lf),
                                         dir.WriteGzip("crlf.txt.gz", crlf)};
  std::vector<std::string> expected;
  for (const std::filesystem::path& f : files) {
    App app;
    std::optional<ArrayIterator> lines;
    EXPECT_EQ(DetectFile(app, f, &lines), 1) << f;
    ASSERT_TRUE(lines);
    std::vector<std::string> got;
    while (!lines->eof())
      got.emplace_back(lines->ReadLine());
    if (expected.empty())
      expected = got;
    EXPECT_EQ(got, expected) << f;
  }
  // Checks the lines themselves too, so that files read wrongly in the same way do not pass. The
  // line end after "after" opens a fifth, empty line.
  EXPECT_EQ(expected,
            (std::vector<std::string>{"noise one", "noise two", "StationInit: 1", "after", ""}));
}

TEST(TraceKindDetection, FirstMatchingLineWinsAndIteratorStartsAtTop) {
  // Gives kind 4 from the very first line; the SDL header 501 lines further down must not change
  // that. The table has this marker in capitals, so its letter case does not matter, unlike that
  // of IsdnMsgData.
  std::string text = "ccsipDisplayMsg:\n";
  for (int i = 0; i < 500; ++i)
    text += "noise\n";
  text += " |FileHead |Date: 1\n";
  TempDir dir;
  App app;
  std::optional<ArrayIterator> lines;
  EXPECT_EQ(DetectFile(app, dir.Write("mixed.txt", text), &lines), 4);
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->ReadLine(), "ccsipDisplayMsg:");

  std::string late;
  for (int i = 0; i < 499; ++i)
    late += "SIPStationInit: 1 noise\n";
  late += "Request sent at 3\n";
  App app2;
  EXPECT_EQ(DetectFile(app2, dir.Write("late.txt", late), &lines), 8);
  // Detection has searched the file to its last line, yet the iterator it hands out must still
  // stand at the top, or the reader would miss the lines before the marker.
  EXPECT_EQ(lines->counter, 0);
  EXPECT_EQ(lines->ReadLine(), "SIPStationInit: 1 noise");
}

// The scan reads no further than the line that decides; a file whose only
// marker stands at its very end is read to that end.
TEST(TraceKindDetection, ScanStopsAtTheLineThatDecides) {
  std::string noise;
  // Makes a little over 9,437,184 bytes of lines without a marker.
  while (noise.size() < (9u << 20)) // past the reader's chunk
    noise += "12/17/2026 10:15:23.123 CCM|LineCdpc(1): -dispatchToAllDevices-, "
             "device=SEP001122334455|<CLID::StandAloneCluster><NID::10.10.10.11>\n";
  const std::string first = "12/17/2026 10:15:23.123 CCM|Request sent at 1";
  struct Case {
    const char* what;
    std::string text;
    int64_t kind;
    size_t line;
    size_t examinedAtMost;
  };
  // A scan may read a few bytes ahead of a line's end.
  const size_t firstLine = first.size() + 16;
  // A limit of 0 marks the rows where the whole text has to be examined. The other rows allow the
  // 45 characters of the first line and 16 more, so at most 61 bytes, although the first of them
  // has over nine million bytes and another marker behind it.
  const Case cases[] = {
      {"first line", first + "\n" + noise + "x StationInit: 1\n", 8, 0, firstLine},
      {"first line without its end", first, 8, 0, firstLine},
      {"last line", noise + "x StationInit: 1", 1, 0, 0},
      {"no marker", noise, 0, 0, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const auto path = dir.Write("scan.txt", c.text);
    LineStore::ReadResult read = LineStore::ReadFile(path);
    ASSERT_TRUE(read.store) << c.what;
    size_t line = 0;
    size_t examined = 0;
    // The last argument receives the number of bytes looked at, which is how the early stop can be
    // seen without measuring time.
    EXPECT_EQ(MarkerChain::Instance().Scan(*read.store, line, {}, &examined), c.kind) << c.what;
    if (c.examinedAtMost != 0) {
      EXPECT_EQ(line, c.line) << c.what;
      EXPECT_LE(examined, c.examinedAtMost) << c.what;
    } else {
      EXPECT_EQ(examined, c.text.size()) << c.what;
      if (c.kind != 0) {
        // The number of noise lines follows from their length, so the expected line is taken from
        // the store. The marker's line has no line end, so no empty line comes after it.
        EXPECT_EQ(line, read.store->LineCount() - 1) << c.what;
      }
    }
    App app;
    EXPECT_EQ(DetectFile(app, path), c.kind) << c.what;
  }
}

TEST(TraceKindDetection, CallingEnvironmentByNameOnlyWithoutMarkers) {
  struct Case {
    const char* name;
    const char* text;
    int64_t kind;
  };
  // The name is compared without regard to letter case, and both its parts count: env.dat and
  // callenv.txt give 0. A marker in the text goes before the name, so a callenv.dat holding
  // "Request sent at 1" gives 8.
  const Case cases[] = {
      {"callenv.dat", "key=value\n", 22},        {"CallEnv.DAT", "key=value\n", 22},
      {"callenv.dat", "Request sent at 1\n", 8}, {"env.dat", "key=value\n", 0},
      {"callenv.txt", "key=value\n", 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    App app;
    std::optional<ArrayIterator> lines;
    EXPECT_EQ(DetectFile(app, dir.Write(c.name, c.text), &lines), c.kind) << c.name;
    EXPECT_TRUE(lines) << c.name;
  }
}

TEST(TraceKindDetection, UnreadableAndCorruptFilesAreReported) {
  TempDir dir;
  App app;
  DetectedFile missing = DetectTraceKind(app.debugLog, dir.Path() / "missing.txt");
  EXPECT_EQ(missing.kind, -1);
  EXPECT_FALSE(missing.lines);
  // Finding the text at position 0 means that the error starts with it. What follows depends on
  // the system, so it is not compared.
  EXPECT_EQ(missing.error.rfind("Error reading missing.txt Error: ", 0), 0u) << missing.error;

  // A gzip file cut short: the part that inflated is kept, the error names the file.
  std::string body;
  for (int i = 0; i < 20000; ++i)
    body += "noise line " + std::to_string(i) + "\n";
  // The only marker is on the last line, which is lost when the file is cut to half its size. So
  // the kind is 0 and not -1: the lines that were saved are still searched.
  body += "Request sent at 1\n";
  const auto gz = dir.WriteGzip("cut.txt.gz", body);
  const auto size = std::filesystem::file_size(gz);
  std::filesystem::resize_file(gz, size / 2);
  DetectedFile cut = DetectTraceKind(app.debugLog, gz);
  EXPECT_EQ(cut.error, "Error reading cut.txt.gz Error: unexpected end of file");
  ASSERT_TRUE(cut.lines);
  EXPECT_EQ(cut.kind, 0);
  // How many lines come out depends on the compression, so only a low limit is checked.
  EXPECT_GT(cut.lines->LineCount(), 10);

  // A folder is not a trace.
  DetectedFile folder = DetectTraceKind(app.debugLog, dir.Path());
  EXPECT_FALSE(folder.error.empty());
}

// Running out of memory while the text is read is told like a read error;
// it does not end the program.
TEST(TraceKindDetection, AFailureWhileReadingIsReportedNotThrown) {
  TempDir dir;
  App app;
  const auto file = dir.Write("big.txt", "Request sent at 1\n");
  DetectedFile d;
  // The function passed in runs during the read and throws as a failed allocation would. The
  // file's only line would give kind 8, so -1 shows that the failure decided.
  EXPECT_NO_THROW(d = DetectTraceKind(app.debugLog, file, [] { throw std::bad_alloc(); }));
  EXPECT_EQ(d.kind, -1);
  EXPECT_FALSE(d.lines);
  EXPECT_EQ(d.error, "Error reading big.txt Error: std::bad_alloc");
}

TEST(TraceKindDetection, ArbitraryBytesNeverCrash) {
  std::string bytes;
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    // A fixed start value gives the same bytes in every run, so a failure can be repeated. The
    // unsigned product wraps around as the language defines it, and the byte is taken from bit 16
    // up because the low bits of such a generator repeat after few steps.
    x = x * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>(x >> 16));
  }
  TempDir dir;
  App app;
  DetectedFile d = DetectTraceKind(app.debugLog, dir.Write("noise.bin", bytes));
  // Which kind the noise gives is left open; it must only not count as a failed read.
  EXPECT_GE(d.kind, 0);
  App app2;
  // An empty file is readable and simply has no marker, so it gives 0 and not -1.
  EXPECT_EQ(DetectTraceKind(app2.debugLog, dir.Write("empty.txt", "")).kind, 0);
}

} // namespace
} // namespace sorvane

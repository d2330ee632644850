/*
 * Tests the small text helpers for SDI lines one by one, mostly through tables of input and
 * expected result. Some decide what a line is: its protocol, whether it ends a message, whether it
 * opens a trace entry. Others pull values out of it, such as time stamps, offsets, addresses and
 * names. Many rows are broken or empty input, since the helpers answer those with a default or an
 * empty value.
 */
#include "core/conversions.h"
#include "parsers/cucm/sdi_line.h"

#include <gtest/gtest.h>

#include "core/time_model.h"
#include "parsers/reader_rig.h"

using namespace sorvane;

// The search for H225 ignores case; whatever does not contain it, the empty line included, counts
// as Q931.
TEST(SdiLine, FindProtocol) {
  EXPECT_EQ(FindProtocol("In  Message -- H225SetupMsg"), "H225");
  EXPECT_EQ(FindProtocol("In  Message -- h225setupmsg"), "H225");
  EXPECT_EQ(FindProtocol("Out Message -- PriSetupMsg"), "Q931");
  EXPECT_EQ(FindProtocol(""), "Q931");
}

TEST(SdiLine, FoundEndOfMessage) {
  // A "^" with a 100 or 200 field ends a message only when the line also has a "|". The "<CLID::"
  // tag likewise needs the bar in front of it.
  struct Case {
    const char* line;
    bool end;
  } cases[] = {
      {"a|b^c,100,d", true}, {"a|b^c,200,d", true}, {"ab^c,100,d", false},
      {"a|bc,100,d", false}, {"x^*^y", true},       {"abc|<CLID::x>", true},
      {"|<CLID::", true},    {"<CLID::x>", false},  {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FoundEndOfMessage(c.line), c.end) << c.line;
}

// Files without a header begin each entry with its date and time, files
// with a " HDR|" header with its time alone.
TEST(SdiLine, StartsSdiEntry) {
  // The stamp must begin at the first byte and be complete: 23 bytes with the date, 12 bytes for
  // the time alone. A time later in the line, as in "X-Time: ", would otherwise cut a message in
  // two.
  struct Case {
    const char* line;
    bool headerFile;
    bool entry;
  } cases[] = {
      {"03/14/2011 10:21:33.123 CCM|StationInit: x", false, true},
      {"03/14/2011 10:21:33.123", false, true},
      {"03/14/2011 10:21:33.12", false, false}, // too short
      {"03-14-2011 10:21:33.123 CCM|x", false, false},
      {"03/14/2011 10:21:33,123 CCM|x", false, false},
      {"03/14/2011T10:21:33.123 CCM|x", false, false},
      {"0a/14/2011 10:21:33.123 CCM|x", false, false},
      {" 03/14/2011 10:21:33.123 CCM|x", false, false},
      {"10:21:33.123 CCM|x", false, false}, // a time alone is no entry here
      {"Via: SIP/2.0/UDP 10.0.0.1 03/14/2011 10:21:33.123", false, false},
      {"10:21:33.123 CCM|StationInit: x", true, true},
      {"10:21:33.123", true, true},
      {"10:21:33 CCM|x", true, false},
      {"1:21:33.123 CCM|x", true, false},
      {"10:21:3a.123 CCM|x", true, false},
      {"03/14/2011 10:21:33.123 CCM|x", true, false}, // a dated line is no entry there
      {"X-Time: 10:21:33.123", true, false},
      {"|<CLID::StandAloneCluster>", true, false},
      {"", false, false},
      {"", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartsSdiEntry(c.line, c.headerFile), c.entry) << c.line << " " << c.headerFile;
}

TEST(SdiLine, GetTimestamp) {
  // Times are milliseconds counted from 1904, not from 1970. The literal below pins that epoch,
  // because the other expectations use the same conversion function and would not notice a shift.
  const int64_t want = CivilToSeconds1904(2011, 3, 14, 10, 21, 33) * 1000 + 123;
  EXPECT_EQ(want, 3382942893123);
  EXPECT_EQ(GetTimestamp("03/14/2011 10:21:33.123 CCM|StationD: x"), want);
  EXPECT_EQ(GetTimestamp("03/14/2011 10:21:33.123|StationD: x"), want);
  EXPECT_EQ(GetTimestamp("03/14/2011 10:21:33.123 ccm|x"), want);
  // A time part of 11 bytes gives midnight of the date.
  EXPECT_EQ(GetTimestamp("03/14/2011 10:21:33.12|x"),
            CivilToSeconds1904(2011, 3, 14, 0, 0, 0) * 1000);
  // No "|": an empty stamp.
  EXPECT_EQ(GetTimestamp("03/14/2011 10:21:33.123 x"), CivilToSeconds1904(0, 0, 0, 0, 0, 0) * 1000);
  EXPECT_EQ(GetTimestamp(""), CivilToSeconds1904(0, 0, 0, 0, 0, 0) * 1000);
  // No "|" but a "C" after the time: still no stamp, not a stamp cut at the "C".
  EXPECT_EQ(GetTimestamp("03/14/2011 10:21:33.123 CCM StationD: x"),
            CivilToSeconds1904(0, 0, 0, 0, 0, 0) * 1000);
}

TEST(SdiLine, FindUtcOffsetSeconds) {
  // The sign covers the minutes too: -03:30 is -(10800 + 1800) = -12600, not -9000. Text without a
  // colon gives 0, and a third part is ignored.
  struct Case {
    const char* text;
    int64_t seconds;
  } cases[] = {{"5:30", 19800},    {"0:00", 0},        {"", 0},         {"530", 0},
               {"5:30:15", 19800}, {"-03:30", -12600}, {"+01:00", 3600}};
  for (const Case& c : cases)
    EXPECT_EQ(FindUtcOffsetSeconds(c.text), c.seconds) << c.text;
}

TEST(SdiLine, ExtractH245Address) {
  const H245TransportIpPort a = ExtractH245Address(
      "x\r\n h245Address ipAddress : \r\n {\r\n ip 'C0A8010A'H,\r\n port 1720\r\n }");
  // Each pair of hex digits is one byte of the address: C0, A8, 01, 0A give 192, 168, 1, 10.
  EXPECT_EQ(a.ipAddr, "192.168.1.10");
  EXPECT_EQ(a.port, "1720");
  // Either line end ends the port.
  const H245TransportIpPort b =
      ExtractH245Address("h245Address ipAddress : { ip '0A000001'H, port 11000\n}");
  EXPECT_EQ(b.ipAddr, "10.0.0.1");
  EXPECT_EQ(b.port, "11000");
  // Missing pieces give what was found, never a cut outside the text.
  const H245TransportIpPort c = ExtractH245Address("h245Address ipAddress : ip '0A");
  EXPECT_EQ(c.port, "");
  EXPECT_EQ(ExtractH245Address("").ipAddr, "");
}

// The whole name has to match, so "setupx" is unknown although it begins with a known one. "Setup"
// and "setup" give the same result.
TEST(SdiLine, H225UuieNameToMessageName) {
  struct Case {
    const char* uuie;
    const char* name;
  } cases[] = {{"setup", "SETUP"},
               {"Setup", "SETUP"},
               {"callProceeding", "CALL_PROC"},
               {"connect", "CONNECT"},
               {"alerting", "ALERTING"},
               {"information", "INFORMATION"},
               {"releaseComplete", "RELEASE_COMP"},
               {"facility", "FACILITY"},
               {"progress", "PROGRESS"},
               {"empty", "EMPTY"},
               {"status", "STATUS"},
               {"statusInquiry", "STATUS_ENQ"},
               {"setupAcknowledge", "SETUP_ACK"},
               {"notify", "NOTIFY"},
               {"", "UNKNOWN"},
               {"setupx", "UNKNOWN"}};
  for (const Case& c : cases)
    EXPECT_EQ(H225UuieNameToMessageName(c.uuie), c.name) << c.uuie;
}

TEST(SdiLine, CutUpTo) {
  // Positions count from 1 and the end is left out, so 2 to 4 of "abcdef" is "bc". An end of 0
  // means up to the end of the text; an end before the start, or a start past the text, gives an
  // empty string.
  EXPECT_EQ(CutUpTo("abcdef", 2, 4), "bc");
  EXPECT_EQ(CutUpTo("abcdef", 2, 0), "bcdef");
  EXPECT_EQ(CutUpTo("abcdef", 4, 2), "");
  EXPECT_EQ(CutUpTo("abc", 9, 12), "");
  EXPECT_EQ(BeforeFirstBar("ab|c|d"), "ab");
  EXPECT_EQ(AfterFirstBar("ab|c|d"), "c|d");
  // Without a bar the whole text comes back, not an empty one.
  EXPECT_EQ(AfterFirstBar("abc"), "abc");
}

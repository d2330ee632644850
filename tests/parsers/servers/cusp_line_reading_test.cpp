// The CUSP readers read their packet lines and trace times by hand; the
// patterns those lines are defined by are the reference here.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/civil_day_memo.h"
#include "core/message.h"
#include "core/regex.h"
#include "core/text.h"
#include "core/time_model.h"
#include "parsers/servers/cusp_log_reader.h"
#include "parsers/servers/cusp_sip_flavour.h"

using namespace sorvane;

namespace {

// The slow reference reader: it settles the direction from the words anywhere in the line, then
// tries only that direction's pattern. A line whose pattern fails still comes back with its
// direction set and the other fields at their defaults, so the hand-written reader must give the
// same half-filled result, not an empty one.
CuspPacketLine PacketByPattern(std::string_view line) {
  // Static, so the pattern is built once for the thousands of lines checked. The year takes
  // exactly four digits and the other date and time parts take digit runs of any length. The
  // search is not anchored, so a "DEBUG " that fails does not hide a later one that matches. Group
  // 8, the transport, must match but is not kept here.
  static const Regex sending(
      R"(DEBUG (\d\d\d\d)\.(\d+)\.(\d+) (\d+):(\d+):(\d+):(\d+) DsSipLlApi.Wire - Sending (UDP|TCP) packet on (\d+\.\d+\.\d+\.\d+):(\d+) *, *destination (\d+\.\d+\.\d+\.\d+):(\d+))");
  // It differs from the pattern above only in the verb and in "source" for "destination". The
  // group numbers must stay the same in both, since the code below reads either match with one set
  // of numbers.
  static const Regex received(
      R"(DEBUG (\d\d\d\d)\.(\d+)\.(\d+) (\d+):(\d+):(\d+):(\d+) DsSipLlApi.Wire - Received (UDP|TCP) packet on (\d+\.\d+\.\d+\.\d+):(\d+) *, *source (\d+\.\d+\.\d+\.\d+):(\d+))");
  CuspPacketLine p;
  // The order of the two tests matters when a line holds both words: "Sending" wins. A Received
  // packet line with "Sending" at its end therefore becomes TX, the sending pattern then fails on
  // it, and the result is TX with no addresses.
  if (Contains(line, "Sending"))
    p.direction = "TX";
  else if (Contains(line, "Received"))
    p.direction = "RX";
  else
    return p;
  // Groups 9 and 10 are the address and port after "on", the near side of the packet, and 11 and
  // 12 are the far side. When sending, the near side is the source; when receiving, it is the
  // destination, so the targets below swap.
  const bool sent = p.direction == "TX";
  Match m;
  // Only the pattern of the chosen direction is tried, with no second attempt at the other one.
  // Returning p rather than a fresh value keeps the direction already set.
  if (!(sent ? sending : received).Search(line, m))
    return p;
  (sent ? p.sourceIp : p.destinationIp) = m.Group(9);
  (sent ? p.sourcePort : p.destinationPort) = m.Group(10);
  (sent ? p.destinationIp : p.sourceIp) = m.Group(11);
  (sent ? p.destinationPort : p.sourcePort) = m.Group(12);
  // Digit runs have no length limit in the patterns, so each number is capped at 999999 to keep
  // the date arithmetic below within 64 bits. Ordinary values pass unchanged: "016" gives 16 and
  // "0160" gives 160 milliseconds. The reader under test has to cap in a way that gives the same
  // times.
  auto field = [&](int g) { return std::min<int64_t>(LeadingNumber(m.Group(g)), 999'999); };
  // The parts go in as they were read, with no range check, so a line with month 13 or hour 25
  // still gets a time, and both readers must agree on it.
  const int64_t seconds =
      CivilToSeconds1904(field(1), field(2), field(3), field(4), field(5), field(6));
  // The seconds count from 1904, so the distance to 1970 is taken off before the change to
  // milliseconds. A date before 1970, such as one in the year 0001, would come out negative and is
  // held at 0.
  p.epochMsec = std::max<int64_t>(0, (seconds - kSeconds1904To1970) * 1000 + field(7));
  return p;
}

// Reads one line both ways and compares field by field. Each check is an EXPECT, so one wrong
// field does not hide the others. Lines that match no pattern count too: their fields must stay at
// the same defaults.
void CheckPacketLine(const std::string& line) {
  // Most lines are made at random, so the line itself has to go into the failure message to tell
  // which one failed.
  SCOPED_TRACE(line);
  const CuspPacketLine want = PacketByPattern(line);
  const CuspPacketLine got = ReadCuspPacketLine(line);
  EXPECT_EQ(got.direction, want.direction);
  EXPECT_EQ(got.sourceIp, want.sourceIp);
  EXPECT_EQ(got.sourcePort, want.sourcePort);
  EXPECT_EQ(got.destinationIp, want.destinationIp);
  EXPECT_EQ(got.destinationPort, want.destinationPort);
  EXPECT_EQ(got.epochMsec, want.epochMsec);
}

// Sets the time on a new message by the hand-written reader and compares it with what the pattern
// finds in the same text. Because the message is new for each text, one without a trace time shows
// what the reader leaves there when it finds none.
void CheckTraceTime(const std::string& text) {
  SCOPED_TRACE(text);
  // The byte before the milliseconds may be anything but a line end, and "TX" or "RX" must follow
  // on the same line as the date. If the first date has no such word on its line, the search goes
  // on to a later date that has one.
  static const Regex pattern(R"((\d\d\d\d)-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d).(\d\d\d).*(TX|RX))");
  Message m;
  SetCuspTimestamp(m, text);
  EXPECT_EQ(m.GetEpochTimestamp(), FoundDateTimeMsec(pattern, text));
  // The trace time is taken as it stands: no zone offset may come between the message's two times.
  EXPECT_EQ(m.GetEpochTimestampGMT(), m.GetEpochTimestamp());
}

// Random joins of pieces, so that near misses of every part are met.
std::vector<std::string> Piecework(const std::vector<std::string>& pieces, const std::string& lead,
                                   int count) {
  // The fixed seed, with plain remainders instead of a library distribution, gives the same lines
  // on every run and platform, so a failure can be repeated. Each call starts from the seed again:
  // two calls with the same pieces and count but different leads get the same endings.
  std::mt19937 random(39);
  std::vector<std::string> lines;
  for (int n = 0; n < count; ++n) {
    std::string line = lead;
    // Between 1 and 16 pieces, so a line is never just its lead. The list of pieces must not be
    // empty, as its size is the divisor below.
    const int parts = 1 + static_cast<int>(random() % 16);
    for (int i = 0; i < parts; ++i)
      line += pieces[random() % pieces.size()];
    lines.push_back(line);
  }
  return lines;
}

} // namespace

// Goes from written-out lines, each aimed at one edge of the patterns, to random joins that reach
// combinations nobody listed. The expected values are never written down, so a new line can be
// added without working out its result.
TEST(CuspLineReading, PacketLinesReadAsTheirPatternsReadThem) {
  const std::vector<std::string> lines = {
      "[T-1] DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on "
      "10.30.0.1:5060, source 10.30.1.29:5060",
      "DEBUG 2021.3.1 9:0:0:7 DsSipLlApi.Wire - Sending tcp packet on 10.30.0.1:5061 ,  "
      "destination 10.30.2.30:5062 trailing",
      // Letters in either case; any byte for the dot of the class name.
      "debug 2021.03.01 10:00:00:016 dssipllapi-wire - sending UDP PACKET ON 1.2.3.4:5, "
      "DESTINATION 5.6.7.8:9 Sending",
      // A first DEBUG that fails before one that matches.
      "DEBUG 21.03.01 DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on "
      "1.2.3.4:5, destination 5.6.7.8:9",
      // Near misses: five year digits, a missing part, the other verb's side word.
      "DEBUG 20211.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "source 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received SCTP packet on 1.2.3.4:5, "
      "source 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on 1.2.3:5, "
      "source 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on 1.2.3.4:5, "
      "source 5.6.7.8:",
      // Long digit runs, cut short lines.
      "DEBUG 0001.99999999999999999999.1 1:1:1:99999999999999999999 DsSipLlApi.Wire - "
      "Received UDP packet on 1.1.1.1:1, source 2.2.2.2:2",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on 1.2.3.4:5, ",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi",
      "DEBUG ",
      "Received",
      "",
      // The verb at the first "DEBUG " in another case than the line's
      // direction word, or another verb stands before or after it.
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on 1.2.3.4:5, "
      "source 5.6.7.8:9 Sending",
      "Sending DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on 1.2.3.4:5, "
      "source 5.6.7.8:9",
      "Received DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - SENDING UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9 Received",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - RECEIVED UDP packet on 1.2.3.4:5, "
      "source 5.6.7.8:9 Received",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - received UDP packet on 1.2.3.4:5, "
      "source 5.6.7.8:9 Sending",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9 Sending DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP "
      "packet on 1.2.3.4:6, destination 5.6.7.8:7",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Xending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9 Sending",
      // Blanks and "DEBUG" in the thread name, a word run into the next,
      // high bytes and other blanks about the word.
      "[a DEBUG b] DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on "
      "1.2.3.4:5, destination 5.6.7.8:9",
      "DEBUG DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "DEBUGDEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "DeBuG 2021.03.01 10:00:00:016 DsSipLlApi\xffWire - Sending uDp packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "\xc4"
      "EBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "DEBUG\t2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi\nWire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5   ,   "
      "destination 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4\xb9:5, "
      "destination 5.6.7.8:9",
      // Dates near the usual shape: a digit run one longer or shorter, a
      // high byte or another blank where a digit or separator stands.
      "DEBUG 2021.03.01 10:00:00:0160 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:01 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "DEBUG 2021.03.011 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:0\xb0:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016\tDsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:9",
      "DEBUG 2021.13.45 25:61:61:999 DsSipLlApi.Wire - Received UDP packet on 1.2.3.4:5, "
      "source 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016 ",
      "DEBUG 2021.03.01 10:00:00:016",
      // Addresses near their shape.
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4.5:5, "
      "destination 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1..3.4:5, "
      "destination 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8:",
      // Addresses and ports of every length about the sixteen and the
      // thirty-two bytes read at once, and near misses of their shape.
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on "
      "255.255.255.255:65535, destination 255.255.255.255:65535",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on "
      "1.2.3.4:555555555555555555555555555555, destination 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on "
      "1.2.3.4:5555555555555555555555, destination 5.6.7.88888888888888888888:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on "
      "11111111111111111111111111.2.3.4:5, source 5.6.7.8:99999999999999999999999999999999",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on 1.2..3:5, "
      "source .5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on 1.2.3.4.:5, "
      "source 5.6.7.8.:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on 1.2.3.4;5, "
      "source 5.6.7.8:",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on 1.2.3.4:, "
      "source 5.6.7.8:9.",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on 1.2.3.\xb9:5, "
      "source 5.6.\xb7.8:9\xb9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on 1.2.3.4:5:6, "
      "source 5.6.7.8:9:0",
      // "Sending" right before and after the part read.
      "SendingDEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on 1.2.3.4:5, "
      "source 5.6.7.8:9",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on 1.2.3.4:5, "
      "source 5.6.7.8:9Sending",
      "[Sendin] DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on "
      "1.2.3.4:5, source 5.6.7.8:9endingSendin",
      // Cut at every part.
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, "
      "destination 5.6.7.8",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.4:5, dest",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on 1.2.3.",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UD",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sendin",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - ",
      "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.",
      "DEBUG 2021.03.01 10:00:",
      "DEBUG 2021",
      "DEBU",
  };
  for (const std::string& line : lines)
    CheckPacketLine(line);
  // Some pieces are whole parts and others single separators, so a join can double, drop or
  // misplace any of them. "999999999" lengthens digit runs, and "\n" puts a line end where a blank
  // or a dot would stand.
  const std::vector<std::string> pieces = {
      "DEBUG ",       "2021",       ".",         "03",        " ",        ":",
      "016",          "DsSipLlApi", "x",         "Wire - ",   "Sending ", "UDP",
      "TCP",          " packet",    " on ",      "1.2.3.4",   ",",        "  ",
      "destination ", "source ",    "Received ", "999999999", "\n"};
  for (const std::string& line : Piecework(pieces, "", 4000))
    CheckPacketLine(line);
  // The same endings as in the loop above, now after a correct date and class name, so that the
  // reading gets as far as the verb before it meets anything odd.
  for (const std::string& line :
       Piecework(pieces, "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - ", 4000))
    CheckPacketLine(line);
  // Addresses and ports of random shapes and lengths after the usual text.
  const std::vector<std::string> endpoints = {
      "1", "22", "333", ".", ":", "5060", ", destination ", ", source ", " ", "\xb9", "9999999999"};
  // Both leads get the same endings, and the pieces hold both ", destination " and ", source ", so
  // each side word is met after the verb it belongs to and after the other one. No piece holds a
  // verb, so the lead alone settles the direction.
  for (const char* lead :
       {"[t] DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Sending UDP packet on ",
        "DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - Received UDP packet on "})
    for (const std::string& line : Piecework(endpoints, lead, 4000))
      CheckPacketLine(line);
  // The verbs in other cases, blanks and high bytes among the parts.
  std::vector<std::string> more = pieces;
  // The longer list changes which piece each random number picks, so the same seed gives new joins
  // here and not the earlier ones with a few additions.
  more.insert(more.end(), {"sending ", "RECEIVED ", "debug ", "\t", "\xe9", "9", ":5", "DEBUG"});
  for (const std::string& line : Piecework(more, "", 4000))
    CheckPacketLine(line);
  for (const std::string& line :
       Piecework(more, "[t] DEBUG 2021.03.01 10:00:00:016 DsSipLlApi.Wire - ", 4000))
    CheckPacketLine(line);
}

// Lines read in a row, the date's start kept from one to the next, give
// what each line gives read alone.
TEST(CuspLineReading, PacketLinesReadInARowGiveWhatEachGivesAlone) {
  // The text after the date is the same for every line, so a difference between two readings can
  // only come from the date and time.
  const std::string tail = " DsSipLlApi.Wire - Received UDP packet on 1.2.3.4:5, source 5.6.7.8:9";
  // The order is the test. It stays on a day, moves to the next, spells that day without zeros,
  // gives a time past the end of the day, and goes back to earlier days and across a year's end.
  // 2021.02.29 does not exist and stands right before 2021.03.01, the day it would roll over to.
  // The last entry follows a date far out of range.
  const char* const dates[] = {
      "2021.03.01 10:00:00:016", "2021.03.01 10:00:00:017", "2021.03.01 23:59:59:999",
      "2021.03.02 00:00:00:000", "2021.3.2 1:2:3:4",        "2021.03.02 99:99:99:999",
      "2021.02.29 10:00:00:016", "2021.03.01 10:00:00:016", "2020.12.31 23:59:59:999",
      "2021.01.01 00:00:00:000", "0001.99.99 999999:1:1:1", "2021.03.01 10:00:00:016",
  };
  // One memo for the whole loop: made inside it, nothing would be carried from line to line and
  // the test would compare two fresh readings.
  CivilDayMemo days;
  for (const char* date : dates) {
    const std::string line = "[t] DEBUG " + std::string(date) + tail;
    SCOPED_TRACE(line);
    const CuspPacketLine alone = ReadCuspPacketLine(line);
    const CuspPacketLine inRow = ReadCuspPacketLine(line, days);
    // Checked against a fixed word, because two readings that both failed would be equal and pass
    // the comparisons below.
    EXPECT_EQ(inRow.direction, "RX");
    EXPECT_EQ(inRow.sourceIp, alone.sourceIp);
    EXPECT_EQ(inRow.epochMsec, alone.epochMsec);
    // The readings with and without the memo could share one mistake, so the time is also held
    // against the pattern's.
    EXPECT_EQ(inRow.epochMsec, PacketByPattern(line).epochMsec);
  }
}

TEST(CuspLineReading, TraceTimesReadAsTheirPatternReadsThem) {
  const std::vector<std::string> texts = {
      "2021-03-01 10:00:00.016\tRX\tINVITE sip:1@2 SIP/2.0\nVia: x",
      "2016-03-07 10:20:30.456789 foo tx INVITE",
      // The direction only on a later line; a later date that has one.
      "2016-03-07 10:20:30.456 INVITE\nVia: TX\n",
      "2016-03-07 10:20:30.456 x\n2017-04-08 11:21:31,789 Rx y",
      // Any byte but a line end before the milliseconds.
      "2016-03-07 10:20:30\n456 TX",
      "2016-03-07 10:20:30x456 TX",
      // Near misses and a date cut short.
      "2016-3-07 10:20:30.456 TX",
      "2016-03-07T10:20:30.456 TX",
      "2016-03-07 10:20:30.45 TX",
      "x 2016-03-07 10:20:30.456",
      "2016-03-07 10:20:30.456TX",
      "2016-03-07 10:20",
      ":::::::::::::::::::::",
      "",
  };
  for (const std::string& text : texts)
    CheckTraceTime(text);
  // A whole trace time can be built from these: "2016-03-03 10:10:10.456TX" takes 14 pieces,
  // within the 16 a line may have, though nearly all joins are near misses.
  const std::vector<std::string> pieces = {"2016", "-",   "03", " ",  "10", ":",
                                           ".",    "456", "TX", "rx", "\n", "x"};
  for (const std::string& text : Piecework(pieces, "", 4000))
    CheckTraceTime(text);
  // Here the date is already complete, so the pieces decide only whether a direction follows on
  // its line: "x" then "TX" gives a time, while "\n" then "TX" does not.
  for (const std::string& text : Piecework(pieces, "2016-03-07 10:20:30.456", 2000))
    CheckTraceTime(text);
}

/*
 * Checks how a CDR line, bare or wrapped in a trace line, becomes a record of column texts, call
 * times and a trace time. Helpers build a 133-column CDR and wrap it as an SDI or SDL line; the
 * tests feed it to FromTraceLine or ProcessRawCdrData and read the columns back. A trace line also
 * gives a UTC offset, found by comparing its own time with the disconnect time, and the call times
 * are shifted by it. Later tests set columns one at a time with SetText and check that texts
 * survive growth, reuse and the loss of the caller's buffer, within bounds on OwnedBytes.
 */
#include "cdr/cdr_data_struct.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cdr/cdr_fields.h"
#include "core/debug_log.h"
#include "core/time_model.h"

using namespace sorvane;

namespace {

// The column of each property, as the Unified CM CDR column list has them.
const struct {
  // Zero-based position in the comma-separated line. The table jumps from 102 to 114, so it has
  // 103 + 19 = 122 rows for a line of 133 columns. Other tests cast a plain column number to
  // CdrField, so the enum values have to match these positions.
  int column;
  CdrField property;
} kProperties[] = {
    {0, CdrField::cdrRecordType},
    {1, CdrField::globalCallID_callManagerId},
    {2, CdrField::globalCallID_callId},
    {3, CdrField::origLegCallIdentifier},
    {4, CdrField::dateTimeOrigination},
    {5, CdrField::origNodeId},
    {6, CdrField::origSpan},
    {7, CdrField::origIpAddr},
    {8, CdrField::callingPartyNumber},
    {9, CdrField::callingPartyUnicodeLoginUserID},
    {10, CdrField::origCause_location},
    {11, CdrField::origCause_value},
    {12, CdrField::origPrecedenceLevel},
    {13, CdrField::origMediaTransportAddress_IP},
    {14, CdrField::origMediaTransportAddress_Port},
    {15, CdrField::origMediaCap_payloadCapability},
    {16, CdrField::origMediaCap_maxFramesPerPacket},
    {17, CdrField::origMediaCap_g723BitRate},
    {18, CdrField::origVideoCap_Codec},
    {19, CdrField::origVideoCap_Bandwidth},
    {20, CdrField::origVideoCap_Resolution},
    {21, CdrField::origVideoTransportAddress_IP},
    {22, CdrField::origVideoTransportAddress_Port},
    {23, CdrField::origRSVPAudioStat},
    {24, CdrField::origRSVPVideoStat},
    {25, CdrField::destLegCallIdentifier},
    {26, CdrField::destNodeId},
    {27, CdrField::destSpan},
    {28, CdrField::destIpAddr},
    {29, CdrField::originalCalledPartyNumber},
    {30, CdrField::finalCalledPartyNumber},
    {31, CdrField::finalCalledPartyUnicodeLoginUserID},
    {32, CdrField::destCause_location},
    {33, CdrField::destCause_value},
    {34, CdrField::destPrecedenceLevel},
    {35, CdrField::destMediaTransportAddress_IP},
    {36, CdrField::destMediaTransportAddress_Port},
    {37, CdrField::destMediaCap_payloadCapability},
    {38, CdrField::destMediaCap_maxFramesPerPacket},
    {39, CdrField::destMediaCap_g723BitRate},
    {40, CdrField::destVideoCap_Codec},
    {41, CdrField::destVideoCap_Bandwidth},
    {42, CdrField::destVideoCap_Resolution},
    {43, CdrField::destVideoTransportAddress_IP},
    {44, CdrField::destVideoTransportAddress_Port},
    {45, CdrField::destRSVPAudioStat},
    {46, CdrField::destRSVPVideoStat},
    {47, CdrField::dateTimeConnect},
    {48, CdrField::dateTimeDisconnect},
    {49, CdrField::lastRedirectDn},
    {50, CdrField::pkid},
    {51, CdrField::originalCalledPartyNumberPartition},
    {52, CdrField::callingPartyNumberPartition},
    {53, CdrField::finalCalledPartyNumberPartition},
    {54, CdrField::lastRedirectDnPartition},
    {55, CdrField::duration},
    {56, CdrField::origDeviceName},
    {57, CdrField::destDeviceName},
    {58, CdrField::origCallTerminationOnBehalfOf},
    {59, CdrField::destCallTerminationOnBehalfOf},
    {60, CdrField::origCalledPartyRedirectOnBehalfOf},
    {61, CdrField::lastRedirectRedirectOnBehalfOf},
    {62, CdrField::origCalledPartyRedirectReason},
    {63, CdrField::lastRedirectRedirectReason},
    {64, CdrField::destConversationId},
    {65, CdrField::globalCallId_ClusterID},
    {66, CdrField::joinOnBehalfOf},
    {67, CdrField::comment},
    {68, CdrField::authCodeDescription},
    {69, CdrField::authorizationLevel},
    {70, CdrField::clientMatterCode},
    {71, CdrField::origDTMFMethod},
    {72, CdrField::destDTMFMethod},
    {73, CdrField::callSecuredStatus},
    {74, CdrField::origConversationId},
    {75, CdrField::origMediaCap_Bandwidth},
    {76, CdrField::destMediaCap_Bandwidth},
    {77, CdrField::authorizationCodeValue},
    {78, CdrField::outpulsedCallingPartyNumber},
    {79, CdrField::outpulsedCalledPartyNumber},
    {80, CdrField::origIpv4v6Addr},
    {81, CdrField::destIpv4v6Addr},
    {82, CdrField::origVideoCap_Codec_Channel2},
    {83, CdrField::origVideoCap_Bandwidth_Channel2},
    {84, CdrField::origVideoCap_Resolution_Channel2},
    {85, CdrField::origVideoTransportAddress_IP_Channel2},
    {86, CdrField::origVideoTransportAddress_Port_Channel2},
    {87, CdrField::origVideoChannel_Role_Channel2},
    {88, CdrField::destVideoCap_Codec_Channel2},
    {89, CdrField::destVideoCap_Bandwidth_Channel2},
    {90, CdrField::destVideoCap_Resolution_Channel2},
    {91, CdrField::destVideoTransportAddress_IP_Channel2},
    {92, CdrField::destVideoTransportAddress_Port_Channel2},
    {93, CdrField::destVideoChannel_Role_Channel2},
    {94, CdrField::IncomingProtocolID},
    {95, CdrField::IncomingProtocolCallRef},
    {96, CdrField::OutgoingProtocolID},
    {97, CdrField::OutgoingProtocolCallRef},
    {98, CdrField::currentRoutingReason},
    {99, CdrField::origRoutingReason},
    {100, CdrField::lastRedirectingRoutingReason},
    {101, CdrField::huntPilotPartition},
    {102, CdrField::huntPilotDN},
    {114, CdrField::callingPartyNumber_uri},
    {115, CdrField::originalCalledPartyNumber_uri},
    {116, CdrField::finalCalledPartyNumber_uri},
    {117, CdrField::lastRedirectDn_uri},
    {118, CdrField::mobileCallingPartyNumber},
    {119, CdrField::finalMobileCalledPartyNumber},
    {120, CdrField::origMobileDeviceName},
    {121, CdrField::destMobileDeviceName},
    {122, CdrField::origMobileCallDuration},
    {123, CdrField::destMobileCallDuration},
    {124, CdrField::mobileCallType},
    {125, CdrField::originalCalledPartyPattern},
    {126, CdrField::finalCalledPartyPattern},
    {127, CdrField::lastRedirectingPartyPattern},
    {128, CdrField::huntPilotPattern},
    {129, CdrField::origDeviceType},
    {130, CdrField::destDeviceType},
    {131, CdrField::origDeviceSessionID},
    {132, CdrField::destDeviceSessionID},
};

// A CDR of 133 columns: call 12345 from 1000 to 2000, disconnected at
// 2023-11-14 22:13:20 UTC after a 90 s talk; `set` changes columns.
std::vector<std::string> CallColumns() {
  // Columns not set below stay empty but still count as columns. Text values carry their CSV
  // quotes here because Join adds none. The times belong together: connect 1699999910 plus the
  // duration of 90 gives disconnect 1700000000, and many tests expect values worked out from these
  // numbers.
  std::vector<std::string> c(133);
  c[0] = "1";
  c[1] = "1";
  c[2] = "12345";
  c[3] = "27000001";
  c[4] = "1699999900";
  c[5] = "1";
  c[7] = "-1408103414";
  c[8] = "\"1000\"";
  c[11] = "0";
  c[12] = "4";
  c[15] = "4";
  c[25] = "27000002";
  c[29] = "\"2000\"";
  c[30] = "\"2000\"";
  c[33] = "16";
  c[47] = "1699999910";
  c[48] = "1700000000";
  c[50] = "\"6a2c9b4e-0b1d-4c41-9d3e-000000012345\"";
  c[55] = "90";
  c[56] = "\"SEP001122334455\"";
  c[57] = "\"SEP00AABBCCDDEE\"";
  c[65] = "\"StandAloneCluster\"";
  c[94] = "1";
  c[95] = "\"a1b2c3@10.10.1.10\"";
  c[132] = "\"00001234-0000-4000-8000-00aabbccddee\"";
  return c;
}

// Joins the columns as they are, with no quoting or escaping, so a test can also build malformed
// CSV. Empty columns keep their commas: 133 empty columns give 132 commas.
std::string Join(const std::vector<std::string>& columns) {
  std::string line;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i)
      line.push_back(',');
    line += columns[i];
  }
  return line;
}

// An SDI trace line carrying `cdr`, written at `time` (MM/DD/YYYY HH:MM:SS.mmm).
std::string SdiLine(std::string_view time, std::string_view cdr) {
  // The text ")-" marks the start of the CDR and the next bar its end. The trailer behind that bar
  // is there to show that it does not leak into the last column.
  return std::string(time) + " CCM|AppInfo  |EnvProcessCdr::outputCdrData: CDR data (1)-" +
         std::string(cdr) + "|<CLID::StandAloneCluster><NID::10.10.1.10><LVL::Detailed>";
}

// An SDL trace line carries only a time of day, in its second bar-separated field, so `time` has
// no date here. The date has to come from the TraceTimeContext passed along with the line.
std::string SdlLine(std::string_view time, std::string_view cdr) {
  return "00000021.000 |" + std::string(time) +
         " |AppInfo  |EnvProcessCdr::outputCdrData: CDR data (7)-" + std::string(cdr) + "|";
}

// Turns Unix seconds into the milliseconds since 1904 that the record's numeric times use. For
// example, 1700000000 + 2082844800 = 3782844800 seconds, which gives 3782844800000.
int64_t Msec1904(int64_t unixSeconds) {
  return (unixSeconds + kSeconds1904To1970) * 1000;
}

// Tells whether one of the log's rows contains `text`, matching case. Tests look for a fragment of
// the message, so the rest of the wording may change freely.
bool LogHas(const DebugLog& log, std::string_view text) {
  for (const std::string& row : log.Rows())
    if (row.find(text) != std::string::npos)
      return true;
  return false;
}

} // namespace

// Gives each column a text that names its own position, so a value landing one column off shows up
// at once. The CDR goes straight to ProcessRawCdrData, without a trace line, so there is no trace
// time and no offset to apply.
TEST(CdrDataStruct, EveryColumnLandsInItsProperty) {
  std::vector<std::string> columns(133);
  for (int i = 0; i < 133; ++i)
    columns[i] = std::string("v").append(std::to_string(i)); // GCC 12 -Wrestrict on "v" + s
  // The three time columns need real numbers, since the formatted times and milliseconds checked
  // below are worked out from them. A text such as "v4" would yield no time.
  columns[4] = "1699999900";
  columns[47] = "1699999910";
  columns[48] = "1700000000";
  const std::string line = Join(columns);
  CdrDataStruct r;
  r.ProcessRawCdrData(line);
  // Guards the table itself: a row dropped by mistake would otherwise only make the loop below
  // check less.
  ASSERT_EQ(std::size(kProperties), 122u);
  for (const auto& p : kProperties)
    EXPECT_EQ(r.Field(p.property), columns[p.column]) << "column " << p.column;
  EXPECT_EQ(r.rawString, line);
  // Columns 103 to 113 stay only in the raw text.
  EXPECT_EQ(r.wasCallQueued(), "");
  EXPECT_EQ(r.totalWaitTimeInQueue(), "");
  // A file CDR keeps UTC.
  EXPECT_EQ(r.gmtOffsetSecs, 0);
  // With an offset of 0 the milliseconds and the formatted text describe the same UTC moment:
  // 1700000000 is 22:13:20, and 100 s earlier, at 1699999900, it was 22:11:40.
  EXPECT_EQ(r.dateTimeDisconnectMsec, Msec1904(1700000000));
  EXPECT_EQ(r.dateTimeOriginationMsec, Msec1904(1699999900));
  EXPECT_EQ(r.dateTimeDisconnectFormatted, "2023-11-14 22:13:20");
  EXPECT_EQ(r.dateTimeConnectFormatted, "2023-11-14 22:11:50");
  EXPECT_EQ(r.dateTimeOriginationFormatted, "2023-11-14 22:11:40");
  // Both trace time fields keep their unset values, an empty text and 0, because ProcessRawCdrData
  // was given no trace line to take them from.
  EXPECT_EQ(r.timeStamp, "");
  EXPECT_EQ(r.epochMsecTimestamp, 0);
}

// The same CDR is read from both trace formats and must give the same record. Only the source of
// the date differs: the SDI line holds it, while the SDL line takes it from the context.
TEST(CdrDataStruct, SdiAndSdlLinesTakeTheTraceTimeAndItsOffset) {
  const std::string cdr = Join(CallColumns());
  // The trace runs one hour ahead of UTC; its line comes 5 s after the call.
  CdrPtr sdi = CdrDataStruct::FromTraceLine(SdiLine("11/14/2023 23:13:25.120", cdr),
                                            TraceTimeContext::Sdi(), "8.0");
  CdrPtr sdl = CdrDataStruct::FromTraceLine(SdlLine("23:13:25.120", cdr),
                                            TraceTimeContext::Sdl("11/14/2023", 0, true), "14.0");
  ASSERT_TRUE(sdi && sdl);
  EXPECT_EQ(sdi->timeStamp, "11/14/2023 23:13:25.120");
  EXPECT_EQ(sdl->timeStamp, "11/14/2023 23:13:25.120");
  // From here on both records go through identical checks, so a difference between the two readers
  // fails on one of them.
  for (const CdrPtr& r : {sdi, sdl}) {
    EXPECT_TRUE(r->HasTraceTime());
    // The trace clock is turned into a number as if it were UTC: 23:13:25 gives 1700003605, with
    // 120 ms added. That is 3605 s after the CDR's disconnect time, which rounds to the offset of
    // 3600 checked next.
    EXPECT_EQ(r->epochMsecTimestamp, Msec1904(1700003605) + 120);
    EXPECT_EQ(r->gmtOffsetSecs, 3600);
    // The raw text keeps the UTC numbers of the CDR; the shift shows only in the column values and
    // in the times worked out from them.
    EXPECT_EQ(r->rawString, cdr);
    // The column's text is shifted too, not just its formatted form: 1700000000 + 3600 =
    // 1700003600. Code that reads these columns must not add the offset a second time.
    EXPECT_EQ(r->dateTimeDisconnect(), "1700003600");
    EXPECT_EQ(r->dateTimeConnect(), "1700003510");
    EXPECT_EQ(r->dateTimeOrigination(), "1700003500");
    EXPECT_EQ(r->dateTimeDisconnectMsec, Msec1904(1700003600));
    EXPECT_EQ(r->dateTimeOriginationMsec, Msec1904(1700003500));
    EXPECT_EQ(r->dateTimeDisconnectFormatted, "2023-11-14 23:13:20");
    EXPECT_EQ(r->dateTimeConnectFormatted, "2023-11-14 23:11:50");
    EXPECT_EQ(r->dateTimeOriginationFormatted, "2023-11-14 23:11:40");
    EXPECT_EQ(r->callingPartyNumber(), "1000");
    EXPECT_EQ(r->finalCalledPartyNumber(), "2000");
    EXPECT_EQ(r->origDeviceName(), "SEP001122334455");
    EXPECT_EQ(r->IncomingProtocolCallRef(), "a1b2c3@10.10.1.10");
    // The last column holds its own text only, not the trace trailer.
    EXPECT_EQ(r->destDeviceSessionID(), "00001234-0000-4000-8000-00aabbccddee");
    // The column is a signed 32-bit number with the first octet in its lowest byte. Here
    // -1408103414 is 0xAC120C0A, and its bytes read from the low end are 0x0A, 0x0C, 0x12 and
    // 0xAC, so 10.12.18.172.
    EXPECT_EQ(CdrDataStruct::DecodeIPAddress(r->origIpAddr()), "10.12.18.172");
    EXPECT_EQ(CdrDataStruct::DecodeCauseCode(r->destCause_value()), "(16) Normal Call Clearing");
  }
}

// Splitting at every comma would push all columns behind a quoted comma one place along. The rows
// cover a comma inside quotes, doubled quotes and a quote left open, and the columns behind each
// are checked as well.
TEST(CdrDataStruct, QuotedCommasStayInTheirFieldByCsvQuoting) {
  std::vector<std::string> c = CallColumns();
  c[8] = "\"Smith, John\"";    // a quoted comma is part of the value
  c[9] = "\"say \"\"hi\"\"\""; // doubled quotes inside
  c[67] = "\"\"\"x\"\"\"";     // quotes that are the value itself stay
  c[130] = "\"7,8";            // a quote that is never closed
  c[131] = "x";
  c[132] = "y";
  // Columns 130 to 132 join into an open quote followed by 7,8,x,y. Since no closing quote comes,
  // all of it belongs to column 130, and columns 131 and 132 read as empty.
  const std::string line = Join(c);
  DebugLog log;
  CdrDataStruct r(&log);
  r.ProcessRawCdrData(line);
  EXPECT_EQ(r.callingPartyNumber(), "Smith, John");
  EXPECT_EQ(r.callingPartyUnicodeLoginUserID(), "say \"hi\"");
  EXPECT_EQ(r.origCause_location(), ""); // later columns keep their places
  EXPECT_EQ(r.comment(), "\"x\"");
  EXPECT_EQ(r.destDeviceName(), "SEP00AABBCCDDEE");
  // The unclosed quote runs to the line's end and takes nothing more.
  EXPECT_EQ(r.destDeviceType(), "7,8,x,y");
  EXPECT_EQ(r.origDeviceSessionID(), "");
  EXPECT_EQ(r.destDeviceSessionID(), "");
  EXPECT_EQ(r.rawString, line);
  EXPECT_TRUE(LogHas(log, "unclosed quote"));
}

// A lone quote stays, since it cannot serve as both the opening and the closing one, while two
// quotes give an empty text. The two ends are handled independently, so "ab with only one quote
// loses it too. Doubled quotes inside are left alone; turning them into one is part of reading a
// CSV line, not of this function.
TEST(CdrDataStruct, StripQuotesTakesOneQuoteOffEachEnd) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"", ""},
      {"\"", "\""},
      {"\"\"", ""},
      {"\"\"\"", "\""},
      {"\"ab", "ab"},
      {"ab\"", "ab"},
      {"\"a\"\"b\"", "a\"\"b"},
      {"abc", "abc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CdrDataStruct::StripQuotes(c.in), c.out) << c.in;
}

// Zero or empty means that there is no time, so the offset must not be added to it: shifting 0 by
// 3600 would turn a call that never connected into one connected in 1970.
TEST(CdrDataStruct, ZeroAndEmptyCallTimesStayNoTime) {
  std::vector<std::string> c = CallColumns();
  c[47] = "0"; // never connected
  c[4] = "";
  CdrPtr r = CdrDataStruct::FromTraceLine(SdiLine("11/14/2023 23:13:25.120", Join(c)),
                                          TraceTimeContext::Sdi(), "8.0");
  ASSERT_TRUE(r);
  // The offset comes from the disconnect time alone, so it is still found although the other two
  // call times are missing.
  EXPECT_EQ(r->gmtOffsetSecs, 3600);
  EXPECT_EQ(r->dateTimeConnect(), "0");
  EXPECT_EQ(r->dateTimeConnectFormatted, "");
  EXPECT_EQ(r->dateTimeOrigination(), "");
  EXPECT_EQ(r->dateTimeOriginationMsec, 0);
  EXPECT_EQ(r->dateTimeOriginationFormatted, "");
  EXPECT_EQ(r->dateTimeDisconnect(), "1700003600");

  // The same in a file CDR, and a time beyond the year 9999 or before 1904.
  c[48] = "99999999999999999999999";
  // One second before the start of 1904, which is -2082844800 in Unix seconds. The number would be
  // negative on the 1904 scale, so it gives no formatted time, yet the column keeps its text.
  c[47] = "-2082844801";
  CdrDataStruct f;
  // The joined line is a temporary that is gone after this statement, so the checks below also
  // rely on the record holding its own copy of the text.
  f.ProcessRawCdrData(Join(c));
  EXPECT_EQ(f.dateTimeOrigination(), "");
  // The number has more digits than 64 bits can hold. The column still shows it as it came, while
  // the milliseconds fall back to 0 and the formatted time to empty.
  EXPECT_EQ(f.dateTimeDisconnect(), "99999999999999999999999");
  EXPECT_EQ(f.dateTimeDisconnectMsec, 0);
  EXPECT_EQ(f.dateTimeDisconnectFormatted, "");
  EXPECT_EQ(f.dateTimeConnect(), "-2082844801");
  EXPECT_EQ(f.dateTimeConnectFormatted, "");
}

// The offset is the difference between two times, so it takes both. When either cannot be used the
// record is still made, the offset stays 0 and a log row gives the reason.
TEST(CdrDataStruct, OffsetNeedsAPositiveDisconnectTimeAndAReadableTraceTime) {
  const std::string good = "11/14/2023 23:13:25.120";
  struct Case {
    const char* name;
    std::string time;
    std::string disconnect; // "-" for a CDR that ends before the column
    // Part of the expected log message. It tells a missing column from one that is there but empty
    // or zero, and both from a trace time that cannot be read.
    const char* why;
  } cases[] = {
      {"empty disconnect", good, "", "not a positive number"},
      {"zero disconnect", good, "0", "not a positive number"},
      {"no disconnect column", good, "-", "no disconnect time"},
      {"bad date", "11/14/23 23:13:25.120", "1700000000", "not readable"},
      {"bad time", "11/14/2023 23:13:25.12", "1700000000", "not readable"},
      {"time out of range", "11/14/2023 25:13:25.120", "1700000000", "not readable"},
  };
  for (const Case& k : cases) {
    std::vector<std::string> c = CallColumns();
    // Keeping 48 columns leaves 0 to 47, so the line ends right before the disconnect time in
    // column 48. An empty text there would be a different case, as the first row shows.
    if (k.disconnect == "-")
      c.resize(48);
    else
      c[48] = k.disconnect;
    DebugLog log;
    CdrPtr r = CdrDataStruct::FromTraceLine(SdiLine(k.time, Join(c)), TraceTimeContext::Sdi(),
                                            "8.0", &log);
    ASSERT_TRUE(r) << k.name;
    EXPECT_EQ(r->gmtOffsetSecs, 0) << k.name;
    EXPECT_TRUE(LogHas(log, k.why)) << k.name;
    // The other times are still read, unshifted.
    EXPECT_EQ(r->dateTimeOrigination(), "1699999900") << k.name;
    EXPECT_EQ(r->dateTimeOriginationFormatted, "2023-11-14 22:11:40") << k.name;
  }
}

// The difference includes the delay between the call's end and the trace line, so it is not an
// exact offset. The steps within an hour are uneven: 660 s gives 900, 2460 s gives 2700 and 3060 s
// already gives 3600. Negative values mirror this: 17459 s is 4 h and 3059 s, so -17459 gives
// -17100, and one second more gives -18000.
TEST(CdrDataStruct, OffsetRoundsToQuarterHours) {
  const struct {
    int64_t d, offset;
  } cases[] = {
      {-17998, -18000}, {19802, 19800},   {659, 0},     {660, 900},   {2459, 1800},
      {2460, 2700},     {3059, 2700},     {3060, 3600}, {-660, -900}, {-3060, -3600},
      {-17459, -17100}, {-17460, -18000}, {0, 0},       {-1, 0},      {50400, 50400},
  };
  // Any positive time would do, since the result depends on the difference. For d = 660 the trace
  // time lies 660 s behind the disconnect time and the result is 900.
  const int64_t disconnect = 1700000000;
  for (const auto& c : cases)
    EXPECT_EQ(CdrDataStruct::FindTimeOffset(std::to_string(disconnect), Msec1904(disconnect + c.d)),
              c.offset)
        << c.d;
  // Far-off numbers give a number, without overflow.
  CdrDataStruct::FindTimeOffset("99999999999999999999999999", 0);
  // The lowest and highest ends together make the largest difference. The results are not compared
  // with anything; these two calls are here to run the arithmetic at its limits.
  CdrDataStruct::FindTimeOffset("-99999999999999999999999999", INT64_MAX);
}

// The stamp and its number are separate results: a text found in front of the marker is kept as
// the stamp even when it cannot be read as a time, and then the number stays 0.
TEST(CdrDataStruct, SdiTraceTimeIsTheTextBeforeCOrBarAndUnsetWhenUnreadable) {
  const int64_t june = (CivilToSeconds1904(2019, 6, 25, 10, 11, 12)) * 1000 + 345;
  // The rows show the rules for reading. The digits must stand at fixed places with two-digit
  // month and day, so a second space or a missing digit spoils the time, while other separators,
  // as in 10-11-12,345, do not. The text ends at a "C" of either case or at a bar, whichever comes
  // first, but a line with no bar at all gives no stamp. Values out of range, such as month 13 or
  // second 60, are not read.
  const struct {
    std::string_view line;
    std::string_view stamp;
    int64_t msec; // 0: not read
  } cases[] = {
      {"06/25/2019 10:11:12.345 CCM|x", "06/25/2019 10:11:12.345", june},
      {"06/25/2019 10:11:12.345 |CCM x", "06/25/2019 10:11:12.345", june},
      {"06/25/2019 10:11:12.345 ccm|x", "06/25/2019 10:11:12.345", june},
      {"06/25/2019 10-11-12,345 CCM|x", "06/25/2019 10-11-12,345", june},
      {"CCM|06/25/2019 10:11:12.345", "", 0},
      {"06/25/2019 10:11:12.345 CCM x", "", 0}, // a "C" but no "|"
      {"06/25/2019 10:11:12.345 no bar", "", 0},
      {"06/25/2019  10:11:12.345 CCM|x", "06/25/2019  10:11:12.345", 0},
      {"06/25/2019 10:11:12.34 CCM|x", "06/25/2019 10:11:12.34", 0},
      {"6/25/2019 10:11:12.345 CCM|x", "6/25/2019 10:11:12.345", 0},
      {"13/25/2019 10:11:12.345 CCM|x", "13/25/2019 10:11:12.345", 0},
      {"ab/25/2019 10:11:12.345 CCM|x", "ab/25/2019 10:11:12.345", 0},
      {"06/25/2019 10:11:60.345 CCM|x", "06/25/2019 10:11:60.345", 0},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    DebugLog log;
    CdrDataStruct r(&log);
    r.SetTimestamp(c.line);
    EXPECT_EQ(r.GetTimestamp(), c.stamp) << c.line;
    EXPECT_EQ(r.GetEpochTimestamp(), c.msec) << c.line;
    EXPECT_EQ(r.HasTraceTime(), c.msec != 0) << c.line;
    // A time that could not be read must leave at least one log row; which message it is does not
    // matter here.
    if (c.msec == 0) {
      EXPECT_FALSE(log.Rows().empty()) << c.line;
    }
  }
}

// The stamp is the given date, a space and the line's second field without its trailing blank. If
// that field is missing or empty, the date and the space remain, as in "05/02/2019 ", and no
// number is set. The date must have two-digit parts, so 5/2/2019 cannot be read although the time
// is fine.
TEST(CdrDataStruct, SdlTraceTimeIsTheSecondFieldOnTheFileDate) {
  const int64_t may = (CivilToSeconds1904(2019, 5, 2, 8, 0, 3)) * 1000 + 7;
  const struct {
    std::string_view line, date, stamp;
    int64_t msec;
  } cases[] = {
      {"00000020.000 |08:00:03.007 |AppInfo  |x", "05/02/2019", "05/02/2019 08:00:03.007", may},
      {"no bar at all", "05/02/2019", "05/02/2019 ", 0},
      {"00000020.000 |", "05/02/2019", "05/02/2019 ", 0},
      {"00000020.000 |08:00:03.007 |x", "5/2/2019", "5/2/2019 08:00:03.007", 0},
  };
  for (const auto& c : cases) {
    CdrDataStruct r;
    r.SetSdlTimestamp(c.line, c.date);
    EXPECT_EQ(r.GetTimestamp(), c.stamp) << c.line;
    EXPECT_EQ(r.GetEpochTimestamp(), c.msec) << c.line;
  }
  // SetRawTimestamp replaces only the text. The number read before must survive it, so the two no
  // longer describe the same thing afterwards.
  CdrDataStruct r;
  r.SetSdlTimestamp(cases[0].line, cases[0].date);
  r.SetRawTimestamp();
  EXPECT_EQ(r.GetTimestamp(), "TDB");
  EXPECT_EQ(r.GetEpochTimestamp(), may);
}

// FromTraceLine gives null when the marker is missing or no CDR text follows it, so callers have
// to test the pointer. The marker is matched in either case, and the text ends at the next bar, at
// a line break or at the end of the line.
TEST(CdrDataStruct, CdrTextAndItsDashFallbackAreFoundBehindCdrDataOnly) {
  const struct {
    std::string_view line;
    bool found;
    std::string_view raw;
  } cases[] = {
      {"06/25/2019 10:11:12.345 CCM|x|EnvProcessCdr::outputCdrData: CDR data (1)-1,2|t", true,
       "1,2"},
      {"06/25/2019 10:11:12.345 CCM|x|EnvProcessCdr::outputCdrData: cdr DATA (1)-1,2|t", true,
       "1,2"},
      // Without ")-" the first "-" behind "CDR data " marks the start, and the
      // character behind it is skipped; a "-" before the marker does not count.
      {"06/25/2019 10:11:12.345 CCM|x-y|EnvProcessCdr::outputCdrData: CDR data -x1,2|t", true,
       "1,2"},
      {"06/25/2019 10:11:12.345 CCM|x-y|EnvProcessCdr::outputCdrData: CDR data 1,2|t", false, ""},
      {"06/25/2019 10:11:12.345 CCM|x|EnvProcessCdr::outputCdrData|t", false, ""},
      {"06/25/2019 10:11:12.345 CCM|x|EnvProcessCdr::outputCdrData: CDR data (1)-|t", false, ""},
      {"06/25/2019 10:11:12.345 CCM|x|EnvProcessCdr::outputCdrData: CDR data (1)-", false, ""},
      {"06/25/2019 10:11:12.345 CCM|x|EnvProcessCdr::outputCdrData: CDR data (1)-1,2\r\n", true,
       "1,2"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    CdrPtr r = CdrDataStruct::FromTraceLine(c.line, TraceTimeContext::Sdi(), "8.0");
    EXPECT_EQ(r != nullptr, c.found) << c.line;
    // Rows that find a CDR all carry the same trace time and begin with column value 1, so one set
    // of checks serves them all.
    if (r) {
      EXPECT_EQ(r->rawString, c.raw) << c.line;
      EXPECT_EQ(r->cdrRecordType(), "1") << c.line;
      EXPECT_EQ(r->timeStamp, "06/25/2019 10:11:12.345") << c.line;
    }
  }
  // The four-argument constructor on such a line leaves the record empty.
  CdrDataStruct empty("x|EnvProcessCdr::outputCdrData|y", TraceTimeContext::Sdi(), "8.0");
  EXPECT_EQ(empty.timeStamp, "");
  EXPECT_EQ(empty.rawString, "");
}

// A line that stops early is not refused: the columns that came are filled, the others read as
// empty, and the log tells how many there were.
TEST(CdrDataStruct, ShortLineGivesAPartialRecordAndALogRow) {
  DebugLog log;
  CdrDataStruct r(&log);
  // Ten columns, 0 to 9, the last a quoted empty text. The line reaches the origination time in
  // column 4 but not connect or disconnect in 47 and 48.
  r.ProcessRawCdrData("1,1,12345,27000001,1699999900,1,0,-1408103414,\"1000\",\"\"");
  EXPECT_EQ(r.cdrRecordType(), "1");
  EXPECT_EQ(r.callingPartyNumber(), "1000");
  EXPECT_EQ(r.dateTimeOriginationFormatted, "2023-11-14 22:11:40");
  EXPECT_EQ(r.dateTimeConnect(), "");
  EXPECT_EQ(r.dateTimeDisconnectMsec, 0);
  EXPECT_TRUE(LogHas(log, "10 of 133 columns"));

  // A CDR file's header line: names, no times.
  std::vector<std::string> names;
  for (std::string_view n : kCdrColumnNames)
    names.push_back(std::string("\"").append(n).append("\"")); // GCC 12 -Wrestrict on "\"" + s
  // The header's time columns hold names instead of numbers, so they must give no time, while the
  // names themselves are read like other texts.
  CdrDataStruct header;
  header.ProcessRawCdrData(Join(names));
  EXPECT_EQ(header.cdrRecordType(), "cdrRecordType");
  EXPECT_EQ(header.dateTimeOriginationFormatted, "");
  EXPECT_EQ(header.dateTimeOriginationMsec, 0);
}

// Feeds damaged lines to both ways in and expects no crash. Almost nothing is asserted about the
// content, so the test is of most use under a memory or undefined behaviour checker.
TEST(CdrDataStruct, AnyBytesGiveARecordOrNone) {
  const std::string cdr = Join(CallColumns());
  const std::string line = SdiLine("11/14/2023 23:13:25.120", cdr);
  // The fixed seed makes each run try the same 3000 inputs, so a failure can be repeated.
  std::mt19937 rng(5);
  // Mostly characters that steer the parsers: separators, quotes, the start and end marks of the
  // CDR text and line breaks, plus digits and a NUL byte. It is an array of single characters
  // without a terminator, so `sizeof pieces` is exactly the number of choices.
  const char pieces[] = {',', '"', '|', '-', ')', 'C', '\r', '\n', '0', '9', ' ', '\0'};
  for (int i = 0; i < 3000; ++i) {
    // Cuts the line at a random length, from nothing up to the whole line, before the extra
    // characters go in. The empty case is why `at` needs its own check below, as a remainder by
    // zero is undefined.
    std::string s = line.substr(0, rng() % (line.size() + 1));
    for (int k = 0; k < 8; ++k) {
      const size_t at = s.empty() ? 0 : rng() % s.size();
      s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), pieces[rng() % sizeof pieces]);
    }
    DebugLog log;
    CdrPtr r =
        CdrDataStruct::FromTraceLine(s, TraceTimeContext::Sdl("11/14/2023", 0, true), "8.0", &log);
    CdrDataStruct raw;
    raw.ProcessRawCdrData(s);
    if (r) {
      // The CDR text is a part of the line with nothing added, so it cannot be longer than its
      // input.
      EXPECT_LE(r->rawString.size(), s.size());
    }
  }
}

// Records can also be filled without a CDR line, through the setters alone.
TEST(CdrDataStruct, OtherReadersFillTheirOwnProperties) {
  CdrDataStruct r;
  {
    // The source string is overwritten and then destroyed before the column is read, so SetText
    // has to copy the text and not just keep a view of it.
    std::string callId = "a1b2c3@10.1.1.1";
    r.SetText(CdrField::IncomingProtocolCallRef, callId);
    callId.assign("overwritten");
  }
  r.SetText(CdrField::IncomingProtocolID, "1");
  r.SetOriginationFromMsec(Msec1904(1700000000) + 250);
  EXPECT_EQ(r.IncomingProtocolCallRef(), "a1b2c3@10.1.1.1");
  EXPECT_EQ(CdrDataStruct::DecodeProtocol(r.IncomingProtocolID()), "SIP");
  // Set this way, the column holds seconds since 1904, here 3782844800, whereas a CDR line puts
  // Unix seconds there. The extra 250 ms are dropped from this text but kept in
  // dateTimeOriginationMsec.
  EXPECT_EQ(r.dateTimeOrigination(), std::to_string(1700000000 + kSeconds1904To1970));
  EXPECT_EQ(r.dateTimeOriginationFormatted, "2023-11-14 22:13:20");
  EXPECT_EQ(r.dateTimeOriginationMsec, Msec1904(1700000000) + 250);
}

// Reading a CDR line should not copy each value: the columns point into rawString, which the
// record owns. The memory bounds below would fail if the record kept a separate string for each
// column.
TEST(CdrDataStruct, ColumnsAreViewsIntoTheRecordsOwnText) {
  std::string line = SdiLine("11/14/2023 23:13:25.120", Join(CallColumns()));
  CdrPtr r = CdrDataStruct::FromTraceLine(line, TraceTimeContext::Sdi(), "8.0");
  ASSERT_TRUE(r);
  line.assign(line.size(), 'x'); // the trace's buffer goes away
  const char* begin = r->rawString.data();
  const char* end = begin + r->rawString.size();
  for (const auto& p : kProperties) {
    const std::string_view v = r->Field(p.property);
    // The three call times are left out because they were shifted by the offset, so their new
    // texts do not occur in the raw line. Empty columns are left out since an empty view need not
    // point anywhere.
    if (!v.empty() && p.column != 4 && p.column != 47 && p.column != 48) {
      EXPECT_TRUE(v.data() >= begin && v.data() + v.size() <= end) << p.column;
    }
  }
  EXPECT_EQ(r->callingPartyNumber(), "1000");
  EXPECT_EQ(r->timeStamp, "11/14/2023 23:13:25.120");
  EXPECT_EQ(r->dateTimeDisconnect(), "1700003600");
  // A record holds views only for the columns it was given: the empty one
  // none, a filled one its 122 copied columns.
  CdrDataStruct empty;
  EXPECT_LE(empty.OwnedBytes(), 512u);
  // Allows one view for each of the 122 columns, the raw text twice over and 512 bytes of slack.
  EXPECT_LT(r->OwnedBytes(),
            empty.OwnedBytes() + 122 * sizeof(std::string_view) + 2 * r->rawString.size() + 512);
  CdrDataStruct few;
  few.SetText(CdrField::callingPartyNumber, "1000");
  few.SetText(CdrField::finalCalledPartyNumber, "2000");
  // Setting a column to an empty text clears what it held and leaves its neighbour alone.
  few.SetText(CdrField::finalCalledPartyNumber, "");
  EXPECT_EQ(few.callingPartyNumber(), "1000");
  EXPECT_EQ(few.finalCalledPartyNumber(), "");
  EXPECT_LT(few.OwnedBytes(), empty.OwnedBytes() + 8 * sizeof(std::string_view) + 256);
}

TEST(CdrDataStruct, AColumnSetAgainHoldsOnlyItsLastText) {
  // Each row sets one column again and again, as the messages of a call
  // do; the other columns keep their texts and the record grows no further
  // than the largest text (twice over) while the texts come round again.
  const struct {
    const char* name;
    std::vector<std::string> texts;
  } kCases[] = {
      {"the same text", {"a1b2c3@10.1.1.1", "a1b2c3@10.1.1.1"}},
      {"two legs in turn", {"in-leg-0001@10.1.1.1", "out-leg-00000002@10.2.2.2"}},
      {"shorter, then longer", {"0123456789012345678901234567890123456789", "x", "0123"}},
      {"emptied and refilled", {"2000", "", "2001", ""}},
      {"growing", {"1", "12", "123", "1234", "12345", std::string(40, 'g'), std::string(300, 'h')}},
      {"past a room's size", {std::string(70000, 'p'), std::string(70001, 'q')}},
  };
  for (const auto& c : kCases) {
    CdrDataStruct r;
    r.SetText(CdrField::callingPartyNumber, "1000");
    r.SetText(CdrField::IncomingProtocolCallRef, "first@10.1.1.1");
    // Memory is measured once every text of the case has been set. From then on the same texts
    // only come round again, so the space taken in round 0 must be enough for the other 49.
    size_t afterFirstRound = 0;
    for (int round = 0; round < 50; ++round) {
      for (const std::string& text : c.texts) {
        r.SetText(CdrField::OutgoingProtocolCallRef, text);
        // Checked after each set, together with the two columns filled beforehand, because reusing
        // or moving the space of one text could overwrite another.
        ASSERT_EQ(r.OutgoingProtocolCallRef(), text) << c.name << " round " << round;
        ASSERT_EQ(r.callingPartyNumber(), "1000") << c.name;
        ASSERT_EQ(r.IncomingProtocolCallRef(), "first@10.1.1.1") << c.name;
      }
      if (round == 0)
        afterFirstRound = r.OwnedBytes();
    }
    // Equality, not an upper limit: even a small leak on each set would add up over 50 rounds and
    // show here.
    EXPECT_EQ(r.OwnedBytes(), afterFirstRound) << c.name;
  }
}

TEST(CdrDataStruct, EachColumnIsFoundWhateverTheColumnsBesideIt) {
  // Records holding a few columns or more, set one by one (in any order,
  // the first column among them or not, neighbours one apart) or read from
  // a short CDR line: every column reads its own text or none.
  const std::vector<std::vector<int>> kHeld = {
      {},
      {0},
      {1},
      {1, 0},
      {5, 4},
      {4, 5, 6, 7},
      {0, 1, 2, 3, 4, 5, 6},
      {7, 6, 5, 4, 3, 2, 1, 0},
      {128, 129, 1, 0, 130, 132, 126, 127},
      {9, 8, 7, 6, 5, 4, 3, 2, 1},
      {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130},
  };
  for (const std::vector<int>& held : kHeld) {
    CdrDataStruct r;
    // Columns that are not held expect an empty text, so the loop over all of them also catches a
    // text turning up under the wrong column.
    std::vector<std::string> want(kCdrColumnCount);
    for (const int column : held) {
      want[static_cast<size_t>(column)] = "c" + std::to_string(column);
      r.SetText(static_cast<CdrField>(column), want[static_cast<size_t>(column)]);
    }
    for (size_t column = 0; column < kCdrColumnCount; ++column)
      ASSERT_EQ(r.Field(static_cast<CdrField>(column)), want[column])
          << held.size() << " held, column " << column;
  }
  // The same for a short line read into a fresh record, and into one that
  // holds two columns set one by one (the line's columns take their place).
  for (const size_t fields : {1, 2, 3, 7, 8, 9, 20}) {
    std::string line;
    for (size_t column = 0; column < fields; ++column)
      line += (column ? "," : "") + std::string("f") + std::to_string(column);
    for (const bool setFirst : {false, true}) {
      CdrDataStruct r;
      std::vector<std::string> want(kCdrColumnCount);
      if (setFirst) {
        // With one field read, column 1 keeps "s1"; from two fields on, the line replaces it with
        // "f1". Column 120 lies beyond the longest line of 20 fields and keeps "s120" throughout.
        for (const size_t column : {1, 120}) {
          want[column] = "s" + std::to_string(column);
          r.SetText(static_cast<CdrField>(column), want[column]);
        }
      }
      r.ProcessRawCdrData(line);
      // Builds the expected texts in the same order as the record got them, with the line's
      // columns laid over those set before. Column 4 gets "f4", which is no number, so it is
      // expected back unchanged.
      for (size_t column = 0; column < fields; ++column)
        if (IsCopiedCdrColumn(static_cast<int64_t>(column)))
          want[column] = "f" + std::to_string(column);
      for (size_t column = 0; column < kCdrColumnCount; ++column)
        ASSERT_EQ(r.Field(static_cast<CdrField>(column)), want[column])
            << fields << " fields, set first " << setFirst << ", column " << column;
    }
  }
}

TEST(CdrDataStruct, SetTextTakesPartsOfTheRecordsOwnTexts) {
  CdrDataStruct r;
  r.SetText(CdrField::callingPartyNumber, "+15551234567");
  // The new text is a view into the very column being replaced. SetText must therefore not
  // overwrite or release the old text before it has taken what it needs; the result drops the
  // first two characters.
  r.SetText(CdrField::callingPartyNumber, r.callingPartyNumber().substr(2));
  EXPECT_EQ(r.callingPartyNumber(), "5551234567");
  r.SetText(CdrField::finalCalledPartyNumber, r.callingPartyNumber());
  // The other column was set from a view of this one. It must hold a copy, or shortening this text
  // to "1" would change it as well.
  r.SetText(CdrField::callingPartyNumber, "1");
  EXPECT_EQ(r.finalCalledPartyNumber(), "5551234567");
  EXPECT_EQ(r.callingPartyNumber(), "1");
  // A column read from a CDR line, set anew, leaves the raw text as it was.
  CdrDataStruct line;
  line.ProcessRawCdrData("1,2,3,4,0,6,7,8,\"1000\"");
  // The column pointed into rawString until now. A shorter text could fit in the old place, and a
  // longer one could run over what follows, so both are tried and the raw text is compared at the
  // end.
  line.SetText(CdrField::callingPartyNumber, "99");
  line.SetText(CdrField::callingPartyNumber, "1000-long-number");
  EXPECT_EQ(line.callingPartyNumber(), "1000-long-number");
  EXPECT_EQ(line.rawString, "1,2,3,4,0,6,7,8,\"1000\"");
}

TEST(CdrDataStruct, TextsStayWhileTheRecordGrowsPastEachStep) {
  // Texts of every length up to well past the first blocks, set one after
  // the other on every column: each stays as it was set.
  for (size_t length = 0; length <= 1100; length += (length < 300 ? 1 : 7)) {
    CdrDataStruct r;
    std::vector<std::string> texts;
    // The step varies from 1 to 5 with the length, so different sets of columns are held. Length 7
    // gives a step of 3 and fills columns 0, 3, 6 and so on; resize leaves empty texts for those
    // skipped.
    for (size_t column = 0; column < kCdrColumnCount; column += 1 + length % 5) {
      std::string text(length, static_cast<char>('a' + column % 26));
      // Columns 26 apart share their letter, so the first character is made to differ: columns 0
      // and 26 both use "a" but start with 0 and 6. Without it, mixing up two such columns could
      // go unseen.
      if (!text.empty())
        text.front() = static_cast<char>('0' + column % 10);
      r.SetText(static_cast<CdrField>(column), text);
      texts.resize(column + 1);
      texts[column] = std::move(text);
    }
    for (size_t column = 0; column < texts.size(); ++column)
      ASSERT_EQ(r.Field(static_cast<CdrField>(column)), texts[column])
          << "length " << length << " column " << column;
    // Held columns cost their texts plus a little.
    size_t given = 0;
    for (const std::string& t : texts)
      given += t.size();
    EXPECT_LE(r.OwnedBytes(), CdrDataStruct().OwnedBytes() + 2 * given + 40 * texts.size() + 512)
        << length;
  }
  // Every column held, then each set anew and read back.
  CdrDataStruct all;
  // The second pass makes each text longer than the one it replaces, for instance "132" becomes
  // "c924", so every column has to find new room while all the others are held.
  for (size_t column = 0; column < kCdrColumnCount; ++column)
    all.SetText(static_cast<CdrField>(column), std::to_string(column));
  for (size_t column = 0; column < kCdrColumnCount; ++column)
    all.SetText(static_cast<CdrField>(column), std::string("c") + std::to_string(column * 7));
  for (size_t column = 0; column < kCdrColumnCount; ++column)
    EXPECT_EQ(all.Field(static_cast<CdrField>(column)),
              std::string("c") + std::to_string(column * 7));
}

// The length of the raw line grows with `pad`, so the loop passes across block sizes without
// having to know them.
TEST(CdrDataStruct, LinesOfAnyLengthKeepEveryColumn) {
  // CDR lines whose raw text ends just under, at and just over the first
  // block, with long quoted values that need a copy of their own.
  for (size_t pad = 0; pad < 700; pad += 3) {
    std::vector<std::string> columns = CallColumns();
    // Inside the quotes stand `pad` letters, a doubled quote and an x. The doubled quote becomes a
    // single one, so the value is no longer a continuous piece of the raw text and cannot be a
    // view into it. Column 57 has no such quote and can stay a view.
    columns[56] = std::string("\"") + std::string(pad, 'd') + "\"\"x\"";
    columns[57] = std::string("\"") + std::string(pad / 2, 'e') + "\"";
    const std::string cdr = Join(columns);
    CdrPtr r = CdrDataStruct::FromTraceLine(SdiLine("11/14/2023 23:13:25.120", cdr),
                                            TraceTimeContext::Sdi(), "8.0");
    ASSERT_TRUE(r);
    // Making room for the unquoted copy must not move or change the raw text that the other
    // columns point into, so the raw line, the time stamp and columns on both sides of it are
    // checked again.
    EXPECT_EQ(r->rawString, cdr);
    EXPECT_EQ(r->timeStamp, "11/14/2023 23:13:25.120");
    EXPECT_EQ(r->origDeviceName(), std::string(pad, 'd') + "\"x");
    EXPECT_EQ(r->destDeviceName(), std::string(pad / 2, 'e'));
    EXPECT_EQ(r->callingPartyNumber(), "1000");
    EXPECT_EQ(r->dateTimeDisconnectFormatted, "2023-11-14 23:13:20") << pad;
  }
}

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
  int column;
  std::string_view CdrDataStruct::*property;
} kProperties[] = {
    {0, &CdrDataStruct::cdrRecordType},
    {1, &CdrDataStruct::globalCallID_callManagerId},
    {2, &CdrDataStruct::globalCallID_callId},
    {3, &CdrDataStruct::origLegCallIdentifier},
    {4, &CdrDataStruct::dateTimeOrigination},
    {5, &CdrDataStruct::origNodeId},
    {6, &CdrDataStruct::origSpan},
    {7, &CdrDataStruct::origIpAddr},
    {8, &CdrDataStruct::callingPartyNumber},
    {9, &CdrDataStruct::callingPartyUnicodeLoginUserID},
    {10, &CdrDataStruct::origCause_location},
    {11, &CdrDataStruct::origCause_value},
    {12, &CdrDataStruct::origPrecedenceLevel},
    {13, &CdrDataStruct::origMediaTransportAddress_IP},
    {14, &CdrDataStruct::origMediaTransportAddress_Port},
    {15, &CdrDataStruct::origMediaCap_payloadCapability},
    {16, &CdrDataStruct::origMediaCap_maxFramesPerPacket},
    {17, &CdrDataStruct::origMediaCap_g723BitRate},
    {18, &CdrDataStruct::origVideoCap_Codec},
    {19, &CdrDataStruct::origVideoCap_Bandwidth},
    {20, &CdrDataStruct::origVideoCap_Resolution},
    {21, &CdrDataStruct::origVideoTransportAddress_IP},
    {22, &CdrDataStruct::origVideoTransportAddress_Port},
    {23, &CdrDataStruct::origRSVPAudioStat},
    {24, &CdrDataStruct::origRSVPVideoStat},
    {25, &CdrDataStruct::destLegCallIdentifier},
    {26, &CdrDataStruct::destNodeId},
    {27, &CdrDataStruct::destSpan},
    {28, &CdrDataStruct::destIpAddr},
    {29, &CdrDataStruct::originalCalledPartyNumber},
    {30, &CdrDataStruct::finalCalledPartyNumber},
    {31, &CdrDataStruct::finalCalledPartyUnicodeLoginUserID},
    {32, &CdrDataStruct::destCause_location},
    {33, &CdrDataStruct::destCause_value},
    {34, &CdrDataStruct::destPrecedenceLevel},
    {35, &CdrDataStruct::destMediaTransportAddress_IP},
    {36, &CdrDataStruct::destMediaTransportAddress_Port},
    {37, &CdrDataStruct::destMediaCap_payloadCapability},
    {38, &CdrDataStruct::destMediaCap_maxFramesPerPacket},
    {39, &CdrDataStruct::destMediaCap_g723BitRate},
    {40, &CdrDataStruct::destVideoCap_Codec},
    {41, &CdrDataStruct::destVideoCap_Bandwidth},
    {42, &CdrDataStruct::destVideoCap_Resolution},
    {43, &CdrDataStruct::destVideoTransportAddress_IP},
    {44, &CdrDataStruct::destVideoTransportAddress_Port},
    {45, &CdrDataStruct::destRSVPAudioStat},
    {46, &CdrDataStruct::destRSVPVideoStat},
    {47, &CdrDataStruct::dateTimeConnect},
    {48, &CdrDataStruct::dateTimeDisconnect},
    {49, &CdrDataStruct::lastRedirectDn},
    {50, &CdrDataStruct::pkid},
    {51, &CdrDataStruct::originalCalledPartyNumberPartition},
    {52, &CdrDataStruct::callingPartyNumberPartition},
    {53, &CdrDataStruct::finalCalledPartyNumberPartition},
    {54, &CdrDataStruct::lastRedirectDnPartition},
    {55, &CdrDataStruct::duration},
    {56, &CdrDataStruct::origDeviceName},
    {57, &CdrDataStruct::destDeviceName},
    {58, &CdrDataStruct::origCallTerminationOnBehalfOf},
    {59, &CdrDataStruct::destCallTerminationOnBehalfOf},
    {60, &CdrDataStruct::origCalledPartyRedirectOnBehalfOf},
    {61, &CdrDataStruct::lastRedirectRedirectOnBehalfOf},
    {62, &CdrDataStruct::origCalledPartyRedirectReason},
    {63, &CdrDataStruct::lastRedirectRedirectReason},
    {64, &CdrDataStruct::destConversationId},
    {65, &CdrDataStruct::globalCallId_ClusterID},
    {66, &CdrDataStruct::joinOnBehalfOf},
    {67, &CdrDataStruct::comment},
    {68, &CdrDataStruct::authCodeDescription},
    {69, &CdrDataStruct::authorizationLevel},
    {70, &CdrDataStruct::clientMatterCode},
    {71, &CdrDataStruct::origDTMFMethod},
    {72, &CdrDataStruct::destDTMFMethod},
    {73, &CdrDataStruct::callSecuredStatus},
    {74, &CdrDataStruct::origConversationId},
    {75, &CdrDataStruct::origMediaCap_Bandwidth},
    {76, &CdrDataStruct::destMediaCap_Bandwidth},
    {77, &CdrDataStruct::authorizationCodeValue},
    {78, &CdrDataStruct::outpulsedCallingPartyNumber},
    {79, &CdrDataStruct::outpulsedCalledPartyNumber},
    {80, &CdrDataStruct::origIpv4v6Addr},
    {81, &CdrDataStruct::destIpv4v6Addr},
    {82, &CdrDataStruct::origVideoCap_Codec_Channel2},
    {83, &CdrDataStruct::origVideoCap_Bandwidth_Channel2},
    {84, &CdrDataStruct::origVideoCap_Resolution_Channel2},
    {85, &CdrDataStruct::origVideoTransportAddress_IP_Channel2},
    {86, &CdrDataStruct::origVideoTransportAddress_Port_Channel2},
    {87, &CdrDataStruct::origVideoChannel_Role_Channel2},
    {88, &CdrDataStruct::destVideoCap_Codec_Channel2},
    {89, &CdrDataStruct::destVideoCap_Bandwidth_Channel2},
    {90, &CdrDataStruct::destVideoCap_Resolution_Channel2},
    {91, &CdrDataStruct::destVideoTransportAddress_IP_Channel2},
    {92, &CdrDataStruct::destVideoTransportAddress_Port_Channel2},
    {93, &CdrDataStruct::destVideoChannel_Role_Channel2},
    {94, &CdrDataStruct::IncomingProtocolID},
    {95, &CdrDataStruct::IncomingProtocolCallRef},
    {96, &CdrDataStruct::OutgoingProtocolID},
    {97, &CdrDataStruct::OutgoingProtocolCallRef},
    {98, &CdrDataStruct::currentRoutingReason},
    {99, &CdrDataStruct::origRoutingReason},
    {100, &CdrDataStruct::lastRedirectingRoutingReason},
    {101, &CdrDataStruct::huntPilotPartition},
    {102, &CdrDataStruct::huntPilotDN},
    {114, &CdrDataStruct::callingPartyNumber_uri},
    {115, &CdrDataStruct::originalCalledPartyNumber_uri},
    {116, &CdrDataStruct::finalCalledPartyNumber_uri},
    {117, &CdrDataStruct::lastRedirectDn_uri},
    {118, &CdrDataStruct::mobileCallingPartyNumber},
    {119, &CdrDataStruct::finalMobileCalledPartyNumber},
    {120, &CdrDataStruct::origMobileDeviceName},
    {121, &CdrDataStruct::destMobileDeviceName},
    {122, &CdrDataStruct::origMobileCallDuration},
    {123, &CdrDataStruct::destMobileCallDuration},
    {124, &CdrDataStruct::mobileCallType},
    {125, &CdrDataStruct::originalCalledPartyPattern},
    {126, &CdrDataStruct::finalCalledPartyPattern},
    {127, &CdrDataStruct::lastRedirectingPartyPattern},
    {128, &CdrDataStruct::huntPilotPattern},
    {129, &CdrDataStruct::origDeviceType},
    {130, &CdrDataStruct::destDeviceType},
    {131, &CdrDataStruct::origDeviceSessionID},
    {132, &CdrDataStruct::destDeviceSessionID},
};

// A CDR of 133 columns: call 12345 from 1000 to 2000, disconnected at
// 2023-11-14 22:13:20 UTC after a 90 s talk; `set` changes columns.
std::vector<std::string> CallColumns() {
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
  return std::string(time) + " CCM|AppInfo  |EnvProcessCdr::outputCdrData: CDR data (1)-" +
         std::string(cdr) + "|<CLID::StandAloneCluster><NID::10.10.1.10><LVL::Detailed>";
}

std::string SdlLine(std::string_view time, std::string_view cdr) {
  return "00000021.000 |" + std::string(time) +
         " |AppInfo  |EnvProcessCdr::outputCdrData: CDR data (7)-" + std::string(cdr) + "|";
}

int64_t Msec1904(int64_t unixSeconds) {
  return (unixSeconds + kSeconds1904To1970) * 1000;
}

bool LogHas(const DebugLog& log, std::string_view text) {
  for (const std::string& row : log.Rows())
    if (row.find(text) != std::string::npos)
      return true;
  return false;
}

} // namespace

TEST(CdrDataStruct, EveryColumnLandsInItsProperty) {
  std::vector<std::string> columns(133);
  for (int i = 0; i < 133; ++i)
    columns[i] = "v" + std::to_string(i);
  columns[4] = "1699999900";
  columns[47] = "1699999910";
  columns[48] = "1700000000";
  const std::string line = Join(columns);
  CdrDataStruct r;
  r.ProcessRawCdrData(line);
  ASSERT_EQ(std::size(kProperties), 122u);
  for (const auto& p : kProperties)
    EXPECT_EQ(r.*p.property, columns[p.column]) << "column " << p.column;
  EXPECT_EQ(r.rawString, line);
  // Columns 103 to 113 stay only in the raw text.
  EXPECT_FALSE(r.wasCallQueued);
  EXPECT_EQ(r.totalWaitTimeInQueue, "");
  // A file CDR keeps UTC.
  EXPECT_EQ(r.gmtOffsetSecs, 0);
  EXPECT_EQ(r.dateTimeDisconnectMsec, Msec1904(1700000000));
  EXPECT_EQ(r.dateTimeOriginationMsec, Msec1904(1699999900));
  EXPECT_EQ(r.dateTimeDisconnectFormatted, "2023-11-14 22:13:20");
  EXPECT_EQ(r.dateTimeConnectFormatted, "2023-11-14 22:11:50");
  EXPECT_EQ(r.dateTimeOriginationFormatted, "2023-11-14 22:11:40");
  EXPECT_EQ(r.timeStamp, "");
  EXPECT_EQ(r.epochMsecTimestamp, 0);
}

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
  for (const CdrPtr& r : {sdi, sdl}) {
    EXPECT_TRUE(r->HasTraceTime());
    EXPECT_EQ(r->epochMsecTimestamp, Msec1904(1700003605) + 120);
    EXPECT_EQ(r->gmtOffsetSecs, 3600);
    EXPECT_EQ(r->rawString, cdr);
    EXPECT_EQ(r->dateTimeDisconnect, "1700003600");
    EXPECT_EQ(r->dateTimeConnect, "1700003510");
    EXPECT_EQ(r->dateTimeOrigination, "1700003500");
    EXPECT_EQ(r->dateTimeDisconnectMsec, Msec1904(1700003600));
    EXPECT_EQ(r->dateTimeOriginationMsec, Msec1904(1700003500));
    EXPECT_EQ(r->dateTimeDisconnectFormatted, "2023-11-14 23:13:20");
    EXPECT_EQ(r->dateTimeConnectFormatted, "2023-11-14 23:11:50");
    EXPECT_EQ(r->dateTimeOriginationFormatted, "2023-11-14 23:11:40");
    EXPECT_EQ(r->callingPartyNumber, "1000");
    EXPECT_EQ(r->finalCalledPartyNumber, "2000");
    EXPECT_EQ(r->origDeviceName, "SEP001122334455");
    EXPECT_EQ(r->IncomingProtocolCallRef, "a1b2c3@10.10.1.10");
    // The last column holds its own text only, not the trace trailer.
    EXPECT_EQ(r->destDeviceSessionID, "00001234-0000-4000-8000-00aabbccddee");
    EXPECT_EQ(CdrDataStruct::DecodeIPAddress(r->origIpAddr), "10.12.18.172");
    EXPECT_EQ(CdrDataStruct::DecodeCauseCode(r->destCause_value), "(16) Normal Call Clearing");
  }
}

TEST(CdrDataStruct, QuotedCommasStayInTheirFieldByCsvQuoting) {
  std::vector<std::string> c = CallColumns();
  c[8] = "\"Smith, John\"";    // a quoted comma is part of the value
  c[9] = "\"say \"\"hi\"\"\""; // doubled quotes inside
  c[67] = "\"\"\"x\"\"\"";     // quotes that are the value itself stay
  c[130] = "\"7,8";            // a quote that is never closed
  c[131] = "x";
  c[132] = "y";
  const std::string line = Join(c);
  DebugLog log;
  CdrDataStruct r(&log);
  r.ProcessRawCdrData(line);
  EXPECT_EQ(r.callingPartyNumber, "Smith, John");
  EXPECT_EQ(r.callingPartyUnicodeLoginUserID, "say \"hi\"");
  EXPECT_EQ(r.origCause_location, ""); // later columns keep their places
  EXPECT_EQ(r.comment, "\"x\"");
  EXPECT_EQ(r.destDeviceName, "SEP00AABBCCDDEE");
  // The unclosed quote runs to the line's end and takes nothing more.
  EXPECT_EQ(r.destDeviceType, "7,8,x,y");
  EXPECT_EQ(r.origDeviceSessionID, "");
  EXPECT_EQ(r.destDeviceSessionID, "");
  EXPECT_EQ(r.rawString, line);
  EXPECT_TRUE(LogHas(log, "unclosed quote"));
}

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

TEST(CdrDataStruct, ZeroAndEmptyCallTimesStayNoTime) {
  std::vector<std::string> c = CallColumns();
  c[47] = "0"; // never connected
  c[4] = "";
  CdrPtr r = CdrDataStruct::FromTraceLine(SdiLine("11/14/2023 23:13:25.120", Join(c)),
                                          TraceTimeContext::Sdi(), "8.0");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->gmtOffsetSecs, 3600);
  EXPECT_EQ(r->dateTimeConnect, "0");
  EXPECT_EQ(r->dateTimeConnectFormatted, "");
  EXPECT_EQ(r->dateTimeOrigination, "");
  EXPECT_EQ(r->dateTimeOriginationMsec, 0);
  EXPECT_EQ(r->dateTimeOriginationFormatted, "");
  EXPECT_EQ(r->dateTimeDisconnect, "1700003600");

  // The same in a file CDR, and a time beyond the year 9999 or before 1904.
  c[48] = "99999999999999999999999";
  c[47] = "-2082844801";
  CdrDataStruct f;
  f.ProcessRawCdrData(Join(c));
  EXPECT_EQ(f.dateTimeOrigination, "");
  EXPECT_EQ(f.dateTimeDisconnect, "99999999999999999999999");
  EXPECT_EQ(f.dateTimeDisconnectMsec, 0);
  EXPECT_EQ(f.dateTimeDisconnectFormatted, "");
  EXPECT_EQ(f.dateTimeConnect, "-2082844801");
  EXPECT_EQ(f.dateTimeConnectFormatted, "");
}

TEST(CdrDataStruct, OffsetNeedsAPositiveDisconnectTimeAndAReadableTraceTime) {
  const std::string good = "11/14/2023 23:13:25.120";
  struct Case {
    const char* name;
    std::string time;
    std::string disconnect; // "-" for a CDR that ends before the column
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
    EXPECT_EQ(r->dateTimeOrigination, "1699999900") << k.name;
    EXPECT_EQ(r->dateTimeOriginationFormatted, "2023-11-14 22:11:40") << k.name;
  }
}

TEST(CdrDataStruct, OffsetRoundsToQuarterHours) {
  const struct {
    int64_t d, offset;
  } cases[] = {
      {-17998, -18000}, {19802, 19800},   {659, 0},     {660, 900},   {2459, 1800},
      {2460, 2700},     {3059, 2700},     {3060, 3600}, {-660, -900}, {-3060, -3600},
      {-17459, -17100}, {-17460, -18000}, {0, 0},       {-1, 0},      {50400, 50400},
  };
  const int64_t disconnect = 1700000000;
  for (const auto& c : cases)
    EXPECT_EQ(CdrDataStruct::FindTimeOffset(std::to_string(disconnect), Msec1904(disconnect + c.d)),
              c.offset)
        << c.d;
  // Far-off numbers give a number, without overflow.
  CdrDataStruct::FindTimeOffset("99999999999999999999999999", 0);
  CdrDataStruct::FindTimeOffset("-99999999999999999999999999", INT64_MAX);
}

TEST(CdrDataStruct, SdiTraceTimeIsTheTextBeforeCOrBarAndUnsetWhenUnreadable) {
  const int64_t june = (CivilToSeconds1904(2019, 6, 25, 10, 11, 12)) * 1000 + 345;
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
    if (c.msec == 0) {
      EXPECT_FALSE(log.Rows().empty()) << c.line;
    }
  }
}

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
  CdrDataStruct r;
  r.SetSdlTimestamp(cases[0].line, cases[0].date);
  r.SetRawTimestamp();
  EXPECT_EQ(r.GetTimestamp(), "TDB");
  EXPECT_EQ(r.GetEpochTimestamp(), may);
}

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
    if (r) {
      EXPECT_EQ(r->rawString, c.raw) << c.line;
      EXPECT_EQ(r->cdrRecordType, "1") << c.line;
      EXPECT_EQ(r->timeStamp, "06/25/2019 10:11:12.345") << c.line;
    }
  }
  // The four-argument constructor on such a line leaves the record empty.
  CdrDataStruct empty("x|EnvProcessCdr::outputCdrData|y", TraceTimeContext::Sdi(), "8.0");
  EXPECT_EQ(empty.timeStamp, "");
  EXPECT_EQ(empty.rawString, "");
}

TEST(CdrDataStruct, ShortLineGivesAPartialRecordAndALogRow) {
  DebugLog log;
  CdrDataStruct r(&log);
  r.ProcessRawCdrData("1,1,12345,27000001,1699999900,1,0,-1408103414,\"1000\",\"\"");
  EXPECT_EQ(r.cdrRecordType, "1");
  EXPECT_EQ(r.callingPartyNumber, "1000");
  EXPECT_EQ(r.dateTimeOriginationFormatted, "2023-11-14 22:11:40");
  EXPECT_EQ(r.dateTimeConnect, "");
  EXPECT_EQ(r.dateTimeDisconnectMsec, 0);
  EXPECT_TRUE(LogHas(log, "10 of 133 columns"));

  // A CDR file's header line: names, no times.
  std::vector<std::string> names;
  for (std::string_view n : kCdrColumnNames)
    names.push_back("\"" + std::string(n) + "\"");
  CdrDataStruct header;
  header.ProcessRawCdrData(Join(names));
  EXPECT_EQ(header.cdrRecordType, "cdrRecordType");
  EXPECT_EQ(header.dateTimeOriginationFormatted, "");
  EXPECT_EQ(header.dateTimeOriginationMsec, 0);
}

TEST(CdrDataStruct, AnyBytesGiveARecordOrNone) {
  const std::string cdr = Join(CallColumns());
  const std::string line = SdiLine("11/14/2023 23:13:25.120", cdr);
  std::mt19937 rng(5);
  const char pieces[] = {',', '"', '|', '-', ')', 'C', '\r', '\n', '0', '9', ' ', '\0'};
  for (int i = 0; i < 3000; ++i) {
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
      EXPECT_LE(r->rawString.size(), s.size());
    }
  }
}

TEST(CdrDataStruct, OtherReadersFillTheirOwnProperties) {
  CdrDataStruct r;
  {
    std::string callId = "a1b2c3@10.1.1.1";
    r.SetText(&CdrDataStruct::IncomingProtocolCallRef, callId);
    callId.assign("overwritten");
  }
  r.SetText(&CdrDataStruct::IncomingProtocolID, "1");
  r.SetOriginationFromMsec(Msec1904(1700000000) + 250);
  EXPECT_EQ(r.IncomingProtocolCallRef, "a1b2c3@10.1.1.1");
  EXPECT_EQ(CdrDataStruct::DecodeProtocol(r.IncomingProtocolID), "SIP");
  EXPECT_EQ(r.dateTimeOrigination, std::to_string(1700000000 + kSeconds1904To1970));
  EXPECT_EQ(r.dateTimeOriginationFormatted, "2023-11-14 22:13:20");
  EXPECT_EQ(r.dateTimeOriginationMsec, Msec1904(1700000000) + 250);
}

TEST(CdrDataStruct, ColumnsAreViewsIntoTheRecordsOwnText) {
  std::string line = SdiLine("11/14/2023 23:13:25.120", Join(CallColumns()));
  CdrPtr r = CdrDataStruct::FromTraceLine(line, TraceTimeContext::Sdi(), "8.0");
  ASSERT_TRUE(r);
  line.assign(line.size(), 'x'); // the trace's buffer goes away
  const char* begin = r->rawString.data();
  const char* end = begin + r->rawString.size();
  for (const auto& p : kProperties) {
    const std::string_view v = r.get()->*p.property;
    if (!v.empty() && p.column != 4 && p.column != 47 && p.column != 48) {
      EXPECT_TRUE(v.data() >= begin && v.data() + v.size() <= end) << p.column;
    }
  }
  EXPECT_EQ(r->callingPartyNumber, "1000");
  EXPECT_EQ(r->timeStamp, "11/14/2023 23:13:25.120");
  EXPECT_EQ(r->dateTimeDisconnect, "1700003600");
  // The empty record holds little more than its column views.
  CdrDataStruct empty;
  EXPECT_LE(empty.OwnedBytes(), 122 * sizeof(std::string_view) + 512);
  EXPECT_LT(r->OwnedBytes(), empty.OwnedBytes() + 2 * r->rawString.size() + 512);
}

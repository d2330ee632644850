// The per-call record of the whole system: one call detail record laid out
// as the columns of a Unified CM CDR, the display texts and millisecond counts
// of its call times, and the trace time of the line that carried it.
//
// Column properties are views into texts the record owns (its raw CDR text,
// or a copy made for a value that had to be rewritten), so a record is never
// copied or moved: records are held by CdrPtr.
#pragma once

#include <cstdint>
#include <forward_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cdr/cdr_time.h"
#include "core/instance_census.h"
#include "core/message_arena.h"
#include "core/text.h"
#include "core/time_model.h"
#include "core/trace_time_context.h"

namespace sorvane {

class DebugLog;
class CdrDataStruct;

using CdrPtr = std::shared_ptr<CdrDataStruct>;

class CdrDataStruct : public CountedInstance<CdrDataStruct> {
public:
  static constexpr std::string_view kCensusName = "CdrDataStruct";
  // An empty record; a CDR file line fills it through ProcessRawCdrData.
  // `times` writes the display texts of its call times (none: the fixed form).
  CdrDataStruct() = default;
  explicit CdrDataStruct(DebugLog* log, const CdrTimeFormatter* times = nullptr)
      : log_(log), times_(times) {}
  // A record from a Unified CM trace line that carries "CDR data ": the
  // trace time of the line (SDI: its leading date and time; SDL: the line's
  // second "|" field on the context's date) and the CDR's columns, with the
  // call times moved from UTC into the trace's local time. Only the
  // context's date and SDL flag are read; the version is not used. What is
  // odd about the line goes to `log` when one is given.
  CdrDataStruct(std::string_view line, const TraceTimeContext& time, std::string_view version,
                DebugLog* log = nullptr);
  // The same, or none when the line yields no CDR text; made in `arena`
  // when one is given, its call times written by `times` (none: the fixed form).
  static CdrPtr FromTraceLine(std::string_view line, const TraceTimeContext& time,
                              std::string_view version, DebugLog* log = nullptr,
                              const std::shared_ptr<MessageArena>& arena = nullptr,
                              const CdrTimeFormatter* times = nullptr);
  virtual ~CdrDataStruct() = default;
  CdrDataStruct(const CdrDataStruct&) = delete;
  CdrDataStruct& operator=(const CdrDataStruct&) = delete;

  // Column of a key "kCdr_" + column name (exact case), or 999999. Every
  // record reads the one table of cdr_fields.h.
  static int64_t GetCdrField(std::string_view key);

  int64_t GetEpochTimestamp() const { return epochMsecTimestamp; }
  std::string_view GetTimestamp() const { return timeStamp; }
  std::string_view GetRawString() const { return rawString; }
  // Whether the carrying line's date and time were read.
  bool HasTraceTime() const { return traceTimeKnown_; }

  // Fills the record from a trace line; false (and nothing stored) when the
  // line yields no CDR text.
  bool ProcessCdrData(std::string_view line, const TraceTimeContext& time);
  // Fills the record from one line of a Unified CM CDR file.
  void ProcessRawCdrData(std::string_view line);
  // Trace time of an SDI line, from the date and time before its first "C"
  // or "|"; a line without "|" has none.
  virtual void SetTimestamp(std::string_view line);
  // Trace time of an SDL line: its second "|" field on the given MM/DD/YYYY date.
  virtual void SetSdlTimestamp(std::string_view line, std::string_view date);
  // Marks the trace time text as "TDB"; the count is kept.
  void SetRawTimestamp();

  // For the records other readers fill themselves: a copy of `value`
  // becomes the text of `property`.
  void SetText(std::string_view CdrDataStruct::*property, std::string_view value);
  // The origination of such a record from a message time (ms from 1904).
  void SetOriginationFromMsec(int64_t msec1904);

  // One double quote off each end of a value, where there is one.
  static std::string_view StripQuotes(std::string_view value);
  // Offset in seconds (a multiple of 900) from UTC to the trace's clock, from
  // a CDR time (Unix seconds, text) and the trace time of its line (ms from
  // 1904, trace clock).
  static int64_t FindTimeOffset(std::string_view utcSeconds, int64_t traceMsec);

  // Time conversions of CDR times given as text. A text without a number
  // counts as 0; a time outside the years 1904 to 9999 counts as no time
  // (none, 0 or the empty text). No time-zone or daylight-saving shift.
  static std::optional<CivilTime> ConvertUtcDateTimeToSysDate(std::string_view unixSeconds);
  static int64_t ConvertUtcDateTimeToSysMsec(std::string_view unixSeconds);
  static int64_t ConvertUtcDateTimeToRbMsec(std::string_view unixSeconds) {
    return ConvertUtcDateTimeToSysMsec(unixSeconds);
  }
  static std::string
  ConvertUtcDateTimeToString(std::string_view unixSeconds,
                             const CdrTimeFormatter& form = DefaultCdrTimeFormatter());
  static std::string
  Convert1904UtcDateTimeToString(std::string_view seconds1904,
                                 const CdrTimeFormatter& form = DefaultCdrTimeFormatter());

  // Decoders of coded columns; the text goes into the result unchanged.
  static int64_t CodeOf(std::string_view text);
  static std::string DecodeCauseCode(std::string_view text);
  static std::string DecodeDtmfMethod(std::string_view text);
  static std::string DecodeIPAddress(std::string_view text);
  static std::string DecodeOnBehalfOf(std::string_view text);
  static std::string DecodePayloadType(std::string_view text);
  static std::string DecodePrecedenceLevel(std::string_view text);
  static std::string DecodeProtocol(std::string_view text);
  static std::string DecodeRedirectReason(std::string_view text);
  static std::string DecodeRSVPStat(std::string_view text);
  static std::string DecodeVideoResolution(std::string_view text);

  // Bytes the record holds: itself and the texts it owns.
  size_t OwnedBytes() const;

  // Columns 0 to 102 and 114 to 132 of the CDR, by their column names.
  std::string_view cdrRecordType;
  std::string_view globalCallID_callManagerId;
  std::string_view globalCallID_callId;
  std::string_view origLegCallIdentifier;
  std::string_view dateTimeOrigination;
  std::string_view origNodeId;
  std::string_view origSpan;
  std::string_view origIpAddr;
  std::string_view callingPartyNumber;
  std::string_view callingPartyUnicodeLoginUserID;
  std::string_view origCause_location;
  std::string_view origCause_value;
  std::string_view origPrecedenceLevel;
  std::string_view origMediaTransportAddress_IP;
  std::string_view origMediaTransportAddress_Port;
  std::string_view origMediaCap_payloadCapability;
  std::string_view origMediaCap_maxFramesPerPacket;
  std::string_view origMediaCap_g723BitRate;
  std::string_view origVideoCap_Codec;
  std::string_view origVideoCap_Bandwidth;
  std::string_view origVideoCap_Resolution;
  std::string_view origVideoTransportAddress_IP;
  std::string_view origVideoTransportAddress_Port;
  std::string_view origRSVPAudioStat;
  std::string_view origRSVPVideoStat;
  std::string_view destLegCallIdentifier;
  std::string_view destNodeId;
  std::string_view destSpan;
  std::string_view destIpAddr;
  std::string_view originalCalledPartyNumber;
  std::string_view finalCalledPartyNumber;
  std::string_view finalCalledPartyUnicodeLoginUserID;
  std::string_view destCause_location;
  std::string_view destCause_value;
  std::string_view destPrecedenceLevel;
  std::string_view destMediaTransportAddress_IP;
  std::string_view destMediaTransportAddress_Port;
  std::string_view destMediaCap_payloadCapability;
  std::string_view destMediaCap_maxFramesPerPacket;
  std::string_view destMediaCap_g723BitRate;
  std::string_view destVideoCap_Codec;
  std::string_view destVideoCap_Bandwidth;
  std::string_view destVideoCap_Resolution;
  std::string_view destVideoTransportAddress_IP;
  std::string_view destVideoTransportAddress_Port;
  std::string_view destRSVPAudioStat;
  std::string_view destRSVPVideoStat;
  std::string_view dateTimeConnect;
  std::string_view dateTimeDisconnect;
  std::string_view lastRedirectDn;
  std::string_view pkid;
  std::string_view originalCalledPartyNumberPartition;
  std::string_view callingPartyNumberPartition;
  std::string_view finalCalledPartyNumberPartition;
  std::string_view lastRedirectDnPartition;
  std::string_view duration;
  std::string_view origDeviceName;
  std::string_view destDeviceName;
  std::string_view origCallTerminationOnBehalfOf;
  std::string_view destCallTerminationOnBehalfOf;
  std::string_view origCalledPartyRedirectOnBehalfOf;
  std::string_view lastRedirectRedirectOnBehalfOf;
  std::string_view origCalledPartyRedirectReason;
  std::string_view lastRedirectRedirectReason;
  std::string_view destConversationId;
  std::string_view globalCallId_ClusterID;
  std::string_view joinOnBehalfOf;
  std::string_view comment;
  std::string_view authCodeDescription;
  std::string_view authorizationLevel;
  std::string_view clientMatterCode;
  std::string_view origDTMFMethod;
  std::string_view destDTMFMethod;
  std::string_view callSecuredStatus;
  std::string_view origConversationId;
  std::string_view origMediaCap_Bandwidth;
  std::string_view destMediaCap_Bandwidth;
  std::string_view authorizationCodeValue;
  std::string_view outpulsedCallingPartyNumber;
  std::string_view outpulsedCalledPartyNumber;
  std::string_view origIpv4v6Addr;
  std::string_view destIpv4v6Addr;
  std::string_view origVideoCap_Codec_Channel2;
  std::string_view origVideoCap_Bandwidth_Channel2;
  std::string_view origVideoCap_Resolution_Channel2;
  std::string_view origVideoTransportAddress_IP_Channel2;
  std::string_view origVideoTransportAddress_Port_Channel2;
  std::string_view origVideoChannel_Role_Channel2;
  std::string_view destVideoCap_Codec_Channel2;
  std::string_view destVideoCap_Bandwidth_Channel2;
  std::string_view destVideoCap_Resolution_Channel2;
  std::string_view destVideoTransportAddress_IP_Channel2;
  std::string_view destVideoTransportAddress_Port_Channel2;
  std::string_view destVideoChannel_Role_Channel2;
  std::string_view IncomingProtocolID;
  std::string_view IncomingProtocolCallRef;
  std::string_view OutgoingProtocolID;
  std::string_view OutgoingProtocolCallRef;
  std::string_view currentRoutingReason;
  std::string_view origRoutingReason;
  std::string_view lastRedirectingRoutingReason;
  std::string_view huntPilotPartition;
  std::string_view huntPilotDN;
  std::string_view callingPartyNumber_uri;
  std::string_view originalCalledPartyNumber_uri;
  std::string_view finalCalledPartyNumber_uri;
  std::string_view lastRedirectDn_uri;
  std::string_view mobileCallingPartyNumber;
  std::string_view finalMobileCalledPartyNumber;
  std::string_view origMobileDeviceName;
  std::string_view destMobileDeviceName;
  std::string_view origMobileCallDuration;
  std::string_view destMobileCallDuration;
  std::string_view mobileCallType;
  std::string_view originalCalledPartyPattern;
  std::string_view finalCalledPartyPattern;
  std::string_view lastRedirectingPartyPattern;
  std::string_view huntPilotPattern;
  std::string_view origDeviceType;
  std::string_view destDeviceType;
  std::string_view origDeviceSessionID;
  std::string_view destDeviceSessionID;

  // Named after columns 112 and 113, which no reader copies.
  bool wasCallQueued = false;
  std::string_view totalWaitTimeInQueue;

  std::string_view dateTimeOriginationFormatted;
  std::string_view dateTimeConnectFormatted;
  std::string_view dateTimeDisconnectFormatted;
  // Milliseconds from 1904-01-01 00:00:00; 0 for no time.
  int64_t dateTimeOriginationMsec = 0;
  int64_t dateTimeDisconnectMsec = 0;

  // The CDR text as read, without line ends.
  std::string_view rawString;
  // Trace time of the carrying line: as written, and in ms from 1904 on the
  // trace's clock (0 when not read).
  std::string_view timeStamp;
  int64_t epochMsecTimestamp = 0;
  // Seconds added to the CDR's UTC times to give the trace's local time.
  int64_t gmtOffsetSecs = 0;

private:
  std::string_view Own(std::string_view text);
  void FillColumns(std::string_view text, bool fromTrace);
  void ReadTraceTime(std::string_view date, std::string_view time);
  const CdrTimeFormatter& TimeForm() const { return times_ ? *times_ : DefaultCdrTimeFormatter(); }

  // Every text the record owns; nodes never move, so views stay valid.
  std::forward_list<std::string> store_;
  DebugLog* log_ = nullptr;
  const CdrTimeFormatter* times_ = nullptr;
  bool traceTimeKnown_ = false;
};

// Per-call records keyed by Cisco GUID text.
using IosGuidList = std::unordered_map<std::string, CdrPtr, NoCaseHash, NoCaseEqual>;

} // namespace sorvane

// The columns of a Unified CM CDR, in file order, and the one field table
// that maps a key ("kCdr_" + column name, exact case) to its column.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sorvane {

// Valid column numbers run from 0 to 132. This count is typed by hand and sizes kCdrColumnNames,
// so it must move together with SORVANE_CDR_COLUMNS: one entry more than this stops the build with
// too many initializers, while one entry fewer still fits and leaves an empty name in the last
// place. Being signed, it compares with a column number without any conversion, negative numbers
// included.
inline constexpr int64_t kCdrColumnCount = 133;
// What GetCdrField answers for a key that the table does not hold; larger
// than any column, so a reader never stores such a field.
inline constexpr int64_t kCdrNoField = 999999;

// Every column, in file order: the one list the field ids, the column names
// and the record's accessors are made from.
#define SORVANE_CDR_COLUMNS(X)                                                                     \
  X(cdrRecordType)                                                                                 \
  X(globalCallID_callManagerId)                                                                    \
  X(globalCallID_callId)                                                                           \
  X(origLegCallIdentifier)                                                                         \
  X(dateTimeOrigination)                                                                           \
  X(origNodeId)                                                                                    \
  X(origSpan)                                                                                      \
  X(origIpAddr)                                                                                    \
  X(callingPartyNumber)                                                                            \
  X(callingPartyUnicodeLoginUserID)                                                                \
  X(origCause_location)                                                                            \
  X(origCause_value)                                                                               \
  X(origPrecedenceLevel)                                                                           \
  X(origMediaTransportAddress_IP)                                                                  \
  X(origMediaTransportAddress_Port)                                                                \
  X(origMediaCap_payloadCapability)                                                                \
  X(origMediaCap_maxFramesPerPacket)                                                               \
  X(origMediaCap_g723BitRate)                                                                      \
  X(origVideoCap_Codec)                                                                            \
  X(origVideoCap_Bandwidth)                                                                        \
  X(origVideoCap_Resolution)                                                                       \
  X(origVideoTransportAddress_IP)                                                                  \
  X(origVideoTransportAddress_Port)                                                                \
  X(origRSVPAudioStat)                                                                             \
  X(origRSVPVideoStat)                                                                             \
  X(destLegCallIdentifier)                                                                         \
  X(destNodeId)                                                                                    \
  X(destSpan)                                                                                      \
  X(destIpAddr)                                                                                    \
  X(originalCalledPartyNumber)                                                                     \
  X(finalCalledPartyNumber)                                                                        \
  X(finalCalledPartyUnicodeLoginUserID)                                                            \
  X(destCause_location)                                                                            \
  X(destCause_value)                                                                               \
  X(destPrecedenceLevel)                                                                           \
  X(destMediaTransportAddress_IP)                                                                  \
  X(destMediaTransportAddress_Port)                                                                \
  X(destMediaCap_payloadCapability)                                                                \
  X(destMediaCap_maxFramesPerPacket)                                                               \
  X(destMediaCap_g723BitRate)                                                                      \
  X(destVideoCap_Codec)                                                                            \
  X(destVideoCap_Bandwidth)                                                                        \
  X(destVideoCap_Resolution)                                                                       \
  X(destVideoTransportAddress_IP)                                                                  \
  X(destVideoTransportAddress_Port)                                                                \
  X(destRSVPAudioStat)                                                                             \
  X(destRSVPVideoStat)                                                                             \
  X(dateTimeConnect)                                                                               \
  X(dateTimeDisconnect)                                                                            \
  X(lastRedirectDn)                                                                                \
  X(pkid)                                                                                          \
  X(originalCalledPartyNumberPartition)                                                            \
  X(callingPartyNumberPartition)                                                                   \
  X(finalCalledPartyNumberPartition)                                                               \
  X(lastRedirectDnPartition)                                                                       \
  X(duration)                                                                                      \
  X(origDeviceName)                                                                                \
  X(destDeviceName)                                                                                \
  X(origCallTerminationOnBehalfOf)                                                                 \
  X(destCallTerminationOnBehalfOf)                                                                 \
  X(origCalledPartyRedirectOnBehalfOf)                                                             \
  X(lastRedirectRedirectOnBehalfOf)                                                                \
  X(origCalledPartyRedirectReason)                                                                 \
  X(lastRedirectRedirectReason)                                                                    \
  X(destConversationId)                                                                            \
  X(globalCallId_ClusterID)                                                                        \
  X(joinOnBehalfOf)                                                                                \
  X(comment)                                                                                       \
  X(authCodeDescription)                                                                           \
  X(authorizationLevel)                                                                            \
  X(clientMatterCode)                                                                              \
  X(origDTMFMethod)                                                                                \
  X(destDTMFMethod)                                                                                \
  X(callSecuredStatus)                                                                             \
  X(origConversationId)                                                                            \
  X(origMediaCap_Bandwidth)                                                                        \
  X(destMediaCap_Bandwidth)                                                                        \
  X(authorizationCodeValue)                                                                        \
  X(outpulsedCallingPartyNumber)                                                                   \
  X(outpulsedCalledPartyNumber)                                                                    \
  X(origIpv4v6Addr)                                                                                \
  X(destIpv4v6Addr)                                                                                \
  X(origVideoCap_Codec_Channel2)                                                                   \
  X(origVideoCap_Bandwidth_Channel2)                                                               \
  X(origVideoCap_Resolution_Channel2)                                                              \
  X(origVideoTransportAddress_IP_Channel2)                                                         \
  X(origVideoTransportAddress_Port_Channel2)                                                       \
  X(origVideoChannel_Role_Channel2)                                                                \
  X(destVideoCap_Codec_Channel2)                                                                   \
  X(destVideoCap_Bandwidth_Channel2)                                                               \
  X(destVideoCap_Resolution_Channel2)                                                              \
  X(destVideoTransportAddress_IP_Channel2)                                                         \
  X(destVideoTransportAddress_Port_Channel2)                                                       \
  X(destVideoChannel_Role_Channel2)                                                                \
  X(IncomingProtocolID)                                                                            \
  X(IncomingProtocolCallRef)                                                                       \
  X(OutgoingProtocolID)                                                                            \
  X(OutgoingProtocolCallRef)                                                                       \
  X(currentRoutingReason)                                                                          \
  X(origRoutingReason)                                                                             \
  X(lastRedirectingRoutingReason)                                                                  \
  X(huntPilotPartition)                                                                            \
  X(huntPilotDN)                                                                                   \
  X(calledPartyPatternUsage)                                                                       \
  X(IncomingICID)                                                                                  \
  X(IncomingOrigIOI)                                                                               \
  X(IncomingTermIOI)                                                                               \
  X(OutgoingICID)                                                                                  \
  X(OutgoingOrigIOI)                                                                               \
  X(OutgoingTermIOI)                                                                               \
  X(outpulsedOriginalCalledPartyNumber)                                                            \
  X(outpulsedLastRedirectingNumber)                                                                \
  X(wasCallQueued)                                                                                 \
  X(totalWaitTimeInQueue)                                                                          \
  X(callingPartyNumber_uri)                                                                        \
  X(originalCalledPartyNumber_uri)                                                                 \
  X(finalCalledPartyNumber_uri)                                                                    \
  X(lastRedirectDn_uri)                                                                            \
  X(mobileCallingPartyNumber)                                                                      \
  X(finalMobileCalledPartyNumber)                                                                  \
  X(origMobileDeviceName)                                                                          \
  X(destMobileDeviceName)                                                                          \
  X(origMobileCallDuration)                                                                        \
  X(destMobileCallDuration)                                                                        \
  X(mobileCallType)                                                                                \
  X(originalCalledPartyPattern)                                                                    \
  X(finalCalledPartyPattern)                                                                       \
  X(lastRedirectingPartyPattern)                                                                   \
  X(huntPilotPattern)                                                                              \
  X(origDeviceType)                                                                                \
  X(destDeviceType)                                                                                \
  X(origDeviceSessionID)                                                                           \
  X(destDeviceSessionID)

// A column by its id; the value is the column's place in the file.
enum class CdrField : uint8_t {
// Each name becomes an enumerator without a value of its own, so the compiler numbers them from 0
// in list order: cdrRecordType is 0, dateTimeOrigination 4 and destDeviceSessionID 132. Putting in
// or taking out an entry therefore renumbers everything behind it. The largest value has to stay
// within the 255 that uint8_t can hold. The enum is scoped, so plain names such as comment and
// duration do not spill into the namespace.
#define SORVANE_CDR_ENUM(name) name,
  // The list takes the helper macro as its argument and applies it to each name, so this line
  // expands to all 133 enumerators. The helper brings the comma, and the one left after the last
  // name is allowed in an enum. A scoped enum does not convert to an integer by itself:
  // CdrField::duration needs a cast to int64_t before it can be passed as column 55 to
  // IsCopiedCdrColumn.
  SORVANE_CDR_COLUMNS(SORVANE_CDR_ENUM)
#undef SORVANE_CDR_ENUM
};

// The # operator makes a string literal of each name just as the list spells it, so letter case
// reaches the lookup unchanged. Place i holds the name of the enumerator with value i: place 50 is
// "pkid", as CdrField::pkid is 50. The comma inside the helper matters, because neighbouring
// literals without one would join into a single string. SortedKeys reads this array at compile
// time, so it must stay constexpr, and renaming a list entry also changes the key that callers
// have to use.
inline constexpr std::array<std::string_view, kCdrColumnCount> kCdrColumnNames = {
#define SORVANE_CDR_NAME(name) #name,
    SORVANE_CDR_COLUMNS(SORVANE_CDR_NAME)
#undef SORVANE_CDR_NAME
};

// Columns 104 to 109 answer to a second key whose name begins in lower case.
struct CdrExtraKey {
  // Stored without kCdrKeyPrefix, because CdrFieldOfKey cuts the prefix off before it searches; a
  // name stored with it would match only a key that carries the prefix twice. It must differ, in
  // exact case, from each column name and from the other extra names, or the distinctness check
  // stops the build. The view does not own its characters, so they have to outlive the table, as
  // string literals do.
  std::string_view name;
  // Counted from 0, like the values of CdrField. The number is typed by hand and has to follow the
  // list: a column put in ahead of IncomingICID would move that one from 104 to 105, and the
  // entries below would need the same step. Two names may carry one column, since only the names
  // must be distinct. The lookup returns this number as it stands, so its result does not tell
  // which spelling was asked for.
  int64_t column;
};
// The capitalised spellings already come from the column list, so each entry adds a second row to
// the sorted table and replaces none: "kCdr_IncomingICID" and "kCdr_incomingICID" both give 104.
// Names are compared by character code, which keeps the two cases apart. Columns 94 to 97 also
// begin with a capital but have no entry here, so "kCdr_incomingProtocolID" gives kCdrNoField. The
// outer braces belong to std::array and the inner ones to the plain array inside it.
inline constexpr std::array<CdrExtraKey, 6> kCdrExtraKeys = {{
    {"incomingICID", 104},
    {"incomingOrigIOI", 105},
    {"incomingTermIOI", 106},
    {"outgoingICID", 107},
    {"outgoingOrigIOI", 108},
    {"outgoingTermIOI", 109},
}};

// Compared in exact case before any search: "kCdr_duration" leaves "duration" and gives column 55,
// while "kcdr_duration" and a bare "duration" both give kCdrNoField. CdrFieldOfKey takes the
// length to cut from this constant, so a different prefix would need no edit there, but the keys
// passed in would have to change with it.
inline constexpr std::string_view kCdrKeyPrefix = "kCdr_";
// The 133 column names and 6 extra spellings make 139 rows. This value sizes the sorted table, and
// SortedKeys writes one row for each name of both arrays, so no blank row is left over to sort to
// the front. The size of a std::array is part of its type, which makes the sum a compile-time
// constant. Growing either array changes it, and the static_assert on 139 then stops the build
// until that number is updated too.
inline constexpr size_t kCdrKeyCount = kCdrColumnNames.size() + kCdrExtraKeys.size();

// Columns 103 to 113 are kept only in the raw text.
inline constexpr bool IsCopiedCdrColumn(int64_t column) {
  // The range test comes first, so any number can be passed, the result of a failed lookup
  // included: -1, 133 and kCdrNoField all give false. Both ends of the gap are left out: 102
  // (huntPilotDN) is true, 103 (calledPartyPatternUsage) and 113 (totalWaitTimeInQueue) are false,
  // and 114 (callingPartyNumber_uri) is true again. That leaves 122 of the 133 columns. False does
  // not mean an unknown column, since CdrFieldOfKey still finds 103 to 113. The bounds are plain
  // numbers and must be moved when the list shifts.
  return column >= 0 && column < kCdrColumnCount && (column < 103 || column > 113);
}

// The column of a key ("kCdr_" + name, letter case as in the table), or
// kCdrNoField.
int64_t CdrFieldOfKey(std::string_view key);

} // namespace sorvane

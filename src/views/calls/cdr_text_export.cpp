#include "views/calls/cdr_text_export.h"

#include "core/file_io.h"
#include "core/text.h"

namespace sorvane {

namespace {

using Field = std::string_view CdrDataStruct::*;
using Decoder = std::string (*)(std::string_view);

// One line: a label and a field, decoded or as stored; no label for a blank line.
struct ExportLine {
  std::string_view label;
  Field field = nullptr;
  Decoder decode = nullptr;
};

using C = CdrDataStruct;
constexpr Decoder kOnBehalf = &C::DecodeOnBehalfOf;
constexpr Decoder kRedirect = &C::DecodeRedirectReason;
constexpr Decoder kCause = &C::DecodeCauseCode;
constexpr Decoder kIp = &C::DecodeIPAddress;
constexpr Decoder kPayload = &C::DecodePayloadType;
constexpr Decoder kVideo = &C::DecodeVideoResolution;
constexpr Decoder kRsvp = &C::DecodeRSVPStat;
constexpr Decoder kDtmf = &C::DecodeDtmfMethod;
constexpr Decoder kPrecedence = &C::DecodePrecedenceLevel;
constexpr Decoder kProtocol = &C::DecodeProtocol;

// The block of one side (destination or origination), in field order.
#define SIDE_BLOCK(Side, side)                                                                     \
  {Side " Device Name: ", &C::side##DeviceName},                                                   \
      {Side " Disconnect Cause Location: ", &C::side##Cause_location},                             \
      {Side " Disconnect Cause Code: ", &C::side##Cause_value, kCause},                            \
      {Side " IPv4 Address: ", &C::side##IpAddr, kIp},                                             \
      {Side " IPv6 Address: ", &C::side##Ipv4v6Addr},                                              \
      {Side " Call Leg ID: ", &C::side##LegCallIdentifier}, {Side " Node ID: ", &C::side##NodeId}, \
      {Side " Span: ", &C::side##Span},                                                            \
      {Side " Audio Transport Address: ", &C::side##MediaTransportAddress_IP, kIp},                \
      {Side " Audio Transport Port: ", &C::side##MediaTransportAddress_Port},                      \
      {Side " Audio Payload Type: ", &C::side##MediaCap_payloadCapability, kPayload},              \
      {Side " Audio Payload Size: ", &C::side##MediaCap_maxFramesPerPacket},                       \
      {Side " Video Bandwidth: ", &C::side##VideoCap_Bandwidth},                                   \
      {Side " Video Codec: ", &C::side##VideoCap_Codec},                                           \
      {Side " Video Resolution: ", &C::side##VideoCap_Resolution, kVideo},                         \
      {Side " Video Transport Address: ", &C::side##VideoTransportAddress_IP},                     \
      {Side " Video Transport Port: ", &C::side##VideoTransportAddress_Port},                      \
      {Side " Video Bandwidth (Channel 2): ", &C::side##VideoCap_Bandwidth_Channel2},              \
      {Side " Video Codec (Channel 2): ", &C::side##VideoCap_Codec_Channel2},                      \
      {Side " Video Resolution (Channel 2): ", &C::side##VideoCap_Resolution_Channel2, kVideo},    \
      {Side " Video Transport Address (Channel 2): ",                                              \
       &C::side##VideoTransportAddress_IP_Channel2},                                               \
      {Side " Video Transport Port (Channel 2): ", &C::side##VideoTransportAddress_Port_Channel2}, \
      {Side " Video Channel Role (Channel 2): ", &C::side##VideoChannel_Role_Channel2},            \
      {Side " RSVP Audio Stat: ", &C::side##RSVPAudioStat, kRsvp},                                 \
      {Side " RSVP Video Stat: ", &C::side##RSVPVideoStat, kRsvp},                                 \
      {Side " DTMF Method: ", &C::side##DTMFMethod, kDtmf},                                        \
      {Side " Precedence Level: ", &C::side##PrecedenceLevel, kPrecedence},                        \
      {Side " Call Termination On Behalf Of: ", &C::side##CallTerminationOnBehalfOf, kOnBehalf}, { \
    Side " Conversation ID: ", &C::side##ConversationId                                            \
  }

// Lines 5 to 8 (the times and the duration) are written by the code below.
const ExportLine kHead[] = {
    {"Unified CM Node ID: ", &C::globalCallID_callManagerId},
    {"Global Call ID: ", &C::globalCallID_callId},
    {"Cluster ID: ", &C::globalCallId_ClusterID},
    {},
};

const ExportLine kBody[] = {
    {},
    {"Calling Party Number: ", &C::callingPartyNumber},
    {"Calling Party Partition: ", &C::callingPartyNumberPartition},
    {"Original Called Party Number: ", &C::originalCalledPartyNumber},
    {"Original Called Party Partition: ", &C::originalCalledPartyNumberPartition},
    {"Final Called Party Number: ", &C::finalCalledPartyNumber},
    {"Final Called Party Partition: ", &C::finalCalledPartyNumberPartition},
    {},
    {"Calling Party User ID: ", &C::callingPartyUnicodeLoginUserID},
    {"Final Called Party User ID: ", &C::finalCalledPartyUnicodeLoginUserID},
    {},
    {"Last Redirect Number: ", &C::lastRedirectDn},
    {"Last Redirect Partition: ", &C::lastRedirectDnPartition},
    {"Original Called Party Redirect On Behalf Of: ", &C::origCalledPartyRedirectOnBehalfOf,
     kOnBehalf},
    {"Last Redirect On Behalf Of: ", &C::lastRedirectRedirectOnBehalfOf, kOnBehalf},
    {"Original Called Party Redirect Reason: ", &C::origCalledPartyRedirectReason, kRedirect},
    {"Last Redirect Reason: ", &C::lastRedirectRedirectReason, kRedirect},
    {},
    SIDE_BLOCK("Destination", dest),
    {},
    SIDE_BLOCK("Origination", orig),
    {},
    {"Incoming Protocol: ", &C::IncomingProtocolID, kProtocol},
    {"Incoming Protocol Reference: ", &C::IncomingProtocolCallRef},
    {"Outgoing Protocol: ", &C::OutgoingProtocolID, kProtocol},
    {"Outgoing Protocol Reference: ", &C::OutgoingProtocolCallRef},
    {"Origination SIP Session ID: ", &C::origDeviceSessionID},
    {"Destination SIP Session ID: ", &C::destDeviceSessionID},
    {"Join On Behalf Of: ", &C::joinOnBehalfOf, kOnBehalf},
    {"Authorization Code Value: ", &C::authorizationCodeValue},
    {"Authorization Code Description: ", &C::authCodeDescription},
    {"Authorization Level: ", &C::authorizationLevel},
    {"Client Matter Code: ", &C::clientMatterCode},
    {"Call Secured Status: ", &C::callSecuredStatus},
    {"Outpulsed Calling Party Number: ", &C::outpulsedCallingPartyNumber},
    {"Outpulsed Called Party Number: ", &C::outpulsedCalledPartyNumber},
    {"Current Routing Reason: ", &C::currentRoutingReason},
    {"Original Routing Reason: ", &C::origRoutingReason},
    {"Last Redirecting Routing Reason: ", &C::lastRedirectingRoutingReason},
    {"Hunt Pilot DN: ", &C::huntPilotDN},
    {"Hunt Pilot Partition: ", &C::huntPilotPartition},
    {"Comment: ", &C::comment},
    {},
    {"Raw CDR String:", nullptr},
    {"", &C::rawString},
};
#undef SIDE_BLOCK

void Append(std::string& out, const CdrDataStruct& call, const ExportLine& line) {
  out.append(line.label);
  if (line.field) {
    const std::string_view value = call.*line.field;
    if (line.decode)
      out.append(line.decode(value));
    else
      out.append(value);
  }
  out.push_back('\n');
}

bool Reserved(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
         c == '"' || c == '<' || c == '>' || c == '|';
}

} // namespace

std::string CdrExportText(const CdrDataStruct& call) {
  std::string out;
  out.reserve(4096 + call.rawString.size());
  for (const ExportLine& line : kHead)
    Append(out, call, line);
  out.append("Call Origination Time: ").append(call.dateTimeOriginationFormatted).push_back('\n');
  if (LeadingDouble(call.dateTimeConnect) > 0)
    out.append("Call Connect Time: ").append(call.dateTimeConnectFormatted).push_back('\n');
  else
    out.append("Call Connect Time: n/a\n");
  out.append("Call Disconnect Time: ").append(call.dateTimeDisconnectFormatted).push_back('\n');
  out.append("Duration: ").append(call.duration).append(" seconds\n");
  for (const ExportLine& line : kBody)
    Append(out, call, line);
  return out;
}

std::string CdrExportFileName(const CdrDataStruct& call) {
  std::string name = "cdr_export_";
  name.append(call.globalCallId_ClusterID)
      .append("_")
      .append(call.globalCallID_callManagerId)
      .append("_")
      .append(call.globalCallID_callId);
  for (size_t i = 11; i < name.size(); ++i)
    if (Reserved(static_cast<unsigned char>(name[i])))
      name[i] = '_';
  // Names of only dots would climb out of the folder.
  if (name.find("..") != std::string::npos)
    for (char& c : name)
      if (c == '.')
        c = '_';
  return name + ".txt";
}

bool WriteCdrExport(const std::filesystem::path& path, const CdrDataStruct& call,
                    std::string* error) {
  FileSaveError failure;
  if (SaveFileReplacing(path, CdrExportText(call), &failure))
    return true;
  if (error)
    *error = "cannot " + failure.step + " " + PathToUtf8(path.filename()) + ": " + failure.reason;
  return false;
}

} // namespace sorvane

/*
 * Turns one call record into labelled text and saves it. Two constant tables pair each label with
 * a record field and, where the stored value is a code, a decoder; a loop over each table writes
 * one line per entry. The times and the duration are written in code between the two tables. The
 * file name is built from the record's cluster, node and call identifiers, made fit for a single
 * path component. Saving builds the whole text first and only then hands it over to be written.
 */
#include "views/calls/cdr_text_export.h"

#include "core/file_io.h"
#include "core/text.h"

namespace sorvane {

namespace {

using Field = CdrText;
using Decoder = std::string (*)(std::string_view);

// One line: a label and a field, decoded or as stored; no label for a blank line.
struct ExportLine {
  std::string_view label;
  // May be empty, which leaves the label alone on its line; the heading above the raw record uses
  // this by passing nullptr.
  Field field;
  // Null writes the stored text unchanged. A decoder gets that same text, empty or not, so what an
  // absent value prints as is up to the decoder.
  Decoder decode = nullptr;
};

using C = CdrDataStruct;
// Short names for the table below. Each target has to be callable without an object, taking a
// string view and returning a string, to fit the `Decoder` pointer.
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
  {Side " Device Name: ", CdrField::side##DeviceName},                                             \
      {Side " Disconnect Cause Location: ", CdrField::side##Cause_location},                       \
      {Side " Disconnect Cause Code: ", CdrField::side##Cause_value, kCause},                      \
      {Side " IPv4 Address: ", CdrField::side##IpAddr, kIp},                                       \
      {Side " IPv6 Address: ", CdrField::side##Ipv4v6Addr},                                        \
      {Side " Call Leg ID: ", CdrField::side##LegCallIdentifier},                                  \
      {Side " Node ID: ", CdrField::side##NodeId}, {Side " Span: ", CdrField::side##Span},         \
      {Side " Audio Transport Address: ", CdrField::side##MediaTransportAddress_IP, kIp},          \
      {Side " Audio Transport Port: ", CdrField::side##MediaTransportAddress_Port},                \
      {Side " Audio Payload Type: ", CdrField::side##MediaCap_payloadCapability, kPayload},        \
      {Side " Audio Payload Size: ", CdrField::side##MediaCap_maxFramesPerPacket},                 \
      {Side " Video Bandwidth: ", CdrField::side##VideoCap_Bandwidth},                             \
      {Side " Video Codec: ", CdrField::side##VideoCap_Codec},                                     \
      {Side " Video Resolution: ", CdrField::side##VideoCap_Resolution, kVideo},                   \
      {Side " Video Transport Address: ", CdrField::side##VideoTransportAddress_IP},               \
      {Side " Video Transport Port: ", CdrField::side##VideoTransportAddress_Port},                \
      {Side " Video Bandwidth (Channel 2): ", CdrField::side##VideoCap_Bandwidth_Channel2},        \
      {Side " Video Codec (Channel 2): ", CdrField::side##VideoCap_Codec_Channel2},                \
      {Side " Video Resolution (Channel 2): ", CdrField::side##VideoCap_Resolution_Channel2,       \
       kVideo},                                                                                    \
      {Side " Video Transport Address (Channel 2): ",                                              \
       CdrField::side##VideoTransportAddress_IP_Channel2},                                         \
      {Side " Video Transport Port (Channel 2): ",                                                 \
       CdrField::side##VideoTransportAddress_Port_Channel2},                                       \
      {Side " Video Channel Role (Channel 2): ", CdrField::side##VideoChannel_Role_Channel2},      \
      {Side " RSVP Audio Stat: ", CdrField::side##RSVPAudioStat, kRsvp},                           \
      {Side " RSVP Video Stat: ", CdrField::side##RSVPVideoStat, kRsvp},                           \
      {Side " DTMF Method: ", CdrField::side##DTMFMethod, kDtmf},                                  \
      {Side " Precedence Level: ", CdrField::side##PrecedenceLevel, kPrecedence},                  \
      {Side " Call Termination On Behalf Of: ", CdrField::side##CallTerminationOnBehalfOf,         \
       kOnBehalf},                                                                                 \
  {                                                                                                \
    Side " Conversation ID: ", CdrField::side##ConversationId                                      \
  }

// Lines 5 to 8 (the times and the duration) are written by the code below.
const ExportLine kHead[] = {
    {"Unified CM Node ID: ", CdrField::globalCallID_callManagerId},
    {"Global Call ID: ", CdrField::globalCallID_callId},
    {"Cluster ID: ", CdrField::globalCallId_ClusterID},
    {},
};

// SIDE_BLOCK pastes its second argument into the field names, so `dest` with "Destination" yields
// the label "Destination Device Name: " and the field `destDeviceName`; both sides must therefore
// have the same set of fields. A block gives 29 entries and this table 101 in all. With the 4 of
// kHead and the 4 lines written between them, that makes the 109 lines the header states, so
// adding or removing an entry changes that number.
const ExportLine kBody[] = {
    {},
    {"Calling Party Number: ", CdrField::callingPartyNumber},
    {"Calling Party Partition: ", CdrField::callingPartyNumberPartition},
    {"Original Called Party Number: ", CdrField::originalCalledPartyNumber},
    {"Original Called Party Partition: ", CdrField::originalCalledPartyNumberPartition},
    {"Final Called Party Number: ", CdrField::finalCalledPartyNumber},
    {"Final Called Party Partition: ", CdrField::finalCalledPartyNumberPartition},
    {},
    {"Calling Party User ID: ", CdrField::callingPartyUnicodeLoginUserID},
    {"Final Called Party User ID: ", CdrField::finalCalledPartyUnicodeLoginUserID},
    {},
    {"Last Redirect Number: ", CdrField::lastRedirectDn},
    {"Last Redirect Partition: ", CdrField::lastRedirectDnPartition},
    {"Original Called Party Redirect On Behalf Of: ", CdrField::origCalledPartyRedirectOnBehalfOf,
     kOnBehalf},
    {"Last Redirect On Behalf Of: ", CdrField::lastRedirectRedirectOnBehalfOf, kOnBehalf},
    {"Original Called Party Redirect Reason: ", CdrField::origCalledPartyRedirectReason, kRedirect},
    {"Last Redirect Reason: ", CdrField::lastRedirectRedirectReason, kRedirect},
    {},
    SIDE_BLOCK("Destination", dest),
    {},
    SIDE_BLOCK("Origination", orig),
    {},
    {"Incoming Protocol: ", CdrField::IncomingProtocolID, kProtocol},
    {"Incoming Protocol Reference: ", CdrField::IncomingProtocolCallRef},
    {"Outgoing Protocol: ", CdrField::OutgoingProtocolID, kProtocol},
    {"Outgoing Protocol Reference: ", CdrField::OutgoingProtocolCallRef},
    {"Origination SIP Session ID: ", CdrField::origDeviceSessionID},
    {"Destination SIP Session ID: ", CdrField::destDeviceSessionID},
    {"Join On Behalf Of: ", CdrField::joinOnBehalfOf, kOnBehalf},
    {"Authorization Code Value: ", CdrField::authorizationCodeValue},
    {"Authorization Code Description: ", CdrField::authCodeDescription},
    {"Authorization Level: ", CdrField::authorizationLevel},
    {"Client Matter Code: ", CdrField::clientMatterCode},
    {"Call Secured Status: ", CdrField::callSecuredStatus},
    {"Outpulsed Calling Party Number: ", CdrField::outpulsedCallingPartyNumber},
    {"Outpulsed Called Party Number: ", CdrField::outpulsedCalledPartyNumber},
    {"Current Routing Reason: ", CdrField::currentRoutingReason},
    {"Original Routing Reason: ", CdrField::origRoutingReason},
    {"Last Redirecting Routing Reason: ", CdrField::lastRedirectingRoutingReason},
    {"Hunt Pilot DN: ", CdrField::huntPilotDN},
    {"Hunt Pilot Partition: ", CdrField::huntPilotPartition},
    {"Comment: ", CdrField::comment},
    {},
    {"Raw CDR String:", nullptr},
    {"", &C::rawString},
};
#undef SIDE_BLOCK

// Three kinds of entry meet here: an empty one writes just the line feed, a label without a field
// writes the label, and the raw record's entry has an empty label and writes the value alone. The
// line feed is added in every case, which keeps one entry equal to one line as long as the value
// holds no line feed itself.
void Append(std::string& out, const CdrDataStruct& call, const ExportLine& line) {
  out.append(line.label);
  if (line.field) {
    const std::string_view value = line.field.Of(call);
    if (line.decode)
      out.append(line.decode(value));
    else
      out.append(value);
  }
  out.push_back('\n');
}

// Takes an unsigned char on purpose: where plain char is signed, bytes of UTF-8 text above 127
// would be negative, compare below 0x20 and be replaced as control characters.
bool Reserved(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
         c == '"' || c == '<' || c == '>' || c == '|';
}

} // namespace

std::string CdrExportText(const CdrDataStruct& call) {
  std::string out;
  // A capacity hint that saves regrowing; a longer text still fits.
  out.reserve(4096 + call.rawString.size());
  for (const ExportLine& line : kHead)
    Append(out, call, line);
  out.append("Call Origination Time: ").append(call.dateTimeOriginationFormatted).push_back('\n');
  // The decision rests on the raw connect time, not on its formatted text: a value of 0 prints
  // "n/a", any positive one prints the formatted time. The origination and disconnect lines have
  // no such test and print their formatted text as it is.
  if (LeadingDouble(call.dateTimeConnect()) > 0)
    out.append("Call Connect Time: ").append(call.dateTimeConnectFormatted).push_back('\n');
  else
    out.append("Call Connect Time: n/a\n");
  out.append("Call Disconnect Time: ").append(call.dateTimeDisconnectFormatted).push_back('\n');
  out.append("Duration: ").append(call.duration()).append(" seconds\n");
  for (const ExportLine& line : kBody)
    Append(out, call, line);
  return out;
}

// Cluster "a/b", node "1" and call "42" give "cdr_export_a_b_1_42.txt". An identifier that is
// empty leaves its place empty but keeps the underscores, so the parts stay in position.
std::string CdrExportFileName(const CdrDataStruct& call) {
  std::string name = "cdr_export_";
  name.append(call.globalCallId_ClusterID())
      .append("_")
      .append(call.globalCallID_callManagerId())
      .append("_")
      .append(call.globalCallID_callId());
  // Starts behind the fixed prefix "cdr_export_", which is 11 characters long; a change of the
  // prefix has to change this number too. The replacement is one byte for one byte, so the length
  // does not change while the loop runs. Single dots survive it, but one ".." anywhere makes the
  // step below replace every dot: "a..b.c" becomes "a__b_c".
  for (size_t i = 11; i < name.size(); ++i)
    if (Reserved(static_cast<unsigned char>(name[i])))
      name[i] = '_';
  // Names of only dots would climb out of the folder.
  if (name.find("..") != std::string::npos)
    for (char& c : name)
      if (c == '.')
        c = '_';
  // The extension is added last, so its dot is not touched by the replacement above.
  return name + ".txt";
}

// `error` may be null when the caller does not want the reason, and it is left unchanged on
// success. The message names only the last part of the path, together with the step that failed
// and its reason.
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

/*
 * Holds the form of the call detail window as one constant table and answers questions about it.
 * Each row is made by Box, Lbl or Fld and names its parent, so the flat table describes a tree:
 * three panels on the canvas, two of them with nested group boxes. A text field's row also says
 * which value of the record it shows and, where one is given, the decoder for it. Find looks a row
 * up by name, InParent uses it to turn canvas coordinates into local ones, and FocusOrder walks
 * the tree by tab index. The table never changes at run time, so the calls may come in any order.
 */
#include "views/auxiliary/cdr_detail_layout.h"

#include <algorithm>
#include <array>

namespace sorvane {

namespace {

using C = CdrDetailLayout::Control;
using K = CdrDetailLayout::Kind;
using D = CdrDataStruct;
using P = CdrText;
// Passed for the labels that get a taller rectangle: 35 high for four redirect labels and 47 for
// "Last Redirecting Routing Reason", where the other labels are 20 high. A caption that is too
// long for its width needs the extra height along with the flag.
constexpr unsigned kMulti = CdrDetailLayout::kMultiline;
// Passed for the two "SIP Session ID" labels only. Those rows also start one unit left of the row
// above them: 23 against 24 for the origination label and 518 against 519 for the destination
// label, with their fields at 158 and 653 instead of 159 and 654.
constexpr unsigned kLeftText = CdrDetailLayout::kAlignLeft;
// The parent given to the three panels, and the name from which FocusOrder starts its walk. A
// panel whose parent is neither this name nor a box reached from it would still be found by Find,
// but its fields would drop out of the focus order.
constexpr std::string_view kCanvas = CdrDetailLayout::kCanvasName;

// Makes a container row, the placard or a group box, which has no tip, property or decoder. Other
// rows attach to it by giving its name as their parent. Its tab index places the box with all its
// content among its siblings: in the origination panel the audio box with 50 comes after the video
// box with 39 and before "origCause_value_Text" with 59.
constexpr C Box(std::string_view name, K kind, std::string_view parent, std::string_view caption,
                int l, int t, int w, int h, int tab) {
  // The values meet Control's members by position. `parent` and `caption` are neighbours of the
  // same type, so swapping them still compiles, and the row then hangs on a parent that is not
  // there.
  return {name, kind, parent, caption, {l, t, w, h}, tab, 0, {}, {}, nullptr};
}
// Makes a caption row. Labels in one column share a right edge, so a longer caption starts further
// left and is wider by the same amount: in the call panel 24 + 117 and 16 + 125 both end at 141,
// 12 units before the fields at 153. Keep that sum when a caption's width changes.
constexpr C Lbl(std::string_view name, std::string_view parent, std::string_view caption, int l,
                int t, int w, int h, std::string_view tip, unsigned flags = 0) {
  // The tab index -1 keeps the label out of the focus order, since AppendFocus takes rows from 0
  // up. Zero would not do as "no index", because the call panel uses it as its place.
  return {name, K::kLabel, parent, caption, {l, t, w, h}, -1, flags, tip, {}, nullptr};
}
// Makes a text field row. `property` names the value to show, either a CdrField such as
// CdrField::duration or the address of a CdrDataStruct member such as
// &D::dateTimeConnectFormatted. A null `decoder` means that none belongs to the field. The
// optional arguments come last in the order decoder, flags, tip, so a row that needs only flags,
// like "dateTimeConnect_Text", has to spell out the nullptr before them.
constexpr C Fld(std::string_view name, std::string_view parent, int l, int t, int w, int tab,
                P property, CdrDetailLayout::Decoder decoder = nullptr, unsigned flags = 0,
                std::string_view tip = {}) {
  // A field has no caption of its own; the text beside it is a separate Lbl row. The height is
  // fixed at 22 here, which is why callers pass only left, top and width, and a new height here
  // resizes every field at once without moving any of them.
  return {name, K::kTextField, parent, {}, {l, t, w, 22}, tab, flags, tip, property, decoder};
}

// The container names are constants because each is used many times: once as the name of the Box
// row and again as the parent of each row inside it. Both uses must be the same text, since the
// tree is held together by comparing names. These comparisons respect letter case.
constexpr std::string_view kCall = "Placard1";
// This panel holds fields directly and three group boxes as well, so its rows name four different
// parents. The parent decides both which rectangle InParent subtracts and in which group a tab
// index is compared.
constexpr std::string_view kOrig = "CDRDetailsOriginationInfo";
constexpr std::string_view kOrigAudio = "OrigAudioGroupBox";
constexpr std::string_view kOrigVideo = "OrigVideoGroupBox";
// The second video channel has a box of its own below the first, 133 high instead of 110, because
// it has one more row of controls, the role.
constexpr std::string_view kOrigVideo2 = "OrigVideoGroupBox2";
// The counterpart of the origination panel, shifted to the right: "origDeviceName_Text" starts at
// 159 and "destDeviceName_Text" at 654, which is 495 further. The tab indices do not correspond,
// though; those two fields have 24 and 13.
constexpr std::string_view kDest = "CDRDetailsDestinationInfo";
constexpr std::string_view kDestAudio = "DestAudioGroupBox";
// The destination names do not follow from the origination ones by changing the prefix:
// "OrigVideoGroupBox" answers to "DestVideoGroupBox1", and "OrigVideoGroupBox2" to
// "DestVideoGroupBox11". Code that looks a box up by name has to use the exact text.
constexpr std::string_view kDestVideo = "DestVideoGroupBox1";
constexpr std::string_view kDestVideo2 = "DestVideoGroupBox11";

// Shared by the current, original and last redirecting routing reason labels. Their fields have no
// decoder, so the row offers no translation of the code.
constexpr std::string_view kRoutingTip =
    "A routing reason that an external call control server set for the call.";
// Shared by the calling and the called outpulsed number. The adjoining literals are joined without
// a separator, so each piece that continues must end in its own space.
constexpr std::string_view kOutpulsedTip =
    "The number as the device sends it out after all translations. Filled only when the "
    "outpulsed numbers are enabled in the CDR service parameters.";
// Shared by the number and the URI of the original called party; the partition label has a tip of
// its own.
constexpr std::string_view kOrigCalledTip =
    "The number the caller first dialled, before any forwarding or redirection.";
// Shared by the number and the URI of the final called party. When a call is forwarded, this
// differs from the number first dialled, which the tip above describes.
constexpr std::string_view kFinalCalledTip =
    "The number the call was last offered to, after any forwarding or redirection.";
// Shared by the resolution labels of both video channels on both sides, four in all. Their fields
// name DecodeVideoResolution as decoder, so a change to the codes listed here does not change what
// the decoder yields, and the two have to be kept in step.
constexpr std::string_view kResolutionTip =
    "The video resolution code: 1 SQCIF, 2 QCIF, 3 CIF, 4 CIF4, 5 CIF16; 0 for none.";
// Shared by the audio and video status labels of both sides. The fields beside them go through
// DecodeRSVPStat, which must know the same codes.
constexpr std::string_view kRsvpTip =
    "The RSVP reservation status: 0 no reservation, 1 failed, 2 succeeded, 3 no reservation "
    "on the other side, 4 mid-call failure, 5 mid-call failure on the other side.";
// Shared by the DTMF method labels of both sides, whose fields use DecodeDtmfMethod.
constexpr std::string_view kDtmfTip =
    "The DTMF method: 0 no preference, 1 RFC 2833, 2 out of band, 3 out of band and RFC 2833.";
// Lower numbers mean higher precedence, so 0 outranks 4. Unlike the other shared tips, this one is
// given to the two text fields as well as to their labels, which is why those Fld rows pass a 0
// for the flags to reach the last argument.
constexpr std::string_view kPrecedenceTip =
    "The MLPP precedence level: 0 Flash Override or Executive Override, 1 Flash, 2 Immediate, "
    "3 Priority, 4 Routine.";
// Explains a field whose name speaks of frames per packet; the tip gives the unit as milliseconds
// of audio. Both "Packetization" labels use it.
constexpr std::string_view kPacketTip = "The milliseconds of audio carried in one packet.";
// Shared by the two "Term on Behalf Of" labels. "Join On Behalf Of" in the call panel has a
// different tip, as its code tells who joined the call, not who cleared it, although its field
// uses the same DecodeOnBehalfOf.
constexpr std::string_view kOnBehalfTip =
    "The code of the feature on whose behalf the leg was cleared, such as 12 for the device "
    "itself, 10 for a transfer or 4 for a conference.";

// Rectangles are left, top, width and height in canvas coordinates for nested rows too, so moving
// a box means moving each row inside it by the same amount. Tab indices count only among rows with
// the same parent and may have gaps. Row order does not set the focus order:
// "globalCallId_ClusterId_Text" is the third field listed but has index 6, after the three times
// with 3, 4 and 5. Names must be unique, because Find stops at the first match. The array takes
// its size from the list, so a row can be added without changing a count.
constexpr auto kControls = std::to_array<C>({
    // The call panel.
    Box(kCall, K::kPlacard, kCanvas, {}, 11, 12, 984, 428, 0),
    Lbl("globalCallId_callManagerId", kCall, "Node ID", 24, 24, 117, 20,
        "The cluster node that handled the call; with the global call id it identifies the "
        "call."),
    Fld("globalCallID_callManagerId_Text", kCall, 153, 22, 154, 1,
        CdrField::globalCallID_callManagerId),
    Lbl("globalCallId_callId", kCall, "Global Call ID", 24, 49, 117, 20,
        "The call's number on its node; each node counts its calls up from 1 after it starts."),
    Fld("globalCallID_callId_Text", kCall, 153, 47, 154, 2, CdrField::globalCallID_callId),
    Lbl("globalCallId_ClusterId", kCall, "Cluster ID", 24, 74, 117, 20, {}),
    Fld("globalCallId_ClusterId_Text", kCall, 153, 72, 154, 6, CdrField::globalCallId_ClusterID),
    Lbl("dateTimeOrigination", kCall, "Origination Time", 24, 99, 117, 20,
        "When the call began: the time the caller went off hook or the call arrived."),
    Fld("dateTimeOrigination_Text", kCall, 153, 97, 154, 3, &D::dateTimeOriginationFormatted),
    Lbl("dateTimeConnect", kCall, "Connect Time", 24, 123, 117, 20,
        "When the call was answered; zero in the CDR when it never connected."),
    Fld("dateTimeConnect_Text", kCall, 153, 122, 154, 4, &D::dateTimeConnectFormatted, nullptr,
        CdrDetailLayout::kConnectRule),
    Lbl("dateTimeDisconnect", kCall, "Disconnect Time", 24, 148, 117, 20,
        "When the call was cleared."),
    Fld("dateTimeDisconnect_Text", kCall, 153, 147, 154, 5, &D::dateTimeDisconnectFormatted),
    Lbl("duration", kCall, "Duration", 24, 173, 117, 20,
        "The seconds the call was connected; 0 for a call that never connected."),
    Fld("duration_Text", kCall, 153, 172, 154, 14, CdrField::duration),
    Lbl("joinOnBehalfOf", kCall, "Join On Behalf Of", 24, 198, 117, 20,
        "The code of the feature that joined the call, such as a conference or a transfer."),
    Fld("joinOnBehalfOf_Text", kCall, 153, 197, 154, 23, CdrField::joinOnBehalfOf,
        &D::DecodeOnBehalfOf),
    Lbl("callSecuredStatus", kCall, "Security Status", 24, 223, 117, 20,
        "The highest security level the call reached: 0 not secured, 1 authenticated, "
        "2 encrypted."),
    Fld("callSecuredStatus_Text", kCall, 153, 222, 154, 35, CdrField::callSecuredStatus),
    Lbl("authorizationLevel", kCall, "Authorization Level", 16, 247, 125, 20,
        "The level of the forced authorization code that the call used."),
    Fld("authorizationLevel_Text", kCall, 153, 247, 154, 24, CdrField::authorizationLevel),
    Lbl("authCodeDescription", kCall, "Auth Code Desc", 24, 272, 117, 20,
        "The description of the forced authorization code."),
    Fld("authCodeDescription_Text", kCall, 153, 272, 154, 25, CdrField::authCodeDescription),
    Lbl("authorizationCodeValue", kCall, "Auth Code Value", 24, 297, 117, 20,
        "The forced authorization code that the caller entered."),
    Fld("authorizationCodeValue_Text", kCall, 153, 297, 154, 27, CdrField::authorizationCodeValue),
    Lbl("clientMatterCode", kCall, "Client Matter Code", 16, 322, 125, 20,
        "The client matter code the caller entered to bill the call."),
    Fld("clientMatterCode_Text", kCall, 153, 322, 154, 26, CdrField::clientMatterCode),
    Lbl("huntPilotDN", kCall, "Hunt Pilot DN", 16, 348, 125, 20,
        "The hunt pilot number the call went through."),
    Fld("huntPilotDN_Text", kCall, 153, 347, 154, 33, CdrField::huntPilotDN),
    Lbl("huntPilotPartition", kCall, "Hunt Pilot Partition", 16, 373, 125, 20,
        "The partition of the hunt pilot number."),
    Fld("huntPilotPartition_Text", kCall, 153, 372, 154, 34, CdrField::huntPilotPartition),
    Lbl("Comment", kCall, "Comment", 24, 404, 117, 20, {}),
    Fld("Comment_Text", kCall, 153, 404, 829, 15, CdrField::comment),
    Lbl("callingPartyNumber", kCall, "Calling Party Number", 332, 23, 138, 20, {}),
    Fld("callingPartyNumber_Text", kCall, 474, 22, 168, 7, CdrField::callingPartyNumber),
    Lbl("callingPartyNumber_uri", kCall, "Calling Party URI", 332, 48, 138, 20, {}),
    Fld("callingPartyNumber_uri_Text", kCall, 474, 47, 168, 36, CdrField::callingPartyNumber_uri),
    Lbl("callingPartyNumberPartition", kCall, "Calling Party Partition", 332, 73, 138, 20,
        "The partition of the calling number."),
    Fld("callingPartyNumberPartition_Text", kCall, 474, 72, 168, 12,
        CdrField::callingPartyNumberPartition),
    Lbl("callingPartyUnicodeLoginUserID", kCall, "Calling Party User ID", 332, 98, 138, 20, {}),
    Fld("callingPartyUnicodeLoginUserID_Text", kCall, 474, 97, 168, 8,
        CdrField::callingPartyUnicodeLoginUserID),
    Lbl("originalCalledPartyNumber", kCall, "Original Called Party", 332, 123, 138, 20,
        kOrigCalledTip),
    Fld("originalCalledPartyNumber_Text", kCall, 474, 122, 168, 9,
        CdrField::originalCalledPartyNumber),
    Lbl("originalCalledPartyNumber_uri", kCall, "Original Called Party URI", 317, 148, 153, 20,
        kOrigCalledTip),
    Fld("originalCalledPartyNumber_uri_Text", kCall, 474, 147, 168, 37,
        CdrField::originalCalledPartyNumber_uri),
    Lbl("originalCalledPartyNumberPartition", kCall, "Original Called Partition", 317, 173, 153, 20,
        "The partition of the number first called."),
    Fld("originalCalledPartyNumberPartition_Text", kCall, 474, 172, 168, 16,
        CdrField::originalCalledPartyNumberPartition),
    Lbl("finalCalledPartyNumber", kCall, "Final Called Party", 332, 198, 138, 20, kFinalCalledTip),
    Fld("finalCalledPartyNumber_Text", kCall, 474, 197, 168, 10, CdrField::finalCalledPartyNumber),
    Lbl("finalCalledPartyNumber_uri", kCall, "Final Called Party URI", 319, 223, 151, 20,
        kFinalCalledTip),
    Fld("finalCalledPartyNumber_uri_Text", kCall, 474, 222, 168, 38,
        CdrField::finalCalledPartyNumber_uri),
    Lbl("finalCalledPartyNumberPartition", kCall, "Final Called Partition", 332, 248, 138, 20,
        "The partition of the number the call was last offered to."),
    Fld("finalCalledPartyNumberPartition_Text", kCall, 474, 247, 168, 13,
        CdrField::finalCalledPartyNumberPartition),
    Lbl("finalCalledPartyUnicodeLoginUserID", kCall, "Called Party User ID", 332, 273, 138, 20,
        "The login user id of the final called party."),
    Fld("finalCalledPartyUnicodeLoginUserID_Text", kCall, 474, 272, 168, 11,
        CdrField::finalCalledPartyUnicodeLoginUserID),
    Lbl("outpulsedCallingPartyNumber", kCall, "Outpulsed Calling Party", 317, 298, 153, 20,
        kOutpulsedTip),
    Fld("outpulsedCallingPartyNumber_Text", kCall, 474, 297, 168, 28,
        CdrField::outpulsedCallingPartyNumber),
    Lbl("outpulsedCalledPartyNumber", kCall, "Outpulsed Called Party", 317, 323, 153, 20,
        kOutpulsedTip),
    Fld("outpulsedCalledPartyNumber_Text", kCall, 474, 322, 168, 29,
        CdrField::outpulsedCalledPartyNumber),
    Lbl("lastRedirectDn", kCall, "Last Redirect Number", 650, 24, 148, 20, {}),
    Fld("lastRedirectDn_Text", kCall, 812, 22, 174, 17, CdrField::lastRedirectDn),
    Lbl("lastRedirectDnPartition", kCall, "Last Redirect Partition", 654, 48, 144, 20, {}),
    Fld("lastRedirectDnPartition_Text", kCall, 812, 47, 174, 18, CdrField::lastRedirectDnPartition),
    Lbl("origCalledPartyRedirectOnBehalfOf", kCall, "Original Called Party Redirect On Behalf Of",
        668, 74, 134, 35, {}, kMulti),
    Fld("origCalledPartyRedirectOnBehalfOf_Text", kCall, 812, 85, 174, 19,
        CdrField::origCalledPartyRedirectOnBehalfOf, &D::DecodeOnBehalfOf),
    Lbl("origCalledPartyRedirectReason", kCall, "Original Called Party Redirect Reason", 668, 113,
        134, 35, {}, kMulti),
    Fld("origCalledPartyRedirectReason_Text", kCall, 812, 124, 174, 21,
        CdrField::origCalledPartyRedirectReason, &D::DecodeRedirectReason),
    Lbl("lastRedirectRedirectOnBehalfOf", kCall, "Last Redirect On Behalf Of", 709, 148, 93, 35, {},
        kMulti),
    Fld("lastRedirectRedirectOnBehalfOf_Text", kCall, 812, 159, 174, 20,
        CdrField::lastRedirectRedirectOnBehalfOf, &D::DecodeOnBehalfOf),
    Lbl("lastRedirectRedirectReason", kCall, "Last Redirect Redirect Reason", 680, 189, 122, 35, {},
        kMulti),
    Fld("lastRedirectRedirectReason_Text", kCall, 812, 198, 174, 22,
        CdrField::lastRedirectRedirectReason, &D::DecodeRedirectReason),
    Lbl("currentRoutingReason", kCall, "Current Routing Reason", 650, 223, 152, 20, kRoutingTip),
    Fld("currentRoutingReason_Text", kCall, 812, 223, 174, 30, CdrField::currentRoutingReason),
    Lbl("origRoutingReason", kCall, "Original Routing Reason", 650, 248, 152, 20, kRoutingTip),
    Fld("origRoutingReason_Text", kCall, 812, 248, 174, 31, CdrField::origRoutingReason),
    Lbl("lastRedirectingRoutingReason", kCall, "Last Redirecting Routing Reason", 650, 274, 152, 47,
        kRoutingTip, kMulti),
    Fld("lastRedirectingRoutingReason_Text", kCall, 812, 281, 174, 32,
        CdrField::lastRedirectingRoutingReason),

    // The origination panel; a tab index is the control's place in creation order.
    Box(kOrig, K::kGroupBox, kCanvas, "Origination Details", 16, 452, 482, 817, 1),
    Lbl("origDeviceName", kOrig, "Device Name", 30, 477, 117, 20,
        "The name of the originating device: a phone, a gateway or a trunk."),
    Fld("origDeviceName_Text", kOrig, 159, 476, 328, 24, CdrField::origDeviceName),
    Lbl("origIpAddr", kOrig, "IP Address", 30, 503, 117, 20,
        "The IPv4 address the originating device signals from."),
    Fld("origIpAddr_Text", kOrig, 159, 502, 328, 22, CdrField::origIpAddr, &D::DecodeIPAddress),
    Lbl("origIpv4v6Addr", kOrig, "IPv4/v6 IP Address", 24, 530, 123, 20,
        "The IPv4 or IPv6 address the originating device signals from, as text."),
    Fld("origIpv4v6Addr_Text", kOrig, 159, 529, 328, 20, CdrField::origIpv4v6Addr),
    Lbl("IncomingProtocolID", kOrig, "Protocol", 30, 558, 117, 20,
        "The signalling protocol of the incoming leg: SIP, H.323, CTI/JTAPI or Q.931."),
    Fld("IncomingProtocolID_Text", kOrig, 159, 557, 328, 66, CdrField::IncomingProtocolID,
        &D::DecodeProtocol),
    Lbl("IncomingProtocolCallRef", kOrig, "Call Reference", 24, 585, 123, 20,
        "The call reference of the incoming protocol, such as a SIP Call-ID."),
    Fld("IncomingProtocolCallRef_Text", kOrig, 159, 584, 328, 65,
        CdrField::IncomingProtocolCallRef),
    Lbl("origDeviceSessionID", kOrig, "SIP Session ID", 23, 612, 123, 20,
        "The SIP session identifier of the originating device.", kLeftText),
    Fld("origDeviceSessionID_Text", kOrig, 158, 610, 328, 68, CdrField::origDeviceSessionID),
    Lbl("origCause_value", kOrig, "Disconnect Cause", 30, 638, 117, 20,
        "Why the originating side cleared the call; 0 when the other side cleared it."),
    Fld("origCause_value_Text", kOrig, 159, 637, 328, 59, CdrField::origCause_value,
        &D::DecodeCauseCode),
    Lbl("origCause_location", kOrig, "Cause Location", 30, 665, 117, 20,
        "Where the clearing cause arose, as the Q.850 location of the cause."),
    Fld("origCause_location_Text", kOrig, 159, 664, 131, 60, CdrField::origCause_location),
    Lbl("origNodeId", kOrig, "Node ID", 307, 665, 57, 20,
        "The cluster node the originating party was registered to."),
    Fld("origNodeId_Text", kOrig, 371, 664, 116, 8, CdrField::origNodeId),
    Lbl("origLegCallIdentifier", kOrig, "Call Identifier", 30, 692, 117, 20,
        "The identifier of the originating call leg, unique on its node."),
    Fld("origLegCallIdentifier_Text", kOrig, 159, 691, 131, 10, CdrField::origLegCallIdentifier),
    Lbl("origSpan", kOrig, "TDM Span", 293, 692, 71, 20,
        "The span or B-channel of the call at a gateway; 0 for IP devices."),
    Fld("origSpan_Text", kOrig, 371, 691, 116, 6, CdrField::origSpan),
    Lbl("origCallTerminationOnBehalfOf", kOrig, "Term on Behalf Of", 30, 719, 117, 20,
        kOnBehalfTip),
    Fld("origCallTerminationOnBehalfOf_Text", kOrig, 159, 718, 328, 5,
        CdrField::origCallTerminationOnBehalfOf, &D::DecodeOnBehalfOf),
    Lbl("origConversationID", kOrig, "Conversation ID", 30, 746, 117, 20,
        "The identifier of the conference the originating leg took part in; 0 for none."),
    Fld("origConversationID_Text", kOrig, 159, 745, 328, 2, CdrField::origConversationId),
    Box(kOrigAudio, K::kGroupBox, kOrig, "Audio Media Information", 30, 790, 457, 85, 50),
    Lbl("origMediaTransportAddress_IP", kOrigAudio, "IP Address", 40, 819, 77, 20,
        "The IPv4 address the originating device receives audio on."),
    Fld("origMediaTransportAddress_IP_Text", kOrigAudio, 129, 817, 249, 52,
        CdrField::origMediaTransportAddress_IP, &D::DecodeIPAddress),
    Lbl("origMediaTransportAddress_Port", kOrigAudio, "Port", 377, 819, 35, 20,
        "The port the originating device receives audio on."),
    Fld("origMediaTransportAddress_Port_Text", kOrigAudio, 418, 817, 59, 54,
        CdrField::origMediaTransportAddress_Port),
    Lbl("origMediaCap_payloadCapability", kOrigAudio, "Codec", 40, 844, 77, 20,
        "The audio codec the originating device sends with."),
    Fld("origMediaCap_payloadCapability_Text", kOrigAudio, 129, 843, 190, 56,
        CdrField::origMediaCap_payloadCapability, &D::DecodePayloadType),
    Lbl("origMediaCap_maxFramesPerPacket", kOrigAudio, "Packetization", 317, 844, 95, 20,
        kPacketTip),
    Fld("origMediaCap_maxFramesPerPacket_Text", kOrigAudio, 418, 843, 59, 58,
        CdrField::origMediaCap_maxFramesPerPacket),
    Box(kOrigVideo, K::kGroupBox, kOrig, "Video Media Information", 30, 878, 457, 110, 39),
    Lbl("origVideoTransportAddress_IP", kOrigVideo, "IP Address", 40, 907, 77, 20,
        "The IPv4 address the originating device receives video on."),
    Fld("origVideoTransportAddress_IP_Text", kOrigVideo, 129, 905, 249, 41,
        CdrField::origVideoTransportAddress_IP, &D::DecodeIPAddress),
    Lbl("origVideoTransportAddress_Port", kOrigVideo, "Port", 377, 907, 35, 20,
        "The RTP port the originating device receives video on."),
    Fld("origVideoTransportAddress_Port_Text", kOrigVideo, 418, 905, 59, 43,
        CdrField::origVideoTransportAddress_Port),
    Lbl("origVideoCap_Codec", kOrigVideo, "Codec", 40, 932, 77, 20,
        "The video codec of the originating device."),
    Fld("origVideoCap_Codec_Text", kOrigVideo, 129, 931, 348, 45, CdrField::origVideoCap_Codec),
    Lbl("origVideoCap_Resolution", kOrigVideo, "Resolution", 40, 958, 77, 20, kResolutionTip),
    Fld("origVideoCap_Resolution_Text", kOrigVideo, 129, 957, 146, 48,
        CdrField::origVideoCap_Resolution, &D::DecodeVideoResolution),
    Lbl("origVideoCap_Bandwidth", kOrigVideo, "Bandwidth", 278, 958, 73, 20,
        "The video bandwidth in kbit/s."),
    Fld("origVideoCap_Bandwidth_Text", kOrigVideo, 357, 957, 120, 47,
        CdrField::origVideoCap_Bandwidth),
    Box(kOrigVideo2, K::kGroupBox, kOrig, "Video Media Information (Channel 2)", 30, 992, 457, 133,
        26),
    Lbl("origVideoTransportAddress_IP_Channel2", kOrigVideo2, "IP Address", 40, 1021, 77, 20,
        "The IPv4 address of the second video channel."),
    Fld("origVideoTransportAddress_IP_Channel2_Text", kOrigVideo2, 129, 1019, 249, 28,
        CdrField::origVideoTransportAddress_IP_Channel2, &D::DecodeIPAddress),
    Lbl("origVideoTransportAddress_Port_Channel2", kOrigVideo2, "Port", 377, 1021, 35, 20,
        "The RTP port of the second video channel."),
    Fld("origVideoTransportAddress_Port_Channel2_Text", kOrigVideo2, 418, 1019, 59, 30,
        CdrField::origVideoTransportAddress_Port_Channel2),
    Lbl("origVideoCap_Codec_Channel2", kOrigVideo2, "Codec", 40, 1046, 77, 20,
        "The codec of the second video channel."),
    Fld("origVideoCap_Codec_Channel2_Text", kOrigVideo2, 129, 1045, 348, 32,
        CdrField::origVideoCap_Codec_Channel2),
    Lbl("origVideoCap_Resolution_Channel2", kOrigVideo2, "Resolution", 40, 1072, 77, 20,
        kResolutionTip),
    Fld("origVideoCap_Resolution_Channel2_Text", kOrigVideo2, 129, 1071, 146, 35,
        CdrField::origVideoCap_Resolution_Channel2, &D::DecodeVideoResolution),
    Lbl("origVideoCap_Bandwidth_Channel2", kOrigVideo2, "Bandwidth", 278, 1072, 73, 20,
        "The bandwidth of the second video channel in kbit/s."),
    Fld("origVideoCap_Bandwidth_Channel2_Text", kOrigVideo2, 357, 1071, 120, 34,
        CdrField::origVideoCap_Bandwidth_Channel2),
    Lbl("origVideoChannel_Role_Channel2", kOrigVideo2, "Role", 40, 1098, 77, 20,
        "The H.239 role of the second video channel, such as presentation or live."),
    Fld("origVideoChannel_Role_Channel2_Text", kOrigVideo2, 129, 1097, 348, 38,
        CdrField::origVideoChannel_Role_Channel2),
    Lbl("origRSVPAudioStat", kOrig, "RSVP Audio Status", 30, 1139, 117, 20, kRsvpTip),
    Fld("origRSVPAudioStat_Text", kOrig, 159, 1136, 328, 16, CdrField::origRSVPAudioStat,
        &D::DecodeRSVPStat),
    Lbl("origRSVPVideoStat", kOrig, "RSVP Video Status", 30, 1165, 117, 20, kRsvpTip),
    Fld("origRSVPVideoStat_Text", kOrig, 159, 1161, 328, 14, CdrField::origRSVPVideoStat,
        &D::DecodeRSVPStat),
    Lbl("origDTMFMethod", kOrig, "DTMF Method", 30, 1191, 117, 20, kDtmfTip),
    Fld("origDTMFMethod_Text", kOrig, 159, 1187, 328, 12, CdrField::origDTMFMethod,
        &D::DecodeDtmfMethod),
    Lbl("origPrecedenceLevel", kOrig, "Precedence Level", 30, 1216, 117, 20, kPrecedenceTip),
    Fld("origPrecedenceLevel_Text", kOrig, 159, 1213, 328, 18, CdrField::origPrecedenceLevel,
        &D::DecodePrecedenceLevel, 0, kPrecedenceTip),

    // The destination panel.
    Box(kDest, K::kGroupBox, kCanvas, "Destination Details", 512, 452, 483, 817, 2),
    Lbl("destDeviceName", kDest, "Device Name", 525, 477, 117, 20,
        "The name of the destination device: a phone, a gateway or a trunk."),
    Fld("destDeviceName_Text", kDest, 654, 476, 328, 13, CdrField::destDeviceName),
    Lbl("destIpAddr", kDest, "IP Address", 525, 503, 117, 20,
        "The IPv4 address the destination device signals from."),
    Fld("destIpAddr_Text", kDest, 654, 502, 328, 15, CdrField::destIpAddr, &D::DecodeIPAddress),
    Lbl("destIpv4v6Addr", kDest, "IPv4/v6 IP Address", 519, 530, 123, 20,
        "The IPv4 or IPv6 address the destination device signals from, written as text."),
    Fld("destIpv4v6Addr_Text", kDest, 654, 529, 328, 17, CdrField::destIpv4v6Addr),
    Lbl("OutgoingProtocolID", kDest, "Protocol", 525, 557, 117, 20,
        "The signalling protocol of the outgoing leg: SIP, H.323, CTI/JTAPI or Q.931."),
    Fld("OutgoingProtocolID_Text", kDest, 654, 556, 328, 38, CdrField::OutgoingProtocolID,
        &D::DecodeProtocol),
    Lbl("OutgoingProtocolCallRef", kDest, "Call Reference", 519, 584, 123, 20,
        "The call reference of the outgoing protocol, such as a SIP Call-ID."),
    Fld("OutgoingProtocolCallRef_Text", kDest, 654, 583, 328, 39,
        CdrField::OutgoingProtocolCallRef),
    Lbl("OutgoingProtocolCallRef1", kDest, "SIP Session ID", 518, 611, 123, 20,
        "The SIP session identifier of the destination device.", kLeftText),
    Fld("destDeviceSessionID_Text", kDest, 653, 610, 328, 41, CdrField::destDeviceSessionID),
    Lbl("destCause_value", kDest, "Disconnect Cause", 525, 637, 117, 20,
        "Why the destination side cleared the call; 0 when the other side cleared it."),
    Fld("destCause_value_Text", kDest, 654, 636, 328, 3, CdrField::destCause_value,
        &D::DecodeCauseCode),
    Lbl("destCause_location", kDest, "Cause Location", 525, 664, 117, 20,
        "Where the clearing cause arose, as the Q.850 location of the cause."),
    Fld("destCause_location_Text", kDest, 654, 663, 131, 2, CdrField::destCause_location),
    Lbl("destNodeId", kDest, "Node ID", 802, 664, 57, 20,
        "The cluster node the destination was registered to."),
    Fld("destNodeId_Text", kDest, 866, 663, 116, 29, CdrField::destNodeId),
    Lbl("destLegCallIdentifier", kDest, "Call Identifier", 525, 691, 117, 20,
        "The identifier of the terminating call leg, unique on its node."),
    Fld("destLegCallIdentifier_Text", kDest, 654, 690, 131, 27, CdrField::destLegCallIdentifier),
    Lbl("destSpan", kDest, "TDM Span", 788, 691, 71, 20,
        "The span or B-channel of the call at a gateway; 0 for IP devices."),
    Fld("destSpan_Text", kDest, 866, 690, 116, 31, CdrField::destSpan),
    Lbl("destCallTerminationOnBehalfOf", kDest, "Term on Behalf Of", 525, 718, 117, 20,
        kOnBehalfTip),
    Fld("destCallTerminationOnBehalfOf_Text", kDest, 654, 717, 328, 32,
        CdrField::destCallTerminationOnBehalfOf, &D::DecodeOnBehalfOf),
    Lbl("destConversationID", kDest, "Conversation ID", 525, 745, 117, 20,
        "The identifier of the conference the destination leg took part in; it also links "
        "chained conferences."),
    Fld("destConversationID_Text", kDest, 654, 744, 328, 35, CdrField::destConversationId),
    Box(kDestAudio, K::kGroupBox, kDest, "Audio Media Information", 525, 790, 457, 85, 9),
    Lbl("destMediaTransportAddress_IP", kDestAudio, "IP Address", 535, 819, 77, 20,
        "The IPv4 address the destination device receives audio on."),
    Fld("destMediaTransportAddress_IP_Text", kDestAudio, 624, 817, 249, 1,
        CdrField::destMediaTransportAddress_IP, &D::DecodeIPAddress),
    Lbl("destMediaTransportAddress_Port", kDestAudio, "Port", 872, 819, 35, 20,
        "The port the destination device receives audio on."),
    Fld("destMediaTransportAddress_Port_Text", kDestAudio, 913, 817, 59, 3,
        CdrField::destMediaTransportAddress_Port),
    Lbl("destMediaCap_payloadCapability", kDestAudio, "Codec", 535, 844, 77, 20,
        "The audio codec the destination device sends with."),
    Fld("destMediaCap_payloadCapability_Text", kDestAudio, 624, 843, 190, 5,
        CdrField::destMediaCap_payloadCapability, &D::DecodePayloadType),
    Lbl("destMediaCap_maxFramesPerPacket", kDestAudio, "Packetization", 814, 844, 95, 20,
        kPacketTip),
    Fld("destMediaCap_maxFramesPerPacket_Text", kDestAudio, 913, 843, 59, 7,
        CdrField::destMediaCap_maxFramesPerPacket),
    Box(kDestVideo, K::kGroupBox, kDest, "Video Media Information", 525, 878, 457, 110, 10),
    Lbl("destVideoTransportAddress_IP", kDestVideo, "IP Address", 535, 907, 77, 20,
        "The IPv4 address the destination device receives video on."),
    Fld("destVideoTransportAddress_IP_Text", kDestVideo, 624, 905, 249, 1,
        CdrField::destVideoTransportAddress_IP, &D::DecodeIPAddress),
    Lbl("destVideoTransportAddress_Port", kDestVideo, "Port", 872, 907, 35, 20,
        "The RTP port the destination device receives video on."),
    Fld("destVideoTransportAddress_Port_Text", kDestVideo, 913, 905, 59, 3,
        CdrField::destVideoTransportAddress_Port),
    Lbl("destVideoCap_Codec", kDestVideo, "Codec", 535, 932, 77, 20,
        "The video codec of the destination device."),
    Fld("destVideoCap_Codec_Text", kDestVideo, 624, 931, 348, 5, CdrField::destVideoCap_Codec),
    Lbl("destVideoCap_Resolution", kDestVideo, "Resolution", 535, 958, 77, 20, kResolutionTip),
    Fld("destVideoCap_Resolution_Text", kDestVideo, 624, 957, 146, 8,
        CdrField::destVideoCap_Resolution, &D::DecodeVideoResolution),
    Lbl("destVideoCap_Bandwidth", kDestVideo, "Bandwidth", 773, 958, 73, 20,
        "The video bandwidth in kbit/s."),
    Fld("destVideoCap_Bandwidth_Text", kDestVideo, 852, 957, 120, 7,
        CdrField::destVideoCap_Bandwidth),
    Box(kDestVideo2, K::kGroupBox, kDest, "Video Media Information (Channel 2)", 525, 992, 457, 133,
        11),
    Lbl("destVideoTransportAddress_IP_Channel2", kDestVideo2, "IP Address", 535, 1021, 77, 20,
        "The IPv4 address of the second video channel."),
    Fld("destVideoTransportAddress_IP_Channel2_Text", kDestVideo2, 624, 1019, 249, 1,
        CdrField::destVideoTransportAddress_IP_Channel2, &D::DecodeIPAddress),
    Lbl("destVideoTransportAddress_Port_Channel2", kDestVideo2, "Port", 872, 1021, 35, 20,
        "The RTP port of the second video channel."),
    Fld("destVideoTransportAddress_Port_Channel2_Text", kDestVideo2, 913, 1019, 59, 3,
        CdrField::destVideoTransportAddress_Port_Channel2),
    Lbl("destVideoCap_Codec_Channel2", kDestVideo2, "Codec", 535, 1046, 77, 20,
        "The codec of the second video channel."),
    Fld("destVideoCap_Codec_Channel2_Text", kDestVideo2, 624, 1045, 348, 5,
        CdrField::destVideoCap_Codec_Channel2),
    Lbl("destVideoCap_Resolution_Channel2", kDestVideo2, "Resolution", 535, 1072, 77, 20,
        kResolutionTip),
    Fld("destVideoCap_Resolution_Channel2_Text", kDestVideo2, 624, 1071, 146, 8,
        CdrField::destVideoCap_Resolution_Channel2, &D::DecodeVideoResolution),
    Lbl("destVideoCap_Bandwidth_Channel2", kDestVideo2, "Bandwidth", 773, 1072, 73, 20,
        "The bandwidth of the second video channel in kbit/s."),
    Fld("destVideoCap_Bandwidth_Channel2_Text", kDestVideo2, 852, 1071, 120, 7,
        CdrField::destVideoCap_Bandwidth_Channel2),
    Lbl("destVideoChannel_Role_Channel2", kDestVideo2, "Role", 535, 1098, 77, 20,
        "The H.239 role of the second video channel, such as presentation or live."),
    Fld("destVideoChannel_Role_Channel2_Text", kDestVideo2, 624, 1097, 348, 11,
        CdrField::destVideoChannel_Role_Channel2),
    Lbl("destRSVPAudioStat", kDest, "RSVP Audio Status", 525, 1137, 117, 20, kRsvpTip),
    Fld("destRSVPAudioStat_Text", kDest, 654, 1136, 328, 21, CdrField::destRSVPAudioStat,
        &D::DecodeRSVPStat),
    Lbl("destRSVPVideoStat", kDest, "RSVP Video Status", 525, 1163, 117, 20, kRsvpTip),
    Fld("destRSVPVideoStat_Text", kDest, 654, 1161, 328, 23, CdrField::destRSVPVideoStat,
        &D::DecodeRSVPStat),
    Lbl("destDTMFMethod", kDest, "DTMF Method", 525, 1189, 117, 20, kDtmfTip),
    Fld("destDTMFMethod_Text", kDest, 654, 1187, 328, 25, CdrField::destDTMFMethod,
        &D::DecodeDtmfMethod),
    Lbl("destPrecedenceLevel", kDest, "Precedence Level", 525, 1214, 117, 20, kPrecedenceTip),
    Fld("destPrecedenceLevel_Text", kDest, 654, 1213, 328, 19, CdrField::destPrecedenceLevel,
        &D::DecodePrecedenceLevel, 0, kPrecedenceTip),
});

// Appends the text fields below `parent` in the order the focus visits them, depth first: a box's
// fields come out at the box's own place among its siblings. The recursion ends because boxes nest
// without a loop; a box that named itself or one of its descendants as parent could be entered
// without end if the walk reached it. An unknown parent, or one with no children, adds nothing.
void AppendFocus(std::string_view parent, std::vector<std::string_view>& out) {
  // Pointers into the constant table, so sorting moves only pointers and the rows keep their
  // places. The list is local to each level of the recursion, which keeps one box's children apart
  // from those of the next.
  std::vector<const C*> children;
  // Scans the whole table for every container, since rows hold no list of their children. Only
  // direct children match here; "origVideoCap_Codec_Text" is picked up when the walk enters its
  // video box, not when it handles the origination panel.
  for (const C& c : kControls)
    if (c.parent == parent && c.tab >= 0)
      children.push_back(&c);
  // Sorting within one parent is what lets the indices start afresh in each box: index 1 occurs in
  // the call panel and in all three destination media boxes. Rows of equal index under the same
  // parent would keep their table order, because the sort is stable.
  std::stable_sort(children.begin(), children.end(),
                   [](const C* a, const C* b) { return a->tab < b->tab; });
  // Only text fields are put out; any other row with a tab index is taken for a container and
  // entered. In the origination panel "origDeviceName_Text" with 24 is followed by the second
  // video box with 26, so the next names are that box's fields, from
  // "origVideoTransportAddress_IP_Channel2_Text" to "origVideoChannel_Role_Channel2_Text". The
  // first video box with 39 comes next.
  for (const C* c : children) {
    if (c->kind == K::kTextField)
      out.push_back(c->name);
    else
      AppendFocus(c->name, out);
  }
}

} // namespace

// Gives a view of the whole table, labels and containers included, in table order. The table has
// static storage, so the span stays valid as long as the program runs, and nothing is copied. A
// parent's row stands before the rows inside it, so a caller that creates controls in this order
// has the parent ready; a new box has to keep to that.
std::span<const CdrDetailLayout::Control> CdrDetailLayout::Controls() {
  return kControls;
}

// Returns the row with exactly this name, or null when there is none, so a caller must test the
// result before using it. The pointer refers to the constant table and must not be deleted.
const CdrDetailLayout::Control* CdrDetailLayout::Find(std::string_view name) {
  // A linear search that compares the full name with letter case. Case matters here: the label
  // "globalCallId_callId" and the field "globalCallID_callId_Text" spell the same prefix
  // differently.
  for (const Control& c : kControls)
    if (c.name == name)
      return &c;
  return nullptr;
}

// Gives the names of all text fields that can be reached from the canvas, each panel in turn: the
// call panel has index 0, origination 1 and destination 2. The list therefore starts with
// "globalCallID_callManagerId_Text", goes from "finalCalledPartyNumber_uri_Text" with 38 to
// "origConversationID_Text", and ends with "destDeviceSessionID_Text". The vector is built anew on
// each call, but the names in it are views of string literals and outlive it.
std::vector<std::string_view> CdrDetailLayout::FocusOrder() {
  std::vector<std::string_view> out;
  // The canvas itself is only a name to start from; the walk needs no row for it.
  AppendFocus(kCanvas, out);
  return out;
}

// Turns a row's canvas rectangle into one measured from its parent's corner, as needed to place a
// control inside its container. Only left and top change; width and height pass through.
CdrDetailLayout::Rect CdrDetailLayout::InParent(const Control& control) {
  // Works on a copy, since the row belongs to the constant table.
  Rect r = control.rect;
  // When no row bears the parent's name, the rectangle is returned as it stands, in canvas
  // coordinates. A misspelled parent has the same effect, with no error to show it.
  if (const Control* parent = Find(control.parent)) {
    // One subtraction is enough at any depth, because the parent's rectangle is in canvas
    // coordinates as well. "origMediaTransportAddress_IP_Text" at 129, 817 lies in the audio box
    // at 30, 790 and becomes 99, 27. The box itself lies in the panel at 16, 452 and becomes 14,
    // 338. Subtracting the panel from the field too would count its offset twice.
    r.left -= parent->rect.left;
    r.top -= parent->rect.top;
  }
  return r;
}

} // namespace sorvane

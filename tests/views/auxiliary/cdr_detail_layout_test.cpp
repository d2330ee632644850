/*
 * Checks the fixed table of controls behind the CDR detail view: nesting, sizes, label and field
 * pairing, tab order, tooltips and parent-relative positions. The tests walk the table or look
 * controls up by name, and build no window. Rectangles in the table share the canvas's
 * coordinates, which lets a child be compared directly with its parent, while InParent gives the
 * position within the parent. Several tests group controls by their outermost panel, found by
 * climbing the parent names.
 */
#include "views/auxiliary/cdr_detail_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace sorvane;
using L = CdrDetailLayout;

namespace {

// The panel a control belongs to: its parent chain up to the canvas.
std::string_view PanelOf(const L::Control& c) {
  // A control placed directly on the canvas is its own panel. The climb needs each parent name to
  // be found in the table, which the first test asserts for a control before it calls this.
  const L::Control* at = &c;
  while (at->parent != L::kCanvasName)
    at = L::Find(at->parent);
  return at->name;
}

// Edges may touch: a child that exactly fills its parent counts as inside. Both rectangles must be
// in the same coordinates.
bool Inside(const L::Rect& inner, const L::Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top &&
         inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

} // namespace

TEST(CdrDetailLayout, PanelsHoldTheirControlsInsideTheirBoxes) {
  std::set<std::string_view> seen;
  std::map<std::string_view, std::map<L::Kind, int>> counts;
  for (const L::Control& c : L::Controls()) {
    // The insert reports false for a name already present, so this catches duplicates, which would
    // make lookup by name ambiguous. It also records the name for the parent check of later
    // controls.
    EXPECT_TRUE(seen.insert(c.name).second) << "twice: " << c.name;
    // Every parent comes before its children and holds them inside its box.
    if (c.parent != L::kCanvasName) {
      // A fatal check, so that the lookup on the next line is not dereferenced for an unknown
      // parent.
      ASSERT_TRUE(seen.count(c.parent)) << c.name << " before " << c.parent;
      EXPECT_TRUE(Inside(c.rect, L::Find(c.parent)->rect)) << c.name;
    } else {
      // The canvas is only a name and a size, not an entry in the table, so its box is built here.
      EXPECT_TRUE(Inside(c.rect, {0, 0, L::kCanvasWidth, L::kCanvasHeight})) << c.name;
    }
    // Holds in both directions: a text field must have a property to show, and a control of
    // another kind must not have one.
    EXPECT_EQ(c.kind == L::Kind::kTextField, static_cast<bool>(c.property)) << c.name;
    if (c.kind == L::Kind::kTextField) {
      EXPECT_EQ(c.rect.height, 22) << c.name;
    }
    // Counts go to the outermost panel, so labels and fields in nested group boxes count for their
    // side, and a panel also counts itself.
    ++counts[PanelOf(c)][c.kind];
  }
  // The counts checked below add up to 76 for the call panel and 68 for each side, 212 in all,
  // which leaves one control of a kind or panel not counted there.
  EXPECT_EQ(L::Controls().size(), 213u);
  using K = L::Kind;
  EXPECT_EQ(counts["Placard1"][K::kLabel], 38);
  EXPECT_EQ(counts["Placard1"][K::kTextField], 38);
  for (std::string_view side : {"CDRDetailsOriginationInfo", "CDRDetailsDestinationInfo"}) {
    EXPECT_EQ(counts[side][K::kGroupBox], 4) << side;
    EXPECT_EQ(counts[side][K::kLabel], 32) << side;
    EXPECT_EQ(counts[side][K::kTextField], 32) << side;
  }
}

TEST(CdrDetailLayout, EveryLabelStandsLeftOfItsFieldOnTheSameRow) {
  // A label is named after its field without "_Text", but for these pairs.
  const std::map<std::string_view, std::string_view> exceptions = {
      {"globalCallId_callManagerId", "globalCallID_callManagerId_Text"},
      {"globalCallId_callId", "globalCallID_callId_Text"},
      {"OutgoingProtocolCallRef1", "destDeviceSessionID_Text"},
  };
  // Counted so that the loop cannot pass by finding no labels; 38 + 32 + 32 gives the 102 expected
  // at the end.
  int labels = 0;
  for (const L::Control& c : L::Controls()) {
    if (c.kind != L::Kind::kLabel)
      continue;
    ++labels;
    auto ex = exceptions.find(c.name);
    // The usual case turns "huntPilotDN" into "huntPilotDN_Text". The two global call pairs differ
    // from that only in the case of "ID", while the third names a different field altogether.
    const std::string fieldName =
        ex != exceptions.end() ? std::string(ex->second) : std::string(c.name) + "_Text";
    const L::Control* field = L::Find(fieldName);
    ASSERT_NE(field, nullptr) << c.name;
    EXPECT_EQ(field->parent, c.parent) << c.name;
    // The label's right edge may touch the field's left edge but not pass it.
    EXPECT_LE(c.rect.left + c.rect.width, field->rect.left) << c.name;
    // The label's box overlaps its field's row.
    EXPECT_LT(c.rect.top, field->rect.top + field->rect.height) << c.name;
    // Together with the check above this asks for a real vertical overlap, not equal tops. A label
    // from 29 to 49 accepts a field 22 high whose top lies anywhere from 8 to 48.
    EXPECT_GT(c.rect.top + c.rect.height, field->rect.top) << c.name;
  }
  EXPECT_EQ(labels, 102);
}

TEST(CdrDetailLayout, TabWalksTheFieldsPanelByPanel) {
  // All 102 text fields are listed, 38 for the call panel and 32 for each side. The sides are not
  // mirror images: origination visits the second video channel, then the first, then audio, while
  // destination starts with audio. The cause pair is reversed as well, value first on one side and
  // location first on the other.
  const std::vector<std::string_view> expected = {
      // Call panel, by its tab column.
      "globalCallID_callManagerId_Text", "globalCallID_callId_Text", "dateTimeOrigination_Text",
      "dateTimeConnect_Text", "dateTimeDisconnect_Text", "globalCallId_ClusterId_Text",
      "callingPartyNumber_Text", "callingPartyUnicodeLoginUserID_Text",
      "originalCalledPartyNumber_Text", "finalCalledPartyNumber_Text",
      "finalCalledPartyUnicodeLoginUserID_Text", "callingPartyNumberPartition_Text",
      "finalCalledPartyNumberPartition_Text", "duration_Text", "Comment_Text",
      "originalCalledPartyNumberPartition_Text", "lastRedirectDn_Text",
      "lastRedirectDnPartition_Text", "origCalledPartyRedirectOnBehalfOf_Text",
      "lastRedirectRedirectOnBehalfOf_Text", "origCalledPartyRedirectReason_Text",
      "lastRedirectRedirectReason_Text", "joinOnBehalfOf_Text", "authorizationLevel_Text",
      "authCodeDescription_Text", "clientMatterCode_Text", "authorizationCodeValue_Text",
      "outpulsedCallingPartyNumber_Text", "outpulsedCalledPartyNumber_Text",
      "currentRoutingReason_Text", "origRoutingReason_Text", "lastRedirectingRoutingReason_Text",
      "huntPilotDN_Text", "huntPilotPartition_Text", "callSecuredStatus_Text",
      "callingPartyNumber_uri_Text", "originalCalledPartyNumber_uri_Text",
      "finalCalledPartyNumber_uri_Text",
      // Origination: its upper and lower rows, then the boxes from the bottom up.
      "origConversationID_Text", "origCallTerminationOnBehalfOf_Text", "origSpan_Text",
      "origNodeId_Text", "origLegCallIdentifier_Text", "origDTMFMethod_Text",
      "origRSVPVideoStat_Text", "origRSVPAudioStat_Text", "origPrecedenceLevel_Text",
      "origIpv4v6Addr_Text", "origIpAddr_Text", "origDeviceName_Text",
      "origVideoTransportAddress_IP_Channel2_Text", "origVideoTransportAddress_Port_Channel2_Text",
      "origVideoCap_Codec_Channel2_Text", "origVideoCap_Bandwidth_Channel2_Text",
      "origVideoCap_Resolution_Channel2_Text", "origVideoChannel_Role_Channel2_Text",
      "origVideoTransportAddress_IP_Text", "origVideoTransportAddress_Port_Text",
      "origVideoCap_Codec_Text", "origVideoCap_Bandwidth_Text", "origVideoCap_Resolution_Text",
      "origMediaTransportAddress_IP_Text", "origMediaTransportAddress_Port_Text",
      "origMediaCap_payloadCapability_Text", "origMediaCap_maxFramesPerPacket_Text",
      "origCause_value_Text", "origCause_location_Text", "IncomingProtocolCallRef_Text",
      "IncomingProtocolID_Text", "origDeviceSessionID_Text",
      // Destination: cause, the three boxes, then the other rows.
      "destCause_location_Text", "destCause_value_Text", "destMediaTransportAddress_IP_Text",
      "destMediaTransportAddress_Port_Text", "destMediaCap_payloadCapability_Text",
      "destMediaCap_maxFramesPerPacket_Text", "destVideoTransportAddress_IP_Text",
      "destVideoTransportAddress_Port_Text", "destVideoCap_Codec_Text",
      "destVideoCap_Bandwidth_Text", "destVideoCap_Resolution_Text",
      "destVideoTransportAddress_IP_Channel2_Text", "destVideoTransportAddress_Port_Channel2_Text",
      "destVideoCap_Codec_Channel2_Text", "destVideoCap_Bandwidth_Channel2_Text",
      "destVideoCap_Resolution_Channel2_Text", "destVideoChannel_Role_Channel2_Text",
      "destDeviceName_Text", "destIpAddr_Text", "destIpv4v6Addr_Text", "destPrecedenceLevel_Text",
      "destRSVPAudioStat_Text", "destRSVPVideoStat_Text", "destDTMFMethod_Text",
      "destLegCallIdentifier_Text", "destNodeId_Text", "destSpan_Text",
      "destCallTerminationOnBehalfOf_Text", "destConversationID_Text", "OutgoingProtocolID_Text",
      "OutgoingProtocolCallRef_Text", "destDeviceSessionID_Text"};
  // Compares whole sequences, so a missing, extra or swapped field fails. A new text field needs
  // its place in the list above.
  EXPECT_EQ(L::FocusOrder(), expected);
}

TEST(CdrDetailLayout, TooltipsSitOnLabelsAndTheTwoPrecedenceFields) {
  // Labels are only counted per panel, while other controls with a tooltip are kept by name. A
  // tooltip on a group box would therefore also land in `fieldTips` and break the comparison at
  // the end.
  std::map<std::string_view, int> labelTips;
  std::set<std::string_view> fieldTips;
  for (const L::Control& c : L::Controls()) {
    if (c.tooltip.empty())
      continue;
    if (c.kind == L::Kind::kLabel)
      ++labelTips[PanelOf(c)];
    else
      fieldTips.insert(c.name);
  }
  // Only 27 of the 38 call panel labels carry a tooltip, whereas on each side all 32 do.
  EXPECT_EQ(labelTips["Placard1"], 27);
  EXPECT_EQ(labelTips["CDRDetailsOriginationInfo"], 32);
  EXPECT_EQ(labelTips["CDRDetailsDestinationInfo"], 32);
  EXPECT_EQ(fieldTips,
            (std::set<std::string_view>{"origPrecedenceLevel_Text", "destPrecedenceLevel_Text"}));
}

TEST(CdrDetailLayout, ChildBoxesAreRelativeToTheirParent) {
  const L::Control* box = L::Find("DestAudioGroupBox");
  const L::Control* label = L::Find("destMediaTransportAddress_IP");
  // Stops the test before either pointer is dereferenced below.
  ASSERT_TRUE(box && label);
  EXPECT_EQ(L::InParent(*box), (L::Rect{13, 338, 457, 85}));
  // Measured from the label's own parent, not from the canvas or the outer panel.
  EXPECT_EQ(L::InParent(*label), (L::Rect{10, 29, 77, 20}));
  // This panel sits directly on the canvas, so its relative position is also its canvas position.
  // Its right edge is at 11 + 984 = 995 and its bottom at 12 + 428 = 440.
  EXPECT_EQ(L::InParent(*L::Find("Placard1")), (L::Rect{11, 12, 984, 428}));
}

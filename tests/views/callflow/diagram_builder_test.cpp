/*
 * Checks how DiagramBuilder turns a message list into columns and arrows. The fixture tests send a
 * trace file through App and MainWindowController, build the diagram from the window's list and
 * compare its arrows as text lines. The rule tests use hand-made lists or call the static label
 * and time helpers directly. Where colours matter, the diagram is first painted on a
 * RecordingSurface.
 */
#include "views/callflow/diagram_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "views/callflow/recording_surface.h"
#include "views/main/main_window_controller.h"
#include "views/main/main_window_messages.h"

namespace sorvane {
namespace {

using testing::RecordingSurface;

// Loads a fixture and builds the diagram of what the main window then shows.
class DiagramBuilderTest : public ::testing::Test {
protected:
  // Parses the fixture, hands the result to the controller and builds from the controller's window
  // list, not from the parsed list itself. The order matters: the controller can only take over
  // what ParseFiles has already put into app.state.
  std::unique_ptr<MscDraw> BuildFrom(const std::string& fixture, bool removeDuplicates = true) {
    app.parallelLoads = false;
    // Kept as a member because a test later compares it with the file path stored in the arrows.
    path = std::string(SORVANE_TEST_DATA) + "/callflow/" + fixture;
    app.ParseFiles({path}, true);
    controller.SetNewMessageList(app.state.msgList, app.state.messageTypesFound.get());
    return DiagramBuilder::Build(*controller.GetWindowMsgList(), removeDuplicates, &app.debugLog);
  }

  // Flattens an arrow to "source > destination | text | protocol | time | reference | second
  // reference | file line". A missing reference leaves its place empty, so an SCCP row reads
  // "12:00:00.000 |  |  | 1".
  static std::vector<std::string> Rows(const MscDraw& msc) {
    std::vector<std::string> rows;
    for (const MscMessage& m : msc.Messages())
      rows.push_back(m.srcNode + " > " + m.destNode + " | " + m.msgText + " | " + m.protocol +
                     " | " + m.msgTimestamp + " | " + m.protocolReference + " | " +
                     m.secondaryProtocolReference + " | " + std::to_string(m.fileLineNum));
    return rows;
  }

  // The controller is initialised from app and its alias list, so app must be declared first; it
  // is then also destroyed last.
  App app;
  MainWindowController controller{app, app.deviceAliasList};
  std::string path;
};

TEST_F(DiagramBuilderTest, SipCallWithReInviteDropsRetransmissions) {
  const auto msc = BuildFrom("sip_reinvite_call.txt");
  // Columns stand in the order the endpoints are first met, the source of an arrow before its
  // destination.
  EXPECT_EQ(msc->Devices(), (std::vector<std::string>{"10.4.4.4", "CM-A"}));
  // The first reference ends in "from1" throughout the call. The second is the bare "n" for the
  // INVITE and the 100 Trying, and "b" from the 180 Ringing on.
  const std::string a = "call1@10.4.4.4from1", b = "call1@10.4.4.4to1", n = "call1@10.4.4.4";
  EXPECT_EQ(
      Rows(*msc),
      (std::vector<std::string>{
          "10.4.4.4 > CM-A | INVITE w/ SDP (sendrecv)  (101 INVITE) | SIP | 10:00:00.100 | " + a +
              " | " + n + " | 1",
          "CM-A > 10.4.4.4 | 100 Trying (101 INVITE) | SIP | 10:00:00.120 | " + a + " | " + n +
              " | 17",
          "CM-A > 10.4.4.4 | 180 Ringing (101 INVITE) | SIP | 10:00:01.000 | " + a + " | " + b +
              " | 43",
          "CM-A > 10.4.4.4 | 200 OK w/ SDP (sendrecv)  (101 INVITE) | SIP | 10:00:03.000 | " + a +
              " | " + b + " | 53",
          "10.4.4.4 > CM-A | ACK (101 ACK) | SIP | 10:00:03.050 | " + a + " | " + b + " | 69",
          "10.4.4.4 > CM-A | Re-INVITE w/ SDP (sendonly)  (102 INVITE) | SIP | 10:00:10.000 | " +
              a + " | " + b + " | 79",
          "CM-A > 10.4.4.4 | 200 OK w/ SDP (recvonly)  (102 INVITE) | SIP | 10:00:10.020 | " + a +
              " | " + b + " | 95",
          "10.4.4.4 > CM-A | ACK (102 ACK) | SIP | 10:00:10.600 | " + a + " | " + b + " | 127",
          "10.4.4.4 > CM-A | BYE (103 BYE) | SIP | 10:00:20.000 | " + a + " | " + b + " | 137",
          "CM-A > 10.4.4.4 | 200 OK (103 BYE) | SIP | 10:00:20.010 | " + a + " | " + b + " | 147",
      }));
  for (const MscMessage& m : msc->Messages()) {
    EXPECT_EQ(m.filePath, path);
    // The decode text names the file without its directory, unlike filePath.
    EXPECT_NE(m.msgDecode.find("Source Filename: sip_reinvite_call.txt"), std::string::npos);
  }
  // All rows of the call share one colour, linked through either reference.
  RecordingSurface g(500, 400);
  // Colour sets are handed out as rows are first coloured, so painting first fixes the order from
  // top to bottom. Ten rows of 25 pixels take 250 and fit the height of 400.
  msc->DrawDiagram(g);
  for (int64_t r = 0; r < 10; ++r)
    EXPECT_EQ(msc->RowColor(r), (Rgb{255, 204, 204})) << r;
}

TEST_F(DiagramBuilderTest, SipRetransmissionsStayWhenThePreferenceIsOff) {
  const auto msc = BuildFrom("sip_reinvite_call.txt", false);
  const auto rows = Rows(*msc);
  ASSERT_EQ(rows.size(), 12u);
  // The first 40 characters end inside "(sendrecv)", 18 for the endpoints and 22 of the label, so
  // the differing time and file line are not compared.
  EXPECT_EQ(rows[2].substr(0, 40), rows[0].substr(0, 40)); // the INVITE again
  EXPECT_NE(rows[2].find("| 27"), std::string::npos);
  // Row 8 is the repeated 200 OK; its first copy, from 10:00:10.020, is row 7.
  EXPECT_NE(rows[8].find("200 OK w/ SDP (recvonly)  (102 INVITE) | SIP | 10:00:10.520"),
            std::string::npos);
}

TEST_F(DiagramBuilderTest, Q931AndH225CallSharesOneReferencePerLeg) {
  const auto msc = BuildFrom("h323_pri_call.txt");
  EXPECT_EQ(msc->Devices(), (std::vector<std::string>{"10.5.5.5", "CM-A", "10.3.3.3"}));
  // The top bit of a Q.931 call reference tells which side sent the message and is left out of the
  // reference: 0x0005 and 0x8005 both give 5. Without that, the two directions of one leg would
  // count as different calls. Both reference fields carry the same value here.
  EXPECT_EQ(Rows(*msc),
            (std::vector<std::string>{
                "10.5.5.5 > CM-A | SETUP - 0x0005 | H225 | 11:00:00.000 | 5 | 5 | 3",
                "CM-A > 10.5.5.5 | CALL_PROC - 0x8005 | H225 | 11:00:00.010 | 5 | 5 | 6",
                "CM-A > 10.3.3.3 | SETUP - 0x0001 | Q931 | 11:00:00.050 | 1 | 1 | 9",
                "10.3.3.3 > CM-A | CALL_PROC - 0x8001 | Q931 | 11:00:00.090 | 1 | 1 | 12",
                "10.3.3.3 > CM-A | ALERTING - 0x8001 | Q931 | 11:00:01.000 | 1 | 1 | 15",
                "CM-A > 10.5.5.5 | ALERTING - 0x8005 | H225 | 11:00:01.010 | 5 | 5 | 18",
                "10.3.3.3 > CM-A | CONNECT - 0x8001 | Q931 | 11:00:04.000 | 1 | 1 | 21",
                "CM-A > 10.5.5.5 | CONNECT - 0x8005 | H225 | 11:00:04.010 | 5 | 5 | 24",
                "CM-A > 10.3.3.3 | CONNECT_ACK - 0x0001 | Q931 | 11:00:04.020 | 1 | 1 | 27",
                "10.5.5.5 > CM-A | RELEASE_COMP - 0x0005 | H225 | 11:00:30.000 | 5 | 5 | 30",
                "CM-A > 10.3.3.3 | DISCONNECT - 0x0001 | Q931 | 11:00:30.010 | 1 | 1 | 33",
                "10.3.3.3 > CM-A | RELEASE - 0x8001 | Q931 | 11:00:30.050 | 1 | 1 | 36",
                "CM-A > 10.3.3.3 | RELEASE_COMP - 0x0001 | Q931 | 11:00:30.060 | 1 | 1 | 39",
            }));
  // Two legs, two colours; the H.225 leg is met first.
  RecordingSurface g(600, 400);
  msc->DrawDiagram(g);
  // Row 1 belongs to reference 5 and row 2 to reference 1, so they take the first and second
  // colour set.
  EXPECT_EQ(msc->RowColor(1), (Rgb{255, 204, 204}));
  EXPECT_EQ(msc->RowColor(2), (Rgb{204, 255, 255}));
}

TEST_F(DiagramBuilderTest, SccpCallUsesLearntAddressesAndNoReferences) {
  const auto msc = BuildFrom("sccp_call.txt");
  EXPECT_EQ(msc->Devices(), (std::vector<std::string>{"10.1.2.3", "CM-A"}));
  EXPECT_EQ(Rows(*msc), (std::vector<std::string>{
                            "10.1.2.3 > CM-A | OffHook | SCCP | 12:00:00.000 |  |  | 1",
                            "CM-A > 10.1.2.3 | StartTone | SCCP | 12:00:00.010 |  |  | 2",
                            "10.1.2.3 > CM-A | KeypadButton | SCCP | 12:00:01.000 |  |  | 3",
                            "CM-A > 10.1.2.3 | StopTone | SCCP | 12:00:01.010 |  |  | 4",
                            "CM-A > 10.1.2.3 | CallState | SCCP | 12:00:02.000 |  |  | 5",
                            "10.1.2.3 > CM-A | OnHook | SCCP | 12:00:05.000 |  |  | 6",
                        }));
  RecordingSurface g(600, 400);
  msc->DrawDiagram(g);
  // Rows without a reference alternate between grey and white by row and use up no colour set,
  // hence the count of 0 below.
  EXPECT_EQ(msc->RowColor(0), (Rgb{240, 240, 240}));
  EXPECT_EQ(msc->RowColor(1), (Rgb{255, 255, 255}));
  EXPECT_EQ(msc->ColoredReferenceCount(), 0u);
}

TEST(DiagramBuilderRules, EndpointsDifferingInCaseShareOneColumn) {
  MessageList shown;
  // A -> B, then c -> a: columns A, B, c; "a" is column A in builder and painter alike.
  shown.AddMessage(testing::Sccp("B", "1", "A", "", "OffHookMessageID"));
  shown.AddMessage(testing::Sccp("a", "1", "C", "", "OnHookMessageID"));
  // Source and destination differ only in case, so this is an arrow from a column to itself.
  shown.AddMessage(testing::Sccp("cm", "1", "CM", "", "OnHookMessageID"));
  shown.AddMessage(std::make_shared<Message>("plain text"));
  DebugLog log;
  const auto msc = DiagramBuilder::Build(shown, true, &log);
  // The spelling met first names the column. The later "a" adds none, and the last arrow gives
  // "CM" because its source is read before its destination.
  std::vector<std::string> expected{"A", "B", "C", "CM"};
  EXPECT_EQ(msc->Devices(), expected);
  ASSERT_EQ(msc->RowCount(), 3u);
  EXPECT_EQ(msc->ColumnOf(msc->Messages()[1].destNode), 0u);
  EXPECT_EQ(msc->ColumnOf(msc->Messages()[2].srcNode), msc->ColumnOf(msc->Messages()[2].destNode));
  // The plain message is reported and left out.
  ASSERT_EQ(log.Count(), 1u);
  EXPECT_EQ(log.Rows()[0], DiagramBuilder::kUnexpectedType);
}

TEST(DiagramBuilderRules, SipLabels) {
  // An INVITE with a To tag becomes "Re-INVITE", whatever its case. "w/ SDP" depends on the
  // content type, so the UPDATE with only "a=sendrecv" stays plain. Each direction attribute found
  // adds its own bracket: "a=sendonly" and "a=inactive" give "(sendonly)  (inactive)  ". An empty
  // CSeq adds no brackets at all.
  const struct {
    const char* name;
    const char* toTag;
    const char* decode;
    const char* cseq;
    const char* label;
  } cases[] = {
      {"INVITE", "", "", "1 INVITE", "INVITE (1 INVITE)"},
      {"invite", "t", "", "2 INVITE", "Re-INVITE (2 INVITE)"},
      {"200 OK", "t", "content-type:application/sdp\na=sendrecv", "2 INVITE",
       "200 OK w/ SDP (sendrecv)  (2 INVITE)"},
      {"INVITE", "t", "Content-Type: application/sdp\na=sendonly\na=inactive", "3 INVITE",
       "Re-INVITE w/ SDP (sendonly)  (inactive)  (3 INVITE)"},
      {"UPDATE", "", "a=sendrecv", "4 UPDATE", "UPDATE (4 UPDATE)"},
      {"NOTIFY", "", "", "", "NOTIFY"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DiagramBuilder::SipLabel(c.name, c.toTag, c.decode, c.cseq), c.label) << c.label;
}

TEST(DiagramBuilderRules, TimeTexts) {
  // With blanks in the text the second part is taken, so "a b c" gives "b"; without one the whole
  // text is the time.
  EXPECT_EQ(DiagramBuilder::TimeText("03/14/2011 10:00:00.100"), "10:00:00.100");
  EXPECT_EQ(DiagramBuilder::TimeText("10:00:00.100"), "10:00:00.100");
  EXPECT_EQ(DiagramBuilder::TimeText("a b c"), "b");
  EXPECT_EQ(DiagramBuilder::TimeText(""), "");
}

TEST(DiagramBuilderRules, EmptyListGivesAnEmptyDiagram) {
  MessageList shown;
  // The log argument may be left out.
  const auto msc = DiagramBuilder::Build(shown, true);
  EXPECT_EQ(msc->RowCount(), 0u);
  EXPECT_TRUE(msc->Devices().empty());
  // Spacing and margin are set even when there is nothing to draw.
  EXPECT_EQ(msc->spaceBetweenLines, 25);
  EXPECT_EQ(msc->spaceBetweenNodes, 150);
  EXPECT_EQ(msc->leftMargin, 75);
}

} // namespace
} // namespace sorvane

/*
 * Checks the texts of a CDR record's detail view and the arithmetic that scrolls its canvas.
 * TextsOf turns the list from V::Texts into a map by field name, so a test can set one column and
 * look up what is shown for it. The scroll tests need no window: they pass canvas and viewport
 * heights as plain numbers and check the largest scroll position, the canvas offset and the wheel
 * steps.
 */
#include "views/auxiliary/cdr_detail_view.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace sorvane;
using V = CdrDetailView;
using S = CdrDetailScroll;

namespace {

// If a field name comes twice, emplace keeps the first text. Looking up a name that is not in the
// map with [] gives an empty text.
std::map<std::string, std::string> TextsOf(const CdrDataStruct* record) {
  std::map<std::string, std::string> out;
  for (const CdrDetailText& t : V::Texts(record))
    out.emplace(std::string(t.field), t.text);
  return out;
}

} // namespace

TEST(CdrDetailView, ConnectTimeIsNaUnlessTheStoredTimeIsPositive) {
  const struct {
    std::string_view connect, formatted, shown;
  } cases[] = {
      // A trace record keeps a never-answered call's 0 unshifted.
      {"0", "2023-11-14 23:11:50", "n/a"},
      {"-60", "x", "n/a"},
      {"", "x", "n/a"},
      {"never", "x", "n/a"},
      {"0.9", "x", "n/a"},
      {"1700000000", "2023-11-14 22:13:20", "2023-11-14 22:13:20"},
      {" 17", "", ""}, // answered, but no display text: empty, not "n/a"
  };
  for (const auto& c : cases) {
    CdrDataStruct r;
    // The stored column alone decides between "n/a" and the display text: "-60" gives "n/a"
    // although "x" is set, while " 17" counts as positive and shows its empty display text.
    r.SetText(CdrField::dateTimeConnect, c.connect);
    r.dateTimeConnectFormatted = c.formatted;
    EXPECT_EQ(TextsOf(&r)["dateTimeConnect_Text"], c.shown) << "'" << c.connect << "'";
  }
}

TEST(CdrDetailView, FieldsNamedApartFromTheirPropertyShowThatProperty) {
  CdrDataStruct r;
  r.SetText(CdrField::globalCallId_ClusterID, "StandAloneCluster");
  r.SetText(CdrField::comment, "note");
  r.SetText(CdrField::origConversationId, "111");
  r.SetText(CdrField::destConversationId, "222");
  r.SetText(CdrField::destDeviceSessionID, "sess-d");
  r.SetText(CdrField::origDeviceSessionID, "sess-o");
  r.SetText(CdrField::callingPartyNumber_uri, "alice@example.com");
  r.SetText(CdrField::originalCalledPartyNumber_uri, "bob@example.com");
  r.SetText(CdrField::finalCalledPartyNumber_uri, "carol@example.com");
  r.SetText(CdrField::dateTimeOrigination, "1700000000");
  r.dateTimeOriginationFormatted = "shown origination";
  r.dateTimeDisconnectFormatted = "shown disconnect";
  auto t = TextsOf(&r);
  EXPECT_EQ(t["globalCallId_ClusterId_Text"], "StandAloneCluster");
  EXPECT_EQ(t["Comment_Text"], "note");
  EXPECT_EQ(t["origConversationID_Text"], "111");
  EXPECT_EQ(t["destConversationID_Text"], "222");
  EXPECT_EQ(t["destDeviceSessionID_Text"], "sess-d");
  EXPECT_EQ(t["origDeviceSessionID_Text"], "sess-o");
  // The three URI fields show their columns.
  EXPECT_EQ(t["callingPartyNumber_uri_Text"], "alice@example.com");
  EXPECT_EQ(t["originalCalledPartyNumber_uri_Text"], "bob@example.com");
  EXPECT_EQ(t["finalCalledPartyNumber_uri_Text"], "carol@example.com");
  // The time fields show the display texts, not the seconds.
  EXPECT_EQ(t["dateTimeOrigination_Text"], "shown origination");
  EXPECT_EQ(t["dateTimeDisconnect_Text"], "shown disconnect");
}

TEST(CdrDetailView, NoRecordLeavesEveryFieldEmpty) {
  const auto texts = V::Texts(nullptr);
  // The list keeps its full length without a record, so the loop below checks 102 blanks and not
  // an empty list.
  EXPECT_EQ(texts.size(), 102u);
  for (const CdrDetailText& t : texts)
    EXPECT_EQ(t.text, "") << t.field;
}

TEST(CdrDetailScroll, MaximumBringsTheCanvasBottomIntoView) {
  const struct {
    int viewport, maximum;
  } cases[] = {
      {768, 53}, {745, 55}, {64, 123}, {1279, 1}, {1288, 1}, {1289, 0}, {1298, 0}, {32000, 0},
  };
  for (const auto& c : cases) {
    // One position moves the canvas 10 rows, and a part step counts as a whole one: 1289 - 768 =
    // 521 rows are hidden, which takes 53 positions, as 52 would leave one row out of view.
    const int max = S::Maximum(1289, c.viewport);
    EXPECT_EQ(max, c.maximum) << c.viewport;
    // At the maximum the canvas's last row is inside the viewport.
    if (max > 0) {
      EXPECT_LE(S::CanvasTop(max) + 1289, c.viewport) << c.viewport;
      EXPECT_GT(S::CanvasTop(max - 1) + 1289, c.viewport) << c.viewport;
    }
  }
  EXPECT_EQ(S::CanvasTop(0), 0);
  // A negative position leaves the canvas at the top.
  EXPECT_EQ(S::CanvasTop(-3), 0);
  EXPECT_EQ(S::CanvasTop(1), -10);
  EXPECT_EQ(S::CanvasTop(52), -520);
}

TEST(CdrDetailScroll, WheelTurnedDownScrollsDownAndCarriesPartNotches) {
  // One object serves the whole test, because the part notches are carried in it. 120 units make a
  // notch.
  S wheel;
  EXPECT_EQ(wheel.WheelSteps(-360), 3); // three notches toward the user: down
  EXPECT_EQ(wheel.WheelSteps(240), -2);
  EXPECT_EQ(wheel.WheelSteps(0), 0);
  // A touchpad's small deltas add up to a notch.
  EXPECT_EQ(wheel.WheelSteps(-50), 0);
  EXPECT_EQ(wheel.WheelSteps(-50), 0);
  // 50 + 50 + 50 = 150 gives one notch of 120 and leaves 30 to carry.
  EXPECT_EQ(wheel.WheelSteps(-50), 1);
  EXPECT_EQ(wheel.WheelSteps(-80), 0); // 30 carried + 80
  EXPECT_EQ(wheel.WheelSteps(-10), 1);
  // Turning back drops what was carried the other way.
  EXPECT_EQ(wheel.WheelSteps(-100), 0);
  // This 100 starts from zero, so the next 20 completes 120 in the other direction and gives -1.
  EXPECT_EQ(wheel.WheelSteps(100), 0);
  EXPECT_EQ(wheel.WheelSteps(20), -1);
}

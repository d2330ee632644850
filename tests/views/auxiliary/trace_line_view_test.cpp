/*
 * Loads fixed texts into a TraceLineView, filters them and checks which rows remain and how row
 * and line numbers map to each other. A second part steps through the rows that contain "error".
 * Rows are counted among the lines shown, while line numbers stay those of the loaded list.
 */
#include "views/auxiliary/trace_line_view.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sorvane;

namespace {

std::vector<std::string> Rows(const TraceLineView& view) {
  std::vector<std::string> rows;
  for (size_t r = 0; r < view.RowCount(); ++r)
    rows.emplace_back(view.RowText(r));
  return rows;
}

// GoogleTest builds a new fixture for each test, so a filter set in one does not reach the next.
class TraceLineViewTest : public ::testing::Test {
protected:
  TraceLineViewTest() {
    view.SetNewMessageList(TraceLineList::FromText("SIP INVITE sent\n"
                                                   "KeepAliveAck from phone\n"
                                                   "invite trying \n"
                                                   "keepalive invite\n"
                                                   "noerror here\n"
                                                   "plain",
                                                   {}));
  }
  TraceLineView view;
};

} // namespace

TEST_F(TraceLineViewTest, EveryLineUntilTheFirstPass) {
  EXPECT_EQ(view.RowCount(), 6u);
  EXPECT_EQ(view.RowText(5), "plain");
  EXPECT_EQ(view.RowText(6), "");
  EXPECT_EQ(view.RowOfLine(3), 3);
  // Line numbers run from 0 to 5, so 6 is past the end and has no row.
  EXPECT_EQ(view.RowOfLine(6), -1);
}

TEST_F(TraceLineViewTest, FindTextAndKeepAliveExclusionBothApply) {
  using V = std::vector<std::string>;
  view.FilterList(true, "invite", false);
  EXPECT_EQ(Rows(view), (V{"SIP INVITE sent", "invite trying ", "keepalive invite"}));
  view.FilterList(true, "invite", true);
  EXPECT_EQ(Rows(view), (V{"SIP INVITE sent", "invite trying "}));
  EXPECT_EQ(view.RowOfLine(2), 1);
  EXPECT_EQ(view.LineOfRow(1), 2u);
  EXPECT_EQ(view.RowOfLine(3), -1);
  // A trailing blank is part of the find text.
  view.FilterList(true, "trying ", false);
  EXPECT_EQ(Rows(view), (V{"invite trying "}));
  view.FilterList(true, "sent ", false);
  EXPECT_TRUE(Rows(view).empty());
  view.FilterList(false, "", true);
  EXPECT_EQ(Rows(view), (V{"SIP INVITE sent", "invite trying ", "noerror here", "plain"}));
  // A pass starts from the whole list, not from the rows the last pass left, so all six lines
  // return.
  view.FilterList(false, "", false);
  EXPECT_EQ(view.RowCount(), 6u);
}

TEST(TraceLineViewErrors, NextAndPreviousStopAtErrorRowsWithoutWrapping) {
  TraceLineView view;
  EXPECT_EQ(view.NextError(-1), -1);
  // The match ignores case and accepts part of a word, which makes rows 0, 2 and 4 the error rows.
  view.SetNewMessageList(TraceLineList::FromText("Error first\nok\nERRORS\nok\nnoerror", {}));
  // With -1, no selection, the next search starts at the first row and the previous search at the
  // last. A selected error row is not found again: from 2 the answers are 4 and 0.
  struct Case {
    int64_t selected, next, previous;
  } cases[] = {
      {-1, 0, 4}, {0, 2, -1}, {1, 2, 0}, {2, 4, 0}, {4, -1, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view.NextError(c.selected), c.next) << c.selected;
    EXPECT_EQ(view.PreviousError(c.selected), c.previous) << c.selected;
  }
  // Only the two "ok" rows stay shown, and the hidden error lines are not searched.
  view.FilterList(true, "ok", false);
  EXPECT_EQ(view.NextError(-1), -1);
  EXPECT_EQ(view.PreviousError(-1), -1);
}

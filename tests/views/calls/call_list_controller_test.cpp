/*
 * Runs a CallListController against a fake window and checks which calls it shows, in what order,
 * and which one stays selected. Records built by Call go through ListOf into a CallList and on to
 * the controller, which tells FakeView to refill its rows. The two searches and the cause view
 * narrow the same list, so the tests read the rows left after the last change. A view is attached
 * with SetView before any list or search reaches its controller. The cell texts are checked at the
 * end without a controller.
 */
#include "views/calls/call_list_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "views/calls/cdr_fixture.h"

using namespace sorvane;
using test::Cdr;

namespace {

// The window's side: the rows shown and the selected row.
class FakeView : public CallListController::View {
public:
  explicit FakeView(CallListController& c) : controller_(c) {}
  // Reads the rows back from the controller as cell column 1, the calling number. The selection is
  // dropped here, so a selected row seen after a refill was put back by the controller through
  // SelectRow.
  void FillListBox() override {
    ++fills;
    rows.clear();
    for (int64_t r = 0; r < controller_.RowCount(); ++r)
      rows.push_back(CallListCellText(*controller_.CallAtRow(r), 1));
    selected = -1;
  }
  void SelectRow(int64_t row) override { selected = row; }
  int64_t SelectedRow() const override { return selected; }

  CallListController& controller_;
  std::vector<std::string> rows;
  int64_t selected = -1;
  int fills = 0;
};

CdrPtr Call(std::string_view calling, std::string_view called, std::string_view origCause,
            std::string_view destCause, std::string_view outCalling = "") {
  return Cdr({{"callingPartyNumber", calling},
              {"finalCalledPartyNumber", called},
              {"origCause_value", origCause},
              {"destCause_value", destCause},
              {"outpulsedCallingPartyNumber", outCalling}});
}

// The list gets the record pointers themselves, so two lists built from the same vector share
// their records. The selection test needs this to find a call again after an import.
std::shared_ptr<CallList> ListOf(const std::vector<CdrPtr>& calls) {
  auto list = std::make_shared<CallList>();
  for (const CdrPtr& c : calls)
    list->AddCall(c);
  return list;
}

} // namespace

TEST(CallListControllerTest, SearchesAndCauseViews) {
  // The third and fourth arguments are the origination and destination causes. The fifth gives
  // "4000" a second calling number, 955, which is why a search for "55" finds it. Empty causes and
  // 0 with 0 count as abnormal in views 1 and 2; 16 and 393216 do not.
  const std::vector<CdrPtr> calls = {
      Call("1055", "2000", "0", "16"),       Call("AB12", "3155", "31", "0"),
      Call("4000", "2000", "0", "0", "955"), Call("5000", "4000", "0", "17"),
      Call("6000", "2047", "47", "0"),       Call("7000", "2001", "", ""),
      Call("8000", "2002", "1", "0"),        Call("9000", "2003", "393216", "0"),
  };
  struct Row {
    const char* name;
    std::string calling, called;
    int view;
    std::vector<std::string> shown; // calling numbers
  };
  const Row rows[] = {
      {"all", "", "", 0, {"1055", "AB12", "4000", "5000", "6000", "7000", "8000", "9000"}},
      {"calling anywhere in either number", "55", "", 0, {"1055", "4000"}},
      {"calling is case-sensitive", "ab", "", 0, {}},
      {"called in any called number", "", "155", 0, {"AB12"}},
      {"both searches must match", "10", "20", 0, {"1055"}},
      {"blanks search for blanks", " ", "", 0, {}},
      {"abnormal excluding unallocated and busy", "", "", 1, {"AB12", "4000", "6000", "7000"}},
      {"abnormal", "", "", 2, {"AB12", "4000", "5000", "6000", "7000", "8000"}},
      {"unallocated", "", "", 3, {"8000"}},
      {"user busy", "", "", 4, {"5000"}},
      {"resources unavailable", "", "", 5, {"6000"}},
      {"a view and a search", "5", "", 4, {"5000"}},
  };
  for (const Row& r : rows) {
    // A new controller for each row keeps one row's searches out of the next. The filters combine:
    // "5" alone would match 1055, 4000 (through 955) and 5000, but view 4 leaves just 5000.
    CallListController c;
    FakeView view(c);
    c.SetView(&view);
    c.SetNewCallList(ListOf(calls));
    c.ApplyCallingNumberSearch(r.calling);
    c.ApplyCalledNumberSearch(r.called);
    c.SetCauseView(r.view);
    EXPECT_EQ(view.rows, r.shown) << r.name;
  }
}

// The selection belongs to the record object, not to its row or its number. That is why the last
// load, which has a new record also numbered "300", ends with nothing selected.
TEST(CallListControllerTest, SelectionFollowsThePickedRecord) {
  const std::vector<CdrPtr> calls = {Call("100", "1", "16", "16"), Call("200", "1", "16", "16"),
                                     Call("300", "1", "16", "16"), Call("210", "1", "16", "16")};
  CallListController c;
  FakeView view(c);
  c.SetView(&view);
  c.SetNewCallList(ListOf(calls));

  // "210" (row 3) stays selected at its new row 1 after a search for "2".
  view.selected = 3;
  c.ApplyCallingNumberSearch("2");
  EXPECT_EQ(view.rows, (std::vector<std::string>{"200", "210"}));
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(c.SelectedCall(), calls[3]);

  // A search that hides it selects nothing (not the row of the same number).
  c.ApplyCallingNumberSearch("20");
  EXPECT_EQ(view.rows, (std::vector<std::string>{"200"}));
  EXPECT_EQ(view.selected, -1);

  // After an import the same record is selected again, wherever it now is.
  c.ApplyCallingNumberSearch("");
  // Set directly, as a click in the window would. The import puts "050" in front, so the same
  // record moves from row 2 to row 3.
  view.selected = 2; // "300"
  auto imported = ListOf({Call("050", "1", "16", "16")});
  for (const CdrPtr& call : calls)
    imported->AddCall(call);
  c.SetNewCallList(imported);
  EXPECT_EQ(view.selected, 3);
  EXPECT_EQ(c.SelectedCall(), calls[2]);

  // A new load of other records: nothing selected.
  c.SetNewCallList(ListOf({Call("300", "1", "16", "16"), Call("400", "1", "16", "16")}));
  EXPECT_EQ(view.selected, -1);
}

TEST(CallListControllerTest, SearchTypedBeforeTheFirstListIsAppliedOnceCallsExist) {
  CallListController c;
  FakeView view(c);
  c.SetView(&view);
  c.ApplyCallingNumberSearch("55");
  EXPECT_EQ(view.fills, 0) << "no list, no rows";
  c.SetNewCallList(ListOf({Call("1055", "1", "", ""), Call("2000", "1", "", "")}));
  EXPECT_EQ(view.rows, (std::vector<std::string>{"1055"}));
}

TEST(CallListControllerTest, AbsentListKeepsThePreviousCopyAndSearchesItAgain) {
  CallListController c;
  FakeView view(c);
  c.SetView(&view);
  auto list = ListOf({Call("1", "1", "", ""), Call("2", "1", "", "")});
  c.SetNewCallList(list);
  list->AddCall(Call("3", "1", "", "")); // the window holds its own copy
  c.ApplyCallingNumberSearch("2");
  c.SetNewCallList(nullptr);
  EXPECT_EQ(view.rows, (std::vector<std::string>{"2"}));
  c.ApplyCallingNumberSearch("");
  // Two rows, not three: "3" went into the caller's list after the copy was taken, and the null
  // list did not replace that copy.
  EXPECT_EQ(view.rows.size(), 2u);
}

TEST(CallListControllerTest, CellTexts) {
  const CdrPtr call = Cdr({{"callingPartyNumber", "1000"},
                           {"originalCalledPartyNumber", "2000"},
                           {"finalCalledPartyNumber", "2001"},
                           {"origCause_value", "16"},
                           {"IncomingProtocolCallRef", "in-ref"},
                           {"OutgoingProtocolCallRef", "out-ref"}});
  const std::string expected[] = {
      "", "1000", "2000", "2001", "(16) Normal Call Clearing", "() No error", "in-ref", "out-ref"};
  for (int col = 0; col < 8; ++col)
    EXPECT_EQ(CallListCellText(*call, col), expected[col]) << col;
}

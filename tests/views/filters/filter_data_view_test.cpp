/*
 * Checks the filter window's logic without opening a window: where its controls stand, how the
 * date pickers turn into times, and what the editor and the buttons do to the filter lines. A line
 * goes from FilterState into an Editor, is changed there, and returns through LineFromEditor or
 * through Add and Update on the view. The Lines helper joins a state and a view and counts the
 * filter passes, so the command tests can check the lines, the selection and the number of passes
 * together.
 */
#include "views/filters/filter_data_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "filter/filter_state.h"

namespace sorvane {
namespace {

using V = FilterDataView;

// The window's controls as designed: name, left, top, width, height, tab.
struct Placed {
  const char* name;
  int left, top, width, height, tab;
};
// Compared with V::Controls() position by position, so the rows must stay in the same order, which
// is by rising tab number. The gaps in the tab numbers are part of the expected values.
constexpr Placed kDesign[] = {
    {"FilterDataList", 20, 263, 966, 165, 1},
    {"FilterSearchText", 140, 201, 495, 20, 2},
    {"FilterDeviceIpCheckbox", 24, 14, 99, 20, 10},
    {"FilterTCPHandleCheckbox", 24, 45, 99, 20, 11},
    {"FilterFromTagCheckbox", 24, 76, 92, 20, 13},
    {"FilterCallIdCheckbox", 647, 14, 73, 20, 15},
    {"AddFilterButton", 869, 201, 106, 20, 18},
    {"DeleteFilterButton", 856, 440, 130, 20, 19},
    {"StaticText3", 20, 236, 955, 20, 20},
    {"FilterDeviceIpList", 161, 13, 186, 20, 21},
    {"FilterTcpHandleList", 161, 44, 186, 20, 22},
    {"FilterFromTagList", 161, 75, 186, 20, 23},
    {"FilterCallIdList", 749, 13, 237, 20, 24},
    {"FilterProtocolCheckbox", 365, 13, 84, 20, 25},
    {"FilterMessageNameCheckbox", 365, 44, 80, 20, 26},
    {"FilterMessageList", 454, 44, 181, 20, 27},
    {"FilterDirectionCheckbox", 365, 75, 84, 20, 28},
    {"FilterProtocolList", 454, 13, 181, 20, 30},
    {"FilterDirectionList", 454, 75, 181, 20, 31},
    {"FilterNodeIdList", 749, 75, 237, 20, 32},
    {"FilterNodeIdCheckbox", 647, 76, 79, 20, 33},
    {"FilterTextCheckbox", 20, 201, 113, 20, 34},
    {"UpdateFilterButton", 745, 201, 106, 20, 35},
    {"FilterCallRefCheckbox", 647, 45, 73, 20, 36},
    {"FilterCallRefList", 749, 44, 237, 20, 37},
    {"SaveFiltersButton", 20, 440, 112, 20, 38},
    {"LoadFiltersButton", 143, 440, 112, 20, 39},
    {"DeleteAllFilterButton", 714, 440, 130, 20, 40},
    {"FilterTimestampCheckbox", 24, 138, 92, 20, 41},
    {"StartTimeST", 119, 138, 89, 20, 43},
    {"EndTimeST", 119, 170, 89, 20, 44},
    {"FilterCorrelationTagList", 161, 106, 186, 20, 46},
    {"FilterCorrelationTagCheckbox", 24, 107, 125, 20, 47},
    {"FilterSessionIdCheckbox", 647, 107, 90, 20, 48},
    {"FilterSipSessionIdList", 749, 106, 237, 20, 49},
    {"EndTimeMonth", 220, 169, 55, 20, 51},
    {"StartTimeMonth", 220, 137, 55, 20, 52},
    {"StartTimeDay", 279, 137, 49, 20, 53},
    {"EndTimeDay", 279, 169, 49, 20, 54},
    {"StartTimeYear", 332, 137, 67, 20, 55},
    {"EndTimeYear", 332, 169, 67, 20, 56},
    {"StartTimeHour", 418, 137, 49, 20, 57},
    {"StartTimeMinute", 478, 137, 49, 20, 58},
    {"StartTimeSecond", 537, 137, 49, 20, 59},
    {"Colon", 470, 136, 9, 20, 60},
    {"Colon1", 530, 136, 9, 20, 61},
    {"StartTimeAmPm", 592, 137, 49, 20, 62},
    {"EndTimeHour", 417, 169, 49, 20, 63},
    {"EndTimeMinute", 477, 169, 49, 20, 64},
    {"EndTimeSecond", 536, 169, 49, 20, 65},
    {"Colon2", 469, 168, 9, 20, 66},
    {"Colon3", 529, 168, 9, 20, 67},
    {"EndTimeAmPm", 591, 169, 49, 20, 68},
};

TEST(FilterDataViewLayout, ControlsStandWhereTheWindowWasDesigned) {
  const auto controls = V::Controls();
  // Ends the test on a different count, because the loop below uses one index for both tables.
  ASSERT_EQ(controls.size(), std::size(kDesign));
  for (size_t i = 0; i < controls.size(); ++i) {
    const V::Control& c = controls[i];
    const Placed& d = kDesign[i];
    SCOPED_TRACE(d.name);
    EXPECT_EQ(c.name, d.name);
    EXPECT_EQ(c.rect, (AnchorLayout::Rect{d.left, d.top, d.width, d.height}));
    EXPECT_EQ(c.tab, d.tab);
    // Every control fits the 1006 x 480 window.
    EXPECT_LE(c.rect.left + c.rect.width, V::kWidth);
    // The tightest cases leave 20 units free: the list reaches 20 + 966 = 986 of 1006 across, and
    // the bottom buttons reach 440 + 20 = 460 of 480 down.
    EXPECT_LE(c.rect.top + c.rect.height, V::kHeight);
  }
  EXPECT_EQ(V::Find("UpdateFilterButton")->tooltip,
            "Updates the active filter selected below with these values");
  EXPECT_EQ(V::Find("StaticText3")->caption,
            "Active Filters - All items on a single line are AND'd together and each line is "
            "OR'd with other lines.");
}

// The pickers store row numbers, so these counts and first rows decide what a stored row means.
// Years run from 1970 to 2040, which is 71 rows. The day list has 31 rows whatever the month, and
// the minute and second list goes up to 60, so a pick can name a time that does not exist; the
// time tests below show how it rolls over.
TEST(FilterDataViewLayout, FixedRowsOfThePickers) {
  const struct {
    V::Rows rows;
    size_t count;
    const char* first;
    const char* last;
  } cases[] = {
      {V::Rows::kProtocol, 8, "", "SIP"},   {V::Rows::kDirection, 3, "", "Out"},
      {V::Rows::kMonth, 12, "Jan", "Dec"},  {V::Rows::kDay, 31, "1", "31"},
      {V::Rows::kYear, 71, "1970", "2040"}, {V::Rows::kHour, 12, "1", "12"},
      {V::Rows::kSixty, 61, "00", "60"},    {V::Rows::kAmPm, 2, "AM", "PM"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> rows = V::FixedRows(c.rows);
    // Ends the test on a wrong count, since front and back need at least one row.
    ASSERT_EQ(rows.size(), c.count);
    EXPECT_EQ(rows.front(), c.first);
    EXPECT_EQ(rows.back(), c.last);
  }
  EXPECT_EQ(V::FixedRows(V::Rows::kProtocol),
            (std::vector<std::string>{"", "SCCP", "Q931", "H225", "H245", "MGCP", "MGCP Backhaul",
                                      "SIP"}));
}

// Milliseconds since 1904, the unit of the filter's timestamps. The hour is on the 24-hour clock.
int64_t Msec(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s, int64_t ms = 0) {
  return CivilToSeconds1904(y, mo, d, h, mi, s) * 1000 + ms;
}

// Picks are zero-based rows, not values. For 3 March 2021 14:05:09 the month and day rows are both
// 2, the year row is 2021 - 1970 = 51, and the hour row is 1, because 2 PM is the second entry of
// a list that starts at 1. Twelve o'clock is the last hour row, 11, and AM or PM tells midnight
// from noon. All rows at 0 therefore mean 1 January 1970, 1 AM.
TEST(FilterDataViewTimes, PickersShowAndReadTwelveHourTimes) {
  const struct {
    int64_t msec;
    V::TimePick pick; // month, day, year, hour, minute, second, ampm rows
  } cases[] = {
      {Msec(2021, 3, 3, 14, 5, 9, 750), {2, 2, 51, 1, 5, 9, 1}},
      {Msec(2020, 1, 5, 0, 2, 3), {0, 4, 50, 11, 2, 3, 0}},      // 12 AM
      {Msec(2020, 1, 5, 12, 2, 3), {0, 4, 50, 11, 2, 3, 1}},     // 12 PM
      {Msec(2020, 1, 5, 11, 0, 0), {0, 4, 50, 10, 0, 0, 0}},     // 11 AM
      {Msec(2020, 1, 5, 23, 59, 59), {0, 4, 50, 10, 59, 59, 1}}, // 11 PM
      {Msec(1970, 1, 1, 1, 0, 0), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(V::PickFromMsec(c.msec), c.pick) << c.msec;
    // The pickers have no milliseconds, so 750 is lost on the way back; the division and
    // multiplication drop it from the expected value as well.
    EXPECT_EQ(V::MsecFromPick(c.pick), c.msec / 1000 * 1000) << c.msec;
  }
  // A year the menu lacks shows 1970, the rest as it is.
  EXPECT_EQ(V::PickFromMsec(Msec(2041, 6, 2, 3, 4, 5)), (V::TimePick{5, 1, 0, 2, 4, 5, 0}));
  // Time 0 is midnight on 1 January 1904. That year is not in the menu, so row 0 is shown, and
  // midnight is hour row 11 with AM.
  EXPECT_EQ(V::PickFromMsec(0), (V::TimePick{0, 0, 0, 11, 0, 0, 0}));
  // 31 April and second 60 roll over.
  EXPECT_EQ(V::MsecFromPick({3, 30, 50, 0, 0, 0, 0}), Msec(2020, 5, 1, 1, 0, 0));
  // Hour row 0 is 1 AM, so second 60 makes 1:01:00. In the line above, month row 3 with day row 30
  // is 31 April, which becomes 1 May.
  EXPECT_EQ(V::MsecFromPick({0, 0, 50, 0, 0, 60, 0}), Msec(2020, 1, 1, 1, 1, 0));
}

// The first rows can be checked against each other: 2:02:03 PM is 3,600,000 ms after 1:02:03 PM,
// and 12:02:03 PM is the same amount before it. 13:02:03 without AM or PM gives the same time as
// 1:02:03 PM. A text without seconds gives 0, as an empty one does.
TEST(FilterDataViewTimes, TextConversionsNeedSecondsAndReadTwelveAndTwentyFourHourClocks) {
  const struct {
    const char* text;
    int64_t msec;
  } cases[] = {
      {"Jan 5, 2020 1:02:03 PM", 3661074123000},
      {"Jan 5, 2020 2:02:03 PM", 3661077723000},
      {"Jan 5, 2020 12:02:03 PM", 3661070523000},
      {"Jan 5, 2020 12:02:03 AM", 3661027323000},
      {"Jan 5, 2020 1:02:03 pm", 3661074123000},
      {"Jan 5, 2020 13:02:03", 3661074123000},
      {"Jan 5, 2020 1:02:03 PM EST", 3661030923000},
      {"Jan 5, 2020 1:02 PM", 0},
      {"Jan 5, 2020", 0},
      {"", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(V::DateToMsec(c.text), c.msec) << c.text;
  const CivilTime t = V::MsecToDateObject(3661074123999);
  EXPECT_EQ((std::vector<int64_t>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
            (std::vector<int64_t>{2020, 1, 5, 13, 2, 3}));
  // As a date, 0 is in 1904, but as text it is empty, so a time that was never set shows as blank.
  EXPECT_EQ(V::MsecToDateObject(0).year, 1904);
  EXPECT_EQ(V::MsecToDate(0), "");
  EXPECT_EQ(V::MsecToDate(3661074123456), "Jan 5, 2020 1:02:03 PM");
  // The text stops at whole seconds, so the 456 ms do not survive the round trip.
  EXPECT_EQ(V::DateToMsec(V::MsecToDate(3661074123456)), 3661074123000);
  EXPECT_EQ(V::GetMsecString(3661074123456), "456");
  // The milliseconds come without leading zeros, so 005 reads "5"; a caller that wants three
  // digits has to pad them. A negative time keeps its sign.
  EXPECT_EQ(V::GetMsecString(3661074123005), "5");
  EXPECT_EQ(V::GetMsecString(-1), "-1");
}

// A line as the editor showed it, then read back with nothing touched.
V::Editor Shown(const FilterData& line) {
  // Puts the line next to the pickers made from its own times, the state in which nothing has been
  // edited yet.
  return {line, V::PickFromMsec(line.timestampStart), V::PickFromMsec(line.timestampEnd)};
}

// A pick cannot hold milliseconds or a year after 2040. Without this rule, saving an untouched
// line would cut 750 ms from its start and move its end from 2041 to 1970.
TEST(FilterDataViewEditor, UntouchedPickersKeepTheLinesMilliseconds) {
  FilterData line;
  line.filterByTimestamp = true;
  line.timestampStart = Msec(2021, 3, 3, 14, 5, 9, 750);
  line.timestampEnd = Msec(2041, 1, 1, 0, 0, 0, 5); // beyond the year menu
  V::Editor e = Shown(line);
  FilterData read = V::LineFromEditor(e);
  EXPECT_EQ(read.timestampStart, line.timestampStart);
  EXPECT_EQ(read.timestampEnd, line.timestampEnd);
  // An edited picker gives whole seconds of what it shows.
  e.start.second = 10;
  read = V::LineFromEditor(e);
  EXPECT_EQ(read.timestampStart, Msec(2021, 3, 3, 14, 5, 10));
  EXPECT_EQ(read.timestampEnd, line.timestampEnd);
}

TEST(FilterDataViewEditor, CallReferenceTextGivesItsValue) {
  V::Editor e = V::ClearedEditor();
  e.line.filterByCallref = true;
  e.line.callRefText = "0x8012";
  const FilterData read = V::LineFromEditor(e);
  EXPECT_TRUE(read.filterByCallref);
  EXPECT_EQ(read.callRefValue, 0x8012);
  // 0x8012 without its top bit, 0x8000, is 0x12.
  EXPECT_EQ(read.GetCallRefValueNoMSB(), 0x12);
  // Typed text that is not all hex keeps its text and reads its leading digits.
  e.line.callRefText = "1A2Bzz";
  const FilterData typed = V::LineFromEditor(e);
  EXPECT_EQ(typed.callRefText, "1A2Bzz");
  EXPECT_EQ(typed.callRefValue, 0x1A2B);
}

// A state with its passes counted.
struct Lines {
  // The callback keeps a pointer to this object, so a Lines must stay where it was built and not
  // be copied or moved.
  Lines() {
    state.SetFilterPass([this] { ++passes; });
  }
  // Puts the line straight into the state and not through the view, so no pass is counted and the
  // pass counts in the tests come from the commands alone. The returned pointer is the stored
  // line, which a test can go on editing.
  FilterDataPtr Add(const std::string& ip) {
    auto line = std::make_shared<FilterData>();
    line->filterByIpAddress = true;
    line->ipAddress = ip;
    state.ActiveFilters().Add(line);
    return line;
  }
  std::vector<std::string> Ips() const {
    std::vector<std::string> out;
    for (const FilterDataPtr& l : state.ActiveFilters().GetAll())
      out.push_back(l->ipAddress);
    return out;
  }
  // Must stay declared before the view, which is built from it.
  FilterState state;
  FilterDataView view{state};
  int passes = 0;
};

// Comparing the whole line catches a field that was not loaded. Selecting -1 must then empty the
// editor, so that no value of the earlier line remains.
TEST(FilterDataViewEditor, SelectedLineLoadsDirectionAndCorrelationTag) {
  Lines l;
  FilterDataPtr line = l.Add("10.0.0.1");
  line->filterByDirection = true;
  line->direction = "Out";
  line->filterByCorrelationTag = true;
  line->correlationTag = "tag-7";
  l.state.SelectLine(0);
  const V::Editor e = l.view.EditorForCurrentLine();
  EXPECT_EQ(e.line, *line);
  l.state.SelectLine(-1);
  const V::Editor cleared = l.view.EditorForCurrentLine();
  EXPECT_FALSE(cleared.line.filterByDirection || cleared.line.filterByCorrelationTag);
  EXPECT_EQ(cleared.line.direction, "");
  EXPECT_EQ(cleared.line.correlationTag, "");
  EXPECT_EQ(cleared.start, V::TimePick{});
}

// The new line goes to the end and becomes the selected one, with a single pass for the whole
// command.
TEST(FilterDataViewCommands, AddKeepsTheCorrelationTagAndSelectsTheNewLine) {
  Lines l;
  l.Add("10.0.0.1");
  V::Editor e = V::ClearedEditor();
  e.line.filterByCorrelationTag = true;
  e.line.correlationTag = "tag-7";
  l.view.Add(e);
  ASSERT_EQ(l.state.ActiveFilters().Size(), 2);
  const FilterData& added = *l.state.ActiveFilters().Get(1);
  EXPECT_TRUE(added.filterByCorrelationTag);
  EXPECT_EQ(added.correlationTag, "tag-7");
  EXPECT_EQ(l.state.ActiveFilterIndex(), 1);
  EXPECT_EQ(l.passes, 1);
}

// The refusal is the returned text; an empty return means that the update was done. No pass runs,
// because the lines are as before.
TEST(FilterDataViewCommands, UpdateWithoutASelectionChangesNothing) {
  Lines l;
  l.Add("10.0.0.1");
  EXPECT_EQ(l.view.Update(-1, V::ClearedEditor()), V::kSelectFirstText);
  EXPECT_EQ(l.Ips(), std::vector<std::string>{"10.0.0.1"});
  EXPECT_EQ(l.passes, 0);
}

TEST(FilterDataViewCommands, UpdateChangesTheLineInPlaceOrRemovesIt) {
  Lines l;
  const FilterDataPtr first = l.Add("10.0.0.1");
  l.Add("10.0.0.2");
  l.state.SelectLine(0);
  V::Editor e = l.view.EditorForCurrentLine();
  e.line.ipAddress = "10.9.9.9";
  EXPECT_EQ(l.view.Update(0, e), "");
  EXPECT_EQ(l.Ips(), (std::vector<std::string>{"10.9.9.9", "10.0.0.2"}));
  // The update writes into the existing object, so whoever else holds the pointer sees the new
  // values too.
  EXPECT_EQ(l.state.ActiveFilters().Get(0), first); // the same object
  EXPECT_EQ(l.state.ActiveFilterIndex(), 0);
  // The last line left with no criterion goes; the new last line is selected.
  l.state.SelectLine(1);
  // A cleared editor has no criterion, and a line without one is removed instead of being kept
  // empty. Row 1 was the last, so the selection falls back to row 0.
  EXPECT_EQ(l.view.Update(1, V::ClearedEditor()), "");
  EXPECT_EQ(l.Ips(), std::vector<std::string>{"10.9.9.9"});
  EXPECT_EQ(l.state.ActiveFilterIndex(), 0);
  // One pass for each of the two updates; selecting a line adds none.
  EXPECT_EQ(l.passes, 2);
}

// The new selection is the deleted row or the new last row, whichever is smaller. Deleting row 2
// of 3 leaves rows 0 and 1, so row 1 is selected; deleting the one remaining row leaves -1, which
// means none.
TEST(FilterDataViewCommands, DeleteSelectsTheRowThatTakesItsPlace) {
  const struct {
    int lines;
    int64_t row;
    std::vector<std::string> left;
    int64_t selected;
  } cases[] = {
      {3, 1, {"a", "c"}, 1},   // a middle row: the next line moves up
      {3, 2, {"a", "b"}, 1},   // the last row: the new last
      {1, 0, {}, -1},          // the only row: none
      {2, -1, {"a", "b"}, -1}, // no row: nothing removed, the pass still runs
  };
  for (const auto& c : cases) {
    Lines l;
    for (int i = 0; i < c.lines; ++i)
      l.Add(std::string(1, static_cast<char>('a' + i)));
    l.state.SelectLine(c.row);
    l.view.Delete(c.row);
    EXPECT_EQ(l.Ips(), c.left) << c.row;
    EXPECT_EQ(l.state.ActiveFilterIndex(), c.selected) << c.row;
    EXPECT_EQ(l.passes, 1) << c.row;
  }
}

TEST(FilterDataViewList, CellsShowOnlySwitchedOnValues) {
  Lines l;
  FilterDataPtr line = l.Add("10.0.0.1");
  // The address stays stored with its switch off, and so does the call reference below. Both cells
  // must come out blank, which shows that the switch decides and not the value.
  line->filterByIpAddress = false;
  line->filterByProtocol = true;
  line->protocol = "SIP";
  line->filterByCallref = false;
  line->SetCallRefByText("0x12");
  line->useFilterText = true;
  line->filterText = "alice";
  std::vector<std::string> cells;
  for (int c = 0; c < V::kColumnCount; ++c)
    cells.push_back(l.view.CellText(0, c));
  EXPECT_EQ(cells,
            (std::vector<std::string>{"0", "", "", "", "", "", "", "", "", "", "SIP", "alice"}));
  // Row 0 is tinted and row 1 is white, and a selected row takes its own colour instead.
  EXPECT_EQ(V::RowBackground(0, false), (V::Rgb{241, 245, 250}));
  EXPECT_EQ(V::RowBackground(1, false), (V::Rgb{255, 255, 255}));
  EXPECT_EQ(V::RowBackground(1, true), (V::Rgb{61, 128, 223}));
}

TEST(FilterDataViewPickLists, SortedByText) {
  Lines l;
  FilterPickLists lists;
  lists.deviceIps = {"10.1.1.9", "10.1.1.10", ""};
  lists.callRefs = {"20", "100"};
  l.view.SetPickLists(lists);
  EXPECT_EQ(l.view.GetPickList(V::kDeviceIpList),
            (std::vector<std::string>{"", "10.1.1.10", "10.1.1.9"}));
  EXPECT_EQ(l.view.GetPickList(V::kCallRefList), (std::vector<std::string>{"100", "20"}));
  EXPECT_TRUE(l.view.GetPickList(V::kNodeIdList).empty());
}

// An empty file counts as a successful load. The lines already there stay and no pass runs, so an
// empty file does not clear the filters.
TEST(FilterDataViewFiles, EmptyFileLoadsNothingAndSaysNothing) {
  Lines l;
  l.Add("10.0.0.1");
  const auto path = std::filesystem::temp_directory_path() /
                    ("sorvane_empty_filters_" + std::to_string(std::random_device{}()) + ".qfl");
  // Opening the stream and closing it at once creates the file with no bytes in it.
  std::ofstream(path).close();
  std::string error;
  EXPECT_TRUE(l.view.Load(path, &error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(l.Ips(), std::vector<std::string>{"10.0.0.1"});
  EXPECT_EQ(l.passes, 0);
  std::filesystem::remove(path);
}

} // namespace
} // namespace sorvane

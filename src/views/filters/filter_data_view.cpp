/*
 * Supplies what a filter editor window shows and does, apart from drawing it: the table of
 * controls, the rows of the pickers, the cells of the filter list and the commands on it. An
 * editor is filled from the current line, and Add and Update turn it back into a line through
 * LineFromEditor. The lines live in the shared state, so a command that changes them then reports
 * a row through LinesChanged. Times are milliseconds on a 1904-based clock, converted to picker
 * rows, to text and back in whole seconds.
 */
#include "views/filters/filter_data_view.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "core/text.h"
#include "filter/filter_state.h"

namespace sorvane {

namespace {

using K = FilterDataView::Kind;
using R = FilterDataView::Rows;

// Names are the key: Find searches them, and kPickListControls repeats the names of the lists
// filled from the load, so a renamed control has to be changed there as well. Entries that stop
// early take the defaults for the remaining members.
constexpr auto kControls = std::to_array<FilterDataView::Control>({
    {"FilterDataList", K::kListBox, "", {20, 263, 966, 165}, 1},
    {"FilterSearchText", K::kTextField, "", {140, 201, 495, 20}, 2},
    {"FilterDeviceIpCheckbox", K::kCheckbox, "Device IP", {24, 14, 99, 20}, 10},
    {"FilterTCPHandleCheckbox", K::kCheckbox, "TCP Handle", {24, 45, 99, 20}, 11},
    {"FilterFromTagCheckbox", K::kCheckbox, "From Tag", {24, 76, 92, 20}, 13},
    {"FilterCallIdCheckbox", K::kCheckbox, "Call ID", {647, 14, 73, 20}, 15},
    {"AddFilterButton", K::kPushButton, "Add Filter", {869, 201, 106, 20}, 18},
    {"DeleteFilterButton", K::kPushButton, "Remove Selected", {856, 440, 130, 20}, 19},
    {"StaticText3",
     K::kLabel,
     "Active Filters - All items on a single line are AND'd together and each line is OR'd "
     "with other lines.",
     {20, 236, 955, 20},
     20},
    {"FilterDeviceIpList", K::kComboBox, "", {161, 13, 186, 20}, 21},
    {"FilterTcpHandleList", K::kComboBox, "", {161, 44, 186, 20}, 22},
    {"FilterFromTagList", K::kComboBox, "", {161, 75, 186, 20}, 23},
    {"FilterCallIdList", K::kComboBox, "", {749, 13, 237, 20}, 24},
    {"FilterProtocolCheckbox", K::kCheckbox, "Protocol", {365, 13, 84, 20}, 25},
    {"FilterMessageNameCheckbox", K::kCheckbox, "Message", {365, 44, 80, 20}, 26},
    {"FilterMessageList", K::kComboBox, "", {454, 44, 181, 20}, 27},
    {"FilterDirectionCheckbox", K::kCheckbox, "Direction", {365, 75, 84, 20}, 28},
    {"FilterProtocolList", K::kComboBox, "", {454, 13, 181, 20}, 30, R::kProtocol},
    {"FilterDirectionList", K::kComboBox, "", {454, 75, 181, 20}, 31, R::kDirection},
    {"FilterNodeIdList", K::kComboBox, "", {749, 75, 237, 20}, 32},
    {"FilterNodeIdCheckbox", K::kCheckbox, "Node ID", {647, 76, 79, 20}, 33},
    {"FilterTextCheckbox", K::kCheckbox, "Search Text", {20, 201, 113, 20}, 34},
    {"UpdateFilterButton",
     K::kPushButton,
     "Update Filter",
     {745, 201, 106, 20},
     35,
     R::kNone,
     false,
     "Updates the active filter selected below with these values"},
    {"FilterCallRefCheckbox", K::kCheckbox, "Call Ref", {647, 45, 73, 20}, 36},
    {"FilterCallRefList", K::kComboBox, "", {749, 44, 237, 20}, 37},
    {"SaveFiltersButton", K::kPushButton, "Save Filters...", {20, 440, 112, 20}, 38},
    {"LoadFiltersButton", K::kPushButton, "Load Filters...", {143, 440, 112, 20}, 39},
    {"DeleteAllFilterButton", K::kPushButton, "Clear All", {714, 440, 130, 20}, 40},
    {"FilterTimestampCheckbox", K::kCheckbox, "Timestamp", {24, 138, 92, 20}, 41},
    {"StartTimeST", K::kLabel, "Start Time", {119, 138, 89, 20}, 43, R::kNone, true},
    {"EndTimeST", K::kLabel, "End Time", {119, 170, 89, 20}, 44, R::kNone, true},
    {"FilterCorrelationTagList", K::kComboBox, "", {161, 106, 186, 20}, 46},
    {"FilterCorrelationTagCheckbox", K::kCheckbox, "Correlation Tag", {24, 107, 125, 20}, 47},
    {"FilterSessionIdCheckbox", K::kCheckbox, "Session ID", {647, 107, 90, 20}, 48},
    {"FilterSipSessionIdList", K::kComboBox, "", {749, 106, 237, 20}, 49},
    {"EndTimeMonth", K::kPopupMenu, "", {220, 169, 55, 20}, 51, R::kMonth},
    {"StartTimeMonth", K::kPopupMenu, "", {220, 137, 55, 20}, 52, R::kMonth},
    {"StartTimeDay", K::kPopupMenu, "", {279, 137, 49, 20}, 53, R::kDay},
    {"EndTimeDay", K::kPopupMenu, "", {279, 169, 49, 20}, 54, R::kDay},
    {"StartTimeYear", K::kPopupMenu, "", {332, 137, 67, 20}, 55, R::kYear},
    {"EndTimeYear", K::kPopupMenu, "", {332, 169, 67, 20}, 56, R::kYear},
    {"StartTimeHour", K::kPopupMenu, "", {418, 137, 49, 20}, 57, R::kHour},
    {"StartTimeMinute", K::kPopupMenu, "", {478, 137, 49, 20}, 58, R::kSixty},
    {"StartTimeSecond", K::kPopupMenu, "", {537, 137, 49, 20}, 59, R::kSixty},
    {"Colon", K::kLabel, ":", {470, 136, 9, 20}, 60},
    {"Colon1", K::kLabel, ":", {530, 136, 9, 20}, 61},
    {"StartTimeAmPm", K::kPopupMenu, "", {592, 137, 49, 20}, 62, R::kAmPm},
    {"EndTimeHour", K::kPopupMenu, "", {417, 169, 49, 20}, 63, R::kHour},
    {"EndTimeMinute", K::kPopupMenu, "", {477, 169, 49, 20}, 64, R::kSixty},
    {"EndTimeSecond", K::kPopupMenu, "", {536, 169, 49, 20}, 65, R::kSixty},
    {"Colon2", K::kLabel, ":", {469, 168, 9, 20}, 66},
    {"Colon3", K::kLabel, ":", {529, 168, 9, 20}, 67},
    {"EndTimeAmPm", K::kPopupMenu, "", {591, 169, 49, 20}, 68, R::kAmPm},
});

constexpr std::array<std::string_view, 8> kProtocolRows = {"",     "SCCP", "Q931",          "H225",
                                                           "H245", "MGCP", "MGCP Backhaul", "SIP"};
constexpr std::array<std::string_view, 3> kDirectionRows = {"", "In", "Out"};
// The position is the month's number less one. The month pickers, MsecToDate and DateToMsec all
// rely on this order.
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Year row 0 means this year, so changing it shifts what every picked year stands for as well as
// the first row shown.
constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2040;

// The order is tied to the case numbers in CellText and to the width shares below; a column that
// moves must move in all three.
constexpr std::array<std::string_view, FilterDataView::kColumnCount> kHeadings = {
    " ",        "Device IP", "Node/Interface", "Direction",      "Message",  "TCP Handle",
    "Call Ref", "From Tag",  "SIP Call ID",    "SIP Session ID", "Protocol", "Text"};
// Relative weights, not fractions: they add up to 12.6, so a width is the share divided by that
// total.
constexpr std::array<double, FilterDataView::kColumnCount> kWidthShares = {
    .3, 1.2, 1.2, .7, .9, 1, 1, 1.5, 1.5, 1.5, .8, 1};

// Indexed by the PickList value, so the order must follow that enumeration.
constexpr std::array<std::string_view, FilterDataView::kPickListCount> kPickListControls = {
    "FilterDeviceIpList", "FilterCallRefList",   "FilterCallIdList",  "FilterSipSessionIdList",
    "FilterFromTagList",  "FilterTcpHandleList", "FilterMessageList", "FilterNodeIdList"};

// Good for 0 to 99 only, as each digit is made by adding to '0': 7 gives "07".
std::string TwoDigits(int n) {
  return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// The leading decimal number of a field, 0 for none.
int64_t FieldNumber(std::string_view field) {
  // Stays 0 when from_chars finds no digits or the number overflows, so callers cannot tell those
  // cases from a real 0. Text after the digits is ignored: "5x" gives 5.
  int64_t value = 0;
  std::from_chars(field.data(), field.data() + field.size(), value);
  return value;
}

// Empty pieces are kept and there is at least one piece, even for empty text. Two spaces in a row
// therefore yield an extra empty word and shift the words after it.
std::vector<std::string_view> Split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (;;) {
    const size_t to = text.find(at, from);
    parts.push_back(text.substr(from, to == std::string_view::npos ? text.npos : to - from));
    if (to == std::string_view::npos)
      return parts;
    from = to + 1;
  }
}

} // namespace

std::span<const FilterDataView::Control> FilterDataView::Controls() {
  return kControls;
}

const FilterDataView::Control* FilterDataView::Find(std::string_view name) {
  for (const Control& c : kControls)
    if (c.name == name)
      return &c;
  return nullptr;
}

std::vector<std::string> FilterDataView::FixedRows(Rows rows) {
  std::vector<std::string> out;
  switch (rows) {
  case Rows::kNone:
    break;
  case Rows::kProtocol:
    out.assign(kProtocolRows.begin(), kProtocolRows.end());
    break;
  case Rows::kDirection:
    out.assign(kDirectionRows.begin(), kDirectionRows.end());
    break;
  case Rows::kMonth:
    out.assign(kMonths.begin(), kMonths.end());
    break;
  case Rows::kDay:
    for (int d = 1; d <= 31; ++d)
      out.push_back(std::to_string(d));
    break;
  case Rows::kYear:
    for (int y = kFirstYear; y <= kLastYear; ++y)
      out.push_back(std::to_string(y));
    break;
  case Rows::kHour:
    for (int h = 1; h <= 12; ++h)
      out.push_back(std::to_string(h));
    break;
  case Rows::kSixty:
    // Starting at 0 makes the row number equal to the value, which the minute and second picks
    // depend on.
    for (int n = 0; n <= 60; ++n)
      out.push_back(TwoDigits(n));
    break;
  case Rows::kAmPm:
    out = {"AM", "PM"};
    break;
  }
  return out;
}

// Every member of the result is a row number from 0, not the value shown: 5 March 1980 gives month
// 2, day 4 and year 10. Milliseconds are lost, as the pickers have no place for them.
FilterDataView::TimePick FilterDataView::PickFromMsec(int64_t msec) {
  const CivilTime t = MsecToDateObject(msec);
  TimePick p;
  p.month = static_cast<int>(t.month - 1);
  p.day = static_cast<int>(t.day - 1);
  // A year without a row falls back to row 0, which reads 1970. The pick then no longer stands for
  // the original time, so it must not be converted back unless the user changed it.
  p.year = t.year >= kFirstYear && t.year <= kLastYear ? static_cast<int>(t.year - kFirstYear) : 0;
  // Hours 0 and 12 show as "12"; the afternoon as "1" to "11" with "PM".
  const int hour = static_cast<int>(t.hour);
  // Row 0 reads "1" and row 11 reads "12": hour 15 gives row 2 with PM, hour 0 gives row 11 with
  // AM.
  p.hour = hour % 12 == 0 ? 11 : hour % 12 - 1;
  p.ampm = hour >= 12 ? 1 : 0;
  p.minute = static_cast<int>(t.minute);
  p.second = static_cast<int>(t.second);
  return p;
}

int64_t FilterDataView::MsecFromPick(const TimePick& p) {
  // Undoes the hour rows of PickFromMsec. Row 11 counts as 0 before the PM half adds 12, so 12 AM
  // is hour 0 and 12 PM is hour 12; row 2 with PM is 3 + 12 = 15.
  const int hour12 = p.hour == 11 ? 0 : p.hour + 1;
  const int hour = hour12 + (p.ampm == 1 ? 12 : 0);
  return CivilToSeconds1904(kFirstYear + p.year, p.month + 1, p.day + 1, hour, p.minute, p.second) *
         1000;
}

CivilTime FilterDataView::MsecToDateObject(int64_t msec) {
  return SecondsToCivil1904(msec / 1000); // C++ division truncates toward zero
}

std::string FilterDataView::GetMsecString(int64_t msec) {
  // This is the part that the conversion to whole seconds drops: 12005 gives "5".
  return std::to_string(msec % 1000);
}

// Zero stands for no time and gives an empty text, which DateToMsec turns back into 0. Other times
// read like "Jan 5, 2020 3:07:09 PM", the form DateToMsec takes apart.
std::string FilterDataView::MsecToDate(int64_t msec) {
  if (msec == 0)
    return {};
  const CivilTime t = MsecToDateObject(msec);
  const int64_t hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  return std::string(kMonths[static_cast<size_t>(t.month - 1)]) + " " + std::to_string(t.day) +
         ", " + std::to_string(t.year) + " " + std::to_string(hour12) + ":" +
         TwoDigits(static_cast<int>(t.minute)) + ":" + TwoDigits(static_cast<int>(t.second)) +
         (t.hour >= 12 ? " PM" : " AM");
}

// Returns 0 for text it cannot use, the same value as for no time. "Jan 5, 2020 3:07:09 PM" splits
// into five words; the comma is cut from the day, and 3 with PM becomes hour 15.
int64_t FilterDataView::DateToMsec(std::string_view text) {
  if (text.empty())
    return 0;
  const std::vector<std::string_view> words = Split(text, ' ');
  // The date: "Jan 5, 2020".
  if (words.size() < 4)
    return 0;
  int64_t month = 0;
  for (size_t m = 0; m < kMonths.size(); ++m)
    if (EqualsNoCase(words[0], kMonths[m]))
      month = static_cast<int64_t>(m) + 1;
  std::string_view dayWord = words[1];
  if (!dayWord.empty() && dayWord.back() == ',')
    dayWord.remove_suffix(1);
  const int64_t day = FieldNumber(dayWord);
  const int64_t year = FieldNumber(words[2]);
  // The digit check on the year is needed because FieldNumber alone would read "2020x" as 2020. A
  // month of 0 means that no name matched.
  if (month == 0 || day < 1 || day > 31 || year < 1 ||
      words[2].find_first_not_of("0123456789") != std::string_view::npos)
    return 0;
  const std::vector<std::string_view> fields = Split(words[3], ':');
  if (fields.size() != 3)
    return 0;
  int64_t hour = FieldNumber(fields[0]);
  // A fifth word marks a 12-hour time. PM adds 12 only below 12, so 12 PM stays 12; with any other
  // word "12" becomes 0. With four words the hour is used as written, so "15:07:09" works without
  // a marker.
  if (words.size() == 5) {
    if (EqualsNoCase(words[4], "PM")) {
      if (hour < 12)
        hour += 12;
    } else if (fields[0] == "12") {
      hour = 0;
    }
  }
  return CivilToSeconds1904(year, month, day, hour, FieldNumber(fields[1]),
                            FieldNumber(fields[2])) *
         1000;
}

FilterDataView::Editor FilterDataView::ClearedEditor() {
  // The default pick is the first row of each picker, and the first hour row reads "1", so the
  // result is 1 AM and not midnight.
  Editor e;
  // Both times read 1 January 1970, 1:00:00 AM.
  e.line.timestampStart = e.line.timestampEnd = MsecFromPick(TimePick{});
  return e;
}

FilterDataView::Editor FilterDataView::EditorForCurrentLine() const {
  // No current line means a cleared editor. Otherwise the line is copied, so changes in the editor
  // do not reach the active filters until Add or Update is called.
  const FilterDataPtr line = state_.ActiveFilters().Get(state_.ActiveFilterIndex());
  if (!line)
    return ClearedEditor();
  Editor e;
  e.line = *line;
  e.start = PickFromMsec(line->timestampStart);
  e.end = PickFromMsec(line->timestampEnd);
  return e;
}

FilterData FilterDataView::LineFromEditor(const Editor& editor) {
  FilterData line = editor.line;
  // Typed text is always taken, its value read from its leading hex digits;
  // only lines read from files or made by commands refuse text that is not hex.
  const bool on = line.filterByCallref;
  // The flag is lowered while the text is set, so SetCallRefByText sees the criterion as off
  // whatever the checkbox says, and is put back right after.
  line.filterByCallref = false;
  line.SetCallRefByText(editor.line.callRefText);
  line.filterByCallref = on;
  // Pickers left as they were set keep the line's milliseconds.
  const Editor shown{editor.line, PickFromMsec(editor.line.timestampStart),
                     PickFromMsec(editor.line.timestampEnd)};
  // Compares the pick with what the line's own time would show. A start of 5.250 seconds converted
  // through the pickers would come back as 5.000, and a year outside the rows as 1970, so only a
  // changed pick is converted. Changing a single picker replaces the whole time.
  if (!(editor.start == shown.start))
    line.timestampStart = MsecFromPick(editor.start);
  if (!(editor.end == shown.end))
    line.timestampEnd = MsecFromPick(editor.end);
  return line;
}

std::span<const std::string_view> FilterDataView::Headings() {
  return kHeadings;
}

std::span<const double> FilterDataView::WidthShares() {
  return kWidthShares;
}

int64_t FilterDataView::RowCount() const {
  return state_.ActiveFilters().Size();
}

std::string FilterDataView::CellText(int64_t row, int column) const {
  const FilterDataPtr line = state_.ActiveFilters().Get(row);
  if (!line)
    return {};
  const FilterData& d = *line;
  // A line can hold a value whose criterion is switched off; the cell then stays empty, so the
  // list shows just what takes part in the filter.
  auto when = [](bool on, const std::string& value) { return on ? value : std::string(); };
  switch (column) {
  case 0:
    return std::to_string(row);
  case 1:
    return when(d.filterByIpAddress, d.ipAddress);
  case 2:
    return when(d.filterByNodeId, d.nodeId);
  case 3:
    return when(d.filterByDirection, d.direction);
  case 4:
    return when(d.filterByMessageType, d.messageType);
  case 5:
    return when(d.filterByTcpHandle, d.tcpHandle);
  case 6:
    return when(d.filterByCallref, d.GetCallRefText());
  case 7:
    return when(d.filterBySipFromTag, d.sipFromTag);
  case 8:
    return when(d.filterBySipCallId, d.sipCallId);
  case 9:
    return when(d.filterBySipSessionId, d.sipSessionId);
  case 10:
    return when(d.filterByProtocol, d.protocol);
  case 11:
    return when(d.useFilterText, d.filterText);
  default:
    return {};
  }
}

FilterDataView::Rgb FilterDataView::RowBackground(int64_t row, bool selected) {
  // Selection is tested first, so a selected row has the same colour whether it is odd or even.
  if (selected)
    return {61, 128, 223};
  return row % 2 == 0 ? Rgb{241, 245, 250} : Rgb{255, 255, 255};
}

FilterDataView::Rgb FilterDataView::RowTextColour(bool selected) {
  return selected ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
}

void FilterDataView::Add(const Editor& editor) {
  state_.ActiveFilters().Add(std::make_shared<FilterData>(LineFromEditor(editor)));
  // Count() is used as the index of the last row, so this reports the line just added.
  state_.LinesChanged(state_.ActiveFilters().Count());
}

std::string FilterDataView::Update(int64_t row, const Editor& editor) {
  // The returned text is a message for the user; an empty one means the update was carried out.
  if (row < 0)
    return std::string(kSelectFirstText);
  ActiveFilterList& lines = state_.ActiveFilters();
  // This call can shorten the list, so Count() must be read after it. With rows 0 to 2, emptying
  // row 2 leaves 1 as the last row, and row 1 is reported.
  lines.UpdateValues(row, LineFromEditor(editor));
  // A line left with no criterion went: the row after it, or the new last.
  state_.LinesChanged(row <= lines.Count() ? row : lines.Count());
  return {};
}

void FilterDataView::Delete(int64_t row) {
  ActiveFilterList& lines = state_.ActiveFilters();
  // With no valid row nothing is removed, but the filter pass still runs.
  if (row < 0 || row > lines.Count()) {
    state_.RunFilterPass();
    return;
  }
  lines.Delete(row);
  // Read after the removal: deleting row 1 of rows 0 to 2 reports row 1, now the following line,
  // while deleting row 2 reports row 1, the one before it.
  state_.LinesChanged(row <= lines.Count() ? row : row - 1);
}

void FilterDataView::ClearAll() {
  state_.ClearFilters();
}

bool FilterDataView::Save(const std::filesystem::path& path, std::string* error) const {
  return state_.SaveFilterSet(path, error);
}

bool FilterDataView::Load(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  // An empty file counts as loaded and leaves the active filters as they are. The error code is
  // tested last because file_size sets it; a path that is missing or cannot be measured goes on to
  // LoadFilterSet.
  if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0 &&
      !ec)
    return true;
  return state_.LoadFilterSet(path, error);
}

std::string_view FilterDataView::PickListControl(PickList list) {
  return kPickListControls[list];
}

void FilterDataView::SetPickLists(const FilterPickLists& lists) {
  SetPickList(kDeviceIpList, lists.deviceIps);
  SetPickList(kCallRefList, lists.callRefs);
  SetPickList(kCallIdList, lists.callIds);
  SetPickList(kSessionIdList, lists.sessionIds);
  SetPickList(kFromTagList, lists.fromTags);
  SetPickList(kTcpHandleList, lists.tcpHandles);
  SetPickList(kMessageNameList, lists.messageNames);
  SetPickList(kNodeIdList, lists.nodeIds);
}

// Works on its own copy of the values, so the caller's order is kept. The sort compares
// characters, not numbers: "10" comes before "9".
void FilterDataView::SetPickList(PickList list, std::vector<std::string> values) {
  std::sort(values.begin(), values.end());
  pickLists_[list] = std::move(values);
}

} // namespace sorvane

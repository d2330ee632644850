// The "Message Filters" window without the window: its table of controls,
// the fixed rows of its pop-up menus, the criteria editor's values, the rows
// of the list of filter lines, the pick lists, and what its buttons do to
// the main window's filter lines. The Qt window only shows and reads these.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/time_model.h"
#include "filter/filter_data.h"
#include "load/load_host.h"
#include "views/main/anchor_layout.h"

namespace sorvane {

class FilterState;

class FilterDataView {
public:
  // --- the window's layout ---
  static constexpr int kWidth = 1006;
  static constexpr int kHeight = 480;

  enum class Kind { kListBox, kTextField, kCheckbox, kPushButton, kLabel, kComboBox, kPopupMenu };
  // The fixed rows a combo box or pop-up menu is made with.
  enum class Rows { kNone, kProtocol, kDirection, kMonth, kDay, kYear, kHour, kSixty, kAmPm };
  struct Control {
    std::string_view name;
    Kind kind;
    std::string_view caption;
    AnchorLayout::Rect rect;
    int tab;
    Rows rows = Rows::kNone;
    bool alignRight = false;
    std::string_view tooltip = {};
  };
  // The 53 controls in the order of creation.
  static std::span<const Control> Controls();
  static const Control* Find(std::string_view name);
  static std::vector<std::string> FixedRows(Rows rows);

  // --- time pickers: row indexes of the seven pop-up menus of one time ---
  struct TimePick {
    int month = 0;  // "Jan"
    int day = 0;    // "1"
    int year = 0;   // "1970"
    int hour = 0;   // "1"
    int minute = 0; // "00"
    int second = 0; // "00"
    int ampm = 0;   // "AM"
    bool operator==(const TimePick&) const = default;
  };
  // The rows that show a time (milliseconds dropped; a year outside the
  // menu's 1970 to 2040 shows 1970).
  static TimePick PickFromMsec(int64_t msec);
  // The milliseconds of the picked wall-clock time, no time zone applied; a
  // day the month lacks and second or minute 60 roll over.
  static int64_t MsecFromPick(const TimePick& pick);

  // Conversions of a line's time: the calendar fields (milliseconds dropped
  // toward zero), the milliseconds within the second, one line of text
  // ("Jan 5, 2020 1:02:03 PM", "" for 0) and that text read back (0 when
  // it cannot be read).
  static CivilTime MsecToDateObject(int64_t msec);
  static std::string GetMsecString(int64_t msec);
  static std::string MsecToDate(int64_t msec);
  static int64_t DateToMsec(std::string_view text);

  // --- the criteria editor ---
  // Every switch and value the controls hold. `line.callRefText` is the call
  // reference box's text; `line.timestampStart`/`End` are the times the
  // pickers were last set from, kept while the pickers still show them.
  struct Editor {
    FilterData line;
    TimePick start;
    TimePick end;
  };
  // What the editor shows for the current line, or the cleared editor when
  // none is current.
  Editor EditorForCurrentLine() const;
  static Editor ClearedEditor();
  // The line the editor's values make.
  static FilterData LineFromEditor(const Editor& editor);

  // --- the list of lines ---
  static constexpr int kColumnCount = 12;
  static std::span<const std::string_view> Headings();
  static std::span<const double> WidthShares();
  int64_t RowCount() const;
  // The cell of a line's criterion when its switch is on, else "".
  std::string CellText(int64_t row, int column) const;
  struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
  };
  static Rgb RowBackground(int64_t row, bool selected);
  static Rgb RowTextColour(bool selected);

  // --- the buttons ---
  static constexpr std::string_view kSelectFirstText =
      "You must select an active filter before updating";
  static constexpr std::string_view kNothingToSaveText = "There are no filters to save.";
  static constexpr std::string_view kSuggestedFileName = "Sorvane_Filters.qfl";

  explicit FilterDataView(FilterState& state) : state_(state) {}
  FilterState& State() { return state_; }

  // Appends the editor's line and selects it.
  void Add(const Editor& editor);
  // Changes the line at `row` to the editor's values; the message to show
  // when no row is selected (nothing changes then), else "".
  std::string Update(int64_t row, const Editor& editor);
  // Removes the line at `row` (none for -1) and selects the row that takes
  // its place; the filter pass runs either way.
  void Delete(int64_t row);
  void ClearAll();
  // The save and the load through the filter state: false with the text to
  // show in `error`. Loading an empty file changes nothing and says nothing.
  bool Save(const std::filesystem::path& path, std::string* error) const;
  bool Load(const std::filesystem::path& path, std::string* error);

  // --- pick lists ---
  enum PickList {
    kDeviceIpList,
    kCallRefList,
    kCallIdList,
    kSessionIdList,
    kFromTagList,
    kTcpHandleList,
    kMessageNameList,
    kNodeIdList,
    kPickListCount,
  };
  // The combo box that offers a pick list.
  static std::string_view PickListControl(PickList list);
  // Keeps the lists, each sorted in ascending byte order.
  void SetPickLists(const FilterPickLists& lists);
  void SetPickList(PickList list, std::vector<std::string> values);
  const std::vector<std::string>& GetPickList(PickList list) const { return pickLists_[list]; }

private:
  FilterState& state_;
  std::array<std::vector<std::string>, kPickListCount> pickLists_;
};

} // namespace sorvane

// The call-list window's logic without the window: the list it was handed,
// its own copy, the shown (searched) list, the search record and the
// clearing-cause view, the cells of each row, and the selection, which
// follows the record the user picked across every pass.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cdr/call_list.h"

namespace sorvane {

// The search criteria of the window.
struct CallFilterData {
  CallFilterData() { Clear(); }
  void Clear() {
    calledNumber.clear();
    callingNumber.clear();
    causeCode.clear();
    filterByCalledNumber = false;
    filterByCallingNumber = false;
    filterByCauseCode = false;
  }
  std::string calledNumber;
  std::string callingNumber;
  std::string causeCode;
  bool filterByCalledNumber = false;
  bool filterByCallingNumber = false;
  bool filterByCauseCode = false;
};

// The views of the pop-up, in its row order.
enum class CallCauseView {
  kAllCalls,
  kAbnormalExcludingUnallocatedAndBusy,
  kAbnormal,
  kUnallocated,
  kUserBusy,
  kResourcesUnavailable,
};
inline constexpr std::array<std::string_view, 6> kCallFilterPopupItems = {
    "All Calls",
    "Abnormal Call Clearing (Exclude Unallocated and User Busy)",
    "Abnormal Call Clearing",
    "Unallocated/Unassigned Number",
    "User Busy",
    "Resources Unavailable",
};

inline constexpr std::array<std::string_view, 8> kCallListHeadings = {
    "Originate Time", "Calling Party", "Orig Called Party", "Final Called Party",
    "Orig Cause",     "Dest Cause",    "In Call Ref",       "Out Call Ref",
};

// Whether a call passes the searches and the cause view.
bool CallPassesFilter(const CdrDataStruct& call, const CallFilterData& filter, CallCauseView view);

// Cell text of a row.
std::string CallListCellText(const CdrDataStruct& call, int column);

class CallListController {
public:
  // What the controller tells the window.
  class View {
  public:
    virtual ~View() = default;
    // `WindowCallList` was replaced: rebuild the rows.
    virtual void FillListBox() = 0;
    // Select the row (0-based) and show it first; -1 selects none.
    virtual void SelectRow(int64_t row) = 0;
    // The selected row, -1 for none.
    virtual int64_t SelectedRow() const = 0;
  };

  void SetView(View* view) { view_ = view; }

  // Takes over a list (held, not copied); the searches in force apply to it.
  // None keeps the previous copy and searches it again.
  void SetNewCallList(std::shared_ptr<CallList> list);
  // One pass of the searches over the window's copy.
  void FilterList();

  // A search field's text applied (an empty text turns its criterion off).
  // Kept even before any list exists; the first list is searched with it.
  void ApplyCallingNumberSearch(std::string_view text);
  void ApplyCalledNumberSearch(std::string_view text);
  // The pop-up's row; the pass runs at once.
  void SetCauseView(int row);
  CallCauseView CauseView() const { return view_row_; }

  const CallFilterData& GlobalFilterData() const { return globalFilterData_; }
  const std::shared_ptr<CallList>& CurrentCallList() const { return currentCallList_; }
  const std::shared_ptr<CallList>& UnfilteredCallList() const { return unfilteredCallList_; }
  const std::shared_ptr<CallList>& WindowCallList() const { return windowCallList_; }

  // The call of the selected row; none without a selection.
  CdrPtr SelectedCall() const;
  // The call shown in row `row` (0-based); none outside the rows.
  CdrPtr CallAtRow(int64_t row) const;
  int64_t RowCount() const { return windowCallList_ ? windowCallList_->GetNumCalls() : 0; }

private:
  View* view_ = nullptr;
  CallFilterData globalFilterData_;
  CallCauseView view_row_ = CallCauseView::kAllCalls;
  std::shared_ptr<CallList> currentCallList_;
  std::shared_ptr<CallList> unfilteredCallList_;
  std::shared_ptr<CallList> windowCallList_;
};

} // namespace sorvane

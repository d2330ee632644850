/*
 * Narrows call records by number searches and a clearing-cause view, and keeps the window's rows
 * and selection in step. A new list is held and also copied; a later change of search text or view
 * stores its criterion and reruns one pass, which builds a fresh shown list from that copy. Row
 * lookups read the list of the last pass. Rows count from 0, while GetCallN and GetCallIndexN are
 * called with positions from 1.
 */
#include "views/calls/call_list_controller.h"

namespace sorvane {

namespace {

// An empty field never matches, not even an empty text, which `find` alone would report at
// position 0.
bool FieldHolds(std::string_view field, std::string_view text) {
  return !field.empty() && field.find(text) != std::string_view::npos;
}

bool Either(const CdrDataStruct& c, std::string_view value) {
  return c.destCause_value() == value || c.origCause_value() == value;
}

} // namespace

bool CallPassesFilter(const CdrDataStruct& c, const CallFilterData& f, CallCauseView view) {
  if (f.filterByCalledNumber && !FieldHolds(c.originalCalledPartyNumber(), f.calledNumber) &&
      !FieldHolds(c.finalCalledPartyNumber(), f.calledNumber) &&
      !FieldHolds(c.outpulsedCalledPartyNumber(), f.calledNumber))
    return false;
  if (f.filterByCallingNumber && !FieldHolds(c.callingPartyNumber(), f.callingNumber) &&
      !FieldHolds(c.outpulsedCallingPartyNumber(), f.callingNumber))
    return false;
  switch (view) {
  case CallCauseView::kAllCalls:
    return true;
  case CallCauseView::kAbnormalExcludingUnallocatedAndBusy:
    // Causes are compared as text, and a match on either side is enough to drop the call:
    // origination "0" with destination "16" is left out.
    return !Either(c, "393216") && !Either(c, "16") && !Either(c, "1") && !Either(c, "17");
  case CallCauseView::kAbnormal:
    return !Either(c, "393216") && !Either(c, "16");
  case CallCauseView::kUnallocated:
    return Either(c, "1");
  case CallCauseView::kUserBusy:
    return Either(c, "17");
  case CallCauseView::kResourcesUnavailable:
    return Either(c, "47");
  }
  return true;
}

std::string CallListCellText(const CdrDataStruct& c, int column) {
  switch (column) {
  case 0:
    return std::string(c.dateTimeOriginationFormatted);
  case 1:
    return std::string(c.callingPartyNumber());
  case 2:
    return std::string(c.originalCalledPartyNumber());
  case 3:
    return std::string(c.finalCalledPartyNumber());
  case 4:
    return CdrDataStruct::DecodeCauseCode(c.origCause_value());
  case 5:
    return CdrDataStruct::DecodeCauseCode(c.destCause_value());
  case 6:
    return std::string(c.IncomingProtocolCallRef());
  case 7:
    return std::string(c.OutgoingProtocolCallRef());
  default:
    return {};
  }
}

void CallListController::SetNewCallList(std::shared_ptr<CallList> list) {
  if (list) {
    currentCallList_ = std::move(list);
    auto copy = std::make_shared<CallList>();
    copy->CopyFromCallList(*currentCallList_);
    unfilteredCallList_ = std::move(copy);
  }
  FilterList();
}

CdrPtr CallListController::CallAtRow(int64_t row) const {
  if (!windowCallList_ || row < 0 || row >= windowCallList_->GetNumCalls())
    return nullptr;
  return windowCallList_->GetCallN(row + 1);
}

CdrPtr CallListController::SelectedCall() const {
  return view_ ? CallAtRow(view_->SelectedRow()) : nullptr;
}

// The picked record must be read before the shown list is replaced, since the view's row number
// refers to the old list.
void CallListController::FilterList() {
  // The selection is the record picked, not a row number.
  const CdrPtr picked = SelectedCall();
  if (!unfilteredCallList_)
    return;
  // A walk of its own over the source (no shared cursor, no yield), so a
  // pass always sees every call.
  auto result = std::make_shared<CallList>();
  const CallList& source = *unfilteredCallList_;
  for (int64_t n = 1, count = source.GetNumCalls(); n <= count; ++n) {
    const CdrPtr call = source.At(static_cast<size_t>(n - 1));
    if (call && CallPassesFilter(*call, globalFilterData_, view_row_))
      result->AddCallWithIndex(call, source.GetCallIndexN(n));
  }
  // Swapped in before the view is told, because the view rebuilds its rows from this list.
  windowCallList_ = std::move(result);
  if (!view_)
    return;
  view_->FillListBox();
  // A position counted from 1 becomes a row, and 0 becomes the -1 that selects none.
  view_->SelectRow(windowCallList_->FindCall(picked.get()) - 1);
}

void CallListController::ApplyCallingNumberSearch(std::string_view text) {
  globalFilterData_.filterByCallingNumber = !text.empty();
  globalFilterData_.callingNumber.assign(text);
  FilterList();
}

void CallListController::ApplyCalledNumberSearch(std::string_view text) {
  globalFilterData_.filterByCalledNumber = !text.empty();
  globalFilterData_.calledNumber.assign(text);
  FilterList();
}

void CallListController::SetCauseView(int row) {
  // Rows outside the pop-up, such as -1 or 6, fall back to all calls, so the cast yields a named
  // view.
  view_row_ = row >= 0 && row < static_cast<int>(kCallFilterPopupItems.size())
                  ? static_cast<CallCauseView>(row)
                  : CallCauseView::kAllCalls;
  FilterList();
}

} // namespace sorvane

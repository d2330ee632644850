/*
 * Turns the controller's unfiltered list into the shown one. FilterList gathers the protocol
 * switches, exclusions, active filter lines and search text into one settings record, runs the
 * pass with it, installs the result in the controller and then selects the remembered message
 * again. The controller and the filter state both get FilterList as their callback, so either can
 * start a pass. SetSearchText only changes the record; the two search actions follow it with a
 * pass.
 */
#include "views/main/main_window_filter.h"

#include "app/app.h"
#include "views/main/main_window_controller.h"

namespace sorvane {

namespace {

// Where a message stands in a list (from 1), 0 when absent: found by its
// index, or by a walk when a re-sort after an appending load renumbered it.
int64_t PositionOf(const MessageList& list, int64_t index, const Message* msg) {
  // The index lookup is only a shortcut: it counts when this very message object stands at the
  // place it gives (position 3 is checked at element 2). Otherwise the walk below decides.
  const int64_t byIndex = list.GetMessageNumByIndex(index);
  if (byIndex > 0 && list.At(static_cast<size_t>(byIndex - 1)).get() == msg)
    return byIndex;
  const auto n = static_cast<size_t>(list.GetNumMessages());
  for (size_t i = 0; i < n; ++i)
    if (list.At(i).get() == msg)
      return static_cast<int64_t>(i) + 1;
  return 0;
}

} // namespace

MainWindowFilter::MainWindowFilter(MainWindowController& controller, App& app)
    : controller_(controller), app_(app) {
  // Both callbacks capture `this`, so neither may be called once this object is gone.
  controller_.SetFilterPass([this] { FilterList(); });
  state_.SetFilterPass([this] { FilterList(); });
}

void MainWindowFilter::FilterList() {
  // Holding the list here keeps it alive through the pass, even if an event run by the yield hook
  // makes the controller replace its own.
  const std::shared_ptr<MessageList> source = controller_.GetUnfilteredMsgList();
  if (!source)
    return;
  // The selected message itself, taken from the list its row counts in.
  MessagePtr remembered;
  int64_t rememberedIndex = 0;
  const int64_t row = hooks_.selectedRow ? hooks_.selectedRow() : -1;
  // The message is fetched before the pass because installing the result refills the rows, after
  // which the old row number may mean another message.
  if (const std::shared_ptr<MessageList>& rows = controller_.GetListedMsgList();
      rows && row >= 0 && row < rows->GetNumMessages()) {
    remembered = rows->At(static_cast<size_t>(row));
    rememberedIndex = rows->IndexAt(static_cast<size_t>(row));
  }

  using M = MainWindowController;
  // A box the load left disabled found no message of its kind to hide.
  auto ticked = [this](M::ProtocolCheckbox box) {
    const M::ProtocolSwitch& s = controller_.GetProtocolSwitch(box);
    return !s.enabled || s.ticked;
  };
  FilterPassSettings settings;
  settings.gate.q931 = ticked(M::kQ931MsgsCheckbox);
  settings.gate.sccp = ticked(M::kSkinnyMsgsCheckbox);
  settings.gate.mgcpBackhaul = ticked(M::kMGCPBHCheckbox);
  settings.gate.mgcp = ticked(M::kMGCPCheckbox);
  settings.gate.sip = ticked(M::kSIPMsgsCheckbox);
  settings.gate.h245 = ticked(M::kH245MsgsCheckbox);
  settings.gate.excludeKeepalives = exclusions_.keepalives;
  settings.gate.excludeSipRegister = exclusions_.sipRegister;
  settings.gate.excludeSipOptions = exclusions_.sipOptions;
  settings.gate.excludeSipSubNotify = exclusions_.sipSubNotify;
  settings.filtersEnabled = filtersEnabled_;
  // Switching the filters off leaves out just these lines; the search text and the gate switches
  // are still handed to the pass.
  if (filtersEnabled_)
    for (const FilterDataPtr& line : state_.ActiveFilters().GetAll())
      settings.lines.push_back(*line);
  settings.useFilterText = state_.GlobalFilterData().useFilterText;
  settings.filterText = state_.GlobalFilterData().filterText;

  std::shared_ptr<MessageList> shown =
      pass_.Run(settings, *source, &app_.state.sip.sipSessionData, hooks_.yield);
  if (!shown)
    return; // a later pass took over
  ++passesInstalled_;
  controller_.SetWindowMsgList(shown);
  // Positions count from 1 and rows from 0: position 4 selects row 3, and 0 for a message no
  // longer shown becomes -1, which clears the selection.
  const int64_t n = remembered ? PositionOf(*shown, rememberedIndex, remembered.get()) : 0;
  if (hooks_.selectRow)
    hooks_.selectRow(n - 1);
}

void MainWindowFilter::ForgetSelection() {
  if (hooks_.selectRow)
    hooks_.selectRow(-1);
}

void MainWindowFilter::SetSearchText(std::string_view text) {
  FilterData& search = state_.GlobalFilterData();
  search.useFilterText = !text.empty();
  search.filterText.assign(text);
}

void MainWindowFilter::SearchKeyTimer_Action(std::string_view boxText) {
  // Before a load the box's text is not recorded at all, whereas ClearSearch_Action resets the
  // record even then and leaves the null check to FilterList.
  if (!controller_.GetUnfilteredMsgList())
    return;
  SetSearchText(boxText);
  FilterList();
}

void MainWindowFilter::ClearSearch_Action() {
  SetSearchText({});
  FilterList();
}

FilterCommands::Result MainWindowFilter::RunCommand(std::string_view name) {
  const int64_t row = hooks_.selectedRow ? hooks_.selectedRow() : -1;
  return FilterCommands::Run(name, state_, controller_.GetWindowMsgList().get(), row,
                             &app_.state.sip.sipSessionData, &app_.debugLog);
}

} // namespace sorvane

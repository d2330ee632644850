/*
 * Keeps the filter lines, the index of the current one, and the listeners told when either
 * changes. Commands edit the lines first and then go through UpdateActiveFilterList, which drops
 * the current index and tells the lines listeners. Where a line should be current, SelectLine
 * follows, since the rebuild has just cleared the index. The filter pass comes last, so it runs on
 * the finished lines; starting a new filter or clearing for a load leaves it out.
 */
#include "filter/filter_state.h"

#include <algorithm>

#include "core/debug_log.h"
#include "filter/filter_set_file.h"
#include "protocols/sip/sip_session_map_data.h"

namespace sorvane {

namespace {

void SetListener(std::vector<std::pair<const void*, FilterState::Listener>>& listeners,
                 const void* key, FilterState::Listener listener) {
  // A known key has its listener replaced in place, so it keeps its turn in the calling order and
  // is told once per change.
  for (auto& entry : listeners)
    if (entry.first == key) {
      entry.second = std::move(listener);
      return;
    }
  listeners.emplace_back(key, std::move(listener));
}

// The switch and the text field of a criterion (the call reference has no text).
std::pair<bool*, std::string*> Fields(FilterData& d, FilterState::Criterion c) {
  using C = FilterState::Criterion;
  // Each criterion needs a case here: ToggleCriteria dereferences the switch pointer untested and
  // tests only the text pointer.
  switch (c) {
  case C::kCallRef:
    return {&d.filterByCallref, nullptr};
  case C::kCorrelationTag:
    return {&d.filterByCorrelationTag, &d.correlationTag};
  case C::kDirection:
    return {&d.filterByDirection, &d.direction};
  case C::kIPAddress:
    return {&d.filterByIpAddress, &d.ipAddress};
  case C::kMessageType:
    return {&d.filterByMessageType, &d.messageType};
  case C::kNodeId:
    return {&d.filterByNodeId, &d.nodeId};
  case C::kProtocol:
    return {&d.filterByProtocol, &d.protocol};
  case C::kSipCallId:
    return {&d.filterBySipCallId, &d.sipCallId};
  case C::kSipFromTag:
    return {&d.filterBySipFromTag, &d.sipFromTag};
  case C::kSipSessionId:
    return {&d.filterBySipSessionId, &d.sipSessionId};
  case C::kTCPHandle:
    return {&d.filterByTcpHandle, &d.tcpHandle};
  }
  return {nullptr, nullptr};
}

} // namespace

void FilterState::AddLinesListener(const void* key, Listener listener) {
  SetListener(linesListeners_, key, std::move(listener));
}

void FilterState::RemoveLinesListener(const void* key) {
  std::erase_if(linesListeners_, [key](const auto& e) { return e.first == key; });
}

void FilterState::AddSelectionListener(const void* key, Listener listener) {
  SetListener(selectionListeners_, key, std::move(listener));
}

void FilterState::RemoveSelectionListener(const void* key) {
  std::erase_if(selectionListeners_, [key](const auto& e) { return e.first == key; });
}

void FilterState::Notify(const std::vector<std::pair<const void*, Listener>>& listeners) {
  // A listener may add or remove listeners: tell a copy.
  const auto copy = listeners;
  // Changes made to the listeners during this round count from the next one. Empty functions are
  // skipped because calling one throws.
  for (const auto& entry : copy)
    if (entry.second)
      entry.second();
}

std::string FilterState::CounterText() const {
  const int64_t n = activeFilters_.Size();
  return std::to_string(n) + (n == 1 ? " Filter Configured" : " Filters Configured");
}

void FilterState::SelectLine(int64_t index) {
  // An index with no line becomes -1 before the comparison, so asking for a missing line while
  // none is current tells nobody.
  const int64_t next = activeFilters_.Get(index) ? index : -1;
  if (next == activeFilterIndex_)
    return;
  activeFilterIndex_ = next;
  Notify(selectionListeners_);
}

void FilterState::UpdateActiveFilterList() {
  const bool hadLine = activeFilterIndex_ != -1;
  // Cleared before anyone is told, so a lines listener that asks for the current index gets -1 and
  // not a position in the old list.
  activeFilterIndex_ = -1;
  Notify(linesListeners_);
  if (hadLine)
    Notify(selectionListeners_);
}

void FilterState::LinesChanged(int64_t select) {
  UpdateActiveFilterList();
  SelectLine(select);
  RunFilterPass();
}

void FilterState::ClearFilters() {
  activeFilters_.Clear();
  LinesChanged();
}

// With no line current, the next UpdateSelectedFilterData appends instead of replacing. The lines
// themselves are unchanged, so no pass is needed.
void FilterState::NewFilter() {
  UpdateActiveFilterList();
}

void FilterState::ClearForNewLoad() {
  activeFilters_.Clear();
  UpdateActiveFilterList();
}

bool FilterState::LoadFilterSet(const std::filesystem::path& path, std::string* error) {
  // The qualifier is needed: the member of the same name would hide the free function. On failure
  // nobody is told.
  if (!sorvane::LoadFilterSet(path, activeFilters_, error))
    return false;
  LinesChanged();
  return true;
}

bool FilterState::SaveFilterSet(const std::filesystem::path& path, std::string* error) const {
  return sorvane::SaveFilterSet(activeFilters_, path, error);
}

FilterDataPtr FilterState::GetSelectedFilterData() const {
  if (activeFilterIndex_ == -1)
    return std::make_shared<FilterData>();
  return activeFilters_.Get(activeFilterIndex_);
}

void FilterState::UpdateSelectedFilterData(FilterDataPtr line) {
  int64_t index = activeFilterIndex_;
  // Worked out in a local because LinesChanged resets the member before it selects.
  if (index == -1) {
    activeFilters_.Add(std::move(line));
    index = activeFilters_.Count();
  } else if (!activeFilters_.Update(index, std::move(line))) {
    index = -1; // the line went: the next command starts a new one
  }
  LinesChanged(index);
}

void FilterState::ToggleCriteria(std::span<const CriterionValue> values) {
  const FilterDataPtr line = GetSelectedFilterData();
  if (!line)
    return;
  // Values apply in order to the same line, so a criterion listed twice ends up off again, with
  // its value emptied. One that was on is switched off whatever value came with it.
  for (const CriterionValue& v : values) {
    auto [on, text] = Fields(*line, v.criterion);
    if (*on) {
      *on = false;
      if (text)
        text->clear();
      else
        line->SetCallRefByValue(0, 2);
    } else {
      *on = true;
      if (text)
        *text = v.text;
      else
        line->SetCallRefByValue(v.callRef, 2);
    }
  }
  UpdateSelectedFilterData(line);
}

bool FilterState::FilterBySipSession(std::string_view callId, const SipSessionMapData* sessions,
                                     DebugLog* log) {
  // A missing session store is handled like an unknown Call-ID: one log row if there is a log,
  // false, and no line added.
  const SessionData* session = sessions ? sessions->FindSessionDataForCallId(callId) : nullptr;
  if (!session) {
    if (log)
      log->Append("Key not found exception: FilterBySipSession: Call ID: " + std::string(callId));
    return false;
  }
  // A session with three Call-IDs adds three lines, each with a single criterion; listeners and
  // the pass wait until all are in.
  for (const std::string& id : session->callIds) {
    auto line = std::make_shared<FilterData>();
    line->filterBySipCallId = true;
    line->sipCallId = id;
    activeFilters_.Add(std::move(line));
  }
  // The current line stays current.
  const int64_t keep = activeFilterIndex_;
  // This resets the current index, which is why it was saved above and is selected again below.
  UpdateActiveFilterList();
  SelectLine(keep);
  RunFilterPass();
  return true;
}

} // namespace sorvane

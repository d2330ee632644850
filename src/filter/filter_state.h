// The filter lines of the main window and what goes with them: the search
// record, the current line (the one the filter window selects and the
// Filter menu's commands edit), the counter text, and the order every change
// ends in: the lines' views are rebuilt, a line is selected where the caller
// wants one, and the filter pass runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filter/active_filter_list.h"
#include "filter/filter_data.h"

namespace sorvane {

class DebugLog;
class SipSessionMapData;

class FilterState {
public:
  using Listener = std::function<void()>;

  // The criteria the Filter menu's commands switch.
  enum class Criterion {
    kCallRef,
    kCorrelationTag,
    kDirection,
    kIPAddress,
    kMessageType,
    kNodeId,
    kProtocol,
    kSipCallId,
    kSipFromTag,
    kSipSessionId,
    kTCPHandle,
  };
  struct CriterionValue {
    Criterion criterion;
    std::string text;    // every criterion but the call reference
    int64_t callRef = 0; // the call reference, without its flag bit
  };

  // --- who is told ---
  // Told after the lines changed (rows and counter are rebuilt); one per key.
  void AddLinesListener(const void* key, Listener listener);
  void RemoveLinesListener(const void* key);
  // Told after the current line changed.
  void AddSelectionListener(const void* key, Listener listener);
  void RemoveSelectionListener(const void* key);
  // The main window's filter pass.
  void SetFilterPass(Listener pass) { filterPass_ = std::move(pass); }

  // --- the lines ---
  ActiveFilterList& ActiveFilters() { return activeFilters_; }
  const ActiveFilterList& ActiveFilters() const { return activeFilters_; }
  // The search box's record: only UseFilterText and FilterText are used.
  FilterData& GlobalFilterData() { return globalFilterData_; }
  // "N Filters Configured" ("1 Filter Configured" for one line).
  std::string CounterText() const;

  // The current line, -1 for none.
  int64_t ActiveFilterIndex() const { return activeFilterIndex_; }
  // Makes a line current (an index outside the lines: none).
  void SelectLine(int64_t index);

  // Rebuild, select `select` (-1: none), run the pass.
  void LinesChanged(int64_t select = -1);
  // Tells the lines' views without a pass; no line is current after it.
  void UpdateActiveFilterList();
  void RunFilterPass() {
    if (filterPass_)
      filterPass_();
  }

  // --- commands ---
  // "Clear Filters": every line removed, views rebuilt, pass run.
  void ClearFilters();
  // "New Filter": no line current, views rebuilt; no pass.
  void NewFilter();
  // A load that replaces the messages: every line removed, views rebuilt.
  void ClearForNewLoad();
  // Appends the lines of a filter-set file, all or none; on success the
  // views are rebuilt and the pass runs.
  bool LoadFilterSet(const std::filesystem::path& path, std::string* error);
  bool SaveFilterSet(const std::filesystem::path& path, std::string* error) const;

  // The current line, or a new line not stored yet; null when the current
  // index names no line.
  FilterDataPtr GetSelectedFilterData() const;
  // Stores the line (appended when none is current, else put at the current
  // index, or the line there removed when it has no criterion), then the
  // usual rebuild, selection and pass. After a removal no line is current.
  void UpdateSelectedFilterData(FilterDataPtr line);
  // Switches each criterion on the current line with one store and one
  // pass: on with the value when it is off, off and emptied when it is on.
  void ToggleCriteria(std::span<const CriterionValue> values);
  void ToggleCriterion(CriterionValue value) { ToggleCriteria(std::span(&value, 1)); }
  // One new Call-ID line per Call-ID of the session the Call-ID belongs to.
  // False (one row in `log`) when the session store does not know it.
  bool FilterBySipSession(std::string_view callId, const SipSessionMapData* sessions,
                          DebugLog* log);

private:
  static void Notify(const std::vector<std::pair<const void*, Listener>>& listeners);

  ActiveFilterList activeFilters_;
  FilterData globalFilterData_;
  int64_t activeFilterIndex_ = -1;
  std::vector<std::pair<const void*, Listener>> linesListeners_;
  std::vector<std::pair<const void*, Listener>> selectionListeners_;
  Listener filterPass_;
};

} // namespace sorvane

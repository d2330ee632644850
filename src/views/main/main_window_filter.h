// The main window's filtering without the window: the filter lines and the
// search record (FilterState), the message-kind and exclusion switches, the
// filter pass over the controller's unfiltered list with the selected message kept,
// and the Filter menu's commands on the selected message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "filter/filter_pass.h"
#include "filter/filter_state.h"
#include "views/main/filter_commands.h"

namespace sorvane {

class App;
class MainWindowController;

class MainWindowFilter {
public:
  struct Hooks {
    // The selected row (0-based), -1 for none.
    std::function<int64_t()> selectedRow;
    // Selects the row and makes it the first visible one; -1 selects none.
    std::function<void(int64_t)> selectRow;
    // Lets pending events run during a long pass.
    std::function<void()> yield;
  };
  // The exclusion check boxes, in their starting states.
  struct Exclusions {
    bool keepalives = true;
    bool sipRegister = true;
    bool sipOptions = true;
    bool sipSubNotify = false;
  };

  // Becomes the controller's filter pass.
  MainWindowFilter(MainWindowController& controller, App& app);
  MainWindowFilter(const MainWindowFilter&) = delete;
  MainWindowFilter& operator=(const MainWindowFilter&) = delete;

  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  FilterState& State() { return state_; }

  bool FiltersEnabled() const { return filtersEnabled_; }
  void SetFiltersEnabled(bool on) { filtersEnabled_ = on; }
  Exclusions& GetExclusions() { return exclusions_; }

  // The pass over the unfiltered list; nothing before a load. The selected
  // message stays selected when the new list still shows it.
  void FilterList();
  // A load that replaces the shown one: no row selected, the rows at their top.
  void ForgetSelection();
  // The search record from the box's text (an empty text turns it off).
  void SetSearchText(std::string_view text);
  // The search timer: the box's text applied, the pass run.
  void SearchKeyTimer_Action(std::string_view boxText);
  // "Clear": the search off and the pass run.
  void ClearSearch_Action();
  // One "Add To Filter from Selected Message" command by menu name.
  FilterCommands::Result RunCommand(std::string_view name);
  // How many passes ran to their end (tests count them).
  int64_t PassesInstalled() const { return passesInstalled_; }

private:
  MainWindowController& controller_;
  App& app_;
  Hooks hooks_;
  FilterState state_;
  FilterPass pass_;
  bool filtersEnabled_ = true;
  Exclusions exclusions_;
  int64_t passesInstalled_ = 0;
};

} // namespace sorvane

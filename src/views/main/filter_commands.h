// The Filter menu's "Add To Filter from Selected Message" commands: each
// takes one field of the selected message and switches the matching
// criterion of the current filter line. The menu names both "ByCallRef"
// (the item) and "ByCallref" (its handler's name); both reach one command.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sorvane {

class DebugLog;
class FilterState;
class MessageList;
class SipSessionMapData;

struct FilterCommand {
  std::string_view name;          // the menu item
  std::string_view otherName;     // another name that reaches it ("" for none)
  std::string_view noRowText;     // shown when no row is selected
  std::string_view typeText;      // shown for a message kind it does not take ("" for none)
  std::string_view noMessageText; // to the silent debug alert
};

class FilterCommands {
public:
  enum class Outcome { kDone, kNoRow, kTypeRefused, kNoMessage, kUnknownSession, kUnknownName };
  struct Result {
    Outcome outcome = Outcome::kUnknownName;
    std::string text; // the text to show (kNoRow, kTypeRefused) or to log
  };

  static std::span<const FilterCommand> Table();
  static const FilterCommand* Find(std::string_view name);

  // Runs the command on the message at `selectedRow` (0-based, -1 for none)
  // of `shown`.
  static Result Run(std::string_view name, FilterState& state, const MessageList* shown,
                    int64_t selectedRow, const SipSessionMapData* sessions, DebugLog* log);
};

} // namespace sorvane

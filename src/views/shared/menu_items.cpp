/*
 * Holds the menu bars as constant tables of rows and hands each out as a fresh vector. The
 * search-focus bar has no table of its own: it is the main bar's rows with a few names and
 * shortcuts exchanged through a small change table. A row refers to its parent by name, and a
 * parent's row stands before the rows below it, so a bar can be built in one pass. The texts are
 * views of string literals, so copied rows stay valid.
 */
#include "views/shared/menu_items.h"

#include <array>

namespace sorvane {

namespace {

using K = MenuItemKind;

// Shared by both variants of the main bar. Two pairs of items carried one
// shortcut each, which leaves the key dead in Qt; "Node ID" and "SIP From Tag"
// moved to Ctrl+Shift+N and Ctrl+Shift+F.
constexpr auto kMenuBar1 = std::to_array<MenuItemSpec>({
    {"", "FileMenu", "&File", "", K::kMenu},
    {"FileMenu", "FileOpen", "Open...", "Ctrl+O", K::kPlain},
    {"FileMenu", "FileOpenFolder", "Open Folder...", "Ctrl+Shift+O", K::kPlain},
    {"FileMenu", "FileAppendOpen", "Append Open...", "", K::kPlain, false},
    {"FileMenu", "UntitledSeparator2", "-", "", K::kSeparator},
    {"FileMenu", "FileClose", "Close", "Ctrl+W", K::kPlain},
    {"FileMenu", "UntitledSeparator1", "-", "", K::kSeparator},
    {"FileMenu", "FileQuit", "Quit", "Ctrl+Q", K::kQuit},
    {"", "EditMenu", "&Edit", "", K::kMenu},
    {"EditMenu", "EditUndo", "Undo", "Ctrl+Z", K::kPlain},
    {"EditMenu", "UntitledMenu0", "-", "", K::kSeparator},
    {"EditMenu", "EditCut", "Cut", "Ctrl+X", K::kPlain},
    {"EditMenu", "EditCopy", "Copy", "Ctrl+C", K::kPlain},
    {"EditMenu", "EditPaste2", "Paste", "Ctrl+V", K::kPlain},
    {"EditMenu", "EditClear", "Clear", "", K::kPlain},
    {"EditMenu", "UntitledSeparator", "-", "", K::kSeparator},
    {"EditMenu", "EditSelectAll", "Select All", "Ctrl+A", K::kPlain},
    {"EditMenu", "UntitledSeparator0", "-", "", K::kSeparator},
    {"EditMenu", "PreferencesMenu", "Preferences...", "", K::kPreferences},
    {"", "Filter", "Filter", "", K::kMenu},
    {"Filter", "FilterWindowMenu", "Advanced Filter...", "Ctrl+F", K::kPlain},
    {"Filter", "UntitledSeparator3", "-", "", K::kSeparator},
    {"Filter", "NewFilterMenu", "New Filter", "Ctrl+N", K::kPlain},
    {"Filter", "UntitledSeparator4", "-", "", K::kSeparator},
    {"Filter", "AllProtocols", "Add To Filter from Selected Message", "", K::kSubmenu},
    {"AllProtocols", "ByProtocol", "Protocol", "Ctrl+P", K::kPlain},
    {"AllProtocols", "ByDirection", "Direction", "Ctrl+D", K::kPlain},
    {"AllProtocols", "ByIPAddress", "IP Address", "Ctrl+I", K::kPlain},
    {"AllProtocols", "ByMessageType", "Message Name", "Ctrl+M", K::kPlain},
    {"AllProtocols", "ByNodeId", "Node ID", "Ctrl+Shift+N", K::kPlain},
    {"AllProtocols", "ByCorrelationTag", "Correlation Tag", "", K::kPlain},
    {"AllProtocols", "UntitledSeparator5", "-", "", K::kSeparator},
    {"AllProtocols", "ByCallRef", "Q.931/H225 Call Reference", "Ctrl+E", K::kPlain},
    {"AllProtocols", "UntitledSeparator6", "-", "", K::kSeparator},
    {"AllProtocols", "ByTCPHandle", "SCCP TCP Handle", "Ctrl+T", K::kPlain},
    {"AllProtocols", "UntitledSeparator7", "-", "", K::kSeparator},
    {"AllProtocols", "BySipCallId", "SIP Call ID", "Ctrl+S", K::kPlain},
    {"AllProtocols", "BySipSession", "SIP Session", "Ctrl+Shift+S", K::kPlain},
    {"AllProtocols", "BySipSessionIdLocal", "SIP Local Session ID", "Ctrl+L", K::kPlain},
    {"AllProtocols", "BySipSessionIdRemote", "SIP Remote Session ID", "Ctrl+R", K::kPlain},
    {"AllProtocols", "BySipFromTag", "SIP From Tag", "Ctrl+Shift+F", K::kPlain},
    {"", "CallsMenu", "Calls", "", K::kMenu},
    {"CallsMenu", "ShowCallListMenu", "Show Call List...", "Ctrl+Shift+C", K::kPlain},
    {"", "DebugMenu", "Help", "", K::kMenu},
    {"DebugMenu", "ShowDebugLog", "Show Debug Log", "", K::kPlain},
    {"DebugMenu", "CheckForUpdates", "Check for Updates", "", K::kAppMenu},
    {"DebugMenu", "SorvaneWebsiteMenu", "Sorvane Website", "", K::kPlain},
    {"DebugMenu", "About", "About Sorvane", "", K::kAppMenu},
});

// While the search box has focus Paste edits the search text, and Ctrl+E
// moves to "Correlation Tag". "Q.931/H225 Call Reference" would have shared
// Ctrl+L with "SIP Local Session ID"; it takes Ctrl+Shift+L instead.
constexpr std::array<SearchFocusChange, 3> kSearchFocusChanges = {{
    {"EditPaste2", "EditPaste", "Ctrl+V"},
    {"ByCorrelationTag", "ByCorrelationTag", "Ctrl+E"},
    {"ByCallRef", "ByCallRef", "Ctrl+Shift+L"},
}};

// Copy and Select All carry names from the standard edit list, so they can act on the focused text
// control without a handler of their own.
constexpr auto kMenuBarOnlyCopy = std::to_array<MenuItemSpec>({
    {"", "FileMenu", "&File", "", K::kMenu},
    {"FileMenu", "FileClose", "Close", "Ctrl+W", K::kPlain},
    {"", "EditMenu", "&Edit", "", K::kMenu},
    {"EditMenu", "EditCopy", "Copy", "Ctrl+C", K::kPlain},
    {"EditMenu", "UntitledSeparator", "-", "", K::kSeparator},
    {"EditMenu", "EditSelectAll", "Select All", "Ctrl+A", K::kPlain},
});

// Paste is named EditPaste here, not EditPaste2 as in the main bar, so it counts as a standard
// edit command. There is no Undo row, although EditUndo is in the standard list.
constexpr auto kMenuBarOnlyCopyPaste = std::to_array<MenuItemSpec>({
    {"", "FileMenu", "&File", "", K::kMenu},
    {"FileMenu", "FileClose", "Close", "Ctrl+W", K::kPlain},
    {"", "EditMenu", "&Edit", "", K::kMenu},
    {"EditMenu", "EditCut", "Cut", "Ctrl+X", K::kPlain},
    {"EditMenu", "EditCopy", "Copy", "Ctrl+C", K::kPlain},
    {"EditMenu", "EditPaste", "Paste", "Ctrl+V", K::kPlain},
    {"EditMenu", "EditClear", "Clear", "", K::kPlain},
    {"EditMenu", "UntitledSeparator", "-", "", K::kSeparator},
    {"EditMenu", "EditSelectAll", "Select All", "Ctrl+A", K::kPlain},
});

// EditPaste2 is absent, so the main bar's Paste is not a standard edit command. It becomes one
// when the search-focus variant renames it to EditPaste.
constexpr std::array<std::string_view, 6> kStandardEditCommands = {
    "EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"};

// The tables differ in length, and so in type, hence the template. The result is a copy that the
// caller may change without touching the constant table.
template <size_t N> std::vector<MenuItemSpec> Rows(const std::array<MenuItemSpec, N>& table) {
  std::vector<MenuItemSpec> rows;
  rows.assign(table.begin(), table.end());
  return rows;
}

} // namespace

std::vector<MenuItemSpec> MenuItems::ForBar(MenuBarKind bar) {
  switch (bar) {
  case MenuBarKind::kMenuBar1:
    return Rows(kMenuBar1);
  case MenuBarKind::kMenuBar2: {
    // Starting from the main bar's rows keeps order, captions, kinds and autoEnable the same in
    // both variants; an item added to the main table appears in both.
    std::vector<MenuItemSpec> rows = Rows(kMenuBar1);
    for (MenuItemSpec& row : rows) {
      // The lookup uses the main bar's name, so it has to come before the name is overwritten. For
      // example, EditPaste2 becomes EditPaste and keeps Ctrl+V, while ByCallRef keeps its name and
      // goes from Ctrl+E to Ctrl+Shift+L, which leaves Ctrl+E to ByCorrelationTag alone.
      if (const SearchFocusChange* change = SearchFocusChangeFor(row.name)) {
        row.name = change->focusName;
        row.shortcut = change->focusShortcut;
      }
    }
    return rows;
  }
  case MenuBarKind::kMenuBarOnlyCopy:
    return Rows(kMenuBarOnlyCopy);
  case MenuBarKind::kMenuBarOnlyCopyPaste:
    return Rows(kMenuBarOnlyCopyPaste);
  }
  // Reached only with a value outside the enumerators, which gives a bar without rows.
  return {};
}

// The span views a constant table with static storage, so it stays valid for the whole run.
std::span<const SearchFocusChange> MenuItems::SearchFocusChanges() {
  return kSearchFocusChanges;
}

// Matches the name in the main bar, not the one used under search focus: "EditPaste2" finds an
// entry, "EditPaste" gives null. The pointer leads into the constant table, so the caller must not
// free it.
const SearchFocusChange* MenuItems::SearchFocusChangeFor(std::string_view name) {
  for (const SearchFocusChange& change : kSearchFocusChanges)
    if (change.name == name)
      return &change;
  return nullptr;
}

// The comparison is exact, including case.
bool MenuItems::IsStandardEditCommand(std::string_view name) {
  for (std::string_view command : kStandardEditCommands)
    if (command == name)
      return true;
  return false;
}

} // namespace sorvane

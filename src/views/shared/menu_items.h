// The items of every menu bar, one shared table per bar: the main window's
// bar, its search-focus variant, and the two small bars of the other windows.
// The Qt side builds one QMenuBar per window from these rows.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace sorvane {

enum class MenuItemKind {
  kMenu,        // a top-level menu
  kPlain,       // an ordinary command
  kSeparator,   // a separator line (caption "-")
  kSubmenu,     // a submenu holding items of its own
  kQuit,        // quits the application
  kPreferences, // the preferences command (an application-menu role)
  kAppMenu,     // about, update check (an application-menu role)
};

struct MenuItemSpec {
  std::string_view parent; // empty for a top-level menu
  std::string_view name;
  std::string_view caption;
  std::string_view shortcut; // empty for none
  MenuItemKind kind = MenuItemKind::kPlain;
  bool autoEnable = true;
};

enum class MenuBarKind {
  kMenuBar1,             // application and main window
  kMenuBar2,             // the main window while its search box has focus
  kMenuBarOnlyCopy,      // read-only windows
  kMenuBarOnlyCopyPaste, // windows with editable text
};

// How an item of the main bar differs while the search box has focus: the
// name it dispatches and the shortcut it carries.
struct SearchFocusChange {
  std::string_view name;
  std::string_view focusName;
  std::string_view focusShortcut;
};

class MenuItems {
public:
  // The rows of a bar in build order (menu, then its items).
  static std::vector<MenuItemSpec> ForBar(MenuBarKind bar);
  static std::span<const SearchFocusChange> SearchFocusChanges();
  // The change of an item of the main bar, or null when it has none.
  static const SearchFocusChange* SearchFocusChangeFor(std::string_view name);
  // The standard edit commands that act on the focused text control when no
  // handler is bound to them.
  static bool IsStandardEditCommand(std::string_view name);
};

} // namespace sorvane

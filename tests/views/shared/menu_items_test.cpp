/*
 * Checks the tables that describe the menu bars: names, parents, shortcuts, order and item kinds.
 * MenuItems::ForBar gives the rows of one bar, and FindItem looks up a single row by name. Some
 * rules are checked on all four bars listed in kAllBars, others on the main bar, its search-focus
 * variant or the two small bars. A row added to a table changes the expected counts and lists
 * here.
 */
#include "views/shared/menu_items.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace sorvane {
namespace {

constexpr MenuBarKind kAllBars[] = {MenuBarKind::kMenuBar1, MenuBarKind::kMenuBar2,
                                    MenuBarKind::kMenuBarOnlyCopy,
                                    MenuBarKind::kMenuBarOnlyCopyPaste};

// The result points into rows, so rows must outlive it; that is why the tests keep the table in a
// variable. It is nullptr when no row has the name, which the tests also use to prove that an item
// is absent.
const MenuItemSpec* FindItem(const std::vector<MenuItemSpec>& rows, std::string_view name) {
  for (const MenuItemSpec& row : rows)
    if (row.name == name)
      return &row;
  return nullptr;
}

TEST(MenuItemsTest, NoBarHasDuplicateNamesOrShortcutsAndEveryParentComesFirst) {
  for (MenuBarKind bar : kAllBars) {
    std::map<std::string, std::string> shortcutOwner;
    std::set<std::string_view> names;
    for (const MenuItemSpec& row : MenuItems::ForBar(bar)) {
      EXPECT_TRUE(names.insert(row.name).second) << row.name;
      // names holds just the rows seen so far, so a parent that stands further down fails here.
      // Rows at the top level have an empty parent.
      if (!row.parent.empty()) {
        EXPECT_TRUE(names.count(row.parent)) << row.name << " before its parent";
      }
      // Rows may lack a shortcut, and the empty text must not count as a shared one.
      if (row.shortcut.empty())
        continue;
      // When the shortcut is already taken, emplace keeps the earlier entry, so the failure text
      // can name both rows.
      auto [it, fresh] = shortcutOwner.emplace(std::string(row.shortcut), std::string(row.name));
      EXPECT_TRUE(fresh) << row.shortcut << " on " << it->second << " and " << row.name;
    }
  }
}

TEST(MenuItemsTest, MainBarOrderAndSpecialItems) {
  const auto rows = MenuItems::ForBar(MenuBarKind::kMenuBar1);
  std::vector<std::string_view> menus;
  for (const MenuItemSpec& row : rows)
    if (row.kind == MenuItemKind::kMenu)
      menus.push_back(row.caption);
  EXPECT_EQ(menus, (std::vector<std::string_view>{"&File", "&Edit", "Filter", "Calls", "Help"}));

  const MenuItemSpec* append = FindItem(rows, "FileAppendOpen");
  ASSERT_TRUE(append);
  EXPECT_FALSE(append->autoEnable);
  // FileAppendOpen is the one row with autoEnable off; a second one must be added here on purpose.
  for (const MenuItemSpec& row : rows) {
    if (row.name != "FileAppendOpen") {
      EXPECT_TRUE(row.autoEnable) << row.name;
    }
  }

  EXPECT_EQ(FindItem(rows, "FileQuit")->kind, MenuItemKind::kQuit);
  EXPECT_EQ(FindItem(rows, "PreferencesMenu")->kind, MenuItemKind::kPreferences);
  EXPECT_EQ(FindItem(rows, "About")->kind, MenuItemKind::kAppMenu);
  EXPECT_EQ(FindItem(rows, "EditPaste2")->shortcut, "Ctrl+V");
  EXPECT_FALSE(FindItem(rows, "EditPaste"));
  EXPECT_EQ(FindItem(rows, "ByCallRef")->shortcut, "Ctrl+E");
  EXPECT_EQ(FindItem(rows, "ByCorrelationTag")->shortcut, "");
  EXPECT_EQ(FindItem(rows, "BySipFromTag")->parent, "AllProtocols");
  EXPECT_EQ(rows.size(), 48u);
}

TEST(MenuItemsTest, SearchFocusVariantDiffersOnlyInPasteAndTwoShortcuts) {
  const auto bar1 = MenuItems::ForBar(MenuBarKind::kMenuBar1);
  const auto bar2 = MenuItems::ForBar(MenuBarKind::kMenuBar2);
  // The loop below indexes both bars with the same i, so unequal sizes must end the test first.
  ASSERT_EQ(bar1.size(), bar2.size());
  int differences = 0;
  for (size_t i = 0; i < bar1.size(); ++i) {
    EXPECT_EQ(bar1[i].caption, bar2[i].caption);
    EXPECT_EQ(bar1[i].kind, bar2[i].kind);
    // A row that differs in both name and shortcut counts once.
    if (bar1[i].name != bar2[i].name || bar1[i].shortcut != bar2[i].shortcut)
      ++differences;
  }
  // EditPaste2 becomes EditPaste, and Ctrl+E moves from ByCallRef to ByCorrelationTag, which
  // changes two more rows: 1 + 2 = 3.
  EXPECT_EQ(differences, 3);
  EXPECT_EQ(FindItem(bar2, "EditPaste")->shortcut, "Ctrl+V");
  EXPECT_FALSE(FindItem(bar2, "EditPaste2"));
  EXPECT_EQ(FindItem(bar2, "ByCorrelationTag")->shortcut, "Ctrl+E");
  EXPECT_EQ(FindItem(bar2, "BySipSessionIdLocal")->shortcut, "Ctrl+L");
}

TEST(MenuItemsTest, SmallBars) {
  auto names = [](MenuBarKind bar) {
    std::vector<std::string_view> out;
    for (const MenuItemSpec& row : MenuItems::ForBar(bar))
      out.push_back(row.name);
    return out;
  };
  EXPECT_EQ(names(MenuBarKind::kMenuBarOnlyCopy),
            (std::vector<std::string_view>{"FileMenu", "FileClose", "EditMenu", "EditCopy",
                                           "UntitledSeparator", "EditSelectAll"}));
  EXPECT_EQ(names(MenuBarKind::kMenuBarOnlyCopyPaste),
            (std::vector<std::string_view>{"FileMenu", "FileClose", "EditMenu", "EditCut",
                                           "EditCopy", "EditPaste", "EditClear",
                                           "UntitledSeparator", "EditSelectAll"}));
  // EditPaste counts as a standard edit command, while EditPaste2, the main bar's paste item, does
  // not.
  EXPECT_TRUE(MenuItems::IsStandardEditCommand("EditPaste"));
  EXPECT_FALSE(MenuItems::IsStandardEditCommand("EditPaste2"));
}

} // namespace
} // namespace sorvane

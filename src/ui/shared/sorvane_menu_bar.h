// One window's menu bar, built from the shared item table of its kind. Every
// item runs, by its name, the handler that its window or the application
// bound in the command router; the edit items without a handler act on the
// focused text control. Items that nothing serves yet are shown disabled.
#pragma once

#include <QMenuBar>
#include <QPointer>

#include <functional>
#include <optional>
#include <string_view>

#include "views/shared/menu_items.h"

class QAction;
class QKeyEvent;
class QMainWindow;
class QMenu;

namespace sorvane {

class CommandRouter;

class SorvaneMenuBar : public QMenuBar {
  Q_OBJECT

public:
  // `window` is the window the bar serves: its handlers are looked up first.
  // The bar re-evaluates its items whenever a handler is bound or unbound.
  SorvaneMenuBar(MenuBarKind kind, QWidget* window, CommandRouter& router);
  ~SorvaneMenuBar() override;
  // Builds the bar of `kind` and installs it on the window.
  static SorvaneMenuBar* Install(MenuBarKind kind, QMainWindow* window);

  MenuBarKind Kind() const { return kind_; }
  // The item built for this table name (its QAction's object name), or null.
  QAction* Item(std::string_view name) const;
  // The name an item dispatches now (differs while the search box has focus).
  static QString CommandName(const QAction* action);

  // An item the window decides itself (FileAppendOpen): a rule that answers
  // for some names; other names follow whether a handler is bound.
  using EnablingRule = std::function<std::optional<bool>(std::string_view name)>;
  void SetEnablingRule(EnablingRule rule) { rule_ = std::move(rule); }
  // Re-evaluates every item's enabled state (also done before a menu opens).
  void RefreshEnabled();

  // The main bar only: retargets Paste and the two Filter shortcuts while
  // the search box has focus.
  void SetSearchFocus(bool focused);
  bool SearchFocus() const { return searchFocus_; }
  // Follows the focus of the main window's search box.
  void WatchSearchBox(QWidget* searchBox);

  // Runs the command of `name` for `window` as a chosen item would.
  static bool RunCommand(QWidget* window, CommandRouter& router, const QString& name);
  // Cut, copy, paste, clear, select all and undo on the focused text control.
  static bool RunStandardEdit(const QString& name);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Build();
  // Whether an enabled item of the bar carries the pressed key.
  bool ShowsShortcut(const QKeyEvent* key) const;
  void Trigger(QAction* action);

  MenuBarKind kind_;
  QWidget* window_;
  CommandRouter& router_;
  EnablingRule rule_;
  bool searchFocus_ = false;
  QPointer<QWidget> searchBox_;
};

} // namespace sorvane

/*
 * Builds a window's menus from an item table and keeps each item's command, shortcut and enabled
 * state in step with the router, the focus and the search box. The command is stored as a property
 * on the action and read when the item is triggered, so it can be swapped without reconnecting
 * anything. A triggered item goes to the router first, then to the built-in edit commands or the
 * quit. Enabled states are computed again after a router change, a focus change in the window, a
 * search focus switch and before a menu opens.
 */
#include "ui/shared/sorvane_menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <map>
#include <string>

#include "ui/shared/application_quit.h"
#include "ui/shared/application_router.h"
#include "ui/shared/qt_text.h"
#include "views/shared/command_router.h"

namespace sorvane {

namespace {

constexpr const char* kCommandProperty = "commandName";
constexpr const char* kAutoEnableProperty = "autoEnable";

// Qt uses the role to place items in the macOS application menu. RefreshEnabled also relies on the
// quit role to recognise an item that works without a bound handler.
QAction::MenuRole RoleOf(const MenuItemSpec& item) {
  switch (item.kind) {
  case MenuItemKind::kQuit:
    return QAction::QuitRole;
  case MenuItemKind::kPreferences:
    return QAction::PreferencesRole;
  case MenuItemKind::kAppMenu:
    return item.name == "About" ? QAction::AboutRole : QAction::ApplicationSpecificRole;
  default:
    return QAction::NoRole;
  }
}

// The text control that has the focus in `window` (any window when null),
// or null.
QWidget* FocusedTextControl(const QWidget* window) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || (window && focus->window() != window))
    return nullptr;
  if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
      qobject_cast<QTextEdit*>(focus))
    return focus;
  return nullptr;
}

bool IsReadOnly(const QWidget* text) {
  if (auto* line = qobject_cast<const QLineEdit*>(text))
    return line->isReadOnly();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(text))
    return plain->isReadOnly();
  if (auto* rich = qobject_cast<const QTextEdit*>(text))
    return rich->isReadOnly();
  return true;
}

// Whether a standard edit command can act on the focused text control:
// copying and selecting on any, the others on an editable one.
bool StandardEditApplies(const QWidget* window, std::string_view name) {
  const QWidget* text = FocusedTextControl(window);
  if (!text)
    return false;
  return name == "EditCopy" || name == "EditSelectAll" || !IsReadOnly(text);
}

// Serves both multi-line editors. Copy and select all come before the read-only test because they
// change nothing. True means that the command was passed to the editor, not that text changed: a
// cut without a selection also gives true.
template <class Edit> bool EditText(Edit* edit, const QString& name) {
  const bool readOnly = edit->isReadOnly();
  if (name == "EditCopy")
    edit->copy();
  else if (name == "EditSelectAll")
    edit->selectAll();
  else if (readOnly)
    return false;
  else if (name == "EditCut")
    edit->cut();
  else if (name == "EditPaste")
    edit->paste();
  else if (name == "EditUndo")
    edit->undo();
  else if (name == "EditClear")
    edit->textCursor().removeSelectedText();
  else
    return false;
  return true;
}

} // namespace

SorvaneMenuBar::SorvaneMenuBar(MenuBarKind kind, QWidget* window, CommandRouter& router)
    : QMenuBar(window), kind_(kind), window_(window), router_(router) {
  setObjectName(kind == MenuBarKind::kMenuBar1          ? "MenuBar1"
                : kind == MenuBarKind::kMenuBar2        ? "MenuBar2"
                : kind == MenuBarKind::kMenuBarOnlyCopy ? "MenuBarOnlyCopy"
                                                        : "MenuBarOnlyCopyPaste");
  // The items must exist before the refresh, which walks the bar's actions.
  Build();
  RefreshEnabled();
  router_.AddListener(this, [this] { RefreshEnabled(); });
  // The edit items follow the focus; a text control of the window gives
  // way to the bar's shortcuts.
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
    connect(application, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
      const bool mine = (old && old->window() == window_) || (now && now->window() == window_);
      if (!mine)
        return;
      // Installing the same filter again does not double it in Qt, so a control may gain the focus
      // many times.
      if (QWidget* text = FocusedTextControl(window_))
        text->installEventFilter(this);
      RefreshEnabled();
    });
}

SorvaneMenuBar::~SorvaneMenuBar() {
  // The listener captures this bar, so it must not stay registered once the bar is gone.
  router_.RemoveListener(this);
}

SorvaneMenuBar* SorvaneMenuBar::Install(MenuBarKind kind, QMainWindow* window) {
  auto* bar = new SorvaneMenuBar(kind, window, ApplicationRouter());
  window->setMenuBar(bar);
  return bar;
}

// Works in one pass over the table: a menu is remembered by name and later rows look up their
// parent there. A row whose parent has not been built yet is skipped, so parents must come before
// their children.
void SorvaneMenuBar::Build() {
  std::map<std::string, QMenu*, std::less<>> menus;
  for (const MenuItemSpec& item : MenuItems::ForBar(kind_)) {
    const QString name = ToQString(item.name);
    const QString caption = ToQString(item.caption);
    if (item.kind == MenuItemKind::kMenu || item.kind == MenuItemKind::kSubmenu) {
      QMenu* menu = nullptr;
      if (item.parent.empty()) {
        menu = addMenu(caption);
      } else {
        auto parent = menus.find(item.parent);
        if (parent == menus.end())
          continue;
        menu = parent->second->addMenu(caption);
      }
      menu->setObjectName(name);
      // Item searches actions, so the menu's own action needs the name too. It gets no command
      // property, which makes RefreshEnabled pass over it.
      menu->menuAction()->setObjectName(name);
      connect(menu, &QMenu::aboutToShow, this, &SorvaneMenuBar::RefreshEnabled);
      menus.emplace(std::string(item.name), menu);
      continue;
    }
    auto parent = menus.find(item.parent);
    if (parent == menus.end())
      continue;
    QAction* action = nullptr;
    if (item.kind == MenuItemKind::kSeparator) {
      action = parent->second->addSeparator();
    } else {
      action = parent->second->addAction(caption);
      action->setShortcut(QKeySequence(ToQString(item.shortcut)));
      action->setMenuRole(RoleOf(item));
      action->setProperty(kCommandProperty, name);
      action->setProperty(kAutoEnableProperty, item.autoEnable);
      // The action is captured rather than its command, so a command changed by SetSearchFocus
      // takes effect at the next trigger.
      connect(action, &QAction::triggered, this, [this, action] { Trigger(action); });
    }
    action->setObjectName(name);
  }
  // Ctrl+Q quits from every window; a bar without the Quit item carries it
  // on the window.
  if (!Item("FileQuit") && window_) {
    auto* quit = new QAction("Quit", this);
    quit->setObjectName("FileQuit");
    quit->setShortcut(QKeySequence("Ctrl+Q"));
    quit->setMenuRole(QAction::QuitRole);
    quit->setProperty(kCommandProperty, "FileQuit");
    quit->setProperty(kAutoEnableProperty, true);
    connect(quit, &QAction::triggered, this, [this, quit] { Trigger(quit); });
    window_->addAction(quit);
  }
}

QAction* SorvaneMenuBar::Item(std::string_view name) const {
  const QString wanted = ToQString(name);
  // The search is recursive, so it also reaches actions inside menus and submenus.
  for (QAction* action : findChildren<QAction*>())
    if (action->objectName() == wanted)
      return action;
  return nullptr;
}

QString SorvaneMenuBar::CommandName(const QAction* action) {
  return action ? action->property(kCommandProperty).toString() : QString();
}

void SorvaneMenuBar::RefreshEnabled() {
  for (QAction* action : findChildren<QAction*>()) {
    const QString command = CommandName(action);
    // Separators and menu actions carry no command and keep their state.
    if (command.isEmpty())
      continue;
    const std::string name = ToStdString(command);
    std::optional<bool> decided;
    // The rule is asked by the object name, which stays the table name, while the router is asked
    // by the current command. The two differ for retargeted items while the search box has the
    // focus.
    if (rule_)
      decided = rule_(ToStdString(action->objectName()));
    // The window's rule wins, even over the quit role. Without an answer from it, an item not
    // marked autoEnable is disabled. The rest need a handler, a usable text control or the quit
    // role: with no handler for EditPaste, a focused read-only editor leaves Paste disabled and an
    // editable one enables it.
    bool enabled = false;
    if (decided)
      enabled = *decided;
    else if (!action->property(kAutoEnableProperty).toBool())
      enabled = false;
    else
      enabled = router_.IsEnabled(window_, name) ||
                (MenuItems::IsStandardEditCommand(name) && StandardEditApplies(window_, name)) ||
                action->menuRole() == QAction::QuitRole;
    action->setEnabled(enabled);
  }
}

// Does nothing on other bars or when the state is unchanged. Only the object name, commands and
// shortcuts switch; kind_ stays kMenuBar1, which the test below depends on for switching back.
void SorvaneMenuBar::SetSearchFocus(bool focused) {
  if (kind_ != MenuBarKind::kMenuBar1 || focused == searchFocus_)
    return;
  searchFocus_ = focused;
  const MenuBarKind shown = focused ? MenuBarKind::kMenuBar2 : MenuBarKind::kMenuBar1;
  setObjectName(focused ? "MenuBar2" : "MenuBar1");
  for (const SearchFocusChange& change : MenuItems::SearchFocusChanges()) {
    QAction* action = Item(change.name);
    if (!action)
      continue;
    for (const MenuItemSpec& item : MenuItems::ForBar(shown)) {
      // The action is always found by its main-bar name, but the row copied from is the focus
      // name's when focused. Without such a row the action stays as it was.
      if (item.name == (focused ? change.focusName : change.name)) {
        action->setProperty(kCommandProperty, ToQString(item.name));
        action->setShortcut(QKeySequence(ToQString(item.shortcut)));
        break;
      }
    }
  }
  RefreshEnabled();
}

void SorvaneMenuBar::WatchSearchBox(QWidget* searchBox) {
  if (searchBox_)
    searchBox_->removeEventFilter(this);
  // A guarded pointer: it turns null if the box is destroyed first.
  searchBox_ = searchBox;
  if (searchBox_) {
    searchBox_->installEventFilter(this);
    // A box that already has the focus sends no FocusIn, so the present state is taken over here.
    SetSearchFocus(searchBox_->hasFocus());
  }
}

bool SorvaneMenuBar::ShowsShortcut(const QKeyEvent* key) const {
  const QKeySequence pressed(key->keyCombination());
  for (const QAction* action : findChildren<QAction*>())
    if (action->isEnabled() && !action->shortcut().isEmpty() &&
        action->shortcut().matches(pressed) == QKeySequence::ExactMatch)
      return true;
  return false;
}

bool SorvaneMenuBar::eventFilter(QObject* watched, QEvent* event) {
  // A key the bar carries is the bar's, whatever the text control would
  // make of it (Ctrl+E to the line's end on some desktops).
  if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == window_ &&
      ShowsShortcut(static_cast<QKeyEvent*>(event))) {
    // Accepting this event would make the key ordinary input for the control. Leaving it ignored
    // and returning true hides it from the control, so that Qt goes on to match shortcuts.
    event->ignore();
    return true;
  }
  if (watched == searchBox_) {
    if (event->type() == QEvent::FocusIn) {
      SetSearchFocus(true);
    } else if (event->type() == QEvent::FocusOut) {
      // An opening menu takes the focus for a while: the box keeps it.
      if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        SetSearchFocus(false);
    }
  }
  // Focus events are only observed; the box still receives them.
  return QMenuBar::eventFilter(watched, event);
}

void SorvaneMenuBar::Trigger(QAction* action) {
  RunCommand(window_, router_, CommandName(action));
}

bool SorvaneMenuBar::RunCommand(QWidget* window, CommandRouter& router, const QString& name) {
  const std::string command = ToStdString(name);
  // A bound handler comes first, so a window can replace even the built-in edit and quit commands.
  // False means that nothing took the command.
  if (router.Dispatch(window, command))
    return true;
  if (MenuItems::IsStandardEditCommand(command))
    return RunStandardEdit(name);
  if (command == "FileQuit") {
    QuitApplication();
    return true;
  }
  return false;
}

bool SorvaneMenuBar::RunStandardEdit(const QString& name) {
  // Null means the focus in any window. Without a focused text control each cast below gives null
  // and the result is false.
  QWidget* focus = FocusedTextControl(nullptr);
  if (auto* line = qobject_cast<QLineEdit*>(focus)) {
    if (name == "EditClear") {
      if (line->isReadOnly())
        return false;
      // Deletes the selection or, when there is none, the character to the right of the cursor.
      line->del();
      return true;
    }
    if (name == "EditCopy")
      line->copy();
    else if (name == "EditSelectAll")
      line->selectAll();
    else if (line->isReadOnly())
      return false;
    else if (name == "EditCut")
      line->cut();
    else if (name == "EditPaste")
      line->paste();
    else if (name == "EditUndo")
      line->undo();
    else
      return false;
    return true;
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
    return EditText(plain, name);
  if (auto* rich = qobject_cast<QTextEdit*>(focus))
    return EditText(rich, name);
  return false;
}

} // namespace sorvane

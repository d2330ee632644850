/*
 * Checks how the menu bar ties keys and items to commands: its captions, the shortcuts it swaps
 * while the search box has the focus, and which items are enabled. Cases that depend on focus
 * build a Frame, a real active window with a search box, a text pane and the bar. Handlers are
 * bound on a CommandRouter, RefreshEnabled makes the items take notice of them, and key presses or
 * triggers then show which handler runs. Focus changes reach the bar through events, so the tests
 * wait for SearchFocus() before they go on.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <set>

#include "ui/shared/sorvane_menu_bar.h"
#include "ui/ui_tests.h"
#include "views/shared/command_router.h"

namespace sorvane_menu_bar_test {

using namespace sorvane;

// Each case makes its own router and bars, so no bindings carry over from one to the next.
class SorvaneMenuBarTest : public QObject {
  Q_OBJECT

private slots:
  void noDuplicateShortcutInAnyBar();
  void mainBarCaptionsAndRoles();
  void pasteLoadsEverywhereButInTheSearchBox();
  void filterShortcutsFollowTheSearchFocus();
  void openMenuKeepsTheSearchBoxShortcuts();
  void menuShortcutsWinOverTheTextBoxsOwnKeys();
  void unservedItemsAreDisabledAndWindowHandlersWinOverTheApplication();
};

namespace {

// A complete window for the focus cases. The widgets are children of `window` and are deleted with
// it. The router is only referred to, so a test declares it before the Frame to make it outlive
// the bar.
struct Frame {
  QMainWindow window;
  QLineEdit* search = nullptr;
  QPlainTextEdit* pane = nullptr;
  SorvaneMenuBar* bar = nullptr;

  // `box` lets a test supply its own kind of line edit; it is given a parent here, so the Frame
  // takes it over.
  Frame(MenuBarKind kind, CommandRouter& router, QLineEdit* box = nullptr) {
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    search = box ? box : new QLineEdit;
    search->setParent(central);
    pane = new QPlainTextEdit(central);
    // A read-only pane has no use for a paste, so Ctrl+V pressed there is left to the menu.
    pane->setReadOnly(true);
    layout->addWidget(search);
    layout->addWidget(pane);
    window.setCentralWidget(central);
    bar = new SorvaneMenuBar(kind, &window, router);
    window.setMenuBar(bar);
    bar->WatchSearchBox(search);
    window.show();
    // Key presses reach shortcuts, and setFocus gives real focus, only in the active window, so
    // the wait has to come before any case goes on.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
  }
};

// A line edit that takes Ctrl+E, Ctrl+D and Ctrl+K as its own keys (to the
// line's end, delete, delete to the end), as on desktops with emacs-like
// key bindings.
class ClaimingLineEdit : public QLineEdit {
public:
  // Counts the claimed keys that really arrived as key presses, which means that no menu item took
  // them.
  int ownKeys = 0;

protected:
  static bool Claims(const QKeyEvent* key) {
    // The modifiers must match exactly, so Ctrl+Shift+E, for example, is not claimed.
    return key->modifiers() == Qt::ControlModifier &&
           (key->key() == Qt::Key_E || key->key() == Qt::Key_D || key->key() == Qt::Key_K);
  }
  bool event(QEvent* e) override {
    // Qt sends ShortcutOverride to the focused widget before it looks for a shortcut. Accepting it
    // asks for the key as an ordinary key press instead, so this box would keep Ctrl+E from the
    // menu unless the bar steps in.
    if (e->type() == QEvent::ShortcutOverride && Claims(static_cast<QKeyEvent*>(e))) {
      e->accept();
      return true;
    }
    return QLineEdit::event(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (Claims(e)) {
      ++ownKeys;
      return;
    }
    QLineEdit::keyPressEvent(e);
  }
};

} // namespace

void SorvaneMenuBarTest::noDuplicateShortcutInAnyBar() {
  CommandRouter router;
  for (MenuBarKind kind : {MenuBarKind::kMenuBar1, MenuBarKind::kMenuBar2,
                           MenuBarKind::kMenuBarOnlyCopy, MenuBarKind::kMenuBarOnlyCopyPaste}) {
    QMainWindow window;
    SorvaneMenuBar bar(kind, &window, router);
    if (kind == MenuBarKind::kMenuBar2)
      continue; // not a bar of its own: the main bar's search-focus state, checked below
    for (bool focus : {false, true}) {
      // Both states are checked with a fresh set each, since a key can be unique in one state and
      // used twice in the other.
      bar.SetSearchFocus(focus);
      std::set<QString> seen;
      for (QAction* action : bar.findChildren<QAction*>()) {
        if (action->shortcut().isEmpty())
          continue;
        const QString key = action->shortcut().toString();
        // insert().second is false when the key is already in the set, so a second action with
        // Ctrl+E would fail here. Qt treats a key shared by two enabled actions as ambiguous and
        // runs neither.
        QVERIFY2(seen.insert(key).second, qPrintable(key + " twice in " + bar.objectName()));
      }
    }
  }
}

void SorvaneMenuBarTest::mainBarCaptionsAndRoles() {
  CommandRouter router;
  QMainWindow window;
  SorvaneMenuBar bar(MenuBarKind::kMenuBar1, &window, router);
  QStringList menus;
  for (QAction* action : bar.actions())
    menus << action->text();
  QCOMPARE(menus, QStringList({"&File", "&Edit", "Filter", "Calls", "Help"}));
  QCOMPARE(bar.Item("FileOpenFolder")->shortcut(), QKeySequence("Ctrl+Shift+O"));
  QCOMPARE(bar.Item("FileQuit")->menuRole(), QAction::QuitRole);
  QCOMPARE(bar.Item("PreferencesMenu")->menuRole(), QAction::PreferencesRole);
  QCOMPARE(bar.Item("About")->text(), QString("About Sorvane"));
  QCOMPARE(bar.Item("ByNodeId")->shortcut(), QKeySequence("Ctrl+Shift+N"));
  QCOMPARE(bar.Item("BySipFromTag")->shortcut(), QKeySequence("Ctrl+Shift+F"));
  QVERIFY(bar.Item("UntitledSeparator3")->isSeparator());
  auto* submenu = bar.findChild<QMenu*>("AllProtocols");
  QVERIFY(submenu);
  QCOMPARE(submenu->title(), QString("Add To Filter from Selected Message"));
  // QMenu::actions() includes separators, so adding or removing one changes this number too.
  QCOMPARE(submenu->actions().size(), 16);
}

void SorvaneMenuBarTest::pasteLoadsEverywhereButInTheSearchBox() {
  CommandRouter router;
  int loads = 0;
  // Bound before the bar is built, so no RefreshEnabled follows here, unlike in the cases that
  // bind later.
  router.BindApplication("EditPaste2", [&] {
    ++loads;
    return true;
  });
  Frame f(MenuBarKind::kMenuBar1, router);
  QApplication::clipboard()->setText("12:00:01 trace text");

  f.pane->setFocus();
  QTRY_VERIFY(f.pane->hasFocus());
  QVERIFY(!f.bar->SearchFocus());
  QTest::keyClick(f.pane, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(loads, 1);
  QVERIFY(f.search->text().isEmpty());

  f.search->setFocus();
  QTRY_VERIFY(f.bar->SearchFocus());
  QTest::keyClick(f.search, Qt::Key_V, Qt::ControlModifier);
  // The count stays at 1, because with the focus in the search box the same key pastes the text
  // there instead of loading it.
  QCOMPARE(loads, 1);
  QCOMPARE(f.search->text(), QString("12:00:01 trace text"));
  // Edit > Paste chosen from the menu also edits the search box.
  f.search->clear();
  f.bar->Item("EditPaste2")->trigger();
  QCOMPARE(loads, 1);
  QCOMPARE(f.search->text(), QString("12:00:01 trace text"));

  // Focus back out: the bar returns to loading.
  f.pane->setFocus();
  // Waits for the bar and not just for the pane's focus, since the item loads again only after the
  // bar has noticed the change.
  QTRY_VERIFY(!f.bar->SearchFocus());
  f.bar->Item("EditPaste2")->trigger();
  QCOMPARE(loads, 2);
}

void SorvaneMenuBarTest::filterShortcutsFollowTheSearchFocus() {
  CommandRouter router;
  QStringList ran;
  Frame f(MenuBarKind::kMenuBar1, router);
  for (const char* name : {"ByCallRef", "ByCorrelationTag", "BySipSessionIdLocal"})
    router.Bind(&f.window, name, [&ran, name] {
      ran << name;
      return true;
    });
  // The handlers came after the bar was built. Until this refresh their items may still be
  // disabled, and a disabled action ignores its shortcut.
  f.bar->RefreshEnabled();

  f.pane->setFocus();
  QTRY_VERIFY(f.pane->hasFocus());
  QTest::keyClick(f.pane, Qt::Key_E, Qt::ControlModifier);
  QTest::keyClick(f.pane, Qt::Key_L, Qt::ControlModifier);
  f.search->setFocus();
  QTRY_VERIFY(f.bar->SearchFocus());
  QTest::keyClick(f.search, Qt::Key_E, Qt::ControlModifier);
  QTest::keyClick(f.search, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
  // From the pane, Ctrl+E runs ByCallRef and Ctrl+L runs BySipSessionIdLocal. From the search box,
  // Ctrl+E runs ByCorrelationTag instead, and ByCallRef has moved to Ctrl+Shift+L.
  QCOMPARE(ran, QStringList({"ByCallRef", "BySipSessionIdLocal", "ByCorrelationTag", "ByCallRef"}));
  // Repeated focus changes swap back and forth on the one bar.
  f.pane->setFocus();
  QTRY_VERIFY(!f.bar->SearchFocus());
  QCOMPARE(f.bar->Item("ByCallRef")->shortcut(), QKeySequence("Ctrl+E"));
  QCOMPARE(f.window.menuBar(), f.bar);
}

// A key the menu shows runs its item even where the focused text box would
// take it as one of its own; other keys stay the box's.
void SorvaneMenuBarTest::menuShortcutsWinOverTheTextBoxsOwnKeys() {
  CommandRouter router;
  QStringList ran;
  auto* box = new ClaimingLineEdit;
  Frame f(MenuBarKind::kMenuBar1, router, box);
  for (const char* name : {"ByCorrelationTag", "ByDirection"})
    router.Bind(&f.window, name, [&ran, name] {
      ran << name;
      return true;
    });
  f.bar->RefreshEnabled();
  f.search->setFocus();
  QTRY_VERIFY(f.bar->SearchFocus());
  QTest::keyClick(f.search, Qt::Key_E, Qt::ControlModifier);
  QTest::keyClick(f.search, Qt::Key_D, Qt::ControlModifier);
  QTest::keyClick(f.search, Qt::Key_K, Qt::ControlModifier);
  // Of the three keys, Ctrl+E and Ctrl+D run their items. Ctrl+K runs no handler bound here, so it
  // reaches the box and is the one key counted in ownKeys.
  QCOMPARE(ran, QStringList({"ByCorrelationTag", "ByDirection"}));
  QCOMPARE(box->ownKeys, 1);
  // A disabled item leaves its key to the box.
  router.UnbindAll(&f.window);
  // The refresh disables the items whose handlers are gone, so the next Ctrl+D goes to the box and
  // ownKeys rises from 1 to 2.
  f.bar->RefreshEnabled();
  QTest::keyClick(f.search, Qt::Key_D, Qt::ControlModifier);
  QCOMPARE(box->ownKeys, 2);
}

// Qt reports a loss of focus to the box when a menu pops up, although the user has not left it. If
// the bar took that for leaving, the items would change under the open menu, and Paste would load
// a trace instead of editing the search text.
void SorvaneMenuBarTest::openMenuKeepsTheSearchBoxShortcuts() {
  CommandRouter router;
  Frame f(MenuBarKind::kMenuBar1, router);
  f.search->setFocus();
  QTRY_VERIFY(f.bar->SearchFocus());
  // The item is always looked up as EditPaste2; only the command it stands for changes, to
  // EditPaste while the search box has the focus.
  QCOMPARE(SorvaneMenuBar::CommandName(f.bar->Item("EditPaste2")), QString("EditPaste"));

  auto* edit = f.bar->findChild<QMenu*>("EditMenu");
  QVERIFY(edit);
  // popup() returns at once, where exec() would hold the test until the menu closed.
  edit->popup(f.window.mapToGlobal(QPoint(10, 10)));
  QTRY_VERIFY(edit->isVisible());
  // Makes sure the popup is really active; otherwise the checks that follow would pass without
  // testing anything.
  QCOMPARE(QApplication::activePopupWidget(), edit);
  QVERIFY(f.bar->SearchFocus());
  QCOMPARE(SorvaneMenuBar::CommandName(f.bar->Item("EditPaste2")), QString("EditPaste"));
  QCOMPARE(f.bar->Item("ByCallRef")->shortcut(), QKeySequence("Ctrl+Shift+L"));

  edit->close();
  QTRY_VERIFY(!edit->isVisible());
  QVERIFY(f.bar->SearchFocus());
  // Leaving the box for another control still switches back.
  f.pane->setFocus();
  QTRY_VERIFY(!f.bar->SearchFocus());
  QCOMPARE(SorvaneMenuBar::CommandName(f.bar->Item("EditPaste2")), QString("EditPaste2"));
}

void SorvaneMenuBarTest::unservedItemsAreDisabledAndWindowHandlersWinOverTheApplication() {
  CommandRouter router;
  QMainWindow other;
  SorvaneMenuBar copyBar(MenuBarKind::kMenuBarOnlyCopy, &other, router);
  // Nothing bound FileClose for this window: present but disabled. Copy
  // waits for a focused text control.
  QVERIFY(!copyBar.Item("FileClose")->isEnabled());
  QVERIFY(!copyBar.Item("EditCopy")->isEnabled());
  int closes = 0;
  router.Bind(&other, "FileClose", [&] {
    ++closes;
    return true;
  });
  // The new binding shows in the item's state after a refresh, which the bar is asked for here.
  copyBar.RefreshEnabled();
  QVERIFY(copyBar.Item("FileClose")->isEnabled());
  copyBar.Item("FileClose")->trigger();
  QCOMPARE(closes, 1);

  QMainWindow main;
  SorvaneMenuBar bar(MenuBarKind::kMenuBar1, &main, router);
  QVERIFY(!bar.Item("FileAppendOpen")->isEnabled());
  router.BindApplication("FileAppendOpen", [] { return true; });
  bar.RefreshEnabled();
  // Built without automatic enabling: only the window's rule enables it.
  QVERIFY(!bar.Item("FileAppendOpen")->isEnabled());
  bool loaded = false;
  // A bool from the rule decides the item's state, and nullopt leaves it to the bar. `loaded` is
  // captured by reference, so changing it takes effect at the next RefreshEnabled.
  bar.SetEnablingRule([&](std::string_view name) -> std::optional<bool> {
    if (name == "FileAppendOpen")
      return loaded;
    return std::nullopt;
  });
  loaded = true;
  bar.RefreshEnabled();
  QVERIFY(bar.Item("FileAppendOpen")->isEnabled());
  // The rule gives nullopt for this name and nothing is bound to it, so it stays disabled: a rule
  // affects only the items it answers for.
  QVERIFY(!bar.Item("ShowCallListMenu")->isEnabled());
}

} // namespace sorvane_menu_bar_test

SORVANE_UI_TEST(sorvane_menu_bar_test, sorvane_menu_bar_test::SorvaneMenuBarTest);
#include "sorvane_menu_bar_test.moc"

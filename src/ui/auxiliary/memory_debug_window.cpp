/*
 * Shows a window that appends a freshly taken census report to a text area whenever Run or its
 * shortcut fires. The constructor installs the menu bar, binds FileClose to this window in the
 * application router and lays out the controls; the destructor removes the bindings. Both triggers
 * end in PushButton1_Action, which adjusts the report's line ends before inserting it.
 */
#include "ui/auxiliary/memory_debug_window.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

#include "ui/shared/application_router.h"
#include "ui/shared/qt_text.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "views/auxiliary/memory_census_report.h"
#include "views/shared/command_router.h"

namespace sorvane {

MemoryDebugWindow::MemoryDebugWindow(QWidget* parent) : QMainWindow(parent) {
  // Qt deletes the window after it closes, so it must be created with new, and a pointer kept
  // elsewhere is invalid from then on.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Memory Debugger");
  resize(1062, 740);
  setMinimumSize(64, 64);
  SorvaneMenuBar::Install(MenuBarKind::kMenuBarOnlyCopy, this);
  ApplicationRouter().Bind(static_cast<const QWidget*>(this), "FileClose", [this] {
    close();
    return true;
  });

  auto* central = new QWidget(this);
  setCentralWidget(central);
  run_ = new QPushButton("Run", central);
  run_->setObjectName("PushButton1");
  run_->setFixedSize(80, 20);
  text_ = new QPlainTextEdit(central);
  text_->setObjectName("TextArea1");
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);
  column->addWidget(run_, 0, Qt::AlignLeft);
  column->addWidget(text_, 1);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text_->setTabChangesFocus(true);
  setTabOrder(text_, run_);

  // Return runs the census, as a default button would.
  auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this);
  connect(enter, &QShortcut::activated, this, [this] { PushButton1_Action(); });
  connect(run_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
}

MemoryDebugWindow::~MemoryDebugWindow() {
  // The bound handler captures this, so it must be gone before the window is. The cast yields the
  // same pointer that Bind received.
  ApplicationRouter().UnbindAll(static_cast<const QWidget*>(this));
}

void MemoryDebugWindow::PushButton1_Action() {
  const std::string report = TakeMemoryCensusReport();
  // The widget keeps lines, not line ends: CR LF becomes one break.
  QString text = ToQString(report);
  text.replace("\r\n", "\n");
  // A separate cursor moved to the end puts the report after the existing text, wherever the
  // user's caret or selection is.
  QTextCursor cursor(text_->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
}

} // namespace sorvane

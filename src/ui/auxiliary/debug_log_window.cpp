/*
 * Shows the debug log as a list, with buttons that save it or open other windows. The list reads
 * through a DebugLogModel owned by the window, while saving goes past the model straight to the
 * log, so rows the view has not yet been told of are written too. The file chooser and the error
 * reporter are replaceable functions with dialog defaults, set at the end of construction.
 */
#include "ui/auxiliary/debug_log_window.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "core/debug_log.h"
#include "ui/auxiliary/connect_to_server_window.h"
#include "ui/auxiliary/debug_log_model.h"
#include "ui/auxiliary/memory_debug_window.h"
#include "ui/shared/application_router.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "views/shared/command_router.h"

namespace sorvane {

DebugLogWindow::DebugLogWindow(DebugLog& log, QWidget* parent)
    : QMainWindow(parent), log_(log), model_(new DebugLogModel(log, this)) {
  setWindowTitle("Debug Logs");
  resize(1108, 444);
  setMinimumSize(64, 64);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);

  SorvaneMenuBar::Install(MenuBarKind::kMenuBarOnlyCopy, this);
  // The binding captures this, so the destructor takes it out again.
  ApplicationRouter().Bind(static_cast<const QWidget*>(this), "FileClose", [this] {
    _FileClose_Action();
    return true;
  });

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(20, 14, 20, 10);
  column->setSpacing(10);
  list_ = new QListView(central);
  list_->setObjectName("DebugLogList");
  list_->setModel(model_);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows share one height, so the view can measure a single row instead of the whole log.
  list_->setUniformItemSizes(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(list_, 1);

  auto* buttons = new QHBoxLayout();
  saveButton_ = new QPushButton("Save Log", central);
  saveButton_->setObjectName("SaveLogButton");
  memoryButton_ = new QPushButton("Open Memory Debug Window", central);
  memoryButton_->setObjectName("MemoryDebugButton");
  filterDebugButton_ = new QPushButton("Filter Data Debug", central);
  filterDebugButton_->setObjectName("FilterDebugButton");
  filterDebugButton_->setEnabled(false);
  connectButton_ = new QPushButton("Connect to Server...", central);
  connectButton_->setObjectName("ConnectToServerButton");
  buttons->addWidget(saveButton_);
  buttons->addWidget(memoryButton_);
  buttons->addWidget(filterDebugButton_);
  buttons->addWidget(connectButton_);
  buttons->addStretch(1);
  column->addLayout(buttons);
  setCentralWidget(central);
  connect(saveButton_, &QPushButton::clicked, this, [this] { SaveLogButton_Action(); });
  connect(memoryButton_, &QPushButton::clicked, this, [this] { MemoryDebugButton_Action(); });
  connect(connectButton_, &QPushButton::clicked, this, [this] { ConnectToServerButton_Action(); });
  // The opener is looked up at click time, so the one set last is called.
  connect(filterDebugButton_, &QPushButton::clicked, this, [this] {
    if (openFilterDebug_)
      openFilterDebug_();
  });

  chooseFile_ = [](QWidget* p, const QString& name) {
    return QFileDialog::getSaveFileName(p, "Save Log", name, "Text files (*.txt *.log)");
  };
  reportError_ = [](QWidget* p, const QString& text) { QMessageBox::warning(p, "Save Log", text); };
}

DebugLogWindow::~DebugLogWindow() {
  // The memory window is created without a parent, so Qt does not delete it with this one. The
  // QPointer is null if it has already gone, and deleting null does nothing.
  delete memoryWindow_.data();
  ApplicationRouter().UnbindAll(static_cast<const QWidget*>(this));
}

MemoryDebugWindow* DebugLogWindow::MemoryDebugButton_Action() {
  // The pointer turns null when the window is destroyed, so a hidden window is shown again and a
  // destroyed one is replaced.
  if (!memoryWindow_)
    memoryWindow_ = new MemoryDebugWindow();
  memoryWindow_->show();
  memoryWindow_->raise();
  return memoryWindow_;
}

ConnectToServerWindow* DebugLogWindow::ConnectToServerButton_Action() {
  return ConnectToServerWindow::Open();
}

void DebugLogWindow::SetFilterDebugOpener(Opener opener) {
  openFilterDebug_ = std::move(opener);
  // An empty function disables the button again.
  filterDebugButton_->setEnabled(static_cast<bool>(openFilterDebug_));
}

// QSaveFile gathers the rows in a temporary file and puts it in place of the target only on
// commit, so a failed save leaves an earlier file as it was.
bool DebugLogWindow::WriteLog(const DebugLog& log, const QString& path, QString* error) {
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly)) {
    if (error)
      *error = out.errorString();
    return false;
  }
  // The count is read again before every row.
  for (size_t i = 0; i < log.Count(); ++i) {
    const std::string& row = log.Row(i);
    out.write(row.data(), static_cast<qint64>(row.size()));
    out.write("\r\n", 2);
  }
  // A failed write makes commit fail as well, so the results of the single writes are not checked.
  if (!out.commit()) {
    if (error)
      *error = out.errorString();
    return false;
  }
  return true;
}

void DebugLogWindow::SaveLogButton_Action() {
  const QString path = chooseFile_(this, QStringLiteral("sorvane-log.txt"));
  if (path.isEmpty())
    return;
  QString error;
  if (!WriteLog(log_, path, &error))
    reportError_(this, "Error writing " + path + " Error: " + error);
}

} // namespace sorvane

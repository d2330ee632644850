/*
 * Edits, searches, exports and imports the descriptions in the App's deviceAliasList. The rows
 * come from a DeviceAliasTable built over that list, and the model stands between the table and
 * the view, so whatever reloads, filters, imports or clears rows runs inside the model's Reset.
 * Cell edits, successful imports and clearing all end in Changed, which passes the news to an
 * outside hook. The first window registers itself as the shared instance, and closing a window
 * deletes it.
 */
#include "ui/auxiliary/device_alias_window.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "app/app.h"
#include "core/file_io.h"
#include "ui/auxiliary/device_alias_model.h"
#include "ui/shared/application_router.h"
#include "ui/shared/qt_text.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "views/auxiliary/device_alias_table.h"

namespace sorvane {

namespace {

// Set by the constructor and cleared by the destructor, so it is null whenever no registered
// window exists.
DeviceAliasWindow* gInstance = nullptr;

// PathFromUtf8 gets a view into utf8, so the local array must stay alive during the call.
std::filesystem::path ToPath(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return PathFromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

} // namespace

DeviceAliasWindow::DeviceAliasWindow(App& app, QWidget* parent)
    : QMainWindow(parent), app_(app),
      table_(std::make_unique<DeviceAliasTable>(app.deviceAliasList)) {
  // The first window claims the slot; one constructed while it exists stays unregistered.
  if (!gInstance)
    gInstance = this;
  // Closing destroys the window and so frees the slot; a caller must not keep the pointer past a
  // close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::Tool); // floats above the document windows
  setWindowTitle("IP Address Aliases");
  resize(364, 434);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  SorvaneMenuBar::Install(MenuBarKind::kMenuBarOnlyCopyPaste, this);
  ApplicationRouter().Bind(static_cast<const QWidget*>(this), "FileClose", [this] {
    close();
    return true;
  });

  auto* central = new QWidget(this);
  auto* grid = new QGridLayout(central);
  grid->setContentsMargins(20, 14, 20, 20);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  auto* label = new QLabel("Search:", central);
  search_ = new QLineEdit(central);
  search_->setObjectName("TextField1");
  grid->addWidget(label, 0, 0);
  grid->addWidget(search_, 0, 1, 1, 3);

  model_ = new DeviceAliasModel(*table_, this);
  model_->SetEditedHook([this] { Changed(); });
  list_ = new QTableView(central);
  list_->setObjectName("DeviceAliasListbox");
  list_->setModel(model_);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->verticalHeader()->hide();
  list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  list_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  list_->setColumnWidth(0, 130);
  list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::SelectedClicked);
  grid->addWidget(list_, 1, 0, 1, 4);

  export_ = new QPushButton("Export...", central);
  export_->setObjectName("ExportAliasesButton");
  import_ = new QPushButton("Import...", central);
  import_->setObjectName("ImportAliasesButton");
  clear_ = new QPushButton("Clear", central);
  clear_->setObjectName("ClearAliasesButton");
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(export_);
  buttons->addWidget(import_);
  buttons->addWidget(clear_);
  buttons->addStretch(1);
  grid->addLayout(buttons, 2, 0, 1, 4);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(1, 1);
  setCentralWidget(central);
  // Focus goes from the list to the search field and then along the buttons, not in the order of
  // creation.
  setTabOrder(list_, search_);
  setTabOrder(search_, export_);
  setTabOrder(export_, import_);
  setTabOrder(import_, clear_);

  timer_ = new QTimer(this);
  timer_->setObjectName("SearchAliasTimer");
  timer_->setSingleShot(true);
  timer_->setInterval(500);
  connect(timer_, &QTimer::timeout, this, [this] { SearchAliasTimer_Action(); });
  // Calling start() on a running timer begins the 500 ms again: keys at 0 and 300 ms give one
  // search at 800 ms.
  connect(search_, &QLineEdit::textChanged, this, [this] { timer_->start(); });
  connect(export_, &QPushButton::clicked, this, [this] { ExportAliasesButton_Action(); });
  connect(import_, &QPushButton::clicked, this, [this] { ImportAliasesButton_Action(); });
  connect(clear_, &QPushButton::clicked, this, [this] { ClearAliasesButton_Action(); });

  chooseFile_ = [](QWidget* p, bool save) {
    const QString filter = "Alias files (*.json)";
    return save ? QFileDialog::getSaveFileName(p, "Export Aliases", "aliases.json", filter)
                : QFileDialog::getOpenFileName(p, "Import Aliases", QString(), filter);
  };
  reportError_ = [](QWidget* p, const QString& text) {
    QMessageBox::warning(p, "IP Address Aliases", text);
  };
  // An answer other than Yes, closing the box included, counts as no.
  confirm_ = [](QWidget* p, const QString& question) {
    return QMessageBox::question(p, "IP Address Aliases", question) == QMessageBox::Yes;
  };
  PopulateAddressList();
}

DeviceAliasWindow::~DeviceAliasWindow() {
  ApplicationRouter().UnbindAll(static_cast<const QWidget*>(this));
  if (gInstance == this)
    gInstance = nullptr;
}

DeviceAliasWindow* DeviceAliasWindow::DefaultInstance(App& app) {
  // The result is not stored here because the constructor puts itself into gInstance. With no
  // parent, the window lives until it is closed.
  if (!gInstance)
    new DeviceAliasWindow(app);
  return gInstance;
}

DeviceAliasWindow* DeviceAliasWindow::ExistingInstance() {
  return gInstance;
}

// Adds to the shared list without telling the model; PopulateAddressList must follow for the rows
// to be read again.
void DeviceAliasWindow::AddIpAddresses(const std::vector<std::string>& addresses) {
  app_.deviceAliasList.AddIpList(addresses);
}

void DeviceAliasWindow::PopulateAddressList() {
  model_->Reset([this] { table_->Reload(); });
}

// Searches for the text as it stands when the timer fires. Reset runs the lambda before it
// returns, so the local bytes outlive the view of them.
void DeviceAliasWindow::SearchAliasTimer_Action() {
  const QByteArray text = search_->text().toUtf8();
  model_->Reset([this, &text] {
    table_->SetSearch(std::string_view(text.constData(), static_cast<size_t>(text.size())));
  });
}

void DeviceAliasWindow::ExportAliasesButton_Action() {
  const QString path = chooseFile_(this, true);
  if (path.isEmpty())
    return;
  std::string error;
  if (!DeviceAliasTable::WriteFileReplacing(ToPath(path), table_->ExportJson(), &error))
    reportError_(this, "The aliases could not be exported. " + ToQString(error));
}

void DeviceAliasWindow::ImportAliasesButton_Action() {
  const QString path = chooseFile_(this, false);
  if (path.isEmpty())
    return;
  std::string text, error;
  bool ok = DeviceAliasTable::ReadFileCapped(ToPath(path), &text, &error);
  // The file is read before the reset starts, so an unreadable file leaves the views and their
  // selection alone. A failed import still resets the views, but Changed is skipped.
  if (ok)
    model_->Reset([&] { ok = table_->ImportJson(text, &error); });
  if (!ok) {
    reportError_(this, "The aliases could not be imported. " + ToQString(error));
    return;
  }
  Changed();
}

void DeviceAliasWindow::ClearAliasesButton_Action() {
  if (!confirm_(this, "Clear the description of every address?"))
    return;
  model_->Reset([this] { table_->ClearAll(); });
  Changed();
}

// Does nothing until a hook is set.
void DeviceAliasWindow::Changed() {
  if (changed_)
    changed_();
}

} // namespace sorvane

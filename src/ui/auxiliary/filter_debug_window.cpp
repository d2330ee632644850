/*
 * Builds a small window of four tick boxes, each paired with a read-only text field, and fills
 * them from a search record on request. The constructor places the controls at fixed positions and
 * wires the Refresh button to PushButton1_Action. That method calls the stored source, turns the
 * record into plain field values and writes them to the controls. The constructor does not read
 * the source, so the fields stay empty until the first refresh.
 */
#include "ui/auxiliary/filter_debug_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "ui/shared/qt_text.h"
#include "views/auxiliary/filter_debug_view.h"

namespace sorvane {

namespace {} // namespace

FilterDebugWindow::FilterDebugWindow(RecordSource source, QWidget* parent)
    : QMainWindow(parent), source_(std::move(source)) {
  setWindowTitle("Filter Data Debug");
  resize(304, 248);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  // Asks for a title bar without a close button; Toggle can hide the window instead.
  setWindowFlag(Qt::WindowCloseButtonHint, false);

  auto* central = new QWidget(this);
  setCentralWidget(central);
  refresh_ = new QPushButton("Refresh", central);
  refresh_->setObjectName("PushButton1");
  refresh_->setGeometry(116, 14, 69, 20);

  // Makes one pair and hands both widgets back through the reference parameters, which sets the
  // members before a refresh can use them. The box sits one pixel below its field: top 46 puts the
  // field at 46 and the box at 47.
  auto row = [central](const char* caption, const char* checkName, const char* dataName, int top,
                       QCheckBox*& check, QLineEdit*& field) {
    field = new QLineEdit(central);
    field->setObjectName(dataName);
    field->setReadOnly(true);
    field->setGeometry(151, top, 129, 22);
    check = new QCheckBox(caption, central);
    check->setObjectName(checkName);
    check->setGeometry(20, top + 1, 112, 20);
  };
  row("Call Reference", "CallRefCheck", "CallRefData", 46, callRefCheck_, callRefData_);
  row("Protocol", "ProtocolCheck", "ProtocolData", 80, protocolCheck_, protocolData_);
  row("IP Address", "GatewayIPCheck", "GatewayIPData", 114, ipCheck_, ipData_);
  row("Search Text", "SearchTextCheck", "SearchTextData", 147, searchCheck_, searchData_);

  // Nothing reads this menu: it is shown disabled.
  popup_ = new QComboBox(central);
  popup_->setObjectName("PopupMenu1");
  popup_->addItems({"Test1", "Test2", "Test3"});
  popup_->setGeometry(20, 180, 260, 20);
  popup_->setEnabled(false);

  connect(refresh_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
}

void FilterDebugWindow::PushButton1_Action() {
  // The source is called anew for each refresh, so a record replaced in the meantime is picked up.
  // An empty source counts as a null record.
  const FilterDebugFields f = ReadFilterDebugFields(source_ ? source_() : nullptr);
  callRefCheck_->setChecked(f.callRefOn);
  callRefData_->setText(ToQString(f.callRefText));
  ipCheck_->setChecked(f.ipAddressOn);
  ipData_->setText(ToQString(f.ipAddress));
  protocolCheck_->setChecked(f.protocolOn);
  protocolData_->setText(ToQString(f.protocol));
  searchCheck_->setChecked(f.searchTextOn);
  searchData_->setText(ToQString(f.searchText));
}

void FilterDebugWindow::Toggle() {
  if (isVisible()) {
    hide();
  } else {
    show();
    raise();
  }
}

} // namespace sorvane

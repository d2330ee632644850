/*
 * Shows the licence text and asks for Accept or Decline. Either button ends the dialog's own event
 * loop, and ShowModal turns the result into a bool; Accept first records the answer in the
 * preferences.
 */
#include "ui/auxiliary/eula_window.h"

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/preferences.h"
#include "app/product_info.h"
#include "ui/shared/qt_text.h"

namespace sorvane {

EulaWindow::EulaWindow(Preferences& prefs, QWidget* parent) : QDialog(parent), prefs_(prefs) {
  setWindowTitle("Sorvane EULA");
  // The children are placed by hand, so the size must not change: 20 + 688 + 20 makes the width of
  // 728.
  setFixedSize(728, 600);
  // No close box: the dialog ends with Accept or Decline.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);

  accept_ = new QPushButton("Accept", this);
  accept_->setObjectName("AcceptEula");
  accept_->setGeometry(536, 560, 80, 20);
  // Enter presses Accept unless another button has the focus.
  accept_->setDefault(true);
  decline_ = new QPushButton("Decline", this);
  decline_->setObjectName("DeclineButton");
  decline_->setGeometry(628, 560, 80, 20);
  auto* label = new QLabel("Please accept the Sorvane End User Licensing Agreement", this);
  label->setObjectName("Label1");
  label->setGeometry(20, 12, 688, 20);
  auto* text = new QPlainTextEdit(this);
  text->setObjectName("TextArea1");
  text->setGeometry(20, 44, 688, 504);
  text->setReadOnly(true);
  text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text->setPlainText(ToQString(kLicenceText).replace("\r\n", "\n"));
  setTabOrder(accept_, decline_);
  setTabOrder(decline_, text);

  reportError_ = [](QWidget* p, const QString& message) {
    QMessageBox::warning(p, "Sorvane EULA", message);
  };
  connect(accept_, &QPushButton::clicked, this, [this] { AcceptEula_Action(); });
  connect(decline_, &QPushButton::clicked, this, [this] { DeclineButton_Action(); });
}

bool EulaWindow::ShowModal(Preferences& prefs) {
  EulaWindow window(prefs);
  // Decline and Escape both go through reject(), so they give false.
  return window.exec() == QDialog::Accepted;
}

void EulaWindow::AcceptEula_Action() {
  prefs_.SetBoolean("EulaAccepted", true);
  // The agreement holds for this session even when it cannot be stored.
  std::string error;
  if (!prefs_.Save(&error) && reportError_)
    reportError_(this, ToQString(error));
  // Runs after a failed save too, once the reporter has returned.
  accept();
}

} // namespace sorvane

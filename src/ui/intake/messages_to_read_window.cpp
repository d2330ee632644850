/*
 * Builds the fixed-size dialog that picks what a folder load reads, and carries the choices out of
 * it. OK checks that a message type is ticked, copies the controls into plain fields and accepts.
 * Options then builds the load's structure from those fields and not from the controls, so it has
 * meaningful values only after a successful OK. The ok flag tells the caller which way the dialog
 * ended.
 */
#include "ui/intake/messages_to_read_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "ui/shared/qt_text.h"
#include "ui/shared/text_fit.h"

namespace sorvane {

namespace {

// Boxes start ticked, so pressing OK on an untouched dialog reads the six message types and the
// subfolders.
QCheckBox* MakeBox(QWidget* parent, const char* text, int left, int top, int width) {
  auto* box = new QCheckBox(QString::fromLatin1(text), parent);
  box->setGeometry(left, top, width, 20);
  box->setChecked(true);
  QFont font = box->font();
  font.setPointSize(12);
  box->setFont(font);
  return box;
}

} // namespace

MessagesToReadWindow::MessagesToReadWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Select Messages to Read"));
  setFixedSize(574, 238);
  setModal(true);

  selectLabel = new QLabel(QStringLiteral("Select Files to Search:"), this);
  selectLabel->setGeometry(20, 15, 144, 20);
  filesToRead = new QComboBox(this);
  filesToRead->setGeometry(176, 14, 214, 20);
  // The row's text itself later becomes filterName, so rewording a row here would change what the
  // load receives.
  for (std::string_view name : kFolderFilterNames) {
    filesToRead->addItem(ToQString(name));
  }
  filesToRead->setCurrentIndex(0);
  browseSubFolders = MakeBox(this, "Search subfolders", 408, 16, 146);

  groupBox1 = new QGroupBox(QStringLiteral("Select Message Types to Read from files:"), this);
  groupBox1->setGeometry(20, 57, 534, 124);
  // Positions inside the group box are given in window coordinates.
  readSCCPMessages = MakeBox(groupBox1, "SCCP", 52 - 20, 90 - 57, 122);
  // Children are placed relative to the group box, whose origin is (20, 57). Window position (52,
  // 115) therefore becomes (32, 58); moving the group box means changing these subtractions too.
  readQ931Messages = MakeBox(groupBox1, "Q.931 / H.225", 52 - 20, 115 - 57, 156);
  readH245Messages = MakeBox(groupBox1, "H.245", 52 - 20, 140 - 57, 122);
  readMGCPMessages = MakeBox(groupBox1, "MGCP", 209 - 20, 90 - 57, 122);
  readMGCPBHMessages = MakeBox(groupBox1, "MGCP Backhaul", 209 - 20, 115 - 57, 156);
  readSIPMessages = MakeBox(groupBox1, "SIP", 209 - 20, 140 - 57, 122);

  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setGeometry(404, 198, 69, 20);
  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setGeometry(485, 198, 69, 20);
  okButton->setDefault(true);
  okButton->setAutoDefault(true);
  // Push buttons in a dialog are auto-default unless told otherwise. Turning it off here keeps
  // Enter on OK even when Cancel has the focus.
  cancelButton->setAutoDefault(false);
  // The 12-point texts are wider on most desktops than the boxes were made for.
  FitTexts(this);
  FitTexts(groupBox1);
  connect(okButton, &QPushButton::clicked, this, &MessagesToReadWindow::OKButton_Action);
  connect(cancelButton, &QPushButton::clicked, this, &MessagesToReadWindow::CancelButton_Action);

  // Set last and as a plain member, so a caller can replace it after construction and before the
  // dialog runs.
  showMessage = [this](const QString& text) {
    QMessageBox::information(this, windowTitle(), text);
  };
}

void MessagesToReadWindow::OKButton_Action() {
  const bool any = readSCCPMessages->isChecked() || readQ931Messages->isChecked() ||
                   readH245Messages->isChecked() || readMGCPMessages->isChecked() ||
                   readMGCPBHMessages->isChecked() || readSIPMessages->isChecked();
  // With nothing ticked the dialog stays open and the fields keep their values, so the user can
  // correct the choice. The subfolder box does not count as a message type.
  if (!any) {
    showMessage(QStringLiteral("You must select at least one message type before proceeding."));
    return;
  }
  // The fields are filled before accept, because accept ends exec and the caller reads them right
  // after.
  ok = true;
  readSCCP = readSCCPMessages->isChecked();
  readQ931 = readQ931Messages->isChecked();
  readMGCP = readMGCPMessages->isChecked();
  readMGCPBH = readMGCPBHMessages->isChecked();
  readSIP = readSIPMessages->isChecked();
  readH245 = readH245Messages->isChecked();
  readFiles = filesToRead->currentText();
  searchSubfolders = browseSubFolders->isChecked();
  accept();
}

void MessagesToReadWindow::CancelButton_Action() {
  // The choice fields are left as they were; a caller must go by ok and not by their contents.
  ok = false;
  reject();
}

FolderLoadOptions MessagesToReadWindow::Options() const {
  // Before a successful OK this gives an empty filter name and the switches off.
  FolderLoadOptions options;
  options.filterName = ToStdString(readFiles);
  options.searchSubfolders = searchSubfolders;
  options.switches.sccp = readSCCP;
  options.switches.q931 = readQ931;
  options.switches.mgcp = readMGCP;
  options.switches.mgcpBh = readMGCPBH;
  options.switches.sip = readSIP;
  options.switches.h245 = readH245;
  return options;
}

} // namespace sorvane

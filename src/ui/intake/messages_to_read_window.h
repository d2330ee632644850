// "Select Messages to Read": the choices of an Open Folder load (file-name
// filter, sub-folders, the six protocols).
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

#include "load/load_driver.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace sorvane {

class MessagesToReadWindow : public QDialog {
  Q_OBJECT

public:
  explicit MessagesToReadWindow(QWidget* parent = nullptr);

  // The choices as the load takes them (valid when `ok`).
  FolderLoadOptions Options() const;

  // Shows a modal message; tests replace it.
  std::function<void(const QString&)> showMessage;

  QLabel* selectLabel = nullptr;
  QComboBox* filesToRead = nullptr;
  QCheckBox* browseSubFolders = nullptr;
  QGroupBox* groupBox1 = nullptr;
  QCheckBox* readSCCPMessages = nullptr;
  QCheckBox* readQ931Messages = nullptr;
  QCheckBox* readH245Messages = nullptr;
  QCheckBox* readMGCPMessages = nullptr;
  QCheckBox* readMGCPBHMessages = nullptr;
  QCheckBox* readSIPMessages = nullptr;
  QPushButton* cancelButton = nullptr;
  QPushButton* okButton = nullptr;

  bool ok = false;
  QString readFiles;
  bool readH245 = false;
  bool readMGCP = false;
  bool readMGCPBH = false;
  bool readQ931 = false;
  bool readSCCP = false;
  bool readSIP = false;
  bool searchSubfolders = false;

private slots:
  void OKButton_Action();
  void CancelButton_Action();
};

} // namespace sorvane

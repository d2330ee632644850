// "Filter Data Debug": shows four criteria of the main window's search
// record, copied on each press of "Refresh". It changes nothing.
#pragma once

#include <QMainWindow>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace sorvane {

class FilterData;

class FilterDebugWindow : public QMainWindow {
  Q_OBJECT

public:
  // Gives the record to show; null reads as a new record.
  using RecordSource = std::function<const FilterData*()>;

  explicit FilterDebugWindow(RecordSource source, QWidget* parent = nullptr);

  void PushButton1_Action();
  // Shows the window when hidden, hides it when shown.
  void Toggle();

  QPushButton* RefreshButton() const { return refresh_; }
  QCheckBox* CallRefCheck() const { return callRefCheck_; }
  QLineEdit* CallRefData() const { return callRefData_; }
  QCheckBox* ProtocolCheck() const { return protocolCheck_; }
  QLineEdit* ProtocolData() const { return protocolData_; }
  QCheckBox* GatewayIPCheck() const { return ipCheck_; }
  QLineEdit* GatewayIPData() const { return ipData_; }
  QCheckBox* SearchTextCheck() const { return searchCheck_; }
  QLineEdit* SearchTextData() const { return searchData_; }

private:
  RecordSource source_;
  QPushButton* refresh_ = nullptr;
  QCheckBox* callRefCheck_ = nullptr;
  QLineEdit* callRefData_ = nullptr;
  QCheckBox* protocolCheck_ = nullptr;
  QLineEdit* protocolData_ = nullptr;
  QCheckBox* ipCheck_ = nullptr;
  QLineEdit* ipData_ = nullptr;
  QCheckBox* searchCheck_ = nullptr;
  QLineEdit* searchData_ = nullptr;
  QComboBox* popup_ = nullptr;
};

} // namespace sorvane

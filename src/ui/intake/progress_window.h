// "Processing Files": the one progress window of a load. Modal while shown,
// with no close button; the load closes it.
#pragma once

#include <QDialog>
#include <QPointer>

#include "load/load_host.h"

class QLabel;
class QProgressBar;

namespace sorvane {

class ProgressWindow : public QDialog, public ProgressSink {
  Q_OBJECT

public:
  // The open window, or a new hidden one.
  static ProgressWindow* DefaultInstance();

  void SetTextLine1(std::string_view text) override;
  void SetTextLine2(std::string_view text) override;
  void SetProgressMaximum(int64_t maximum) override;
  void SetProgressValue(int64_t value) override;
  void SetTimeRemainingText(std::string_view text) override;
  void Show() override;
  void Refresh() override;
  void Close() override;

  QLabel* textLine1 = nullptr;
  QLabel* textLine2 = nullptr;
  QProgressBar* progressBar1 = nullptr;
  QLabel* timeRemainingText = nullptr;
  QLabel* textLine11 = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  explicit ProgressWindow(QWidget* parent = nullptr);
  bool closing_ = false;
  static QPointer<ProgressWindow> instance_;
};

} // namespace sorvane

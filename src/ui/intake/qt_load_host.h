// The windows' side of a load: the progress window, modal messages, a turn
// of the event loop and the windows that receive the result.
#pragma once

#include <QString>

#include <functional>

#include "load/load_host.h"

class QWidget;

namespace sorvane {

class QtLoadHost : public LoadHost {
public:
  explicit QtLoadHost(QWidget* parent = nullptr) : parent_(parent) {}

  ProgressSink& Progress() override;
  LoadTarget* Target() override { return target_; }
  void ShowMessage(std::string_view text) override;
  void YieldEvents() override;

  void SetTarget(LoadTarget* target) { target_ = target; }
  // Shows a modal message; tests replace it.
  std::function<void(const QString&)> showMessage;

private:
  QWidget* parent_;
  LoadTarget* target_ = nullptr;
};

} // namespace sorvane

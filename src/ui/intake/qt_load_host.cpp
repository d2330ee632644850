/*
 * Connects a load to the user interface: progress goes to the shared window, messages to a modal
 * box or the replaceable hook, and waiting events are handled on request.
 */
#include "ui/intake/qt_load_host.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "ui/intake/progress_window.h"
#include "ui/shared/qt_text.h"

namespace sorvane {

ProgressSink& QtLoadHost::Progress() {
  // Looked up on each call, because a closed progress window is gone and the next load needs a new
  // one.
  return *ProgressWindow::DefaultInstance();
}

void QtLoadHost::ShowMessage(std::string_view text) {
  const QString message = ToQString(text);
  if (showMessage) {
    showMessage(message);
    return;
  }
  QMessageBox::information(parent_, QCoreApplication::applicationName(), message);
}

void QtLoadHost::YieldEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace sorvane

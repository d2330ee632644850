#include "ui/shared/application_quit.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace sorvane {

namespace {

int gQuitting = 0;

// Marks a quit while the windows close.
class QuittingScope {
public:
  QuittingScope() { ++gQuitting; }
  ~QuittingScope() { --gQuitting; }
  QuittingScope(const QuittingScope&) = delete;
  QuittingScope& operator=(const QuittingScope&) = delete;
};

// Lives with the application object: the loop's end, and the watch on its
// Quit events, which the object handles within a quit's scope.
class QuitWatch : public QObject {
public:
  using QObject::QObject;
  std::function<void()> endLoop;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Quit || watched != parent() || gQuitting > 0)
      return false;
    const QuittingScope scope;
    // The application object closes its windows and ends its loop here.
    static_cast<QObject*>(watched)->event(event);
    return true;
  }
};

constexpr const char* kWatchName = "sorvaneQuitWatch";

QuitWatch* Watch() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application)
    return nullptr;
  auto* watch = application->findChild<QuitWatch*>(kWatchName, Qt::FindDirectChildrenOnly);
  if (!watch) {
    watch = new QuitWatch(application);
    watch->setObjectName(kWatchName);
    application->installEventFilter(watch);
  }
  return watch;
}

// A window the application's own quit would wait for.
bool KeepsRunning(const QWidget* w) {
  return w->isVisible() && w->windowType() != Qt::Desktop && w->windowType() != Qt::Popup &&
         (w->windowType() != Qt::Dialog || !w->parentWidget()) &&
         !w->testAttribute(Qt::WA_DontShowOnScreen);
}

} // namespace

bool ApplicationQuitting() {
  return gQuitting > 0;
}

void WatchApplicationQuit() {
  Watch();
}

bool QuitApplication() {
  QuitWatch* watch = Watch();
  {
    const QuittingScope scope;
    QApplication::closeAllWindows();
  }
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (KeepsRunning(w))
      return false;
  if (watch && watch->endLoop)
    watch->endLoop();
  else
    QCoreApplication::quit();
  return true;
}

void SetEventLoopEnd(std::function<void()> end) {
  if (QuitWatch* watch = Watch())
    watch->endLoop = std::move(end);
}

} // namespace sorvane

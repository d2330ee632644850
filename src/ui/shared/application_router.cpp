/*
 * Keeps one command router per Qt application object, made at the first request and destroyed with
 * that object.
 */
#include "ui/shared/application_router.h"

#include <QCoreApplication>
#include <QObject>

namespace sorvane {

namespace {

class RouterHolder : public QObject {
public:
  using QObject::QObject;
  CommandRouter router;
};

constexpr const char* kHolderName = "sorvaneCommandRouter";

} // namespace

CommandRouter& ApplicationRouter() {
  QCoreApplication* application = QCoreApplication::instance();
  Q_ASSERT(application);
  // RouterHolder has no meta-object of its own, so the name is what tells it from other children.
  auto* holder = application->findChild<RouterHolder*>(kHolderName, Qt::FindDirectChildrenOnly);
  if (!holder) {
    holder = new RouterHolder(application);
    holder->setObjectName(kHolderName);
  }
  return holder->router;
}

} // namespace sorvane

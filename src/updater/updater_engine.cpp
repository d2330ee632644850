#include "updater/updater_engine.h"

namespace sorvane::UpdaterEngine {

namespace {

std::string& FeedUrlStore() {
  static std::string url;
  return url;
}

std::string& AppNameStore() {
  static std::string name;
  return name;
}

} // namespace

void Init(std::string_view feedUrl, std::string_view appName) {
  FeedUrlStore().assign(feedUrl);
  AppNameStore().assign(appName);
}

void CheckForUpdates() {}

const std::string& FeedUrl() {
  return FeedUrlStore();
}
const std::string& AppName() {
  return AppNameStore();
}

} // namespace sorvane::UpdaterEngine

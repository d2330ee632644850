// The self-updater's entry points. For now Init only records the feed and
// the application name; the update search comes later. The application
// object owns the one engine.
#pragma once

#include <string>
#include <string_view>

namespace sorvane {

class UpdaterEngine {
public:
  // Stores the update feed's address and the application name.
  void Init(std::string_view feedUrl, std::string_view appName) {
    feedUrl_.assign(feedUrl);
    appName_.assign(appName);
  }
  // Starts an update search that reports to the user (not available yet).
  void CheckForUpdates() {}

  const std::string& FeedUrl() const { return feedUrl_; }
  const std::string& AppName() const { return appName_; }

private:
  std::string feedUrl_;
  std::string appName_;
};

} // namespace sorvane

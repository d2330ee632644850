// The self-updater's entry points. For now Init only records the feed and
// the application name; the update search comes later.
#pragma once

#include <string>
#include <string_view>

namespace sorvane::UpdaterEngine {

// Stores the update feed's address and the application name.
void Init(std::string_view feedUrl, std::string_view appName);
// Starts an update search that reports to the user (not available yet).
void CheckForUpdates();

const std::string& FeedUrl();
const std::string& AppName();

} // namespace sorvane::UpdaterEngine

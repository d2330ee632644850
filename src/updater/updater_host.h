// What the updater needs from the program around it: a timer, message boxes,
// the update window, a settings store and a way to start the installer. The
// ui implements them with Qt; tests with recorders.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "updater/update_feed.h"

namespace sorvane {

// An update that the feed offered.
struct UpdateOffer {
  FeedItem item;
  std::string appName;
  std::string runningVersion;
  // The feed names an installer for this platform with its length and
  // digest: the window may offer Install.
  bool installHere = false;
};

class UpdaterHost {
public:
  virtual ~UpdaterHost() = default;
  // From now on call UpdaterEngine::Tick() about every 20 ms.
  virtual void StartTicking() = 0;
  // A modal message box with one text.
  virtual void ShowMessage(const std::string& text) = 0;
  // Shows the update window for the offer.
  virtual void OfferUpdate(const UpdateOffer& offer) = 0;
  // Ends the program through its ordinary shutdown (after the installer started).
  virtual void Quit() = 0;
};

// Text values under one key (the registry's current user on Windows).
class UpdaterSettings {
public:
  virtual ~UpdaterSettings() = default;
  // None when the value is missing or cannot be read.
  virtual std::optional<std::string> Read(std::string_view key, std::string_view name) = 0;
  // False when the value could not be written.
  virtual bool Write(std::string_view key, std::string_view name, std::string_view value) = 0;
};

class InstallerLauncher {
public:
  virtual ~InstallerLauncher() = default;
  // Starts the file as a program of its own; false with a reason when it cannot.
  virtual bool Launch(const std::filesystem::path& installer, std::string& error) = 0;
};

} // namespace sorvane

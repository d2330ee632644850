// Recording stand-ins for the updater's host, settings and launcher, and a
// loop that ticks an engine until something happened.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "updater/updater_engine.h"

namespace sorvane::test_support {

// The overrides only count calls or keep copies of their arguments in call order, so StartTicking
// starts no timer and ticking is left to TickUntil or the test.
struct RecordingHost : UpdaterHost {
  int startTicking = 0;
  int quits = 0;
  std::vector<std::string> messages;
  std::vector<UpdateOffer> offers;
  void StartTicking() override { ++startTicking; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void OfferUpdate(const UpdateOffer& offer) override { offers.push_back(offer); }
  void Quit() override { ++quits; }
};

struct MemorySettings : UpdaterSettings {
  std::map<std::string, std::string> values; // "key/name" -> value
  bool failReads = false;
  bool failWrites = false;
  // A read that is told to fail and a missing entry both give nullopt. Seeded entries must use the
  // same joined "key/name" text.
  std::optional<std::string> Read(std::string_view key, std::string_view name) override {
    if (failReads)
      return std::nullopt;
    auto it = values.find(std::string(key) + "/" + std::string(name));
    if (it == values.end())
      return std::nullopt;
    return it->second;
  }
  bool Write(std::string_view key, std::string_view name, std::string_view value) override {
    // Returns before the map is touched, so an earlier value survives a failed write.
    if (failWrites)
      return false;
    values[std::string(key) + "/" + std::string(name)] = std::string(value);
    return true;
  }
};

struct RecordingLauncher : InstallerLauncher {
  std::vector<std::filesystem::path> launched;
  bool succeed = true;
  bool Launch(const std::filesystem::path& installer, std::string& error) override {
    // Recorded before the outcome is chosen, so a failed launch is listed too; `error` is written
    // only on failure.
    launched.push_back(installer);
    if (!succeed)
      error = "193";
    return succeed;
  }
};

// Ticks until `done` holds or ten seconds passed; true when it held.
inline bool TickUntil(UpdaterEngine& engine, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The condition is tested before the first tick, so one that already holds costs no tick. The
  // deadline is checked only between ticks and cannot interrupt a long one.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    engine.Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

} // namespace sorvane::test_support

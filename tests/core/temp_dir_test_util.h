// A fresh folder under the system's temporary folder for a test's files. The
// same test program runs twice at once (UTC and a zone with daylight saving)
// and ctest runs cases side by side, so a fixed name would be shared.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

namespace sorvane::testing {

inline std::filesystem::path FreshTempDir(const std::string& prefix) {
  static const uint64_t process = [] {
    std::random_device rd;
    return (uint64_t{rd()} << 32) ^ rd();
  }();
  static std::atomic<int> counter{0};
  const auto dir = std::filesystem::temp_directory_path() /
                   (prefix + "-" + std::to_string(process) + "-" + std::to_string(++counter));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

} // namespace sorvane::testing

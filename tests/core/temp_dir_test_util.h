// A fresh folder under the system's temporary folder for a test's files. The
// same test program runs twice at once (UTC and a zone with daylight saving)
// and ctest runs cases side by side, so a fixed name would be shared.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace sorvane::testing {

// The folders made below, removed with what they hold when the test program
// ends.
class TempDirsMade {
public:
  void Add(const std::filesystem::path& dir) {
    const std::lock_guard lock(mutex_);
    dirs_.push_back(dir);
  }
  ~TempDirsMade() {
    for (const std::filesystem::path& dir : dirs_) {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  }

private:
  std::mutex mutex_;
  std::vector<std::filesystem::path> dirs_;
};

inline std::filesystem::path FreshTempDir(const std::string& prefix) {
  static TempDirsMade made;
  static const uint64_t process = [] {
    std::random_device rd;
    return (uint64_t{rd()} << 32) ^ rd();
  }();
  static std::atomic<int> counter{0};
  const auto dir = std::filesystem::temp_directory_path() /
                   (prefix + "-" + std::to_string(process) + "-" + std::to_string(++counter));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  made.Add(dir);
  return dir;
}

} // namespace sorvane::testing

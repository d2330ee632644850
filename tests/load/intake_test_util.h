// Temporary folders and files for the intake tests.
#pragma once

#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace sorvane::testing {

class TempDir {
public:
  TempDir() {
    // The process id keeps test processes running side by side apart, the counter the folders
    // within one process; it is atomic so that threads cannot draw the same number.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("sorvane-intake-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // The overload with an error code reports a failed removal without throwing, which in a
    // destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

  std::filesystem::path Write(const std::string& name, std::string_view bytes) const {
    const auto p = path_ / name;
    // The name may contain subfolders, as in "in/sdi.txt"; a stream does not create them itself.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  std::filesystem::path WriteGzip(const std::string& name, std::string_view bytes) const {
    const auto p = path_ / name;
    gzFile gz = gzopen(p.c_str(), "wb");
    gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(gz);
    return p;
  }

private:
  std::filesystem::path path_;
};

} // namespace sorvane::testing

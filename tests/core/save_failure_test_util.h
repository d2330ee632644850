// Ways to make a save fail in a test that runs as root: a folder in the path
// that is a regular file, and a file-size limit that stands in for a full
// disk (writes past it fail with EFBIG instead of ending the process).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>
#endif

namespace sorvane::test {

// `dir`/"plain" made a regular file, and a path below it.
inline std::filesystem::path PathUnderAFile(const std::filesystem::path& dir,
                                            const std::string& name) {
  std::ofstream(dir / "plain") << "x";
  return dir / "plain" / name;
}

#if !defined(_WIN32)
// While it lives, no file of this process grows past `bytes`.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};
#endif

} // namespace sorvane::test

// The downloaded installer: its digest check and its file, written into a
// folder of its own that only the user can enter and removed again unless
// the installer was started.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace sorvane {

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

// The digest of the bytes equals `md5` (letter case ignored).
bool DigestMatches(std::string_view bytes, std::string_view md5);

class InstallerFile {
public:
  // Creates a fresh private folder under `parent` (mode 0700 where modes
  // exist) and writes the bytes to a new file `name` in it; the file is
  // opened exclusively, so nothing planted there is followed or reused.
  // None, with the reason in `error`, when that fails.
  static std::unique_ptr<InstallerFile> Write(const std::filesystem::path& parent,
                                              std::string_view name, std::string_view bytes,
                                              std::string& error);
  ~InstallerFile();
  InstallerFile(const InstallerFile&) = delete;
  InstallerFile& operator=(const InstallerFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  const std::filesystem::path& Folder() const { return folder_; }
  // Leaves the file and its folder in place (the installer runs from there).
  void Keep() { keep_ = true; }

private:
  InstallerFile(std::filesystem::path folder, std::filesystem::path path)
      : folder_(std::move(folder)), path_(std::move(path)) {}
  std::filesystem::path folder_;
  std::filesystem::path path_;
  bool keep_ = false;
};

} // namespace sorvane

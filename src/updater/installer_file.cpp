/*
 * Writes the installer's bytes into a newly made folder and ties both to an object whose
 * destructor deletes them unless Keep was called. Each failure of Write gives null and a message.
 * The digest functions stand apart: Write does not call them, so the caller compares the digest
 * itself.
 */
#include "updater/installer_file.h"

#include <openssl/evp.h>

#include <cstdio>
#include <random>

#include "core/text.h"

namespace sorvane {

namespace fs = std::filesystem;

std::string Md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1)
    return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: byte 175 gives 10 and 15, hence "af".
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

bool DigestMatches(std::string_view bytes, std::string_view md5) {
  const std::string actual = Md5Hex(bytes);
  // An empty result means that hashing failed; without this test it would equal an empty md5.
  return !actual.empty() && EqualsNoCase(md5, actual);
}

std::unique_ptr<InstallerFile> InstallerFile::Write(const fs::path& parent, std::string_view name,
                                                    std::string_view bytes, std::string& error) {
  std::error_code ec;
  std::random_device random;
  fs::path folder;
  for (int attempt = 0; attempt < 16 && folder.empty(); ++attempt) {
    // Two numbers of eight hex digits each, plus the terminating zero.
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%08x%08x", random(), random());
    const fs::path candidate = parent / (std::string("sorvane-update-") + suffix);
    // create_directory is false when the name exists: never reuse one.
    if (fs::create_directory(candidate, ec) && !ec)
      folder = candidate;
  }
  if (folder.empty()) {
    error = "No private folder could be made in " + parent.string() + ".";
    return nullptr;
  }
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  // Made before the checks below, so that every later early return removes the folder through the
  // destructor.
  std::unique_ptr<InstallerFile> file(new InstallerFile(folder, folder / fs::path(name)));
  if (ec) {
    error = "The download folder cannot be made private: " + ec.message();
    return nullptr;
  }
  // "x": the file must not exist yet; an existing file or link fails.
  std::FILE* out = std::fopen(file->path_.string().c_str(), "wbx");
  if (!out) {
    error = "The installer file cannot be created in " + folder.string() + ".";
    return nullptr;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Buffered bytes may reach the disk only here, so a full disk can show up at closing.
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    error = "The installer file cannot be written in " + folder.string() + ".";
    return nullptr;
  }
  fs::permissions(file->path_, fs::perms::owner_all, fs::perm_options::replace, ec);
  return file;
}

InstallerFile::~InstallerFile() {
  if (keep_)
    return;
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

} // namespace sorvane

/*
 * Puts pasted text on disk, one numbered file per paste, in a folder made at the first NewFile
 * call. folder_ stays empty until EnsureFolder succeeds, so an unused store leaves nothing to
 * delete and a failed attempt is made again at the next paste. ToAscii stands apart from this
 * state and prepares the text beforehand.
 */
#include "input/paste_store.h"

#include <chrono>
#include <fstream>
#include <random>
#include <system_error>

namespace sorvane {

PasteStore::~PasteStore() {
  if (folder_.empty())
    return;
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

bool PasteStore::EnsureFolder() {
  namespace fs = std::filesystem;
  if (!folder_.empty())
    return true;
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec)
    return false;
  std::random_device rd;
  std::mt19937_64 gen(
      rd() ^ static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path candidate = base / ("sorvane-paste-" + std::to_string(gen() % 1'000'000'000));
    // create_directory fails when the name exists: the folder is ours alone.
    if (fs::create_directory(candidate, ec) && !ec) {
      fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, ec);
      folder_ = candidate;
      return true;
    }
  }
  return false;
}

std::filesystem::path PasteStore::NewFile(std::string_view text) {
  if (!EnsureFolder())
    return {};
  // The number goes up even when the write then fails, so no name is used twice in one store.
  const std::filesystem::path file = folder_ / ("pasted-" + std::to_string(++next_) + ".txt");
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out)
    return {};
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the stream's buffer, so a full disk may show only now; the test after it
  // catches that and removes the partial file.
  out.close();
  if (!out) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return {};
  }
  return file;
}

void PasteStore::Remove(const std::filesystem::path& file) {
  // Before the first paste folder_ is empty and would equal the parent of an empty path, hence the
  // separate test.
  if (file.empty() || file.parent_path() != folder_)
    return;
  std::error_code ec;
  std::filesystem::remove(file, ec);
}

std::string PasteStore::ToAscii(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // One '?' per character: skip the continuation bytes of the sequence.
    size_t len = 1;
    if ((c & 0xE0) == 0xC0)
      len = 2;
    else if ((c & 0xF0) == 0xE0)
      len = 3;
    else if ((c & 0xF8) == 0xF0)
      len = 4;
    size_t j = 1;
    // A sequence cut short ends at the first byte that is no continuation: E2 82 41 gives "?A",
    // not a lone "?".
    while (j < len && i + j < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + j]) & 0xC0) == 0x80) {
      ++j;
    }
    out.push_back('?');
    i += j;
  }
  return out;
}

} // namespace sorvane

/*
 * Collects files by recursion: a call lists one folder through the given lister, or ListFolder
 * when that is null, sorts the entries, then appends matching files and the results of sub-folders
 * in that order. The filter looks at file names alone, so a sub-folder is entered whatever its
 * name. A listing failure comes back as an error code, so the callers above still go on with their
 * other entries.
 */
#include "input/folder_walk.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "core/file_io.h"
#include "core/intake_log.h"
#include "core/text.h"

namespace sorvane {

bool FolderFilterPasses(std::string_view filterName, std::string_view fileName) {
  const bool ccm = fileName.size() >= 3 && StartsWithNoCase(fileName, "ccm");
  const bool sdl = fileName.size() >= 3 && StartsWithNoCase(fileName, "SDL");
  // The second test is needed because "ccm.txt.gz" does not end in ".txt".
  const bool txt = EndsWithNoCase(fileName, ".txt") || EndsWithNoCase(fileName, ".txt.gz");
  if (EqualsNoCase(filterName, kFolderFilterNames[0]))
    return (ccm || sdl) && txt;
  if (EqualsNoCase(filterName, kFolderFilterNames[1]))
    return ccm && txt;
  if (EqualsNoCase(filterName, kFolderFilterNames[2]))
    return sdl && txt;
  if (EqualsNoCase(filterName, kFolderFilterNames[3]))
    return txt;
  if (EqualsNoCase(filterName, kFolderFilterNames[4]))
    return true;
  return false;
}

void ListFolder(const std::filesystem::path& folder,
                std::vector<std::filesystem::directory_entry>& entries, std::error_code& ec) {
  namespace fs = std::filesystem;
  // A failed step sets `ec` and ends the loop, keeping the entries already pushed.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(*it);
  }
}

std::vector<std::filesystem::path> GenerateFileListRecurse(const std::filesystem::path& folder,
                                                           std::string_view filterName,
                                                           bool recurse, int64_t depth,
                                                           DebugLog* log, FolderLister list) {
  namespace fs = std::filesystem;
  std::vector<fs::path> result;
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  (list ? list : &ListFolder)(folder, entries, ec);
  if (ec && log)
    LogIntake(*log,
              " Folder walk: cannot read the folder " + PathToUtf8(folder) + ": " + ec.message());
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) {
              const std::string x = PathToUtf8(a.path().filename()),
                                y = PathToUtf8(b.path().filename());
              // Case is ignored first, so "a.txt" comes before "B.txt"; names equal but for case,
              // as "A.txt" and "a.txt", fall back to the exact spelling, which keeps their order
              // independent of the listing.
              const std::string lx = ToLower(x), ly = ToLower(y);
              return lx != ly ? lx < ly : x < y;
            });
  for (const fs::directory_entry& entry : entries) {
    std::error_code sec;
    // The entry's own status, not its target's: a link back to a parent folder would otherwise
    // recurse without end.
    const fs::file_status own = entry.symlink_status(sec);
    if (sec)
      continue;
    if (fs::is_directory(own)) {
      if (recurse) {
        std::vector<fs::path> below =
            GenerateFileListRecurse(entry.path(), filterName, true, depth + 1, log, list);
        result.insert(result.end(), below.begin(), below.end());
      }
      continue;
    }
    // A link counts as what it points to, but a link to a folder is not walked.
    if (fs::is_symlink(own) && fs::is_directory(entry.status(sec)))
      continue;
    // A link with a missing target is no folder, so it gets here and its name decides.
    if (FolderFilterPasses(filterName, PathToUtf8(entry.path().filename()))) {
      result.push_back(entry.path());
    }
  }
  return result;
}

} // namespace sorvane

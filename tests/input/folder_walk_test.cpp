/*
 * Runs the folder walk over real trees built in temporary directories, and the name filter over
 * plain strings. The walk tests compare whole lists of paths, so a wrong order fails just as a
 * missing file does. Read failures are simulated by handing the walk ListWithFailures, which wraps
 * the real ListFolder, and its reports are read back from a DebugLog passed in the same call.
 */
#include "input/folder_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "core/debug_log.h"
#include "core/file_io.h"
#include "load/intake_test_util.h"

namespace sorvane {
namespace {

using sorvane::testing::TempDir;

// Keeps the order of `files`, so a comparison also checks the walk's order. The relative path is
// worked out from the path text alone, without resolving links: a link shows under its own name,
// not its target's.
std::vector<std::string> Names(const std::vector<std::filesystem::path>& files,
                               const std::filesystem::path& base) {
  std::vector<std::string> names;
  for (const auto& f : files)
    names.push_back(f.lexically_relative(base).string());
  return names;
}

TEST(FolderWalk, NameFilters) {
  struct Case {
    const char* filter;
    const char* name;
    bool passes;
  };
  // The rows pin these rules: case is ignored in the filter and in the name, .gz may follow .txt,
  // .txt.bak does not count as .txt, a name shorter than the prefix ("cc") fails, and an unknown
  // filter passes nothing.
  const Case cases[] = {
      {"CCM and SDL .txt files", "CCM_trace01.TXT", true},
      {"CCM and SDL .txt files", "sdl002.txt.gz", true},
      {"CCM and SDL .txt files", "notes.log", false},
      {"CCM and SDL .txt files", "ccmtrace.txt.bak", false},
      {"Only ccm*.txt files", "sdl002.txt", false},
      {"Only ccm*.txt files", "ccm1.txt", true},
      {"Only SDL*.txt files", "SDL1.txt.gz", true},
      {"Only SDL*.txt files", "ccm1.txt", false},
      {"Any *.txt file", ".txt", true},
      {"Any *.txt file", "notes.log", false},
      {"All Files", "notes.log", true},
      {"all files", "x", true},
      {"Something else", "ccm1.txt", false},
      {"CCM and SDL .txt files", "cc", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderFilterPasses(c.filter, c.name), c.passes) << c.filter << " " << c.name;
  }
}

TEST(FolderWalk, DepthFirstInNameOrder) {
  TempDir dir;
  // Written out of name order, so creation order cannot pass for sorted order.
  dir.Write("c.txt", "");
  dir.Write("a.txt", "");
  dir.Write("b/inner2.txt", "");
  dir.Write("b/inner1.txt", "");
  dir.Write("b/deeper/x.txt", "");
  dir.Write("notes.log", "");
  // A folder takes its place among the files by name: everything under b comes between a.txt and
  // c.txt, and b/deeper comes before b/inner1.txt.
  EXPECT_EQ(Names(GenerateFileListRecurse(dir.Path(), "Any *.txt file", true, 0), dir.Path()),
            (std::vector<std::string>{"a.txt", "b/deeper/x.txt", "b/inner1.txt", "b/inner2.txt",
                                      "c.txt"}));
  // Without recursion, b is neither entered nor listed itself.
  EXPECT_EQ(Names(GenerateFileListRecurse(dir.Path(), "All Files", false, 0), dir.Path()),
            (std::vector<std::string>{"a.txt", "c.txt", "notes.log"}));
  EXPECT_TRUE(GenerateFileListRecurse(dir.Path(), "No such filter", true, 0).empty());
  EXPECT_TRUE(GenerateFileListRecurse(dir.Path() / "missing", "All Files", true, 0).empty());
}

TEST(FolderWalk, LinksToFoldersAreNotFollowed) {
  TempDir dir;
  dir.Write("sub/a.txt", "");
  // This link leads back to the root, so a walk that followed it would meet sub/a.txt again under
  // sub/loop, over and over.
  std::filesystem::create_directory_symlink(dir.Path(), dir.Path() / "sub" / "loop");
  std::filesystem::create_symlink(dir.Path() / "sub" / "a.txt", dir.Path() / "link.txt");
  EXPECT_EQ(Names(GenerateFileListRecurse(dir.Path(), "All Files", true, 0), dir.Path()),
            (std::vector<std::string>{"link.txt", "sub/a.txt"}));
}

TEST(FolderWalk, NonAsciiNamesAreFoundAndSortedAsUtf8) {
  TempDir dir;
  const std::u8string name = u8"trace_\u00FC_\u65E5\u672C.txt";
  // Built from a char8_t string, so the path is converted from UTF-8 whatever the platform's
  // narrow encoding is.
  const std::filesystem::path file = dir.Path() / std::filesystem::path(name);
  std::ofstream(file) << "x\n";
  dir.Write("a.txt", "");
  dir.Write("z.log", "");
  std::vector<std::filesystem::path> found;
  ASSERT_NO_THROW(found = GenerateFileListRecurse(dir.Path(), "Any *.txt file", true, 0));
  // Must stop the test on failure, since found[1] is read next.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1], file);
  EXPECT_EQ(PathToUtf8(found[1].filename()), std::string(name.begin(), name.end()));
  EXPECT_EQ(PathFromUtf8(PathToUtf8(file)), file);
}

// Lists like the platform, but a folder named "locked" cannot be read, and
// one named "half" fails after its first entry: a failure even root meets.
void ListWithFailures(const std::filesystem::path& folder,
                      std::vector<std::filesystem::directory_entry>& entries, std::error_code& ec) {
  // Leaves `entries` untouched, so nothing inside the folder can reach the result.
  if (folder.filename() == "locked") {
    ec = std::make_error_code(std::errc::permission_denied);
    return;
  }
  std::vector<std::filesystem::directory_entry> all;
  ListFolder(folder, all, ec);
  if (folder.filename() == "half" && !all.empty()) {
    // The platform lists in no fixed order; sorting makes 1.txt the entry kept from "half" on
    // every run.
    std::sort(all.begin(), all.end());
    entries.push_back(all.front());
    // Set after an entry was handed over: the caller gets a partial list together with an error.
    ec = std::make_error_code(std::errc::io_error);
    return;
  }
  entries.insert(entries.end(), all.begin(), all.end());
}

// Each folder that cannot be read is named in one debug-log row with the
// reason; the walk goes on with the rest, keeping what it listed before.
TEST(FolderWalk, UnreadableFoldersAreNamedInTheDebugLog) {
  TempDir dir;
  dir.Write("a.txt", "");
  dir.Write("locked/hidden.txt", "");
  dir.Write("sub/locked/deeper.txt", "");
  dir.Write("sub/b.txt", "");
  dir.Write("half/1.txt", "");
  dir.Write("half/2.txt", "");
  DebugLog log;
  const auto files =
      GenerateFileListRecurse(dir.Path(), "All Files", true, 0, &log, &ListWithFailures);
  EXPECT_EQ(Names(files, dir.Path()),
            (std::vector<std::string>{"a.txt", "half/1.txt", "sub/b.txt"}));
  std::vector<std::string> rows;
  // Drops whatever precedes the message in a row. A row without the message makes substr throw,
  // which fails the test.
  for (const std::string& row : log.Rows())
    rows.push_back(row.substr(row.find(" Folder walk")));
  // The wording of the reason differs between platforms, so it is taken from the same error code.
  const std::string denied = std::make_error_code(std::errc::permission_denied).message();
  // Rows come in walk order: half, locked, then sub/locked.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      " Folder walk: cannot read the folder " + PathToUtf8(dir.Path() / "half") +
                          ": " + std::make_error_code(std::errc::io_error).message(),
                      " Folder walk: cannot read the folder " + PathToUtf8(dir.Path() / "locked") +
                          ": " + denied,
                      " Folder walk: cannot read the folder " +
                          PathToUtf8(dir.Path() / "sub" / "locked") + ": " + denied}));

  // A missing folder is named too; a readable tree gives no row.
  DebugLog quiet;
  EXPECT_TRUE(
      GenerateFileListRecurse(dir.Path() / "missing", "All Files", true, 0, &quiet).empty());
  EXPECT_EQ(quiet.Count(), 1u);
  // The log still holds the row for the missing folder, so a count that stays at 1 shows this walk
  // added none.
  GenerateFileListRecurse(dir.Path() / "sub", "All Files", false, 0, &quiet);
  EXPECT_EQ(quiet.Count(), 1u);
}

} // namespace
} // namespace sorvane

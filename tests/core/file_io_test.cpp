#include "core/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "core/save_failure_test_util.h"
#include "core/temp_dir_test_util.h"

namespace sorvane {
namespace {

namespace fs = std::filesystem;

class FileIo : public ::testing::Test {
protected:
  void SetUp() override { dir_ = sorvane::testing::FreshTempDir("sorvane-file-io"); }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Nothing but the files named is left in the folder.
  size_t EntryCount() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  fs::path dir_;
};

TEST_F(FileIo, SaveReplacesTheFileWhole) {
  const fs::path file = Write("out.txt", "an older and longer content\n");
  FileSaveError error;
  ASSERT_TRUE(SaveFileReplacing(file, "new\n", &error)) << error.reason;
  EXPECT_EQ(Read(file), "new\n");
  ASSERT_TRUE(SaveFileReplacing(file, "", &error)) << error.reason;
  EXPECT_EQ(Read(file), "");
  EXPECT_EQ(EntryCount(), 1u);
}

// Each step that can fail gives its name and the system's reason, leaves the
// old file as it was and no temporary file.
TEST_F(FileIo, SaveFailuresGiveTheStepAndTheReasonAndLeaveNoTemporaryFile) {
  const std::string old = "old content\n";
  const fs::path kept = Write("kept.txt", old);
  fs::create_directories(dir_ / "folder" / "inside");
  const fs::path underFile = test::PathUnderAFile(dir_, "x.txt");
  struct Case {
    fs::path path;
    const char* step;
    std::string reason;
  } cases[] = {
      {underFile, "create", std::generic_category().message(ENOTDIR)},
      {dir_ / "missing" / "x.txt", "create", std::generic_category().message(ENOENT)},
      {dir_ / "folder", "replace", ""},
  };
  for (const Case& c : cases) {
    FileSaveError error;
    EXPECT_FALSE(SaveFileReplacing(c.path, "text", &error)) << c.path;
    EXPECT_EQ(error.step, c.step) << c.path;
    EXPECT_FALSE(error.reason.empty()) << c.path;
    if (!c.reason.empty()) {
      EXPECT_EQ(error.reason, c.reason) << c.path;
    }
    EXPECT_FALSE(fs::exists(fs::path(c.path) += ".part")) << c.path;
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "folder" / "inside"));
#if !defined(_WIN32)
  // A disk that fills up while the file is written.
  {
    const test::FileSizeLimit full(1000);
    FileSaveError error;
    EXPECT_FALSE(SaveFileReplacing(kept, std::string(100'000, 'x'), &error));
    EXPECT_EQ(error.step, "write");
    EXPECT_EQ(error.reason, std::generic_category().message(EFBIG));
  }
  EXPECT_EQ(Read(kept), old);
  EXPECT_FALSE(fs::exists(dir_ / "kept.txt.part"));
#endif
  EXPECT_EQ(EntryCount(), 3u); // kept.txt, folder, plain
}

// Only a regular file is read, and only up to the cap: a device, a pipe or
// a folder is refused before any of it is read.
TEST_F(FileIo, ReadFileCappedReadsOnlyRegularFilesUpToTheCap) {
  const size_t cap = 100'000;
  struct Case {
    fs::path path;
    bool read;
    std::string reason;
  } cases[] = {
    {Write("empty", ""), true, ""},
    {Write("under", std::string(cap - 1, 'a')), true, ""},
    {Write("at", std::string(cap, 'a')), true, ""},
    {Write("over", std::string(cap + 1, 'a')), false, "larger than 100000 bytes"},
    {dir_, false, "not a regular file"},
    {dir_ / "missing", false, std::generic_category().message(ENOENT)},
#if !defined(_WIN32)
    {"/dev/zero", false, "not a regular file"},
    {dir_ / "fifo", false, "not a regular file"},
#endif
  };
#if !defined(_WIN32)
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
#endif
  for (const Case& c : cases) {
    std::string text = "unchanged", reason;
    EXPECT_EQ(ReadFileCapped(c.path, cap, &text, &reason), c.read) << c.path;
    if (c.read) {
      EXPECT_EQ(text, Read(c.path)) << c.path;
    } else {
      EXPECT_EQ(text, "unchanged") << c.path;
      EXPECT_NE(reason.find(c.reason), std::string::npos) << c.path << ": " << reason;
    }
  }
  std::string reason;
  EXPECT_FALSE(ReadFileCapped(Write("big", std::string((size_t{1} << 20) + 1, 'b')),
                              size_t{1} << 20, nullptr, &reason));
  EXPECT_EQ(reason, "the file is larger than 1 MB");
}

// A trace is opened only when it is a regular file; anything else is refused
// with what it is, without waiting (a pipe with no writer would block the
// open itself).
TEST_F(FileIo, OpenRegularFileRefusesWhatIsNotAFileWithoutWaiting) {
  struct Case {
    fs::path path;
    std::string reason; // empty: opened
  } cases[] = {
    {Write("plain", "abc"), ""},
    {dir_, "it is a folder, not a regular file"},
    {dir_ / "missing", std::generic_category().message(ENOENT)},
#if !defined(_WIN32)
    {"/dev/zero", "it is a device, not a regular file"},
    {"/dev/null", "it is a device, not a regular file"},
    {dir_ / "fifo", "it is a pipe, not a regular file"},
    {dir_ / "link-to-fifo", "it is a pipe, not a regular file"},
#endif
  };
#if !defined(_WIN32)
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "fifo", dir_ / "link-to-fifo");
#endif
  for (const Case& c : cases) {
    EXPECT_EQ(NotRegularFileReason(c.path), c.reason) << c.path;
    std::string reason = "unchanged";
    std::FILE* f = OpenRegularFile(c.path, &reason);
    EXPECT_EQ(f != nullptr, c.reason.empty()) << c.path;
    if (f) {
      char got[4] = {};
      EXPECT_EQ(std::fread(got, 1, 4, f), 3u);
      EXPECT_STREQ(got, "abc");
      std::fclose(f);
      EXPECT_EQ(reason, "unchanged");
    } else {
      EXPECT_EQ(reason, c.reason) << c.path;
    }
  }
}

} // namespace
} // namespace sorvane

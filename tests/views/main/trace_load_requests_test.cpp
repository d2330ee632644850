/*
 * Checks how command line arguments and dropped paths become a load plan: which files to load,
 * whether to clear first and which paths are missing. The fixture builds a small real folder tree
 * and supplies hooks that walk folders, collect log lines and return a fixed time. Each test calls
 * ProcessCliArgs or PlanDrop and inspects the returned plan, so nothing is actually loaded. The
 * recorded walks and log lines show what was done on the way to the plan.
 */
#include "views/main/trace_load_requests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/temp_dir_test_util.h"

namespace sorvane {
namespace {

namespace fs = std::filesystem;
using Choice = TraceLoadRequests::DropChoice;

// Gives each test a new tree with three files, a.txt, folder/b.log and folder/sub/c, plus a branch
// of folders without files. The hooks capture this, so they must not be used after the fixture is
// gone.
class TraceLoadRequestsTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = sorvane::testing::FreshTempDir("trace-load-requests-test");
    fs::create_directories(root_ / "folder" / "sub");
    fs::create_directories(root_ / "empty" / "deeper");
    Touch(root_ / "a.txt");
    Touch(root_ / "folder" / "b.log");
    Touch(root_ / "folder" / "sub" / "c");
    hooks_.walkFolder = [this](const fs::path& folder) {
      walked_.push_back(folder);
      std::vector<fs::path> files;
      for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
          files.push_back(e.path());
      // Directory iteration has no fixed order, so the files are sorted to let tests compare whole
      // lists.
      std::sort(files.begin(), files.end());
      return files;
    };
    hooks_.log = [this](std::string_view line) { log_.emplace_back(line); };
    // A constant time makes the log lines predictable, as in "NOW Examining arg".
    hooks_.now = [] { return std::string("NOW"); };
  }
  void TearDown() override { fs::remove_all(root_); }
  static void Touch(const fs::path& p) { std::ofstream(p) << "x\n"; }

  fs::path root_;
  TraceLoadRequests::Hooks hooks_;
  std::vector<fs::path> walked_;
  std::vector<std::string> log_;
};

TEST_F(TraceLoadRequestsTest, NoArgumentsDoNothing) {
  // The first argument is the program's own path, so a list of one holds nothing to load and logs
  // nothing. An entirely empty list must work as well.
  auto plan = TraceLoadRequests::ProcessCliArgs({"/usr/bin/sorvane"}, hooks_);
  EXPECT_FALSE(plan.load);
  EXPECT_TRUE(log_.empty());
  plan = TraceLoadRequests::ProcessCliArgs({}, hooks_);
  EXPECT_FALSE(plan.load);
}

TEST_F(TraceLoadRequestsTest, FileThenFolderInOneClearingLoad) {
  const std::string a = (root_ / "a.txt").string();
  const std::string folder = (root_ / "folder").string();
  auto plan = TraceLoadRequests::ProcessCliArgs({"prog", a, folder, a}, hooks_);
  ASSERT_TRUE(plan.load);
  EXPECT_TRUE(plan.clearFirst);
  // Files keep the order of the arguments, a folder is replaced by its files in place, and a path
  // given twice is loaded twice.
  EXPECT_EQ(plan.files, (std::vector<fs::path>{root_ / "a.txt", root_ / "folder" / "b.log",
                                               root_ / "folder" / "sub" / "c", root_ / "a.txt"}));
  EXPECT_TRUE(plan.missing.empty());
  // Two opening lines and one line for each of the three arguments.
  ASSERT_EQ(log_.size(), 5u);
  EXPECT_EQ(log_[0], "NOW Found command line arguments");
  EXPECT_EQ(log_[1], "NOW Application Path: prog");
  EXPECT_EQ(log_[2], "NOW Examining arg " + a);
}

TEST_F(TraceLoadRequestsTest, MissingPathsAreLoggedListedAndSkipped) {
  const std::string a = (root_ / "a.txt").string();
  auto plan = TraceLoadRequests::ProcessCliArgs({"prog", "-nosuch", a, "/no/such/file"}, hooks_);
  EXPECT_TRUE(plan.load);
  EXPECT_EQ(plan.files, std::vector<fs::path>{root_ / "a.txt"});
  EXPECT_EQ(plan.missing, (std::vector<std::string>{"-nosuch", "/no/such/file"}));
  // Two opening lines, three examined arguments and two more lines for each of the two missing
  // paths: 2 + 3 + 4 = 9.
  ASSERT_EQ(log_.size(), 9u);
  EXPECT_EQ(log_[3], "NOW File -nosuch not found.");
  // Searching backwards from position 0 can only match at the start, so this tests the prefix and
  // leaves the path itself open.
  EXPECT_EQ(log_[4].rfind("NOW   Native Path: ", 0), 0u);
  EXPECT_EQ(TraceLoadRequests::MissingPathsText(plan.missing),
            "These files or folders were not found:\n-nosuch\n/no/such/file");

  // The log collects across calls, so it is emptied before the next count: 2 + 1 + 2 = 5 lines.
  log_.clear();
  plan = TraceLoadRequests::ProcessCliArgs({"prog", "/no/such/file"}, hooks_);
  EXPECT_FALSE(plan.load);
  EXPECT_EQ(plan.missing.size(), 1u);
  EXPECT_EQ(log_.size(), 5u);
  // A folder with only empty sub-folders loads nothing.
  plan = TraceLoadRequests::ProcessCliArgs({"prog", (root_ / "empty").string()}, hooks_);
  EXPECT_FALSE(plan.load);
}

TEST_F(TraceLoadRequestsTest, FirstDropOpensWithoutAsking) {
  int asked = 0;
  auto ask = [&] {
    ++asked;
    return Choice::kAppend;
  };
  auto plan = TraceLoadRequests::PlanDrop({root_ / "folder", root_ / "a.txt"}, false, ask, hooks_);
  // With nothing loaded before there is nothing to append to, so the question is skipped and the
  // plan clears first, even though the callback would have answered kAppend.
  EXPECT_EQ(asked, 0);
  ASSERT_TRUE(plan.load);
  EXPECT_TRUE(plan.clearFirst);
  EXPECT_EQ(plan.files, (std::vector<fs::path>{root_ / "folder" / "b.log",
                                               root_ / "folder" / "sub" / "c", root_ / "a.txt"}));
}

TEST_F(TraceLoadRequestsTest, DropAfterALoadFollowsTheAnswer) {
  struct Case {
    Choice answer;
    bool load;
    bool clearFirst;
  } cases[] = {{Choice::kAppend, true, false},
               {Choice::kClearAndOpen, true, true},
               {Choice::kDoNothing, false, true}};
  for (const Case& c : cases) {
    // The list is shared by all rounds; without this, the folder walks of earlier answers would
    // fail the check for a cancelled drop.
    walked_.clear();
    auto plan = TraceLoadRequests::PlanDrop(
        {root_ / "a.txt", root_ / "folder"}, true, [&] { return c.answer; }, hooks_);
    EXPECT_EQ(plan.load, c.load);
    // clearFirst has no meaning when nothing is loaded, so its value in the kDoNothing row is not
    // compared.
    if (c.load) {
      EXPECT_EQ(plan.clearFirst, c.clearFirst);
      EXPECT_EQ(plan.files.size(), 3u);
    } else {
      // A cancelled drop walks no folder.
      EXPECT_TRUE(walked_.empty());
    }
  }
}

TEST_F(TraceLoadRequestsTest, DropWithoutFilesDoesNothing) {
  int asked = 0;
  auto plan = TraceLoadRequests::PlanDrop(
      {}, true,
      [&] {
        ++asked;
        return Choice::kAppend;
      },
      hooks_);
  EXPECT_FALSE(plan.load);
  // Even after an earlier load, an empty drop must not bring up the question.
  EXPECT_EQ(asked, 0);
}

} // namespace
} // namespace sorvane

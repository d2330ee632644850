// The real qsigtool program driven over pipes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "line_protocol.h"

extern char** environ;

namespace sorvane::qsigtool {
namespace {

// Owns one child process and the parent's ends of two pipes, joined to the child's standard input
// and output. Check Started() before talking to it; Wait() should follow "quit", CloseInput() or a
// one-shot run, since it blocks without a time limit.
class HelperProcess {
public:
  explicit HelperProcess(std::vector<std::string> args = {}) {
    int in[2];
    int out[2];
    // Returning here leaves pid_ at -1, so Started() reports false.
    if (pipe(in) != 0 || pipe(out) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // If the child kept a write end of its own input pipe, it would never see end of input after
    // CloseInput().
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    args.insert(args.begin(), QSIGTOOL_PATH);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the spawn.
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, QSIGTOOL_PATH, &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // While the parent still held this write end, reading would not reach end of output even after
    // the child exits.
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
  }
  ~HelperProcess() {
    CloseInput();
    if (fromChild_ >= 0)
      close(fromChild_);
    // Once Wait() has reaped the child, its pid may belong to another process, so it must not be
    // signalled. Otherwise the kill comes first, to keep waitpid from blocking on a child that is
    // still running.
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool Started() const { return pid_ > 0; }
  void Write(std::string_view text) {
    ASSERT_EQ(write(toChild_, text.data(), text.size()), ssize_t(text.size()));
  }
  void CloseInput() {
    if (toChild_ >= 0)
      close(toChild_);
    // Resetting to -1 makes a second call harmless; the destructor always makes one.
    toChild_ = -1;
  }

  // Reads until the text read so far ends with `tail` (or the output ends,
  // or ten seconds pass) and returns that text.
  std::string ReadUntilEndsWith(std::string_view tail) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Every string ends with an empty tail, so that case is tested separately and means reading to
    // the end.
    while (tail.empty() || !got.ends_with(tail)) {
      // Recomputed on each pass, so the limit covers the whole call and not each read.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        break;
      pollfd p{fromChild_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
        break;
      char buf[4096];
      const ssize_t n = read(fromChild_, buf, sizeof buf);
      if (n <= 0)
        break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  std::string ReadToEnd() { return ReadUntilEndsWith(""); }

  int Wait() {
    int status = -1;
    waitpid(pid_, &status, 0);
    waited_ = true;
    // A child ended by a signal gives -1, distinct from any exit status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  bool waited_ = false;
};

const std::string kPromptText(kPrompt);

TEST(QsigtoolProcessTest, PromptsBeforeInputAnswersAndQuits) {
  HelperProcess helper;
  ASSERT_TRUE(helper.Started());
  EXPECT_EQ(helper.ReadUntilEndsWith(kPrompt), kPromptText);

  helper.Write("1C 0C 91 A1 09 02 01 05 02 01 00 80 01 41\n");
  std::string expected;
  // The same octets as the line sent, spaced differently: the spacing must not affect the answer.
  AnswerRequest("1C0C91A1090201050201008001 41", expected);
  EXPECT_EQ(helper.ReadUntilEndsWith(kPrompt), expected + kPromptText);

  helper.Write("quit\r\n");
  EXPECT_EQ(helper.ReadToEnd(), "");
  EXPECT_EQ(helper.Wait(), 0);
}

// End of input without "quit" must also exit with status 0 and print nothing more.
TEST(QsigtoolProcessTest, EndsAtEndOfInput) {
  HelperProcess helper;
  ASSERT_TRUE(helper.Started());
  EXPECT_EQ(helper.ReadUntilEndsWith(kPrompt), kPromptText);
  helper.CloseInput();
  EXPECT_EQ(helper.ReadToEnd(), "");
  EXPECT_EQ(helper.Wait(), 0);
}

TEST(QsigtoolProcessTest, OneShotAndUsage) {
  {
    HelperProcess helper({"1C0691A103020101"});
    ASSERT_TRUE(helper.Started());
    EXPECT_EQ(helper.ReadToEnd(), "    Facility Ie Data: \n"
                                  "        RoseAPDU InvokePDU: Len: 03\n"
                                  "            invokeId: 1\n\n\n");
    EXPECT_EQ(helper.Wait(), 0);
  }
  {
    // Two arguments are not joined into one line; they bring the usage text on standard output,
    // still with status 0.
    HelperProcess helper({"1C", "06"});
    ASSERT_TRUE(helper.Started());
    EXPECT_EQ(helper.ReadToEnd(), std::string(kUsage));
    EXPECT_EQ(helper.Wait(), 0);
  }
}

} // namespace
} // namespace sorvane::qsigtool

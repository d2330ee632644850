// The main program's side of the qsigtool line protocol: one hex line
// written to the running helper, its framed answer read back until the next
// prompt, and the dump between the frame lines returned with the decode
// report's line ends.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "app/app.h"

class QDeadlineTimer;
class QProcess;

namespace sorvane {

class QsigBridge : public QsigDecoder {
public:
  // How long one request waits for the helper's answer, in milliseconds.
  static constexpr int kReplyWaitMs = 2000;
  // The bridge's waits, in milliseconds: for one answer, and for a restarted
  // helper to stop, start and write its first prompt.
  struct Waits {
    int replyMs = kReplyWaitMs;
    int restartMs = kReplyWaitMs;
  };
  // What a request that got no complete answer returns (with the decode
  // report's line ends); never cached.
  static constexpr std::string_view kTimedOutText = "\n    decode timed out\n";

  // `helper` runs qsigtool and has written its first prompt, which the
  // start-up has read. The bridge does not own it.
  explicit QsigBridge(QProcess* helper) : QsigBridge(helper, Waits{}) {}
  QsigBridge(QProcess* helper, Waits waits) : helper_(helper), waits_(waits) {}

  std::string RunQsigtoolDecode(std::string_view hexLine) override;

  // False once the helper failed to answer after its one restart.
  bool Available() const { return available_; }

  // The text between the first BEGIN frame line and the last END frame line
  // that a prompt follows; empty when the reply has no such frames.
  static std::string FramedDump(std::string_view reply);

private:
  void DiscardPendingOutput();
  // Reads into `reply` until it holds the prompt or the deadline passes.
  bool ReadUntilPrompt(std::string& reply, const QDeadlineTimer& deadline);
  // Kills and starts the helper again and reads its first prompt.
  bool Restart();

  QProcess* helper_;
  Waits waits_;
  bool available_ = true;
  bool restarted_ = false;
  std::unordered_map<std::string, std::string> decodes_;
};

} // namespace sorvane

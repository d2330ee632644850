#include "ui/app/qsig_bridge.h"

#include <QDeadlineTimer>
#include <QProcess>

#include "core/line_end.h"

namespace sorvane {

namespace {

constexpr std::string_view kPrompt = "Enter Hex String>";
constexpr std::string_view kBeginFrame = "===== BEGIN DECODE =====";
constexpr std::string_view kEndFrame = "===== END DECODE =====";

// Every line end of the helper's text (LF or CR LF) as the decode report's.
std::string WithReportLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      continue;
    if (text[i] == '\n')
      out.append(kLineEnd);
    else
      out.push_back(text[i]);
  }
  return out;
}

} // namespace

std::string QsigBridge::FramedDump(std::string_view reply) {
  const size_t prompt = reply.rfind(kPrompt);
  if (prompt == std::string_view::npos || prompt < kEndFrame.size())
    return {};
  const size_t end = reply.rfind(kEndFrame, prompt - kEndFrame.size());
  if (end == std::string_view::npos)
    return {};
  const size_t begin = reply.find(kBeginFrame);
  if (begin == std::string_view::npos || begin + kBeginFrame.size() > end)
    return {};
  const size_t from = begin + kBeginFrame.size();
  return std::string(reply.substr(from, end - from));
}

void QsigBridge::DiscardPendingOutput() {
  helper_->readAllStandardOutput();
  // Bounded, so that a helper that never stops writing cannot hold us here.
  for (int i = 0; i < 64 && helper_->waitForReadyRead(0); ++i)
    helper_->readAllStandardOutput();
}

bool QsigBridge::ReadUntilPrompt(std::string& reply, const QDeadlineTimer& deadline) {
  while (reply.find(kPrompt) == std::string::npos) {
    const qint64 left = deadline.remainingTime();
    if (left <= 0)
      return false;
    const bool ready = helper_->waitForReadyRead(static_cast<int>(left));
    reply.append(helper_->readAllStandardOutput().toStdString());
    if (!ready && helper_->state() != QProcess::Running) {
      return reply.find(kPrompt) != std::string::npos;
    }
  }
  return true;
}

bool QsigBridge::Restart() {
  helper_->kill();
  helper_->waitForFinished(waits_.restartMs);
  helper_->start();
  if (!helper_->waitForStarted(waits_.restartMs))
    return false;
  std::string firstPrompt;
  return ReadUntilPrompt(firstPrompt, QDeadlineTimer(waits_.restartMs));
}

std::string QsigBridge::RunQsigtoolDecode(std::string_view hexLine) {
  const std::string key(hexLine);
  if (const auto it = decodes_.find(key); it != decodes_.end())
    return it->second;
  if (!available_ || !helper_ || helper_->state() != QProcess::Running)
    return {};

  // Whatever an earlier request left unread belongs to no one now.
  DiscardPendingOutput();
  QByteArray line(hexLine.data(), static_cast<qsizetype>(hexLine.size()));
  line.append('\n');
  const QDeadlineTimer deadline(waits_.replyMs);
  helper_->write(line);
  helper_->waitForBytesWritten(static_cast<int>(deadline.remainingTime()));

  std::string reply;
  if (!ReadUntilPrompt(reply, deadline)) {
    // A helper that does not answer is started again once; after that it is
    // left alone, so that later elements do not each wait for it.
    available_ = !restarted_ && Restart();
    restarted_ = true;
    return WithReportLineEnds(kTimedOutText);
  }
  std::string dump = WithReportLineEnds(FramedDump(reply));
  decodes_.emplace(key, dump);
  return dump;
}

} // namespace sorvane

/*
 * Starts the decoder helper and finds out, by polling its output for the prompt, whether it can be
 * used. Start blocks the calling thread until the prompt shows or the polls run out, then records
 * the outcome in App::qsigtoolAvailable, which Quit reads and clears. End is the shared way to
 * stop a process that is still running.
 */
#include "ui/app/qsigtool_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <string>

#include "app/app.h"
#include "ui/shared/qt_text.h"

namespace sorvane {

QsigtoolProcess::QsigtoolProcess(App& app, QObject* parent) : QObject(parent), app_(app) {}

QsigtoolProcess::~QsigtoolProcess() {
  End();
}

QString QsigtoolProcess::DefaultPath() {
#ifdef Q_OS_WIN
  const QString file = QStringLiteral("qsigtool.exe");
#else
  const QString file = QStringLiteral("qsigtool");
#endif
  return QDir(QCoreApplication::applicationDirPath()).filePath(file);
}

void QsigtoolProcess::Start(const QString& program) {
  // A repeated Start ends and deletes the earlier process, so a pointer taken from Process()
  // before it no longer holds.
  End();
  delete cmd_shell_;
  cmd_shell_ = new QProcess(this);
  cmd_shell_->setProcessChannelMode(QProcess::MergedChannels);

  const QString command = QDir::toNativeSeparators(program);
  std::string row = "Attempting to start qsigtool: ";
  row.append(ToStdString(command));
  app_.LogDebug(row);
  cmd_shell_->start(program, QStringList());

  QByteArray collected;
  int loopCheck = 0;
  // The search covers all output so far, so a prompt split over two reads is found; 30 polls of
  // 100 ms wait about three seconds.
  while (!collected.contains(kPrompt) && loopCheck < kMaxPolls) {
    QThread::msleep(kPollMsec);
    while (cmd_shell_->waitForReadyRead(0)) {
    }
    collected.append(cmd_shell_->readAll());
    ++loopCheck;
  }

  if (collected.contains(kPrompt)) {
    app_.qsigtoolAvailable = true;
    app_.LogDebug("Found qsigtool Q.Sig Decoder");
    return;
  }
  app_.qsigtoolAvailable = false;
  app_.LogDebug("Did not find qsigtool Q.Sig Decoder");
  app_.LogDebug(std::string_view(collected.constData(), static_cast<size_t>(collected.size())));
  app_.LogDebug("loopCheck = " + std::to_string(loopCheck));
  End();
}

void QsigtoolProcess::Quit() {
  if (!cmd_shell_)
    return;
  // A helper that leaves within two seconds of "quit" is not killed, because End skips a stopped
  // process.
  if (app_.qsigtoolAvailable && cmd_shell_->state() == QProcess::Running) {
    cmd_shell_->write("quit\n");
    cmd_shell_->waitForBytesWritten(1000);
    cmd_shell_->waitForFinished(2000);
  }
  app_.qsigtoolAvailable = false;
  End();
}

void QsigtoolProcess::End() {
  if (!cmd_shell_ || cmd_shell_->state() == QProcess::NotRunning)
    return;
  cmd_shell_->kill();
  cmd_shell_->waitForFinished(2000);
}

} // namespace sorvane

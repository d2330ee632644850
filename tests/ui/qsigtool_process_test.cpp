/*
 * Runs the helper-process wrapper against small shell scripts, against the built helper and
 * against a path where nothing exists. Each case starts the helper for an App and judges the
 * outcome by app.qsigtoolAvailable, the rows of app.debugLog or the state of the QProcess. The
 * scripts leave a marker or their process id in a temporary folder, so the test can tell what
 * happened inside a process that has already ended.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>

#include "app/app.h"
#include "ui/app/qsigtool_process.h"
#include "ui/shared/qt_text.h"

using sorvane::ToQString;
using sorvane::ToStdString;
#include "ui/ui_tests.h"

namespace qsigtool_process_test {

namespace {

// Writes an executable shell script into `dir` and gives its path.
QString WriteScript(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("#!/bin/sh\n" + body);
  f.close();
  // Without the execute bit the script could not be started as a program.
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

// Signal 0 delivers nothing and only asks whether the pid exists. ESRCH is the one error that
// means it does not; EPERM would mean a live process of another user. The pid > 0 guard is needed
// because kill(0, ...) addresses the caller's own process group, and an empty pid file converts to
// 0.
bool ProcessGone(qint64 pid) {
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

class QsigtoolProcessTest : public QObject {
  Q_OBJECT

private slots:
  void promptFoundAndQuitSent() {
    QTemporaryDir dir;
    const QString marker = dir.filePath("quit-seen");
    // The prompt arrives in two pieces; "quit" leaves a marker behind.
    const QString helper =
        WriteScript(dir, "qsigtool",
                    "printf 'Enter Hex '\nsleep 0.15\nprintf 'String>'\n"
                    "while read line; do\n  if [ \"$line\" = quit ]; then echo seen > '" +
                        marker.toUtf8() + "'; exit 0; fi\n  printf 'Enter Hex String>'\ndone\n");
    sorvane::App app;
    sorvane::QsigtoolProcess helperProcess(app);
    helperProcess.Start(helper);
    QVERIFY(app.qsigtoolAvailable);
    const auto& rows = app.debugLog.Rows();
    // A successful start logs these two rows only. A failed one logs four, adding the text
    // received and the loop count.
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(ToQString(rows[0]), "Attempting to start qsigtool: " + helper);
    QCOMPARE(rows[1], std::string("Found qsigtool Q.Sig Decoder"));
    QProcess* process = helperProcess.Process();
    QVERIFY(process && process->state() == QProcess::Running);
    // Taken while the process runs, because processId() is 0 once it has ended.
    const qint64 pid = process->processId();

    helperProcess.Quit();
    QVERIFY(QFile::exists(marker));
    QCOMPARE(process->state(), QProcess::NotRunning);
    QVERIFY(ProcessGone(pid));
    QVERIFY(!app.qsigtoolAvailable);
  }

  void silentHelperIsEnded() {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    // The shell records its own pid, and exec then turns that same process into sleep, so the
    // recorded pid is the one that has to be gone. "starting" is output that never becomes a
    // prompt.
    const QString helper =
        WriteScript(dir, "qsigtool",
                    "echo $$ > '" + pidFile.toUtf8() + "'\nprintf 'starting'\nexec sleep 30\n");
    sorvane::App app;
    sorvane::QsigtoolProcess helperProcess(app);
    QElapsedTimer timer;
    timer.start();
    helperProcess.Start(helper);
    // Start has to keep waiting about three seconds even though some output has come; 2900 leaves
    // a little slack for timers.
    QVERIFY(timer.elapsed() >= 2900);
    QVERIFY(!app.qsigtoolAvailable);
    const std::vector<std::string> expected = {
        "Attempting to start qsigtool: " + ToStdString(helper),
        "Did not find qsigtool Q.Sig Decoder", "starting", "loopCheck = 30"};
    QCOMPARE(app.debugLog.Rows(), expected);
    QProcess* process = helperProcess.Process();
    QCOMPARE(process->state(), QProcess::NotRunning);
    QFile pid(pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    QVERIFY(ProcessGone(pid.readAll().trimmed().toLongLong()));
    helperProcess.Quit(); // nothing is written to an unavailable helper
  }

  // The helper this build makes answers the prompt and ends on "quit".
  void builtHelper() {
    const QString helper = QStringLiteral(SORVANE_BINARY_DIR "/qsigtool");
    if (!QFile::exists(helper))
      QSKIP("qsigtool not built");
    sorvane::App app;
    sorvane::QsigtoolProcess helperProcess(app);
    helperProcess.Start(helper);
    QVERIFY(app.qsigtoolAvailable);
    QProcess* process = helperProcess.Process();
    helperProcess.Quit();
    // NormalExit with code 0 means the helper left by itself on "quit"; a killed process would
    // report CrashExit.
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
  }

  // The folder is empty, so nothing can start. The log still has the shape of a silent helper's,
  // with an empty row 2 because no text was received.
  void missingHelper() {
    QTemporaryDir dir;
    sorvane::App app;
    sorvane::QsigtoolProcess helperProcess(app);
    helperProcess.Start(dir.filePath("qsigtool"));
    QVERIFY(!app.qsigtoolAvailable);
    QCOMPARE(app.debugLog.Rows().back(), std::string("loopCheck = 30"));
    QCOMPARE(app.debugLog.Rows()[2], std::string());
  }
};

} // namespace qsigtool_process_test

SORVANE_UI_TEST(qsigtool_process_test, qsigtool_process_test::QsigtoolProcessTest);
#include "qsigtool_process_test.moc"

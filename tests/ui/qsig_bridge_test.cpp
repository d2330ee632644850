#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "app/app.h"
#include "core/line_end_test_util.h"
#include "protocols/q931/ie.h"
#include "ui/app/qsig_bridge.h"
#include "ui/app/qsigtool_process.h"
#include "ui/ui_tests.h"

namespace qsig_bridge_test {

using sorvane::QsigBridge;
using sorvane::testing::WithLineEnds;

namespace {

// A stand-in helper: a shell script that speaks the line protocol, with
// `onLine` run for every line read (the line is in $line).
QString WriteStub(const QTemporaryDir& dir, const QString& name, const QString& onLine) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return {};
  const QString script =
      QStringLiteral("#!/bin/sh\n"
                     "DIR='%1'\n"
                     "answer() {\n"
                     "  printf '===== BEGIN DECODE =====\\n%s\\n===== END DECODE =====\\n"
                     "Enter Hex String>' \"$1\"\n"
                     "}\n"
                     "printf 'Enter Hex String>'\n"
                     "while IFS= read -r line; do\n"
                     "  [ \"$line\" = quit ] && exit 0\n"
                     "  echo \"$line\" >> \"$DIR/requests\"\n"
                     "%2\n"
                     "done\n")
          .arg(dir.path(), onLine);
  file.write(script.toUtf8());
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

// Starts the helper and reads its first prompt, as the start-up does.
std::unique_ptr<QProcess> StartHelper(const QString& program) {
  auto process = std::make_unique<QProcess>();
  process->setProgram(program);
  process->start();
  if (!process->waitForStarted(5000))
    return nullptr;
  QByteArray seen;
  QElapsedTimer timer;
  timer.start();
  while (!seen.contains("Enter Hex String>") && timer.elapsed() < 5000) {
    process->waitForReadyRead(100);
    seen += process->readAllStandardOutput();
  }
  if (!seen.contains("Enter Hex String>"))
    return nullptr;
  return process;
}

void Stop(QProcess* process) {
  process->kill();
  process->waitForFinished(2000);
}

QStringList Requests(const QTemporaryDir& dir) {
  QFile file(dir.filePath("requests"));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

// The helper's dump of the Facility element 1C0C91A109020105020100800141.
constexpr const char* kCallingNameDump =
    "    Facility Ie Data: \n"
    "        RoseAPDU InvokePDU: Len: 09\n"
    "            invokeId: 5\n"
    "\n"
    "            callingName:\n"
    "                namePresentationAllowedSimple: 80, Len: 01\n"
    "                    \"A\"\n"
    "\n"
    "\n";

// A helper that stays silent is given up on at once; a restarted one has all
// the time it needs to write its first prompt.
constexpr QsigBridge::Waits kShortReplyWait{.replyMs = 50, .restartMs = 30000};

class QsigBridgeTest : public QObject {
  Q_OBJECT

private slots:
  void decodesWithTheRealHelper() {
    auto helper = StartHelper(QStringLiteral(SORVANE_BINARY_DIR "/qsigtool"));
    QVERIFY(helper);
    QsigBridge bridge(helper.get());
    QCOMPARE(bridge.RunQsigtoolDecode("1C0C91A109020105020100800141"),
             WithLineEnds(std::string("\n") + kCallingNameDump));
    QCOMPARE(bridge.RunQsigtoolDecode(""), WithLineEnds("\n"));
    QCOMPARE(bridge.RunQsigtoolDecode(std::string(8190, '0')), WithLineEnds("\n"));
    Stop(helper.get());
  }

  void facilityElementIsDecodedByTheStartedHelper() {
    sorvane::App app;
    sorvane::QsigtoolProcess helper(app);
    helper.Start(QStringLiteral(SORVANE_BINARY_DIR "/qsigtool"));
    QVERIFY(app.qsigtoolAvailable);
    QsigBridge bridge(helper.Process());
    app.qsigDecoder = &bridge;
    const uint8_t frame[] = {0x1C, 0x0C, 0x91, 0xA1, 0x09, 0x02, 0x01,
                             0x05, 0x02, 0x01, 0x00, 0x80, 0x01, 0x41};
    const sorvane::IE ie(frame, 1, false);
    QCOMPARE(ie.Decode(app.Qsig()),
             WithLineEnds(std::string("Facility i = \n"
                                      "         Protocol Profile = ROSE (0x91)\n"
                                      "\n"
                                      "\n") + // the dump's own first line end
                          kCallingNameDump));
    helper.Quit();
  }

  void decodesEachHexLineOnce() {
    QTemporaryDir dir;
    auto helper = StartHelper(WriteStub(dir, "echo.sh", "answer \"$line\""));
    QVERIFY(helper);
    QsigBridge bridge(helper.get());
    QCOMPARE(bridge.RunQsigtoolDecode("1C02910A"), WithLineEnds("\n1C02910A\n"));
    QCOMPARE(bridge.RunQsigtoolDecode("1C029F0B"), WithLineEnds("\n1C029F0B\n"));
    QCOMPARE(bridge.RunQsigtoolDecode("1C02910A"), WithLineEnds("\n1C02910A\n"));
    QCOMPARE(Requests(dir), QStringList({"1C02910A", "1C029F0B"}));
    Stop(helper.get());
  }

  void unavailableHelperIsNotAsked() {
    QTemporaryDir dir;
    auto helper = StartHelper(WriteStub(dir, "echo.sh", "answer \"$line\""));
    QVERIFY(helper);
    QsigBridge bridge(helper.get());
    sorvane::App app;
    app.qsigDecoder = &bridge;
    app.qsigtoolAvailable = false;
    QCOMPARE(app.RunQsigtoolDecode("1C02910A"), std::string());
    app.qsigtoolAvailable = true;
    QCOMPARE(app.RunQsigtoolDecode("1C02910A"), WithLineEnds("\n1C02910A\n"));
    QCOMPARE(Requests(dir), QStringList({"1C02910A"}));
    Stop(helper.get());
  }

  void replyWithoutFramesIsEmpty() {
    QCOMPARE(QsigBridge::FramedDump("junk\nEnter Hex String>"), std::string());
    QCOMPARE(QsigBridge::FramedDump("===== END DECODE =====\n===== BEGIN DECODE =====\n"
                                    "Enter Hex String>"),
             std::string());
    QCOMPARE(QsigBridge::FramedDump("===== BEGIN DECODE =====\nx\n===== END DECODE =====\n"),
             std::string());
    QCOMPARE(QsigBridge::FramedDump("===== BEGIN DECODE =====\nx\n===== END DECODE =====\n"
                                    "Enter Hex String>"),
             std::string("\nx\n"));
  }

  void silentHelperTimesOutAndIsRestartedOnce() {
    QTemporaryDir dir;
    auto helper = StartHelper(WriteStub(dir, "silent.sh", ":"));
    QVERIFY(helper);
    QsigBridge bridge(helper.get(), kShortReplyWait);

    QCOMPARE(bridge.RunQsigtoolDecode("1C02910A"), WithLineEnds(QsigBridge::kTimedOutText));
    QVERIFY(bridge.Available()); // restarted, prompt seen again

    // The timed-out element was not cached: it is asked again, and the
    // restarted helper's second silence leaves it unavailable.
    QCOMPARE(bridge.RunQsigtoolDecode("1C02910A"), WithLineEnds(QsigBridge::kTimedOutText));
    QVERIFY(!bridge.Available());

    // An unavailable helper is not asked at all.
    QCOMPARE(bridge.RunQsigtoolDecode("1C029F0B"), std::string());
    Stop(helper.get());
  }

  void lateAnswerDoesNotReachTheNextRequest() {
    QTemporaryDir dir;
    // Only the first request ever made is answered late: once the test has
    // written "go", after the bridge stopped waiting.
    auto helper =
        StartHelper(WriteStub(dir, "late.sh",
                              "  if [ ! -e \"$DIR/late\" ]; then touch \"$DIR/late\"; "
                              "until [ -e \"$DIR/go\" ] || [ ! -d \"$DIR\" ]; do sleep 0.01; done; "
                              "answer \"$line\"; touch \"$DIR/answered\"; continue; fi\n"
                              "  answer \"$line\""));
    QVERIFY(helper);
    const qint64 firstHelper = helper->processId();
    QsigBridge bridge(helper.get(), kShortReplyWait);
    QCOMPARE(bridge.RunQsigtoolDecode("1C02910A"), WithLineEnds(QsigBridge::kTimedOutText));
    QVERIFY(QFile(dir.filePath("go")).open(QIODevice::WriteOnly));
    // The late answer is written by now, or its writer is gone.
    QTRY_VERIFY(QFile::exists(dir.filePath("answered")) || helper->processId() != firstHelper);
    QCOMPARE(bridge.RunQsigtoolDecode("1C029F0B"), WithLineEnds("\n1C029F0B\n"));
    QVERIFY(bridge.Available());
    Stop(helper.get());
  }

  void strayOutputIsDiscardedBeforeTheNextRequest() {
    QTemporaryDir dir;
    // After the first answer the stub writes a second, stray answer once the
    // test has written "go"; its waiting ends with the test's folder.
    auto helper = StartHelper(
        WriteStub(dir, "stray.sh",
                  "  answer \"$line\"\n"
                  "  [ -e \"$DIR/strayed\" ] || (until [ -e \"$DIR/go\" ] || [ ! -d \"$DIR\" ]; "
                  "do sleep 0.01; done; answer stray; "
                  "touch \"$DIR/strayed\") &"));
    QVERIFY(helper);
    QsigBridge bridge(helper.get());
    QCOMPARE(bridge.RunQsigtoolDecode("1C02910A"), WithLineEnds("\n1C02910A\n"));
    QVERIFY(QFile(dir.filePath("go")).open(QIODevice::WriteOnly));
    QTRY_VERIFY(QFile::exists(dir.filePath("strayed")));
    QCOMPARE(bridge.RunQsigtoolDecode("1C029F0B"), WithLineEnds("\n1C029F0B\n"));
    Stop(helper.get());
  }
};

} // namespace qsig_bridge_test

SORVANE_UI_TEST(qsig_bridge_test, qsig_bridge_test::QsigBridgeTest);
#include "qsig_bridge_test.moc"

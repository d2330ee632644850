/*
 * Runs the two exports of the message list, the table summary and the full decodes, against
 * scripted dialogs and real files. FakeDialogs records what the exporter says and returns a
 * prepared path, so each test sets the answer before it calls an action. The summary takes its
 * text from the row model and the details from the message list, which is why the tests fill them
 * separately. The first test compares file contents, and the second goes through the ways an
 * export can end without a file.
 */
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include "core/message.h"
#include "core/message_list.h"
#include "ui/main/main_window_dialogs.h"
#include "ui/main/message_list_exporter.h"
#include "ui/ui_tests.h"

namespace message_list_exporter_test {

using namespace sorvane;

namespace {

// Stands in for the real dialogs, so nothing blocks and messages and errors can be told apart. The
// path in answer is returned to each request for a file, and an empty one means the user
// cancelled.
class FakeDialogs : public MainWindowDialogs {
public:
  void ShowMessage(QWidget*, const QString& text) override { messages << text; }
  void ShowError(QWidget*, const QString& text) override { errors << text; }
  TraceLoadRequests::DropChoice AskDropChoice(QWidget*) override {
    return TraceLoadRequests::DropChoice::kDoNothing;
  }
  QString ChooseSaveFile(QWidget*, const QString& suggested, const QString& type) override {
    suggestedNames << suggested;
    fileType = type;
    return answer;
  }
  QStringList messages, errors, suggestedNames;
  QString fileType, answer;
};

class FixedDecode : public Message {
public:
  explicit FixedDecode(std::string text) : text_(std::move(text)) {}
  // The extra first line makes the argument visible: the detail file is compared exactly and has
  // no such line, so the export has to ask for the decode without the file name.
  std::string Decode(bool withFileName) override {
    return withFileName ? "Source Filename: x\n" + text_ : text_;
  }

private:
  std::string text_;
};

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

} // namespace

class MessageListExporterTest : public QObject {
  Q_OBJECT

private slots:
  void writesBothExportsAsUtf8();
  void emptyListCancelAndFailure();
};

void MessageListExporterTest::writesBothExportsAsUtf8() {
  // Row 0 has text in all 8 columns. Row 1 has text only in column 5, with letters outside ASCII,
  // so empty cells and UTF-8 are covered together. The model owns the items.
  QStandardItemModel rows(2, 8);
  for (int c = 0; c < 8; ++c) {
    rows.setItem(0, c, new QStandardItem(QString("r0c%1").arg(c)));
    rows.setItem(1, c, new QStandardItem(c == 5 ? QString::fromUtf8("Größe") : QString()));
  }
  MessageList shown;
  shown.AddMessage(std::make_shared<FixedDecode>("first — decode\n"));
  shown.AddMessage(std::make_shared<FixedDecode>("second\n"));
  FakeDialogs dialogs;
  QTemporaryDir dir;
  MessageListExporter exporter(
      rows, [&] { return &shown; }, dialogs, nullptr);
  // A fixed clock makes the suggested names predictable. The parts are written without leading
  // zeros, so 9:07:02 becomes 9-7-2.
  exporter.SetClock([] { return CivilTime{2026, 3, 5, 9, 7, 2}; });

  dialogs.answer = dir.filePath("summary.txt");
  QVERIFY(exporter.ExportListButton_Action());
  QCOMPARE(dialogs.suggestedNames.last(), QString("sorvane-summary-export_2026-3-5_9-7-2.txt"));
  QCOMPARE(dialogs.fileType, QString("text/plain"));
  const QByteArray summary = ReadAll(dialogs.answer);
  // One header line and two rows, each ended by a line break.
  QCOMPARE(summary.count('\n'), 3);
  QVERIFY(
      summary.contains(QString::fromUtf8("Größe         ").toUtf8())); // 7 bytes padded to 12 + 3
  // A column is at least as wide as its header, followed by three spaces. "r0c0" is shorter than
  // "Timestamp", so the header sets the width here.
  QVERIFY(summary.startsWith("Timestamp   Node / Interface   Device IP   "));

  dialogs.answer = dir.filePath("detail.txt");
  QVERIFY(exporter.ExportDetailsButton_Action());
  QCOMPARE(dialogs.suggestedNames.last(), QString("sorvane-detail-export_2026-3-5_9-7-2.txt"));
  // Each decode is followed by one more line break, so "second\n" ends up with a blank line after
  // it.
  QCOMPARE(ReadAll(dialogs.answer), QString::fromUtf8("first — decode\n\nsecond\n\n").toUtf8());
  QVERIFY(dialogs.errors.isEmpty());
  QVERIFY(dialogs.messages.isEmpty());
}

void MessageListExporterTest::emptyListCancelAndFailure() {
  QStandardItemModel rows(0, 8);
  MessageList shown;
  FakeDialogs dialogs;
  MessageListExporter exporter(
      rows, [&] { return &shown; }, dialogs, nullptr);
  QVERIFY(!exporter.ExportListButton_Action());
  QVERIFY(!exporter.ExportDetailsButton_Action());
  QCOMPARE(dialogs.messages, QStringList({"There are no messages displayed for export.",
                                          "There are no messages displayed for export."}));
  // The check for an empty list comes before the file dialog, so no name was ever suggested.
  QVERIFY(dialogs.suggestedNames.isEmpty());

  // One empty row is enough for the summary export to go on, although the message list is still
  // empty: it goes by the row model.
  rows.setRowCount(1);
  dialogs.answer.clear(); // cancelled
  QVERIFY(!exporter.ExportListButton_Action());
  QVERIFY(dialogs.errors.isEmpty());

  QTemporaryDir dir;
  // The parent folders do not exist, so the file cannot be created. This is reported as an error,
  // while a cancel stays silent.
  dialogs.answer = dir.filePath("no/such/folder/out.txt");
  QVERIFY(!exporter.ExportListButton_Action());
  QCOMPARE(dialogs.errors.size(), 1);
  QVERIFY(dialogs.errors.first().contains("could not"));
}

} // namespace message_list_exporter_test

SORVANE_UI_TEST(message_list_exporter_test, message_list_exporter_test::MessageListExporterTest);
#include "message_list_exporter_test.moc"

/*
 * Tests the licence dialog: what each way of leaving it stores in the preferences, and how its
 * text is laid out. Accepting sets EulaAccepted in memory and saves it under the folder given to
 * Load, while declining or pressing Escape leaves neither key nor file. The layout test measures
 * the wrapped lines of the text box under several fonts and looks for lines that end too early.
 */
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include "app/preferences.h"
#include "app/product_info.h"
#include "ui/auxiliary/eula_window.h"
#include "ui/shared/qt_text.h"
#include "ui/text_fit_check.h"
#include "ui/ui_tests.h"

namespace eula_window_test {

using sorvane::ToQString;
using sorvane::ToStdString;

namespace {

// Lines that end although the next word of their paragraph would still fit
// on them: "line | next word".
QStringList EarlyLineEnds(QPlainTextEdit* text) {
  // One line as the layout wrapped it. The width is the room the layout gave the line, not the
  // width its text takes up.
  struct Line {
    QString text;
    qreal width;
    bool paragraphEnd;
  };
  QList<Line> lines;
  // Blocks come from the newlines in the text itself. Lines of neighbouring blocks that are not
  // blank are compared like wrapped ones, so text broken at fixed columns is caught as well.
  for (QTextBlock block = text->document()->firstBlock(); block.isValid(); block = block.next()) {
    QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      lines.push_back(
          {block.text().mid(line.textStart(), line.textLength()).trimmed(), line.width(), false});
    }
    if (block.text().isEmpty() && !lines.isEmpty())
      lines.back().paragraphEnd = true; // a blank line ends the one before
  }
  const QFontMetricsF metrics(text->font());
  QStringList early;
  // The last line has no successor, so it is not tested. For "one two" followed by "three four",
  // the text measured is "one two three": if that is no wider than the line, the break came too
  // early.
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    const Line& line = lines[i];
    const QString next = lines[i + 1].text.section(' ', 0, 0);
    if (line.paragraphEnd || line.text.isEmpty() || next.isEmpty())
      continue;
    if (metrics.horizontalAdvance(line.text + ' ' + next) <= line.width)
      early << line.text + " | " + next;
  }
  return early;
}

} // namespace

class EulaWindowTest : public QObject {
  Q_OBJECT

private slots:
  void acceptStoresAndSaves() {
    QTemporaryDir dir;
    sorvane::Preferences prefs;
    // Load returns false for an empty folder, yet it still ties prefs to that folder, where the
    // second Preferences finds the saved key.
    QVERIFY(!prefs.Load(ToStdString(dir.path())));
    sorvane::EulaWindow window(prefs);
    window.open(); // modal, without blocking the test
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.AcceptEula(), Qt::LeftButton);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(!window.isVisible());
    QVERIFY(prefs.GetBoolean("EulaAccepted"));
    sorvane::Preferences reread;
    QVERIFY(reread.Load(ToStdString(dir.path())));
    QVERIFY(reread.GetBoolean("EulaAccepted"));
  }

  // A save that fails is told, and the agreement holds for the session.
  void acceptReportsAFailedSave() {
    QTemporaryDir dir;
    sorvane::Preferences prefs;
    QVERIFY(!prefs.Load(ToStdString(dir.path())));
    QVERIFY(QDir(dir.filePath("Sorvane")).removeRecursively());
    // A plain file takes the name of the preferences folder, so a path through it cannot be opened
    // and the system answers "Not a directory".
    QFile blocker(dir.filePath("Sorvane"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    sorvane::EulaWindow window(prefs);
    QStringList reported;
    window.SetErrorReporter([&](QWidget*, const QString& text) { reported << text; });
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.AcceptEula(), Qt::LeftButton);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported[0].startsWith("Cannot save the preferences to "), qPrintable(reported[0]));
    QVERIFY2(reported[0].contains("Sorvane.pref: Not a directory"), qPrintable(reported[0]));
    // The failed save does not undo the value in memory, and the dialog still closes as accepted.
    QVERIFY(prefs.GetBoolean("EulaAccepted"));
  }

  void declineAndEscapeStoreNothing() {
    // Each way of refusing gets a fresh folder and fresh preferences, so neither run can see what
    // the other stored.
    for (bool byEscape : {false, true}) {
      QTemporaryDir dir;
      sorvane::Preferences prefs;
      (void)prefs.Load(ToStdString(dir.path()));
      sorvane::EulaWindow window(prefs);
      window.open();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      if (byEscape)
        QTest::keyClick(&window, Qt::Key_Escape);
      else
        QTest::mouseClick(window.DeclineButton(), Qt::LeftButton);
      QCOMPARE(window.result(), int(QDialog::Rejected));
      QVERIFY(!window.isVisible());
      QVERIFY(!prefs.Has("EulaAccepted"));
      QVERIFY(!QFile::exists(dir.filePath("Sorvane/Sorvane.pref")));
    }
  }

  // The agreement fills its box whatever the font: its paragraphs wrap at
  // the box's edge, not at fixed columns (short lines in a wide box, or a
  // word left alone on a line with a wider font), and no text is cut.
  void agreementWrapsToItsBoxOnAnyDesktopFont_data() {
    sorvane::test_support::AddDesktopFontRows();
  }
  void agreementWrapsToItsBoxOnAnyDesktopFont() {
    QFETCH(QFont, font);
    // The font is in place before the window is built and is released after the window is gone.
    sorvane::test_support::ApplicationFont applied(font);
    sorvane::Preferences prefs;
    sorvane::EulaWindow window(prefs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* text = window.findChild<QPlainTextEdit*>("TextArea1");
    QVERIFY(text);
    // The box keeps this size under each font, so only the wrapping inside it may change.
    QCOMPARE(text->geometry(), QRect(20, 44, 688, 504));
    // toPlainText joins blocks with a plain line feed, so CR LF pairs are folded before comparing.
    // This also proves that the whole text is present, not just the part that wraps well.
    QCOMPARE(text->toPlainText(), ToQString(sorvane::kLicenceText).replace("\r\n", "\n"));
    const QStringList early = EarlyLineEnds(text);
    QVERIFY2(early.isEmpty(), qPrintable(early.join('\n')));
    const QStringList cut = sorvane::test_support::CutTexts(&window);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
  }

  void hasNoCloseBox() {
    sorvane::Preferences prefs;
    sorvane::EulaWindow window(prefs);
    // Without a close button, the user leaves through Accept, Decline or Escape, and Enter
    // triggers Accept as the default button.
    QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(window.AcceptEula()->isDefault());
  }
};

} // namespace eula_window_test

SORVANE_UI_TEST(eula_window_test, eula_window_test::EulaWindowTest);
#include "eula_window_test.moc"

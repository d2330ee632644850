/*
 * Exercises the dialog that asks which files and message types to read from a folder. The tests
 * click its real buttons and then read the outcome from its fields and from Options(), which turns
 * the controls into load settings. They cover the defaults, the refusal to go on without a message
 * type, the layout under several fonts and the two ways of leaving without a choice.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "ui/intake/messages_to_read_window.h"
#include "ui/text_fit_check.h"
#include "ui/ui_tests.h"

namespace messages_to_read_window_test {

using sorvane::MessagesToReadWindow;

class MessagesToReadWindowTest : public QObject {
  Q_OBJECT

private:
  // The order matters: okNeedsOneMessageType uses the position of a box here as the index into its
  // array of switches, so the two have to be changed together.
  static QList<QCheckBox*> ProtocolBoxes(MessagesToReadWindow& w) {
    return {w.readSCCPMessages, w.readQ931Messages,   w.readH245Messages,
            w.readMGCPMessages, w.readMGCPBHMessages, w.readSIPMessages};
  }

private slots:
  void acceptingTheDefaults() {
    MessagesToReadWindow w;
    QCOMPARE(w.windowTitle(), QString("Select Messages to Read"));
    QCOMPARE(w.filesToRead->count(), 5);
    w.show();
    QTest::mouseClick(w.okButton, Qt::LeftButton);
    QVERIFY(w.ok);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(w.readFiles, QString("CCM and SDL .txt files"));
    QVERIFY(w.searchSubfolders);
    const sorvane::FolderLoadOptions o = w.Options();
    QVERIFY(o.switches.sccp && o.switches.q931 && o.switches.h245 && o.switches.mgcp &&
            o.switches.mgcpBh && o.switches.sip);
  }

  void okNeedsOneMessageType() {
    // Each round leaves one type on. That shows both that a single type is enough and that each
    // box drives its own switch.
    for (int keep = 0; keep < 6; ++keep) {
      MessagesToReadWindow w;
      QStringList shown;
      // Collects the text in a list, so the refusal can be compared and counted.
      w.showMessage = [&shown](const QString& t) { shown << t; };
      for (QCheckBox* box : ProtocolBoxes(w))
        box->setChecked(false);
      w.show();
      QTest::mouseClick(w.okButton, Qt::LeftButton);
      QCOMPARE(shown, QStringList{"You must select at least one message type before proceeding."});
      QVERIFY(!w.ok);
      // A refused OK leaves the dialog open, and the same window is used for the second try.
      QVERIFY(w.isVisible());

      ProtocolBoxes(w)[keep]->setChecked(true);
      // The last of the five entries, which Options() gives back as "All Files".
      w.filesToRead->setCurrentIndex(4);
      w.browseSubFolders->setChecked(false);
      QTest::mouseClick(w.okButton, Qt::LeftButton);
      QVERIFY(w.ok);
      QVERIFY(!w.isVisible());
      // Still the one message from the refusal, so the second OK raised none.
      QCOMPARE(shown.size(), 1);
      const sorvane::FolderLoadOptions o = w.Options();
      QCOMPARE(o.filterName, std::string("All Files"));
      QVERIFY(!o.searchSubfolders);
      // Same order as ProtocolBoxes. With keep at 2, only the h245 entry may be true.
      const bool on[6] = {o.switches.sccp, o.switches.q931,   o.switches.h245,
                          o.switches.mgcp, o.switches.mgcpBh, o.switches.sip};
      for (int i = 0; i < 6; ++i)
        QCOMPARE(on[i], i == keep);
    }
  }

  // The boxes keep their places, but their 12-point texts are not cut
  // ("Search subfolde") on the default font nor on a wider or larger one:
  // a text widens its box up to the next control, and past that room takes
  // a smaller size.
  void textsAreNotCutOnAnyDesktopFont_data() { sorvane::test_support::AddDesktopFontRows(); }
  void textsAreNotCutOnAnyDesktopFont() {
    QFETCH(QFont, font);
    // Has to exist before the window, whose texts are fitted for the font in force.
    sorvane::test_support::ApplicationFont applied(font);
    MessagesToReadWindow w;
    const QStringList cut = sorvane::test_support::CutTexts(&w);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    QCOMPARE(w.size(), QSize(574, 238));
    struct Place {
      QWidget* widget;
      QPoint at;
    };
    // Positions count from the parent's top left corner, so places under different parents cannot
    // be compared with each other. The overlap check below therefore looks only at controls that
    // share a parent.
    const Place places[] = {
        {w.selectLabel, {20, 15}},         {w.filesToRead, {176, 14}},
        {w.browseSubFolders, {408, 16}},   {w.groupBox1, {20, 57}},
        {w.readSCCPMessages, {32, 33}},    {w.readQ931Messages, {32, 58}},
        {w.readH245Messages, {32, 83}},    {w.readMGCPMessages, {189, 33}},
        {w.readMGCPBHMessages, {189, 58}}, {w.readSIPMessages, {189, 83}},
        {w.cancelButton, {404, 198}},      {w.okButton, {485, 198}},
    };
    for (const Place& p : places) {
      QCOMPARE(p.widget->pos(), p.at);
      // Inside its parent, and clear of every other control there.
      QVERIFY(p.widget->parentWidget()->rect().contains(p.widget->geometry()));
      for (const Place& q : places)
        if (q.widget != p.widget && q.widget->parentWidget() == p.widget->parentWidget())
          QVERIFY(!p.widget->geometry().intersects(q.widget->geometry()));
    }
  }

  void cancelAndEscapeLeaveOkFalse() {
    MessagesToReadWindow w;
    w.show();
    QTest::mouseClick(w.cancelButton, Qt::LeftButton);
    QVERIFY(!w.ok);
    QVERIFY(!w.isVisible());

    // A second window is needed because the first has already been closed by Cancel. It has to be
    // on screen before the key is sent.
    MessagesToReadWindow e;
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QTest::keyClick(&e, Qt::Key_Escape);
    QVERIFY(!e.ok);
    QVERIFY(!e.isVisible());
  }
};

} // namespace messages_to_read_window_test

SORVANE_UI_TEST(messages_to_read_window_test,
                messages_to_read_window_test::MessagesToReadWindowTest);
#include "messages_to_read_window_test.moc"

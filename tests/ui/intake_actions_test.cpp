/*
 * Drives the open, open-folder and paste actions without real dialogs, clipboard or main window.
 * Scripted dialogs supply the user's answers, a small line reader turns text into messages, and a
 * recording target receives the loaded list. The tests then compare the app's list, the target's
 * list and the counters to tell a load from a cancelled action. A reader has to be registered
 * before an action that loads, and the answers have to be set before the action that asks for
 * them.
 */
#include <QtTest>

#include <deque>

#include "app/app.h"
#include "core/file_io.h"
#include "load/load_driver.h"
#include "load/load_host.h"
#include "load/trace_reader_registry.h"
#include "ui/intake/intake_actions.h"
#include "ui/shared/qt_path.h"
#include "ui/shared/qt_text.h"
#include "ui/ui_tests.h"

namespace intake_actions_test {

using namespace sorvane;

namespace {

// Answers at once from public fields that a test sets beforehand. An empty optional plays the part
// of a cancelled dialog or a clipboard without text, and the counters show which questions were
// really asked.
class FakeDialogs : public IntakeDialogs {
public:
  std::optional<std::filesystem::path> ChooseTraceFile() override { return file; }
  std::optional<FolderLoadOptions> ChooseFolderOptions() override { return options; }
  std::optional<std::filesystem::path> ChooseFolder() override {
    ++foldersAsked;
    return folder;
  }
  PasteChoice AskPasteChoice() override {
    ++questions;
    return choice;
  }
  std::optional<QString> ClipboardText() override { return clipboard; }

  std::optional<std::filesystem::path> file, folder;
  std::optional<FolderLoadOptions> options;
  std::optional<QString> clipboard;
  PasteChoice choice = PasteChoice::Nothing;
  int questions = 0;
  int foldersAsked = 0;
};

// Keeps the last list and line text it was handed and ignores the rest, so a test can see what
// would have reached the window.
class FakeTarget : public LoadTarget {
public:
  void ClearShownLoad() override {}
  // A hand-over begins by enabling the buttons (a clearing load shows its
  // empty list before it reads).
  void SetLoadButtonsEnabled(bool on) override { handOvers += on; }
  void SetNewMessageList(const std::shared_ptr<MessageList>& l,
                         const std::shared_ptr<ContainsMessageType>&) override {
    list = l;
  }
  void AddIpList(const std::vector<std::string>&) override {}
  void UpdateFilterPickLists(const FilterPickLists&) override {}
  void SetNewCallList(const std::shared_ptr<CallList>&) override {}
  void SetLinesProcessedText(std::string_view t) override { lines = t; }
  std::string GetLinesProcessedText() const override { return lines; }
  std::shared_ptr<MessageList> GetAllMessagesMsgList() const override { return list; }

  std::shared_ptr<MessageList> list;
  std::string lines = "Lines Processed: 0";
  // Grows by one for each call with true; a call with false adds 0.
  int handOvers = 0;
};

// Makes one message from each non-empty line. Empty lines still count as processed, so
// linesProcessed can exceed the number of messages.
void LineReader(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                const MessagesToRead&) {
  while (!lines.eof()) {
    const std::string_view line = lines.ReadLine();
    ++ctx.state.linesProcessed;
    if (line.empty())
      continue;
    auto m = std::make_shared<Message>(std::string(line));
    // The source file is what later lets a test ask a message for its file name and path.
    m->SetSource(file);
    ctx.state.msgList->AddMessage(m);
  }
}

} // namespace

class IntakeActionsTest : public QObject {
  Q_OBJECT

private:
  // Wires the actions to the fakes. Because actions is declared after app and target, it is
  // destroyed before them. It also keeps the address of target and a lambda holding this, so a Rig
  // has to stay where it was built.
  struct Rig {
    App app;
    FakeTarget target;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<IntakeActions> actions;
    QStringList messages;
    Rig() {
      auto d = std::make_unique<FakeDialogs>();
      // The raw pointer is taken before ownership moves into the actions. It is valid only as long
      // as actions lives, so dialogs must not be used after actions.reset().
      dialogs = d.get();
      actions = std::make_unique<IntakeActions>(app, nullptr, std::move(d));
      actions->SetTarget(&target);
      // Messages are collected instead of shown, which lets a test assert that there were none.
      actions->Host().showMessage = [this](const QString& t) { messages << t; };
    }
  };

private slots:
  void cancelledOpenLeavesTheLoad() {
    Rig rig;
    // Declared after rig, so it goes out of scope before the registry it was given.
    ScopedTraceReader reader(rig.app.traceReaders, 1, &LineReader);
    rig.dialogs->clipboard = QString("StationInit: 1");
    QVERIFY(rig.actions->_EditPaste2_Action());
    // A copy of the shared pointer: comparing it later reveals a replaced list, while the message
    // count reveals a changed one.
    const auto list = rig.app.state.msgList;
    QVERIFY(list);
    QCOMPARE(list->GetNumMessages(), int64_t{1});

    rig.dialogs->file.reset();
    QVERIFY(!rig.actions->_FileOpen_Action(0));
    rig.dialogs->options.reset();
    QVERIFY(!rig.actions->_FileOpenFolder_Action());
    // Cancelling the options ends the action before the folder question; with options set, the
    // question comes once and is cancelled in turn.
    QCOMPARE(rig.dialogs->foldersAsked, 0);
    rig.dialogs->options = FolderLoadOptions{};
    QVERIFY(!rig.actions->_FileOpenFolder_Action());
    QCOMPARE(rig.dialogs->foldersAsked, 1);
    QCOMPARE(rig.app.state.msgList, list);
    QCOMPARE(list->GetNumMessages(), int64_t{1});
    // The single hand-over is that of the paste; the three cancelled opens added none.
    QCOMPARE(rig.target.handOvers, 1);
  }

  void pasteAsksOnlyOnceSomethingIsLoaded() {
    Rig rig;
    ScopedTraceReader reader(rig.app.traceReaders, 1, &LineReader);
    // No text: nothing at all.
    QVERIFY(rig.actions->_EditPaste2_Action());
    QCOMPARE(rig.target.handOvers, 0);

    // First paste: no question; the non-ASCII character is replaced.
    rig.dialogs->clipboard = QString::fromUtf8("StationInit: caf\xC3\xA9");
    QVERIFY(rig.actions->_EditPaste2_Action());
    QCOMPARE(rig.dialogs->questions, 0);
    QCOMPARE(rig.app.state.msgList->GetNumMessages(), int64_t{1});
    // The two bytes C3 A9 encode one character, so one question mark replaces them, not two.
    QCOMPARE(rig.app.state.msgList->At(0)->GetMsgText(), std::string("StationInit: caf?"));
    const QString folder = ToQString(rig.actions->Pastes().Folder().string());
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);

    // Cancelled: nothing loaded, the file removed at once.
    rig.dialogs->clipboard = QString("StationInit: second");
    rig.dialogs->choice = PasteChoice::Nothing;
    // The action returns true here as well, so its result does not tell whether anything was
    // loaded.
    QVERIFY(rig.actions->_EditPaste2_Action());
    QCOMPARE(rig.dialogs->questions, 1);
    QCOMPARE(rig.app.state.msgList->GetNumMessages(), int64_t{1});
    // The one file left belongs to the first paste.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);

    // Append joins the shown list.
    rig.dialogs->choice = PasteChoice::Append;
    QVERIFY(rig.actions->_EditPaste2_Action());
    // The first paste and the appended one make two; the clearing paste below brings the count
    // back to one.
    QCOMPARE(rig.target.list->GetNumMessages(), int64_t{2});

    rig.dialogs->choice = PasteChoice::ClearAndOpen;
    QVERIFY(rig.actions->_EditPaste2_Action());
    QCOMPARE(rig.target.list->GetNumMessages(), int64_t{1});

    rig.actions.reset();
    // Destroying the actions removes the paste folder too. Its path was copied to a string earlier
    // because the actions can no longer be asked.
    QVERIFY(!QDir(folder).exists());
  }

  void nonAsciiFileNameOpensAndIsFoundInItsFolder() {
    QTemporaryDir dir;
    const QString name = QString::fromUtf8("trace_\xC3\xBC_\xE6\x97\xA5\xE6\x9C\xAC.txt");
    {
      // The inner scope closes the file, which flushes the line to disk before the load reads it.
      QFile file(QDir(dir.path()).filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("StationInit: 1\n");
    }
    Rig rig;
    ScopedTraceReader reader(rig.app.traceReaders, 1, &LineReader);
    // As the file dialog gives it: UTF-16 text.
    rig.dialogs->file = PathFromQString(QDir(dir.path()).filePath(name));
    QVERIFY(std::filesystem::exists(*rig.dialogs->file));
    rig.actions->_FileOpen_Action(0);
    QCOMPARE(rig.app.state.msgList->GetNumMessages(), int64_t{1});
    QCOMPARE(ToQString(rig.app.state.msgList->At(0)->GetFileName()), name);
    // The message stores its path as UTF-8, so it is converted back to a path before the
    // comparison.
    QCOMPARE(PathFromUtf8(rig.app.state.msgList->At(0)->GetSourceFilePath()), *rig.dialogs->file);

    FolderLoadOptions options;
    options.filterName = "Any *.txt file";
    rig.dialogs->options = options;
    rig.dialogs->folder = PathFromQString(dir.path());
    rig.actions->_FileOpenFolder_Action();
    // One message again, not two: the folder load did not add to the list from the single file.
    QCOMPARE(rig.app.state.msgList->GetNumMessages(), int64_t{1});
    QCOMPARE(ToQString(rig.app.state.msgList->At(0)->GetFileName()), name);
    QVERIFY(rig.messages.isEmpty());
  }
};

} // namespace intake_actions_test

SORVANE_UI_TEST(intake_actions_test, intake_actions_test::IntakeActionsTest);
#include "intake_actions_test.moc"

/*
 * Turns the open, append, folder and paste commands into loads run by the App. A handler first
 * turns away while a load is in progress, then asks its dialogs, and a cancelled answer ends it
 * with nothing changed. For an append, the target's full message list is put into
 * app_.state.msgList before parsing starts. The file and folder handlers return false, the paste
 * handler true, whatever the outcome.
 */
#include "ui/intake/intake_actions.h"

#include <QWidget>

#include "app/app.h"
#include "ui/shared/qt_text.h"

namespace sorvane {

IntakeActions::IntakeActions(App& app, QWidget* window, std::unique_ptr<IntakeDialogs> dialogs)
    : QObject(window), app_(app), host_(window), dialogs_(std::move(dialogs)) {
  if (!dialogs_)
    dialogs_ = std::make_unique<QtIntakeDialogs>(window);
  app_.loadHost = &host_;
}

IntakeActions::~IntakeActions() {
  // Another host may have been installed since; only our own pointer is taken back, so the App is
  // not left with a dangling one.
  if (app_.loadHost == &host_)
    app_.loadHost = nullptr;
}

void IntakeActions::Load(const std::vector<std::filesystem::path>& files, bool clearFirst) {
  // Listeners see true before parsing and false after it, so ParseFiles has to finish before it
  // returns.
  emit LoadRunning(true);
  app_.ParseFiles(files, clearFirst);
  emit LoadRunning(false);
  ActivateWindow();
}

void IntakeActions::ActivateWindow() {
  // The question box and the modal progress window, once closed, leave no
  // window active: the window takes the keyboard back for its shortcuts.
  auto* window = qobject_cast<QWidget*>(parent());
  if (window && window->isVisible())
    window->activateWindow();
}

bool IntakeActions::_FileOpen_Action(int64_t) {
  if (app_.loadInProgress)
    return false;
  // The current load stays until the new one has a result.
  const auto file = dialogs_->ChooseTraceFile();
  if (!file)
    return false;
  Load({*file}, true);
  return false;
}

bool IntakeActions::_FileAppendOpen_Action() {
  if (app_.loadInProgress)
    return false;
  LoadTarget* target = host_.Target();
  if (!target || !target->GetAllMessagesMsgList())
    return false;
  const auto file = dialogs_->ChooseTraceFile();
  if (!file)
    return false;
  // Into the very list the main window shows in full.
  app_.state.msgList = target->GetAllMessagesMsgList();
  if (!app_.state.msgList)
    return false;
  Load({*file}, false);
  return false;
}

bool IntakeActions::_FileOpenFolder_Action() {
  if (app_.loadInProgress)
    return false;
  const auto options = dialogs_->ChooseFolderOptions();
  if (!options)
    return false;
  const auto folder = dialogs_->ChooseFolder();
  if (!folder)
    return false;
  emit LoadRunning(true);
  app_.DoFileOpenFolder(*folder, *options);
  emit LoadRunning(false);
  ActivateWindow();
  return false;
}

bool IntakeActions::_EditPaste2_Action() {
  if (app_.loadInProgress)
    return true;
  const auto text = dialogs_->ClipboardText();
  if (!text)
    return true;
  // The paste becomes a temporary file, so it takes the same path through Load as a chosen file.
  // An empty path means the write failed.
  const std::filesystem::path file = pastes_.NewFile(PasteStore::ToAscii(ToStdString(*text)));
  if (file.empty()) {
    host_.ShowMessage("Could not write the pasted text to a temporary file.");
    return true;
  }
  LoadTarget* target = host_.Target();
  PasteChoice choice = PasteChoice::ClearAndOpen;
  // The text is compared as a whole: "Lines Processed: 12" brings up the question, while "Lines
  // Processed: 0" or no target goes straight to ClearAndOpen.
  if (target && target->GetLinesProcessedText() != "Lines Processed: 0") {
    choice = dialogs_->AskPasteChoice();
  }
  if (choice == PasteChoice::Nothing) {
    // Nothing will read the file now, so it goes at once.
    pastes_.Remove(file);
    return true;
  }
  if (choice == PasteChoice::Append && target && target->GetAllMessagesMsgList()) {
    app_.state.msgList = target->GetAllMessagesMsgList();
  }
  Load({file}, choice == PasteChoice::ClearAndOpen);
  return true;
}

} // namespace sorvane

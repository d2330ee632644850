/*
 * Shows the main window's messages, its question about dropped files and its save dialog as modal
 * Qt dialogs. The calls keep no state and return once the user has answered, with cancelling given
 * as kDoNothing or an empty string.
 */
#include "ui/main/main_window_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "ui/shared/qt_text.h"

namespace sorvane {

namespace {} // namespace

void QtMainWindowDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QString(), text);
}

void QtMainWindowDialogs::ShowError(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QString(), text);
}

TraceLoadRequests::DropChoice QtMainWindowDialogs::AskDropChoice(QWidget* parent) {
  QMessageBox box(parent);
  box.setIcon(QMessageBox::Warning);
  box.setText(ToQString(TraceLoadRequests::kDropQuestion));
  box.setInformativeText(ToQString(TraceLoadRequests::kDropExplanation));
  QPushButton* append =
      box.addButton(ToQString(TraceLoadRequests::kAppendButton), QMessageBox::AcceptRole);
  QPushButton* clear =
      box.addButton(ToQString(TraceLoadRequests::kClearButton), QMessageBox::DestructiveRole);
  box.addButton(QMessageBox::Cancel);
  // Enter picks append, so clearing the list takes a deliberate choice.
  box.setDefaultButton(append);
  box.exec();
  if (box.clickedButton() == append)
    return TraceLoadRequests::DropChoice::kAppend;
  if (box.clickedButton() == clear)
    return TraceLoadRequests::DropChoice::kClearAndOpen;
  // Cancel and Escape both lead here.
  return TraceLoadRequests::DropChoice::kDoNothing;
}

QString QtMainWindowDialogs::ChooseSaveFile(QWidget* parent, const QString& suggestedName,
                                            const QString& fileType) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setMimeTypeFilters({fileType});
  // A full path sets both the starting folder, the user's home, and the proposed name: "a.txt" is
  // offered as a.txt in the home folder.
  dialog.selectFile(QDir::home().filePath(suggestedName));
  // An accepted dialog without a file is treated as cancelled, which also keeps first() off an
  // empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().first();
}

} // namespace sorvane

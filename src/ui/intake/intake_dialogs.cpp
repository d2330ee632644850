/*
 * Asks the user for files, folders, load options and paste choices through Qt's modal dialogs, and
 * reads the clipboard. The answers are turned into plain optional or enum values, so callers need
 * not deal with widgets. An empty path from Qt means cancelled and becomes nullopt.
 */
#include "ui/intake/intake_dialogs.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include "ui/intake/messages_to_read_window.h"
#include "ui/shared/qt_path.h"

namespace sorvane {

std::optional<std::filesystem::path> QtIntakeDialogs::ChooseTraceFile() {
  // The pattern in the parentheses is what filters: "*" lets files of any name be picked, and the
  // words before it are just the label.
  const QString file = QFileDialog::getOpenFileName(parent_, QString(), QString(),
                                                    QStringLiteral("application/text (*)"));
  if (file.isEmpty())
    return std::nullopt;
  return PathFromQString(file);
}

std::optional<FolderLoadOptions> QtIntakeDialogs::ChooseFolderOptions() {
  MessagesToReadWindow dialog(parent_);
  dialog.exec();
  // ok is set by the OK button alone, so closing the dialog another way also counts as cancelled.
  if (!dialog.ok)
    return std::nullopt;
  return dialog.Options();
}

std::optional<std::filesystem::path> QtIntakeDialogs::ChooseFolder() {
  const QString folder = QFileDialog::getExistingDirectory(parent_);
  if (folder.isEmpty())
    return std::nullopt;
  return PathFromQString(folder);
}

PasteChoice QtIntakeDialogs::AskPasteChoice() {
  QMessageBox box(parent_);
  box.setIcon(QMessageBox::Warning);
  box.setText(QStringLiteral("Do you want append the pasted text to the existing list or clear "
                             "the list and parse the pasted text?"));
  box.setInformativeText(QStringLiteral("Cancel to do nothing. "));
  QPushButton* append =
      box.addButton(QStringLiteral("Append to Existing"), QMessageBox::AcceptRole);
  QPushButton* clear = box.addButton(QStringLiteral("Clear and Open"), QMessageBox::ActionRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(append);
  box.exec();
  if (box.clickedButton() == append)
    return PasteChoice::Append;
  if (box.clickedButton() == clear)
    return PasteChoice::ClearAndOpen;
  // Cancel and Escape both end here, since neither of the two remembered buttons was clicked.
  return PasteChoice::Nothing;
}

std::optional<QString> QtIntakeDialogs::ClipboardText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard)
    return std::nullopt;
  const QString text = clipboard->text();
  // Empty text is treated like no text, so a paste of an image, say, does nothing.
  if (text.isEmpty())
    return std::nullopt;
  return text;
}

} // namespace sorvane

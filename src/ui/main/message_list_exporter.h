// The main window's two export commands over what its list shows: the
// summary of the rows' cell texts and the decodes of the shown messages,
// each written as UTF-8 to a file the user names, replaced atomically.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "core/time_model.h"

class QAbstractItemModel;
class QWidget;

namespace sorvane {

class MainWindowDialogs;
class MessageList;

class MessageListExporter {
public:
  // The list's rows (model rows = shown rows) and the shown messages.
  MessageListExporter(const QAbstractItemModel& rows, std::function<const MessageList*()> shown,
                      MainWindowDialogs& dialogs, QWidget* parent);

  void SetClock(std::function<CivilTime()> clock) { clock_ = std::move(clock); }

  // False when nothing was written (no rows, cancelled, or a failure that
  // was reported to the user).
  bool ExportListButton_Action();
  bool ExportDetailsButton_Action();

  // Writes the text to the file at once, replacing it only when every byte
  // was written. Empty on success, else the reason.
  static QString SaveText(const QString& path, const std::string& text);

private:
  bool Export(const char* prefix, const std::function<std::string()>& build);

  const QAbstractItemModel& rows_;
  std::function<const MessageList*()> shown_;
  MainWindowDialogs& dialogs_;
  QWidget* parent_;
  std::function<CivilTime()> clock_ = CurrentLocalCivil;
};

} // namespace sorvane

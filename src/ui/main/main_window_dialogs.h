// The modal dialogs of the main window's frame: messages, the drop question
// and the save-file chooser. Tests install a fake so that nothing blocks.
#pragma once

#include <QString>

#include "views/main/trace_load_requests.h"

class QWidget;

namespace sorvane {

class MainWindowDialogs {
public:
  virtual ~MainWindowDialogs() = default;
  // A message with one OK button.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // A failure the user must know of (an export that could not be written).
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
  // Append, clear and open, or nothing.
  virtual TraceLoadRequests::DropChoice AskDropChoice(QWidget* parent) = 0;
  // The file to save to, of the given type; empty when cancelled.
  virtual QString ChooseSaveFile(QWidget* parent, const QString& suggestedName,
                                 const QString& fileType) = 0;
};

// The platform's dialogs.
class QtMainWindowDialogs : public MainWindowDialogs {
public:
  void ShowMessage(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& text) override;
  TraceLoadRequests::DropChoice AskDropChoice(QWidget* parent) override;
  QString ChooseSaveFile(QWidget* parent, const QString& suggestedName,
                         const QString& fileType) override;
};

} // namespace sorvane

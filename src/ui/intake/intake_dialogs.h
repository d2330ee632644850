// The questions the File menu's loads and Paste ask the user. Tests replace
// them with fakes.
#pragma once

#include <QString>

#include <filesystem>
#include <optional>

#include "load/load_driver.h"

class QWidget;

namespace sorvane {

enum class PasteChoice { Nothing = 0, Append = 1, ClearAndOpen = 2 };

class IntakeDialogs {
public:
  virtual ~IntakeDialogs() = default;
  // One trace file; none when cancelled.
  virtual std::optional<std::filesystem::path> ChooseTraceFile() = 0;
  // The "Select Messages to Read" choices; none when cancelled.
  virtual std::optional<FolderLoadOptions> ChooseFolderOptions() = 0;
  virtual std::optional<std::filesystem::path> ChooseFolder() = 0;
  // Append to the shown load, replace it, or nothing.
  virtual PasteChoice AskPasteChoice() = 0;
  // The clipboard's text; none when it holds no text.
  virtual std::optional<QString> ClipboardText() = 0;
};

// The platform dialogs.
class QtIntakeDialogs : public IntakeDialogs {
public:
  explicit QtIntakeDialogs(QWidget* parent) : parent_(parent) {}
  std::optional<std::filesystem::path> ChooseTraceFile() override;
  std::optional<FolderLoadOptions> ChooseFolderOptions() override;
  std::optional<std::filesystem::path> ChooseFolder() override;
  PasteChoice AskPasteChoice() override;
  std::optional<QString> ClipboardText() override;

private:
  QWidget* parent_;
};

} // namespace sorvane

/*
 * Turns the shown list into a text file. Both commands go through Export, which refuses an empty
 * list, asks for a path, and only then builds the text with the callback it was given and hands it
 * to SaveText. ModelRows lets the summary builder read the cell texts through the model, so the
 * summary matches what the rows display.
 */
#include "ui/main/message_list_exporter.h"

#include <QAbstractItemModel>
#include <QSaveFile>

#include "core/message_list.h"
#include "ui/main/main_window_dialogs.h"
#include "ui/shared/qt_text.h"
#include "views/main/message_list_export.h"

namespace sorvane {

namespace {

// Borrows the model for the length of one build and must not outlive it.
class ModelRows : public MessageListExport::RowSource {
public:
  explicit ModelRows(const QAbstractItemModel& model) : model_(model) {}
  int64_t RowCount() const override { return model_.rowCount(); }
  std::string CellText(int64_t row, int column) const override {
    return ToStdString(
        model_.data(model_.index(static_cast<int>(row), column), Qt::DisplayRole).toString());
  }

private:
  const QAbstractItemModel& model_;
};

} // namespace

MessageListExporter::MessageListExporter(const QAbstractItemModel& rows,
                                         std::function<const MessageList*()> shown,
                                         MainWindowDialogs& dialogs, QWidget* parent)
    : rows_(rows), shown_(std::move(shown)), dialogs_(dialogs), parent_(parent) {}

bool MessageListExporter::ExportListButton_Action() {
  return Export(MessageListExport::kSummaryPrefix.data(),
                [this] { return MessageListExport::BuildSummary(ModelRows(rows_)); });
}

bool MessageListExporter::ExportDetailsButton_Action() {
  return Export(MessageListExport::kDetailPrefix.data(), [this] {
    // Asked when the text is built, after the file dialog has closed, so the list in force at that
    // moment is exported. Without one the text is empty.
    const MessageList* shown = shown_ ? shown_() : nullptr;
    if (!shown)
      return std::string();
    return MessageListExport::BuildDetails(*shown, rows_.rowCount());
  });
}

bool MessageListExporter::Export(const char* prefix, const std::function<std::string()>& build) {
  if (rows_.rowCount() == 0) {
    dialogs_.ShowMessage(parent_, ToQString(MessageListExport::kNoRowsText));
    return false;
  }
  const std::string suggested = MessageListExport::SuggestedFileName(prefix, clock_);
  const QString path = dialogs_.ChooseSaveFile(parent_, ToQString(suggested),
                                               ToQString(MessageListExport::kFileType));
  if (path.isEmpty())
    return false;
  const QString error = SaveText(path, build());
  if (!error.isEmpty()) {
    dialogs_.ShowError(parent_, error);
    return false;
  }
  return true;
}

QString MessageListExporter::SaveText(const QString& path, const std::string& text) {
  QSaveFile file(path);
  // The two-argument arg fills both places in one pass, so a %2 inside the path is not replaced.
  if (!file.open(QIODevice::WriteOnly))
    return QStringLiteral("The file \"%1\" could not be created: %2").arg(path, file.errorString());
  // A short count or -1 fails here. The reason is copied before cancelWriting, and the uncommitted
  // data is dropped, so an existing file at the path keeps its content.
  if (file.write(text.data(), static_cast<qint64>(text.size())) !=
      static_cast<qint64>(text.size())) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return QStringLiteral("The file \"%1\" could not be written: %2").arg(path, reason);
  }
  if (!file.commit())
    return QStringLiteral("The file \"%1\" could not be saved: %2").arg(path, file.errorString());
  return {};
}

} // namespace sorvane

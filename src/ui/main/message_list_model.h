// The rows of the main window's message list: row r is message r + 1 of the
// shown list. Cells are computed when the view asks for them; nothing is
// made per row, so a list of any length shows at once.
#pragma once

#include <QAbstractTableModel>

#include <memory>

namespace sorvane {

class Message;
class MessageList;

class MessageListModel : public QAbstractTableModel {
  Q_OBJECT

public:
  // True for a row drawn in red (an abnormal Q.931 cause).
  static constexpr int AbnormalCauseRole = Qt::UserRole + 1;

  explicit MessageListModel(QObject* parent = nullptr);

  // Rebuilds every row from the list (none: no rows).
  void SetMessageList(std::shared_ptr<MessageList> list);
  const std::shared_ptr<MessageList>& GetMessageList() const { return list_; }
  // The message of a row; none outside the list.
  const Message* MessageAt(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

private:
  std::shared_ptr<MessageList> list_;
  int rows_ = 0;
};

} // namespace sorvane

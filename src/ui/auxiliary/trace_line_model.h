// The one-column rows of a trace-line viewer: row r shows the r-th line that
// the view passes. Texts are made when the list asks for them.
#pragma once

#include <QAbstractTableModel>

#include "views/auxiliary/trace_line_view.h"

namespace sorvane {

class TraceLineModel : public QAbstractTableModel {
  Q_OBJECT

public:
  // True for a line that holds "error": drawn in red.
  static constexpr int ErrorRole = Qt::UserRole + 1;

  explicit TraceLineModel(QObject* parent = nullptr);

  TraceLineView& View() { return view_; }
  const TraceLineView& View() const { return view_; }
  // Call around every change of the view's lines or filter.
  void BeginChange() { beginResetModel(); }
  void EndChange();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
  TraceLineView view_;
  int rows_ = 0;
};

} // namespace sorvane

/*
 * Reads a trace file, reports read errors through the caller's callback and shows the lines in a
 * new viewer placed at the wanted line.
 */
#include "ui/auxiliary/trace_viewer_opener.h"

#include <algorithm>
#include <climits>

#include "ui/auxiliary/my_trace_window.h"
#include "ui/shared/qt_path.h"
#include "ui/shared/qt_text.h"

namespace sorvane {

MyTraceWindow* OpenTraceViewerAt(const std::filesystem::path& path, int64_t lineNumber,
                                 const TraceLineList::CallingEnvironment& environment,
                                 const TraceViewerMessage& showMessage, const QString& title) {
  const QString fileName = ToQString(path.filename().string());
  TraceLineList::ReadResult read = TraceLineList::ReadFile(path, environment);
  const QString error = ToQString(read.error);
  if (!read.opened) {
    // A file that cannot be read is reported, not shown as an empty viewer.
    showMessage("Error reading " + fileName +
                " Error: " + (error.isEmpty() ? QString("the file cannot be opened") : error));
    return nullptr;
  }
  // A file that opened but gave an error is reported too, and the viewer still shows the lines
  // that came back.
  if (!error.isEmpty())
    showMessage("Error reading " + fileName + " Error: " + error);

  // The viewer has no parent and deletes itself on closing, so the returned pointer is valid until
  // then.
  auto* viewer = new MyTraceWindow();
  viewer->SetNewMessageList(std::move(read.lines));
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  const int row = static_cast<int>(std::clamp<int64_t>(lineNumber, 0, INT_MAX)) - 1;
  viewer->SetScrollPosition(row);
  viewer->SetListIndex(row);
  if (!title.isEmpty())
    viewer->setWindowTitle(title);
  return viewer;
}

} // namespace sorvane

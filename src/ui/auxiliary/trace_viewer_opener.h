// Opens a trace-line viewer on a source file at a line: the road of the main
// list's double click and of the call-flow window's "Show in Trace". A file
// that cannot be opened is reported and opens no viewer.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "views/auxiliary/trace_line_list.h"

namespace sorvane {

class MyTraceWindow;

// Shows one modal message.
using TraceViewerMessage = std::function<void(const QString& text)>;

// `title` empty keeps the viewer's own title. Line numbers count from 1.
MyTraceWindow* OpenTraceViewerAt(const std::filesystem::path& path, int64_t lineNumber,
                                 const TraceLineList::CallingEnvironment& environment,
                                 const TraceViewerMessage& showMessage, const QString& title = {});

} // namespace sorvane

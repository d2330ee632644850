/*
 * Reads raw CDR files into a call list and finds the UTC offset their times move by. Folders are
 * expanded to files; each file is read whole, parsed in slices of lines, and merged in file order
 * by the calling thread, so workers never touch the call list or the result. A file that fails is
 * noted in the result and the next one still runs. The offset finders look at data already loaded,
 * and the import takes the offset as a parameter.
 */
#include "views/calls/cdr_import.h"

#include <algorithm>
#include <system_error>

#include "core/file_io.h"
#include "core/message_list.h"
#include "core/parallel_work.h"
#include "core/text.h"
#include "input/folder_walk.h"
#include "input/line_store.h"

namespace sorvane {

namespace {

// Column 0 is "1", quoted or not.
bool IsCallRecord(std::string_view line) {
  // The comma or the end of the line must follow the field, so a line starting with "10," is no
  // match.
  return line.substr(0, 2) == "1," || line == "1" || line.substr(0, 4) == "\"1\"," ||
         line == "\"1\"";
}

void ImportFile(const std::filesystem::path& file, CallList& calls, int64_t offset,
                const CdrTimeFormatter* times, CdrImportResult& result) {
  const std::string name = PathToUtf8(file.filename());
  LineStore::ReadResult read = LineStore::ReadFile(file);
  if (!read.opened || !read.store) {
    result.failedFiles.push_back(name + ": " +
                                 (read.error.empty() ? "cannot be opened" : read.error));
    return;
  }
  const LineStore& store = *read.store;
  size_t lines = store.LineCount();
  // A file that opened but broke off is reported too, yet the records read before the break are
  // still imported.
  if (!read.error.empty()) {
    result.failedFiles.push_back(name + ": " + read.error);
    // The read stopped inside the last record: it is cut short.
    const std::string_view text = store.Text();
    if (lines > 0 && !text.empty() && text.back() != '\n')
      --lines;
  }
  // Records are independent: parse them in slices on worker threads and
  // add them in file order.
  struct Slice {
    size_t from = 0, to = 0;
    std::vector<CdrPtr> records;
  };
  const unsigned threads = lines < 2048 ? 1u : WorkerCap();
  std::vector<Slice> slices(threads);
  for (unsigned t = 0; t < threads; ++t) {
    // Multiplying before dividing makes neighbouring slices meet without gap or overlap: 5000
    // lines on 3 threads give 0-1666, 1666-3333 and 3333-5000, each end exclusive.
    slices[t].from = lines * t / threads;
    slices[t].to = lines * (t + 1) / threads;
  }
  auto parse = [&](Slice& slice) {
    for (size_t i = slice.from; i < slice.to; ++i) {
      const std::string_view line = store.Line(i);
      if (!IsCallRecord(line))
        continue;
      auto record = std::make_shared<CdrDataStruct>(nullptr, times);
      record->gmtOffsetSecs = offset;
      record->ProcessRawCdrData(line);
      if (record->cdrRecordType() == "1")
        slice.records.push_back(std::move(record));
    }
  };
  // A slice whose worker failed is parsed again here, where a failure
  // reaches the caller as it does without workers.
  for (const JobFailure& failed :
       RunParallel(slices.size(), threads, [&](size_t t) { parse(slices[t]); })) {
    // The failed worker may have stored some records already; without the clear they would be
    // added twice.
    slices[failed.index].records.clear();
    parse(slices[failed.index]);
  }
  for (Slice& slice : slices) {
    for (CdrPtr& record : slice.records)
      calls.AddCall(std::move(record));
    // The loop above moved the pointers out but left the vector's size alone, so the count still
    // holds.
    result.callsAdded += static_cast<int64_t>(slice.records.size());
  }
}

} // namespace

std::optional<int64_t> StatedTraceUtcOffset(const MessageList* messages) {
  if (!messages)
    return std::nullopt;
  for (size_t i = 0, n = static_cast<size_t>(messages->GetNumMessages()); i < n; ++i) {
    const MessagePtr m = messages->At(i);
    // Both timestamps are milliseconds: a trace clock two hours ahead of UTC differs by 7200000
    // and gives 7200 seconds.
    if (m && !m->usingGlobalGmtOffset)
      return (m->GetEpochTimestamp() - m->GetEpochTimestampGMT()) / 1000;
  }
  return std::nullopt;
}

std::optional<int64_t> TraceCdrUtcOffset(const CallList* calls) {
  if (!calls)
    return std::nullopt;
  for (size_t i = 0, n = static_cast<size_t>(calls->GetNumCalls()); i < n; ++i) {
    const CdrPtr call = calls->At(i);
    // Without a positive disconnect time the record found no offset.
    if (call && call->HasTraceTime() && LeadingDouble(call->dateTimeDisconnect()) > 0)
      return call->gmtOffsetSecs;
  }
  return std::nullopt;
}

std::optional<int64_t> CdrImportUtcOffset(const CallList* calls, const MessageList* messages) {
  // Tests for presence, not value: an offset of 0 found in a trace CDR is an answer and ends the
  // search.
  if (const std::optional<int64_t> offset = TraceCdrUtcOffset(calls))
    return offset;
  return StatedTraceUtcOffset(messages);
}

CdrImportResult ImportRawCdrFiles(const std::vector<std::filesystem::path>& items, CallList& calls,
                                  std::optional<int64_t> offset, const CdrTimeFormatter* times,
                                  const std::function<void()>& pulse) {
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& item : items) {
    std::error_code ec;
    // With the error code this does not throw: a path that cannot be examined counts as no folder,
    // goes on as a file, and ImportFile reports it if it cannot be opened.
    if (std::filesystem::is_directory(item, ec)) {
      for (std::filesystem::path& f : GenerateFileListRecurse(item, "All Files", true, 0))
        files.push_back(std::move(f));
    } else {
      files.push_back(item);
    }
  }
  CdrImportResult result;
  // Without a trace the times stay as the file states them: UTC.
  for (const std::filesystem::path& file : files) {
    ImportFile(file, calls, offset.value_or(0), times, result);
    if (pulse)
      pulse();
  }
  return result;
}

std::string CdrImportFailureText(const std::vector<std::string>& failedFiles) {
  if (failedFiles.empty())
    return {};
  std::string text = failedFiles.size() == 1 ? "This file could not be read in full:"
                                             : "These files could not be read in full:";
  for (const std::string& f : failedFiles)
    text.append("\n").append(f);
  return text;
}

} // namespace sorvane

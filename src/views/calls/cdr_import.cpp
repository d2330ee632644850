#include "views/calls/cdr_import.h"

#include <algorithm>
#include <system_error>
#include <unordered_map>

#include "core/file_io.h"
#include "core/message_list.h"
#include "core/parallel_work.h"
#include "core/text.h"
#include "core/time_model.h"
#include "input/folder_walk.h"
#include "input/line_store.h"

namespace sorvane {

namespace {

// Field 4 (origination, Unix seconds) of a CDR line, quotes off.
std::string_view OriginationField(std::string_view line) {
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    pos = line.find(',', pos);
    if (pos == std::string_view::npos)
      return {};
    ++pos;
  }
  return CdrDataStruct::StripQuotes(line.substr(pos, line.find(',', pos) - pos));
}

// Column 0 is "1", quoted or not.
bool IsCallRecord(std::string_view line) {
  return line.substr(0, 2) == "1," || line == "1" || line.substr(0, 4) == "\"1\"," ||
         line == "\"1\"";
}

class MachineOffsets {
public:
  int64_t At(int64_t unixSeconds) {
    const int64_t hour = unixSeconds / 3600;
    auto [it, added] = byHour_.try_emplace(hour, 0);
    if (added)
      it->second = MachineUtcOffsetAt(hour * 3600);
    return it->second;
  }

private:
  std::unordered_map<int64_t, int64_t> byHour_;
};

void ImportFile(const std::filesystem::path& file, CallList& calls, std::optional<int64_t> offset,
                const CdrTimeFormatter* times, MachineOffsets& machine, CdrImportResult& result) {
  const std::string name = PathToUtf8(file.filename());
  LineStore::ReadResult read = LineStore::ReadFile(file);
  if (!read.opened || !read.store) {
    result.failedFiles.push_back(name + ": " +
                                 (read.error.empty() ? "cannot be opened" : read.error));
    return;
  }
  const LineStore& store = *read.store;
  size_t lines = store.LineCount();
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
    slices[t].from = lines * t / threads;
    slices[t].to = lines * (t + 1) / threads;
  }
  // The machine's offsets are looked up before the threads start.
  std::vector<int64_t> offsets;
  if (!offset) {
    offsets.reserve(lines);
    for (size_t i = 0; i < lines; ++i) {
      const std::string_view line = store.Line(i);
      offsets.push_back(IsCallRecord(line) ? machine.At(LeadingNumber(Trim(OriginationField(line))))
                                           : 0);
    }
  }
  auto parse = [&](Slice& slice) {
    for (size_t i = slice.from; i < slice.to; ++i) {
      const std::string_view line = store.Line(i);
      if (!IsCallRecord(line))
        continue;
      auto record = std::make_shared<CdrDataStruct>(nullptr, times);
      record->gmtOffsetSecs = offset ? *offset : offsets[i];
      record->ProcessRawCdrData(line);
      if (record->cdrRecordType == "1")
        slice.records.push_back(std::move(record));
    }
  };
  // A slice whose worker failed is parsed again here, where a failure
  // reaches the caller as it does without workers.
  for (const JobFailure& failed :
       RunParallel(slices.size(), threads, [&](size_t t) { parse(slices[t]); })) {
    slices[failed.index].records.clear();
    parse(slices[failed.index]);
  }
  for (Slice& slice : slices) {
    for (CdrPtr& record : slice.records)
      calls.AddCall(std::move(record));
    result.callsAdded += static_cast<int64_t>(slice.records.size());
  }
}

} // namespace

std::optional<int64_t> StatedTraceUtcOffset(const MessageList* messages) {
  if (!messages)
    return std::nullopt;
  for (size_t i = 0, n = static_cast<size_t>(messages->GetNumMessages()); i < n; ++i) {
    const MessagePtr m = messages->At(i);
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
    if (call && call->HasTraceTime() && LeadingDouble(call->dateTimeDisconnect) > 0)
      return call->gmtOffsetSecs;
  }
  return std::nullopt;
}

std::optional<int64_t> CdrImportUtcOffset(const CallList* calls, const MessageList* messages) {
  if (const std::optional<int64_t> offset = TraceCdrUtcOffset(calls))
    return offset;
  return StatedTraceUtcOffset(messages);
}

int64_t MachineUtcOffsetAt(int64_t unixSeconds) {
  const std::optional<CivilTime> local = LocalCivilOfUnixSeconds(unixSeconds);
  if (!local)
    return 0;
  const int64_t localSeconds1904 = CivilToSeconds1904(local->year, local->month, local->day,
                                                      local->hour, local->minute, local->second);
  return localSeconds1904 - (unixSeconds + kSeconds1904To1970);
}

CdrImportResult ImportRawCdrFiles(const std::vector<std::filesystem::path>& items, CallList& calls,
                                  std::optional<int64_t> offset, const CdrTimeFormatter* times,
                                  const std::function<void()>& pulse) {
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& item : items) {
    std::error_code ec;
    if (std::filesystem::is_directory(item, ec)) {
      for (std::filesystem::path& f : GenerateFileListRecurse(item, "All Files", true, 0))
        files.push_back(std::move(f));
    } else {
      files.push_back(item);
    }
  }
  CdrImportResult result;
  MachineOffsets machine;
  for (const std::filesystem::path& file : files) {
    ImportFile(file, calls, offset, times, machine, result);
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

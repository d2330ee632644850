// The input cut at line ends into one to four files, loaded on workers and
// then one after another: both loads must give the same exports, counts,
// debug-log rows and learnt address descriptions. The first byte picks the
// number of files and the size of the pieces a file is read in on workers:
// a file alone is read in pieces (small files of a load share one worker
// task, which reads them whole).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "../load/export_rows.h"
#include "fuzz_util.h"
#include "load/load_driver.h"
#include "views/main/message_list_export.h"

namespace {

using namespace sorvane;

struct Outcome {
  std::vector<std::string> parts; // in the order they are compared
};

Outcome Load(const std::vector<std::filesystem::path>& files, bool parallel, uint64_t pieceBytes,
             uint64_t batchBytes) {
  App app;
  app.parallelLoads = parallel;
  LoadPlan plan;
  plan.files = files;
  plan.parallel = parallel;
  plan.pieceBytes = pieceBytes;
  plan.batchBytes = batchBytes;
  RunLoad(app.LoadContextNow(), plan);
  Outcome o;
  const ParseState& s = app.state;
  if (s.msgList) {
    o.parts.push_back(MessageListExport::BuildSummary(sorvane::testing::MessageRows(*s.msgList)));
    o.parts.push_back(MessageListExport::BuildDetails(*s.msgList, s.msgList->GetNumMessages()));
  }
  if (s.h225msgList)
    o.parts.push_back(
        MessageListExport::BuildDetails(*s.h225msgList, s.h225msgList->GetNumMessages()));
  o.parts.push_back("lines " + std::to_string(s.linesProcessed));
  o.parts.push_back("calls " +
                    std::to_string(s.parseCallList ? s.parseCallList->GetNumCalls() : -1));
  for (const std::string& row : app.debugLog.Rows())
    o.parts.push_back(sorvane::testing::WithoutLocalTime(row));
  std::vector<std::string> learnt;
  for (const auto& e : app.deviceAliasList.GetAllItems())
    learnt.push_back(e->ipAddr + " " + e->description);
  std::sort(learnt.begin(), learnt.end());
  o.parts.insert(o.parts.end(), learnt.begin(), learnt.end());
  return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  // The top bit: up to a dozen files, each a task of its own, so that there
  // are more than workers.
  const bool apart = (data[0] & 0x80) != 0;
  const size_t count = 1 + data[0] % (apart ? 12 : 4);
  const uint64_t batchBytes = apart ? 1 : 0;
  const std::string_view text = fuzz::AsText(data + 1, size - 1);
  std::vector<std::filesystem::path> files;
  size_t from = 0;
  for (size_t i = 1; i <= count; ++i) {
    size_t to = text.size();
    if (i < count) {
      const size_t newline = text.find('\n', std::max(from, text.size() * i / count));
      to = newline == std::string_view::npos ? text.size() : newline + 1;
    }
    files.push_back(
        fuzz::WriteScratch("part" + std::to_string(i) + ".log", text.substr(from, to - from)));
    from = to;
  }
  const uint64_t pieceBytes = 1 + static_cast<uint64_t>(data[0] / 4) * 211;
  // A stamp that cannot be read dates its message with the clock: loads that
  // disagree are compared again when the clock passed a second while they ran.
  for (int attempt = 1;; ++attempt) {
    const std::time_t started = std::time(nullptr);
    const Outcome workers = Load(files, true, pieceBytes, batchBytes);
    const Outcome inOrder = Load(files, false, pieceBytes, batchBytes);
    if (workers.parts == inOrder.parts)
      break;
    if (std::time(nullptr) != started && attempt < 5)
      continue;
    for (size_t i = 0; i < std::max(workers.parts.size(), inOrder.parts.size()); ++i) {
      const std::string a = i < workers.parts.size() ? workers.parts[i] : "(none)";
      const std::string b = i < inOrder.parts.size() ? inOrder.parts[i] : "(none)";
      if (a != b) {
        std::fprintf(stderr, "on workers:\n%s\none after another:\n%s\n", a.c_str(), b.c_str());
        break;
      }
    }
    std::abort(); // workers and one thread disagree
  }
  return 0;
}

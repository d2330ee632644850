/*
 * Turns command line arguments or dropped items into a plan of files to load, without loading
 * anything itself. Both ways expand folders through ExpandFolders, which relies on the walkFolder
 * hook. Each hook is tested before it is called, so a caller may leave any of them unset.
 */
#include "views/main/trace_load_requests.h"

#include <system_error>

#include "core/file_io.h"

namespace sorvane {

namespace {

void Yield(const TraceLoadRequests::Hooks& hooks) {
  if (hooks.yield)
    hooks.yield();
}

void Log(const TraceLoadRequests::Hooks& hooks, std::string_view text) {
  if (!hooks.log)
    return;
  // Nothing is put between the time and the text, which is why the texts passed in start with a
  // blank.
  std::string line = hooks.now ? hooks.now() : std::string();
  line.append(text);
  hooks.log(line);
}

bool IsFolder(const std::filesystem::path& path) {
  // The error_code form reports a failure as false instead of throwing, so an item that cannot be
  // examined is treated as a file.
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

} // namespace

std::vector<std::filesystem::path>
TraceLoadRequests::ExpandFolders(const std::vector<std::filesystem::path>& items,
                                 const Hooks& hooks) {
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& item : items) {
    if (IsFolder(item)) {
      // Without a walkFolder hook a folder contributes no files. Items keep their order, and a
      // folder's files take its place in the list.
      if (hooks.walkFolder) {
        for (std::filesystem::path& file : hooks.walkFolder(item)) {
          files.push_back(std::move(file));
          Yield(hooks);
        }
      }
    } else {
      files.push_back(item);
    }
    Yield(hooks);
  }
  return files;
}

TraceLoadRequests::Plan TraceLoadRequests::ProcessCliArgs(const std::vector<std::string>& args,
                                                          const Hooks& hooks) {
  Plan plan;
  // args[0] is the application path, so a single argument means nothing was requested and the plan
  // stays at its defaults.
  if (args.size() < 2)
    return plan;
  Log(hooks, " Found command line arguments");
  std::string line(" Application Path: ");
  line.append(args[0]);
  Log(hooks, line);

  std::vector<std::filesystem::path> found;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    line.assign(" Examining arg ").append(arg);
    Log(hooks, line);
    const std::filesystem::path path = PathFromUtf8(arg);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      found.push_back(path);
    } else {
      line.assign(" File ").append(arg).append(" not found.");
      Log(hooks, line);
      // The absolute path is only for the log; if it cannot be formed, the path as given is
      // logged. The missing list keeps the argument as typed.
      std::filesystem::path native = std::filesystem::absolute(path, ec);
      if (ec)
        native = path;
      line.assign("   Native Path: ").append(PathToUtf8(native.lexically_normal()));
      Log(hooks, line);
      plan.missing.push_back(arg);
    }
    Yield(hooks);
  }
  plan.files = ExpandFolders(found, hooks);
  plan.clearFirst = true;
  // When no argument exists, or the folders yield no files, load is false, but the missing list is
  // still filled for the caller.
  plan.load = !plan.files.empty();
  return plan;
}

std::string TraceLoadRequests::MissingPathsText(const std::vector<std::string>& missing) {
  if (missing.empty())
    return {};
  std::string text = missing.size() == 1 ? "This file or folder was not found:"
                                         : "These files or folders were not found:";
  for (const std::string& path : missing) {
    text.append("\n");
    text.append(path);
  }
  return text;
}

TraceLoadRequests::Plan
TraceLoadRequests::PlanDrop(const std::vector<std::filesystem::path>& dropped, bool anythingLoaded,
                            const std::function<DropChoice()>& ask, const Hooks& hooks) {
  Plan plan;
  if (dropped.empty())
    return plan;
  // With nothing loaded there is no question to ask. With something loaded and no `ask` callback,
  // the drop is ignored, so the loaded messages are not cleared without an answer.
  DropChoice choice = DropChoice::kClearAndOpen;
  if (anythingLoaded)
    choice = ask ? ask() : DropChoice::kDoNothing;
  // Leaving here, before ExpandFolders, means a declined drop walks no folders.
  if (choice == DropChoice::kDoNothing)
    return plan;
  plan.files = ExpandFolders(dropped, hooks);
  plan.clearFirst = choice == DropChoice::kClearAndOpen;
  plan.load = true;
  return plan;
}

} // namespace sorvane

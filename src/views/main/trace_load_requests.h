// The two loads that start outside the File menu: the files and folders named
// on the command line, and those dropped on the main window's list. Both turn
// their paths into the file list of one load; the caller runs it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

class TraceLoadRequests {
public:
  struct Hooks {
    // Files below a folder, every name, sub-folders included.
    std::function<std::vector<std::filesystem::path>(const std::filesystem::path&)> walkFolder;
    // Lets pending window events run once.
    std::function<void()> yield;
    // A debug-log line (already carrying its date and time).
    std::function<void(std::string_view)> log;
    // The current local date and time as log lines begin with it.
    std::function<std::string()> now;
  };

  struct Plan {
    bool load = false; // false: nothing to load, nothing to do
    std::vector<std::filesystem::path> files;
    bool clearFirst = true;
    // Command-line arguments that named nothing existing, in order.
    std::vector<std::string> missing;
  };

  enum class DropChoice { kDoNothing, kAppend, kClearAndOpen };

  static constexpr std::string_view kDropQuestion =
      "Do you want append the dragged file(s) to the existing list or clear the list and open "
      "the dragged file(s)?";
  static constexpr std::string_view kDropExplanation = "Cancel to do nothing. ";
  static constexpr std::string_view kAppendButton = "Append to Existing";
  static constexpr std::string_view kClearButton = "Clear and Open";

  // `args` as the process got them, the program's own path first. Every
  // further argument is a file or folder; one clearing load of all that exist.
  static Plan ProcessCliArgs(const std::vector<std::string>& args, const Hooks& hooks);

  // The message that lists the command-line paths that were not found.
  static std::string MissingPathsText(const std::vector<std::string>& missing);

  // Dropped files and folders, in the drag's order. With nothing loaded yet
  // (no message in the current load) the drop opens without asking; else
  // `ask` decides. A drop without files does nothing.
  static Plan PlanDrop(const std::vector<std::filesystem::path>& dropped, bool anythingLoaded,
                       const std::function<DropChoice()>& ask, const Hooks& hooks);

  // Each folder replaced by the files found below it, at its place.
  static std::vector<std::filesystem::path>
  ExpandFolders(const std::vector<std::filesystem::path>& items, const Hooks& hooks);
};

} // namespace sorvane

// The files of a folder that pass one of the five name filters of Open
// Folder, optionally with those of its sub-folders.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace sorvane {

class DebugLog;

// The filter names, in the order the selection dialog offers them.
inline constexpr std::array<std::string_view, 5> kFolderFilterNames = {
    "CCM and SDL .txt files", "Only ccm*.txt files", "Only SDL*.txt files", "Any *.txt file",
    "All Files"};

// True when a file of this name passes the named filter (an unknown filter
// name lets nothing through).
bool FolderFilterPasses(std::string_view filterName, std::string_view fileName);

// Lists the entries of one folder into `entries`; `ec` set when the folder
// cannot be read (the entries listed before the failure stay).
using FolderLister = void (*)(const std::filesystem::path& folder,
                              std::vector<std::filesystem::directory_entry>& entries,
                              std::error_code& ec);

// The platform's listing.
void ListFolder(const std::filesystem::path& folder,
                std::vector<std::filesystem::directory_entry>& entries, std::error_code& ec);

// Depth first: the files of a sub-folder stand where the sub-folder stands.
// Entries are taken in name order; links to folders are not followed. An
// unreadable or missing folder gives nothing (or what was listed of it
// before the failure), and a row of `log` names it.
std::vector<std::filesystem::path> GenerateFileListRecurse(const std::filesystem::path& folder,
                                                           std::string_view filterName,
                                                           bool recurse, int64_t depth,
                                                           DebugLog* log = nullptr,
                                                           FolderLister list = &ListFolder);

} // namespace sorvane

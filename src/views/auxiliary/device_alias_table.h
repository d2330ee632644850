// The device-alias editor's rows without the window: the address map's
// entries that match the search, in address order, with their descriptions;
// edits, clearing, and the aliases as JSON (written and read as a file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

class IpAddrDescriptionMap;

class DeviceAliasTable {
public:
  struct Row {
    std::string ip;
    std::string description;
    bool typed = false; // typed by the user, else learnt from a trace (or empty)
  };
  // Alias files larger than this are refused.
  static constexpr std::uintmax_t kMaxFileBytes = 8u << 20;

  explicit DeviceAliasTable(IpAddrDescriptionMap& map) : map_(map) {}

  // Rows again from the map: IPv4 addresses in numeric order first, then the
  // other names without regard to case.
  void Reload();
  // Keeps the rows whose address or description holds the text (any case);
  // an empty text keeps all.
  void SetSearch(std::string_view text);
  const std::string& Search() const { return search_; }
  const std::vector<Row>& Rows() const { return rows_; }

  // Stores a typed description for the row's address. False for no such row.
  bool SetDescription(size_t row, std::string_view description);
  // Every description emptied and handed back to learning.
  void ClearAll();

  // Every address that has a description, as a JSON document.
  std::string ExportJson() const;
  // Reads a document of ExportJson's form: all entries or none (false with
  // the reason). Typed entries replace; learnt ones do not override typing.
  bool ImportJson(std::string_view text, std::string* error);

  // Writes through a temporary file beside the target, then renames it.
  static bool WriteFileReplacing(const std::filesystem::path& path, std::string_view text,
                                 std::string* error);
  // The whole file, refused above kMaxFileBytes.
  static bool ReadFileCapped(const std::filesystem::path& path, std::string* text,
                             std::string* error);

private:
  IpAddrDescriptionMap& map_;
  std::string search_;
  std::vector<Row> rows_;
};

} // namespace sorvane

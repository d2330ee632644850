/*
 * Keeps a filtered, sorted copy of the address map's entries for editing, and moves descriptions
 * to and from JSON. The map holds the real data: edits and imports are written to it, and Reload
 * rebuilds rows_ from it, applying search_. OrderKey orders both the rows and the exported list.
 * The two static file functions deal only in text, so a caller joins them with ExportJson and
 * ImportJson.
 */
#include "views/auxiliary/device_alias_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <system_error>
#include <tuple>

#include <nlohmann/json.hpp>

#include "core/file_io.h"
#include "core/ip_addr_description_map.h"
#include "core/json_read.h"
#include "core/text.h"

namespace sorvane {

namespace {

// A dotted IPv4 address as one number; nothing for any other text.
std::optional<uint32_t> Ipv4Value(std::string_view text) {
  uint32_t value = 0;
  int parts = 0;
  size_t i = 0;
  while (parts < 4) {
    size_t digits = 0;
    uint32_t part = 0;
    // Stops after a fourth digit, which is enough to reject the part below and keeps a long run of
    // digits from overflowing the number.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
      part = part * 10 + static_cast<uint32_t>(text[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || digits > 3 || part > 255)
      return std::nullopt;
    value = (value << 8) | part;
    ++parts;
    if (parts < 4) {
      if (i >= text.size() || text[i] != '.')
        return std::nullopt;
      ++i;
    }
  }
  if (i != text.size())
    return std::nullopt;
  return value;
}

// Tuples compare left to right: the leading 0 or 1 puts IPv4 before other names, which share the
// number 0 and so fall to the lower-case text.
auto OrderKey(const std::string& ip) {
  const std::optional<uint32_t> v4 = Ipv4Value(ip);
  return std::make_tuple(v4 ? 0 : 1, v4.value_or(0), ToLower(ip));
}

} // namespace

void DeviceAliasTable::Reload() {
  rows_.clear();
  for (const IpAddrDescriptionMap::Entry& e : map_.GetAllItems()) {
    if (!ContainsNoCase(e->ipAddr, search_) && !ContainsNoCase(e->description, search_))
      continue;
    rows_.push_back({e->ipAddr, e->description, e->userDescribed});
  }
  std::sort(rows_.begin(), rows_.end(),
            [](const Row& a, const Row& b) { return OrderKey(a.ip) < OrderKey(b.ip); });
}

void DeviceAliasTable::SetSearch(std::string_view text) {
  search_.assign(text);
  Reload();
}

bool DeviceAliasTable::SetDescription(size_t row, std::string_view description) {
  if (row >= rows_.size())
    return false;
  Row& r = rows_[row];
  map_.SetDescriptionForIp(r.ip, description);
  // Updates the row without a Reload, so it keeps its position and stays listed even if the new
  // description no longer matches the search.
  r.description.assign(description);
  r.typed = true;
  return true;
}

void DeviceAliasTable::ClearAll() {
  for (const IpAddrDescriptionMap::Entry& e : map_.GetAllItems()) {
    e->description.clear();
    e->userDescribed = false;
  }
  // The rows are copies and must be rebuilt; with a search set, rows that matched only by
  // description drop out.
  Reload();
}

std::string DeviceAliasTable::ExportJson() const {
  std::vector<IpAddrDescriptionMap::Entry> entries = map_.GetAllItems();
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return OrderKey(a->ipAddr) < OrderKey(b->ipAddr); });
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const IpAddrDescriptionMap::Entry& e : entries) {
    if (e->description.empty())
      continue;
    list.push_back(
        {{"address", e->ipAddr}, {"description", e->description}, {"typed", e->userDescribed}});
  }
  nlohmann::ordered_json doc = {{"aliases", std::move(list)}};
  // Names learnt from a trace may hold bytes that are not UTF-8.
  return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool DeviceAliasTable::ImportJson(std::string_view text, std::string* error) {
  auto fail = [error](std::string reason) {
    if (error)
      *error = std::move(reason);
    return false;
  };
  // Tested before ParseJson, so text nested too deeply never reaches the parser.
  if (!JsonNestingWithin(text))
    return fail("The file nests more than " + std::to_string(kMaxJsonNesting) +
                " arrays or objects deep.");
  const nlohmann::ordered_json doc = ParseJson(text);
  if (doc.is_discarded())
    return fail("The file is not JSON.");
  if (!doc.is_object() || !doc.contains("aliases") || !doc["aliases"].is_array())
    return fail("The file holds no list of aliases.");
  struct Item {
    std::string ip, description;
    bool typed;
  };
  // Entries are checked into this list first; the map is touched only once the last one has
  // passed, so a bad entry leaves it unchanged.
  std::vector<Item> items;
  size_t index = 0;
  for (const nlohmann::ordered_json& a : doc["aliases"]) {
    ++index;
    // For an entry that is not an object a.end() stands in for the lookup, and the test below
    // refuses it before using the iterators.
    const auto address = a.is_object() ? a.find("address") : a.end();
    const auto description = a.is_object() ? a.find("description") : a.end();
    const auto typed = a.is_object() ? a.find("typed") : a.end();
    if (!a.is_object() || address == a.end() || !address->is_string() ||
        address->get_ref<const std::string&>().empty() || description == a.end() ||
        !description->is_string() || (typed != a.end() && !typed->is_boolean()))
      return fail("Alias " + std::to_string(index) + " is not an address with a description.");
    // An entry without a typed flag counts as typed.
    items.push_back({address->get<std::string>(), description->get<std::string>(),
                     typed == a.end() || typed->get<bool>()});
  }
  for (const Item& item : items) {
    if (item.typed)
      map_.SetDescriptionForIp(item.ip, item.description);
    else
      map_.SetLearntDescriptionForIp(item.ip, item.description);
  }
  Reload();
  return true;
}

bool DeviceAliasTable::WriteFileReplacing(const std::filesystem::path& path, std::string_view text,
                                          std::string* error) {
  FileSaveError failure;
  if (SaveFileReplacing(path, text, &failure))
    return true;
  if (error)
    *error = "Cannot " + failure.step + " " + PathToUtf8(path) + ": " + failure.reason + ".";
  return false;
}

bool DeviceAliasTable::ReadFileCapped(const std::filesystem::path& path, std::string* text,
                                      std::string* error) {
  auto fail = [error](std::string reason) {
    if (error)
      *error = std::move(reason);
    return false;
  };
  std::FILE* f = OpenFile(path, "rb");
  if (!f)
    return fail("Cannot open " + PathToUtf8(path) + ".");
  std::string out;
  std::array<char, 65536> buffer;
  size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
    // Tested before appending, so the collected text stays within the cap; a file of exactly
    // 8388608 bytes still passes.
    if (out.size() + got > kMaxFileBytes) {
      std::fclose(f);
      return fail("The file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB.");
    }
    out.append(buffer.data(), got);
  }
  // The loop ends alike on end of file and on a read error, so the stream is asked which it was
  // before it is closed.
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad)
    return fail("Cannot read " + PathToUtf8(path) + ".");
  *text = std::move(out);
  return true;
}

} // namespace sorvane

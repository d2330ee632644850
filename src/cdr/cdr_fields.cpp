/*
 * Turns a textual key into a column number by cutting off the prefix and searching a table that
 * the compiler has already sorted. The table merges the column names with the extra spellings, so
 * both kinds of key take the same path. Two compile-time checks stop the build when names collide
 * or the number of rows changes.
 */
#include "cdr/cdr_fields.h"

#include <algorithm>

namespace sorvane {

namespace {

struct KeyRow {
  std::string_view name; // without the prefix
  int64_t column;
};

// Every key of the table, sorted by name for a binary search; built at
// compile time from the column list.
constexpr std::array<KeyRow, kCdrKeyCount> SortedKeys() {
  std::array<KeyRow, kCdrKeyCount> rows{};
  size_t n = 0;
  for (size_t i = 0; i < kCdrColumnNames.size(); ++i)
    rows[n++] = {kCdrColumnNames[i], static_cast<int64_t>(i)};
  for (const CdrExtraKey& k : kCdrExtraKeys)
    rows[n++] = {k.name, k.column};
  std::sort(rows.begin(), rows.end(),
            [](const KeyRow& a, const KeyRow& b) { return a.name < b.name; });
  return rows;
}

constexpr std::array<KeyRow, kCdrKeyCount> kSortedKeys = SortedKeys();

constexpr bool KeysAreDistinct() {
  for (size_t i = 1; i < kSortedKeys.size(); ++i)
    if (kSortedKeys[i - 1].name == kSortedKeys[i].name)
      return false;
  return true;
}
static_assert(KeysAreDistinct(), "two columns share a key");
static_assert(kCdrKeyCount == 139);

} // namespace

int64_t CdrFieldOfKey(std::string_view key) {
  // A key that is nothing but the prefix fails on length, so the search never gets an empty name;
  // "kCdr_pkid" goes on as "pkid" and gives 50.
  if (key.size() <= kCdrKeyPrefix.size() || key.substr(0, kCdrKeyPrefix.size()) != kCdrKeyPrefix)
    return kCdrNoField;
  const std::string_view name = key.substr(kCdrKeyPrefix.size());
  const auto it = std::lower_bound(kSortedKeys.begin(), kSortedKeys.end(), name,
                                   [](const KeyRow& r, std::string_view n) { return r.name < n; });
  return it != kSortedKeys.end() && it->name == name ? it->column : kCdrNoField;
}

} // namespace sorvane

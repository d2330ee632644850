// CDR file lines and records for the call-list tests, built column by column.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cdr/cdr_data_struct.h"

namespace sorvane::test {

using Columns = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// A 133-column call record ("1" in column 0) with the named columns set.
inline std::string CdrLine(Columns columns) {
  std::vector<std::string> fields(133);
  fields[0].push_back('1'); // not `= "1"`: GCC 12 -Wrestrict false positive at -O2
  for (const auto& [name, value] : columns) {
    const int64_t c = CdrDataStruct::GetCdrField("kCdr_" + std::string(name));
    if (c >= 0 && c < 133)
      fields[static_cast<size_t>(c)] = value;
  }
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i)
    line.append(i ? "," : "").append(fields[i]);
  return line;
}

// The record of such a line, its times taken as UTC (no offset).
inline CdrPtr Cdr(Columns columns) {
  auto record = std::make_shared<CdrDataStruct>();
  record->ProcessRawCdrData(CdrLine(columns));
  return record;
}

} // namespace sorvane::test

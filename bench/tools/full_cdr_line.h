// Unified CM CDR lines of all 133 columns, shared by the trace generator
// and the CDR benchmark.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cdr/cdr_fields.h"

namespace tracegen {

// Columns that hold text, written in quotes; the others are integers.
inline bool IsTextColumn(size_t c) {
  static constexpr size_t kText[] = {
      8,   9,   29,  30,  31,  49,  50,  51,  52,  53,  54,  56,  57,  65,  67,  68,  70,
      77,  78,  79,  80,  81,  95,  97,  101, 102, 104, 105, 106, 107, 108, 109, 110, 111,
      114, 115, 116, 117, 118, 119, 120, 121, 125, 126, 127, 128, 129, 130, 131, 132};
  for (size_t t : kText)
    if (t == c)
      return true;
  return false;
}

// The two header lines of a CDR file: column names, then types.
inline void AppendCdrHeader(std::string& out) {
  for (size_t c = 0; c < sorvane::kCdrColumnNames.size(); ++c)
    out.append(c ? ",\"" : "\"").append(sorvane::kCdrColumnNames[c]).append("\"");
  out.push_back('\n');
  for (size_t c = 0; c < sorvane::kCdrColumnNames.size(); ++c) {
    out.append(c ? "," : "");
    out.append(c == 50           ? "\"UNIQUEIDENTIFIER\""
               : IsTextColumn(c) ? "\"VARCHAR(50)\""
                                 : "\"INTEGER\"");
  }
  out.push_back('\n');
}

// One CDR of all 133 columns (no line end) for call `call`, disconnected at
// Unix second `end`; some calls go unanswered, some callers carry a name
// with a comma in quotes.
inline void AppendFullCdr(std::string& out, uint64_t call, uint64_t end) {
  const bool answered = call % 7 != 0;
  const uint64_t start = end - 40;
  char uuid[40];
  std::snprintf(uuid, sizeof uuid, "%08" PRIx64 "-0b1d-4c41-9d3e-%012" PRIx64, call, call * 7919);
  char b[1024];
  int n = std::snprintf(
      b, sizeof b,
      "1,1,%" PRIu64 ",%" PRIu64 ",%" PRIu64 ",1,0,-1408103414,\"%" PRIu64 "\",\"%s\",0,%d,4,"
      "-1408103414,%d,4,20,0,0,0,0,0,0,0,0,%" PRIu64 ",1,0,-1408103158,\"2%03" PRIu64
      "\",\"2%03" PRIu64 "\",\"\",0,%d,4,-1408103158,%d,4,20,0,0,0,0,0,0,0,0,%" PRIu64 ",%" PRIu64
      ",\"\",\"%s\",\"\",\"PT_Internal\",\"PT_Internal\",\"\",%d,"
      "\"SEP00112233%04" PRIX64 "\",\"SEP00AABBCC%04" PRIX64 "\",%d,%d,0,0,0,0,0,"
      "\"StandAloneCluster\",0,\"\",\"\",0,\"\",3,3,0,0,64,64,\"\",\"\",\"\","
      "\"10.12.18.172\",\"10.12.19.172\",0,0,0,0,0,0,0,0,0,0,0,0,1,"
      "\"%" PRIx64 "-%" PRIu64 "@10.10.1.10\",0,\"\",0,0,0,\"\",\"\",2,\"\",\"\",\"\",\"\",\"\","
      "\"\",\"\",\"\",0,0,\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",0,0,0,\"2XXX\",\"2XXX\",\"\","
      "\"\",\"Cisco 8865\",\"Cisco 8865\",\"%s\",\"%s\"",
      call, 27000000 + 2 * call, start, 1000 + call % 1000, call % 5 == 0 ? "Smith, John" : "",
      answered ? 16 : 0, 16384 + static_cast<int>(call % 1000) * 2, 27000001 + 2 * call,
      call % 1000, call % 1000, answered ? 16 : 17, 24576 + static_cast<int>(call % 1000) * 2,
      answered ? start + 2 : 0, end, uuid, answered ? 38 : 0, call & 0xFFFF, call & 0xFFFF,
      answered ? 12 : 0, answered ? 0 : 12, call * 2654435761u, call, uuid, uuid);
  if (n > 0)
    out.append(b, static_cast<size_t>(n) < sizeof b ? static_cast<size_t>(n) : sizeof b - 1);
}

} // namespace tracegen

// The device aliases' JSON read into the address map; what was read is
// exported and read again whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ip_addr_description_map.h"
#include "fuzz_util.h"
#include "views/auxiliary/device_alias_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sorvane;
  const auto file = fuzz::WriteScratch("aliases.json", fuzz::AsText(data, size));
  std::string text, error;
  if (!DeviceAliasTable::ReadFileCapped(file, &text, &error))
    return 0;
  IpAddrDescriptionMap map;
  DeviceAliasTable table(map);
  if (!table.ImportJson(text, &error))
    return 0;
  table.Reload();
  table.SetSearch("1");
  table.SetSearch("");
  const std::string exported = table.ExportJson();
  IpAddrDescriptionMap map2;
  DeviceAliasTable table2(map2);
  if (!table2.ImportJson(exported, &error))
    std::abort(); // the export cannot be imported
  return 0;
}

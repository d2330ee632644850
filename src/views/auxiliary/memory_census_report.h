// The "Memory Debugger" report: the object count, the memory in use and one
// line per class with live objects, fewest first. Lines end in CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/instance_census.h"

namespace sorvane {

// "1,234,567": digits grouped in thousands.
std::string GroupThousands(uint64_t value);

// The classes ordered by count as a number, equal counts by name without
// regard to case; each count at least six digits, zero-padded.
std::string MemoryCensusReport(std::vector<InstanceCensus::Count> counts, uint64_t memoryBytes);

// The report of this moment.
std::string TakeMemoryCensusReport();

} // namespace sorvane

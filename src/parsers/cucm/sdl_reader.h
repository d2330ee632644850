// The reader of Unified CM SDL traces (trace kind 3).
#pragma once

#include "core/message.h"
#include "core/message_kinds.h"

namespace sorvane {

struct ParseContext;
class arrayIterator;
class SdlLineList;
class SdlTraceLine;

// Reads one SDL trace: its header, its numbered lines in line-number order,
// and the messages, call records and address descriptions they carry.
void ParseSdlTraceFile(const ParseContext& ctx, arrayIterator& iterator, const SourceFileRef& file,
                       const messagesToRead& toRead);

// Learns the device name of a SIP SPI signal's address from its group's
// correlation field.
void ProcessSdlSignal(const ParseContext& ctx, const SdlTraceLine& line, SdlLineList& list);

// True for a numbered SDL line: eight digits, ".", three digits, " |".
bool IsSdlLine(std::string_view line);

} // namespace sorvane

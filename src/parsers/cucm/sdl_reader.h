// The reader of Unified CM SDL traces (trace kind 3).
#pragma once

#include <string_view>

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"

namespace sorvane {

struct ParseContext;
class ArrayIterator;
class SdlLineList;
class SdlTraceLine;

// Reads one SDL trace: its header, its numbered lines in line-number order,
// and the messages, call records and address descriptions they carry.
void ParseSdlTraceFile(const ParseContext& ctx, ArrayIterator& iterator, const SourceFileRef& file,
                       const MessagesToRead& toRead);

// Learns the device name of a SIP SPI signal's address from its group's
// correlation field.
void ProcessSdlSignal(const ParseContext& ctx, const SdlTraceLine& line, SdlLineList& list);

// The texts of an SDL trace's header line, in the order kind detection
// tries them; kind detection and the reader both know the header by them.
inline constexpr Needle kSdlHeaderMarkers[] = {
    {.text = " |FileHead |Date: ", .meaning = 1},
    {.text = "FileHead |UTC", .meaning = 1},
};

// True for the header line: it holds one of the header texts.
bool IsSdlHeaderLine(std::string_view line);

// True for a numbered SDL line: eight digits, ".", three digits, " |".
bool IsSdlLine(std::string_view line);

} // namespace sorvane

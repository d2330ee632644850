// The reader of IOS binary SIP event traces (trace kind 5): big-endian, a
// header of three 32-bit words 184, 528, 0, then 528-byte records, each a
// fragment of a SIP message with its time and direction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/message.h"
#include "core/message_kinds.h"

namespace sorvane {

struct ParseContext;
class ArrayIterator;

// The file header: three 32-bit words, most significant byte first (the
// second is the record size). Kind detection and the reader both know the
// file by it.
inline constexpr uint32_t kIosBinaryEventHeader[] = {184, 528, 0};
inline constexpr size_t kIosBinaryEventHeaderSize = sizeof kIosBinaryEventHeader;

// True when `head` begins with the header.
bool IsIosBinaryEventHeader(std::span<const unsigned char> head);

// Opens `file->path` itself (`lines` is not read). Fragments are joined in
// file order, each up to its first NUL, and a record whose is_complete is 1
// closes the message; messages with a name go to the load with one call
// record per Cisco GUID. A file whose header differs yields nothing; a short
// last record ends the file with a debug-log row, keeping what was read.
void ParseIosBinaryEventTrace(const ParseContext& ctx, ArrayIterator& lines,
                              const SourceFileRef& file, const MessagesToRead& switches);

// The same over the bytes of a whole file in memory.
void ParseIosBinaryEventBytes(const ParseContext& ctx, std::span<const unsigned char> bytes,
                              const SourceFileRef& file);

} // namespace sorvane

// The reader of CUSP SIP traces (trace kind 8), in either of their layouts:
// column lines ("2016-03-10 10:05:00.123 <TAB>TX<TAB>...") and sentence
// lines ("Request received at 10 Mar 2016 10:05:00,123 on ... on port ...
// from the Remote IP ... on port ...").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"

namespace sorvane {

enum CuspTraceMarker : uint64_t {
  kCuspSentenceEntry = uint64_t{1} << 0,
  kCuspColumnEntry = uint64_t{1} << 1,
};

// The trace's markers, in the order kind detection tries them: the phrases
// that open a sentence line, then the direction columns.
inline constexpr Needle kCuspTraceMarkers[] = {
    {.text = "Request received at", .meaning = kCuspSentenceEntry},
    {.text = "Response sent at", .meaning = kCuspSentenceEntry},
    {.text = "Response received at", .meaning = kCuspSentenceEntry},
    {.text = "Request sent at", .meaning = kCuspSentenceEntry},
    {.text = "\tTX", .meaning = kCuspColumnEntry},
    {.text = "\tRX", .meaning = kCuspColumnEntry},
    {.text = "  RX  ", .meaning = kCuspColumnEntry},
    {.text = "  TX  ", .meaning = kCuspColumnEntry},
};

struct ParseContext;
class ArrayIterator;

// One SIP message per entry line and the lines up to the next line of the
// entry's own layout; messages with a name go to the load with one call
// record per Cisco GUID. The switches are not read.
void ParseCuspTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                        const MessagesToRead& switches);

// --- the column layout's line tests, for the reader and its tests ---

// Whether the line holds a direction column: a TAB and then "TX" or "RX", or
// "TX" or "RX" with two blanks on each side.
bool HasCuspColumnMarker(std::string_view line);
// Whether the line holds a date "yyyy-mm-dd hh:mm:ss.mmm" (any character
// before the milliseconds) and after it "TX" or "RX" in either letter case.
bool IsCuspColumnLine(std::string_view line);
// The entry text of a column line that carries its start line: the line
// from its first date to the direction word, a line end, and what follows
// the word and its blanks. The cut falls at the first direction column
// after the date, so a "TX" inside the start line stays where it is. Empty
// when the line has no date and direction.
std::string SplitCuspColumnLine(std::string_view line);

} // namespace sorvane

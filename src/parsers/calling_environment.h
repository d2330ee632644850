// Calling-environment files (c*.dat): one JSON object whose members give the
// values of the "{!name!}" tokens that client logs write in place of masked
// values. The table they fill lasts for the program's life.
#pragma once

#include <string>
#include <string_view>

#include "core/message.h"
#include "core/message_kinds.h"
#include "input/array_iterator.h"
#include "parsers/parse_state.h"

namespace sorvane {

// Reads the object's top-level members into `table` (a later value wins);
// a member that is not a JSON string is stored as its JSON text. Gives the
// reason when the text is not one JSON object; the table is then unchanged.
std::string MergeCallingEnvironmentJson(std::string_view text, CallingEnvironment& table);

// The reader of kind 22: reads the file into the context's table; a file
// that cannot be read or parsed is reported to the load.
void ParseCallingEnvironment(const ParseContext& ctx, ArrayIterator& lines,
                             const SourceFileRef& file, const MessagesToRead& switches);

// The line with every token whose name (letter case ignored) is in the
// table replaced by its value, every occurrence; tokens are found in the
// line as given, from left to right.
std::string UnmaskCallingEnvironmentTokens(std::string_view line,
                                           const CallingEnvironment& environment);

// The same, one token after another, each replacing every occurrence in the
// line as changed so far; the unmasking takes this road where a single pass
// could give another line.
std::string UnmaskTokenByToken(std::string_view line, const CallingEnvironment& environment);

} // namespace sorvane

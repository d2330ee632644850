// Reading JSON documents from files and traces: the text's nesting is checked
// in one linear pass before any value is built, so that no document can make
// the copy or the destruction of a value recurse past the stack.
#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace sorvane {

// The deepest array or object nesting a document read by the program may
// hold; the top-level array or object counts as one.
inline constexpr size_t kMaxJsonNesting = 256;

// True when no array or object of `text` lies more than `maxNesting` deep.
// Brackets inside strings (escapes included) are not counted; on text that
// is not JSON the answer bounds the part a parser would build.
bool JsonNestingWithin(std::string_view text, size_t maxNesting = kMaxJsonNesting);

// The value of `text`, or a discarded value (is_discarded()) when the text
// is not JSON or nests deeper than kMaxJsonNesting. Never throws a parse
// error. A key written twice in an object keeps the later value.
nlohmann::ordered_json ParseJson(std::string_view text);

} // namespace sorvane

// A large file may be read in pieces on several workers: a piece is an
// iterator over a run of the file's lines that begins at an entry start the
// reader recognises. A reader that reads pieces says at the end of a piece
// whether its last entry went on past the piece (the seam), in which case
// the load reads the file on from there in order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "input/array_iterator.h"

namespace sorvane {

// Whether `lines` begin at the file's first line.
inline bool StartsFile(const ArrayIterator& lines) {
  return lines.counter <= 0;
}

// Whether `lines` run to the file's last line.
inline bool ReachesFileEnd(const ArrayIterator& lines) {
  return !lines.Lines() || lines.size + 1 >= static_cast<int64_t>(lines.Lines()->LineCount());
}

// The line after the piece's last line (empty at the file's end).
inline std::string_view LineAfterPiece(const ArrayIterator& lines) {
  if (ReachesFileEnd(lines) || lines.size + 1 < 0)
    return {};
  return lines.Lines()->Line(static_cast<size_t>(lines.size + 1));
}

// What a piece tells the load about its end; carried like a reader's state so
// that it travels with the piece's parse state.
struct PieceSeam {
  static constexpr std::string_view kName = "piece seam";
  // The piece's last entry would have taken the next piece's first line.
  bool entryGoesOn = false;
  // What the piece counted that reading the file whole tells once, at its
  // end (in the reader's own order): the load sums the pieces' counts and
  // has the reader tell them after the last piece.
  std::vector<int64_t> tally;

  bool ReadsAlike(const PieceSeam&) const { return true; }
  void CarryOn(const PieceSeam& part) { entryGoesOn = part.entryGoesOn; }
};

// Adds `part` to `sum`, count by count.
inline void AddTally(std::vector<int64_t>& sum, const std::vector<int64_t>& part) {
  if (sum.size() < part.size())
    sum.resize(part.size());
  for (size_t i = 0; i < part.size(); ++i)
    sum[i] += part[i];
}

} // namespace sorvane

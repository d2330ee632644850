// The ordered marker texts by which a text trace's kind is known, and the
// search for the first line of a text on which one of them matches.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/needle_set.h"
#include "core/text.h"
#include "input/line_store.h"

namespace sorvane {

// Trace kind codes.
enum TraceKind : int64_t {
  kTraceUnreadable = -1,
  kTraceUnknown = 0,
  kTraceSdiPre8 = 1,
  kTraceSdi8 = 2,
  kTraceSdl = 3,
  kTraceIosText = 4,
  kTraceIosBinaryEvent = 5,
  kTraceVcs = 6,
  kTraceWebExTahoe = 7,
  kTraceCuspSip = 8,
  kTraceIosEventText = 9,
  kTracePcapLittleEndian = 10,
  kTracePcapBigEndian = 11,
  kTraceCsf = 12,
  kTraceTpsXml = 13,
  kTraceTropo = 14,
  kTraceSynergyLite = 15,
  kTraceCamelot = 16,
  kTraceCuspLog = 17,
  kTraceWebexCloudProxy = 18,
  kTraceMppPhone = 19,
  kTraceWebexApp = 21,
  kTraceCallingEnvironment = 22,
  kTraceBroadworks = 24,
};

class MarkerChain {
public:
  // Called with each kind that a line sets, in the order set.
  using KindSink = std::function<void(int64_t kind)>;

  static const MarkerChain& Instance();

  // Runs the chain on one line: the header markers first, then the ordered
  // items, whose first match replaces a header kind. 0 when nothing matched.
  int64_t MatchLine(std::string_view line, const KindSink& sink = {}) const;

  // The items that decide only when no line of a text matches the chain:
  // the kind of the first that matches the line, else 0.
  int64_t MatchFallback(std::string_view line) const;

  // The first line of the store on which the chain matches; its kind, and
  // its index in `lineIndex`. Without such a line, the first line on which a
  // fallback item matches. 0 when no line matches. The text after the line
  // that decides is not read: `*examined`, when given, is set to the end of
  // the bytes read.
  int64_t Scan(const LineStore& lines, size_t& lineIndex, const KindSink& sink = {},
               size_t* examined = nullptr) const;

  // The debug-log text written when a kind is decided (empty for kinds
  // decided without one).
  static std::string_view KindLogText(int64_t kind);

private:
  MarkerChain();
  struct Compiled;
  int64_t MatchFound(std::string_view line, uint64_t found, const KindSink& sink) const;
  int64_t MatchFallbackFound(uint64_t found) const;

  std::vector<Compiled> items_;
  // Every marker row an item names, each with a bit of the chain's own; the
  // triggers are those of which one must stand for an item to match.
  NeedleSet lineMarkers_;
  NeedleSet triggerMarkers_;
  uint64_t triggers_ = 0;
};

} // namespace sorvane

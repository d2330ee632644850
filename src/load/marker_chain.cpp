/*
 * Finds the kind of a text trace from marker texts that stand on its lines. The three item tables
 * say which markers must or must not share a line; the constructor turns them once into bit masks
 * over a common numbering of marker rows, and builds two needle sets from those rows. A scan jumps
 * from hit to hit of the trigger set, gathers all markers of the line it lands on, and tests the
 * masks in table order. The kind goes back to the caller and, as it is set, to the sink. Fallback
 * items decide only after the whole text has failed the other two tables.
 */
#include "load/marker_chain.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/needle_set.h"
#include "parsers/clients/csf_log_reader.h"
#include "parsers/cucm/sdi_reader.h"
#include "parsers/cucm/sdl_reader.h"
#include "parsers/ios/camelot_reader.h"
#include "parsers/ios/ios_trace_reader.h"
#include "parsers/phones/mpp_log_reader.h"
#include "parsers/phones/synergy_lite_log_reader.h"
#include "parsers/servers/broadworks_log_reader.h"
#include "parsers/servers/cusp_log_reader.h"
#include "parsers/servers/cusp_trace_reader.h"
#include "parsers/servers/tps_xml_reader.h"
#include "parsers/servers/tropo_log_reader.h"
#include "parsers/servers/vcs_log_reader.h"
#include "parsers/webex/tahoe_trace_reader.h"
#include "parsers/webex/webex_app_log_reader.h"
#include "parsers/webex/webex_cp_log_reader.h"

namespace sorvane {

namespace {

// One item of the chain: it matches when a marker of `markers` of one of the
// meanings `any` stands, a marker of each meaning of `also`, and none of the
// meanings of `without`.
struct MarkerItemRow {
  std::string_view id;
  int64_t kind;
  // The bits in `any`, `also` and `without` are meanings inside this one table. `any = 1` in A1
  // and in B19 therefore name different markers, and a constant of one table must not be used with
  // another.
  std::span<const Needle> markers;
  uint64_t any;
  // Zero demands nothing. Each set bit is a demand of its own, so two bits need two meanings on
  // the line, while in `any` one of the bits is enough.
  uint64_t also = 0;
  uint64_t without = 0;
};

// Header markers, tested first on every line.
constexpr MarkerItemRow kHeaderItems[] = {
    {.id = "A1", .kind = kTraceSdl, .markers = kSdlHeaderMarkers, .any = 1},
    {.id = "A2", .kind = kTraceSdi8, .markers = kSdiMarkers, .any = kSdiHeader},
};

// The ordered items; the first that matches decides.
constexpr MarkerItemRow kOrderedItems[] = {
    {.id = "B1", .kind = kTraceSdiPre8, .markers = kSdiMarkers, .any = kSdiIsdnMsgData},
    {.id = "B2", .kind = kTraceSdiPre8, .markers = kSdiMarkers, .any = kSdiInMessage},
    {.id = "B3", .kind = kTraceSdiPre8, .markers = kSdiMarkers, .any = kSdiOutMessage},
    {.id = "B4", .kind = kTraceSdiPre8, .markers = kSdiMarkers, .any = kSdiMManId},
    {.id = "B5", .kind = kTraceSdiPre8, .markers = kSdiMarkers, .any = kSdiBhReceiving},
    {.id = "B6", .kind = kTraceSdiPre8, .markers = kSdiMarkers, .any = kSdiBhSending},
    {.id = "B7",
     .kind = kTraceSdiPre8,
     .markers = kSdiMarkers,
     .any = kSdiStationInit,
     .without = kSdiSipStationInit},
    {.id = "B8", .kind = kTraceSdiPre8, .markers = kSdiMarkers, .any = kSdiKeepAlive},
    {.id = "B9",
     .kind = kTraceSdiPre8,
     .markers = kSdiMarkers,
     .any = kSdiStationD,
     .without = kSdiSipStationD | kSdiDebug | kSdiInfo},
    {.id = "B10", .kind = kTraceSdiPre8, .markers = kSdiMarkers, .any = kSdiMgcpHandler},
    {.id = "B11", .kind = kTraceSdiPre8, .markers = kSdiMarkers, .any = kSdiSipMessage},
    {.id = "B12", .kind = kTraceSdiPre8, .markers = kSdiMarkers, .any = kSdiH245ClientSession},
    {.id = "B12",
     .kind = kTraceSdiPre8,
     .markers = kSdiMarkers,
     .any = kSdiH245Interface,
     .also = kSdiWaitTransport},
    {.id = "B13",
     .kind = kTraceSdiPre8,
     .markers = kSdiMarkers,
     .any = kSdiH245Interface,
     .also = kSdiFastStart},
    {.id = "B14", .kind = kTraceSdiPre8, .markers = kSdiMarkers, .any = kSdiH245Asn},
    {.id = "B15",
     .kind = kTraceSdiPre8,
     .markers = kSdiMarkers,
     .any = kSdiValueH323,
     .also = kSdiAsnAssignment},
    {.id = "B16", .kind = kTraceSdiPre8, .markers = kSdiMarkers, .any = kSdiCdr},
    {.id = "B17", .kind = kTraceIosText, .markers = kIosTextMarkers, .any = kIosSipEntry},
    {.id = "B18", .kind = kTraceIosText, .markers = kIosTextMarkers, .any = kIosQ931Entry},
    {.id = "B19", .kind = kTraceCuspLog, .markers = kCuspLogMarkers, .any = 1},
    {.id = "B20", .kind = kTraceVcs, .markers = kVcsMarkers, .any = kVcsSipEntry},
    {.id = "B21", .kind = kTraceVcs, .markers = kVcsMarkers, .any = kVcsH323Entry},
    {.id = "B22", .kind = kTraceWebExTahoe, .markers = kTahoeMarkers, .any = 1},
    {.id = "B23", .kind = kTraceIosEventText, .markers = kIosEventTextMarkers, .any = 1},
    {.id = "B24", .kind = kTraceCsf, .markers = kCsfMarkers, .any = 1},
    {.id = "B25",
     .kind = kTraceSynergyLite,
     .markers = kSynergyLiteMarkers,
     .any = kSynergyLiteAddress},
    {.id = "B26", .kind = kTraceMppPhone, .markers = kMppMarkers, .any = 1},
    {.id = "B27", .kind = kTraceWebexApp, .markers = kWebexAppMarkers, .any = 1},
    {.id = "B28", .kind = kTraceTpsXml, .markers = kTpsMarkers, .any = 1},
    {.id = "B29", .kind = kTraceTropo, .markers = kTropoMarkers, .any = 1},
    {.id = "B30", .kind = kTraceCamelot, .markers = kCamelotMarkers, .any = 1},
    {.id = "B31", .kind = kTraceCuspSip, .markers = kCuspTraceMarkers, .any = kCuspSentenceEntry},
    {.id = "B32", .kind = kTraceCuspSip, .markers = kCuspTraceMarkers, .any = kCuspColumnEntry},
    {.id = "B33", .kind = kTraceWebexCloudProxy, .markers = kWebexCpMarkers, .any = 1},
    {.id = "B34", .kind = kTraceBroadworks, .markers = kBroadworksMarkers, .any = 1},
};

// Items that decide only for a text in which no line matches an item above:
// a Synergy Lite console log may have no address line at all, while MPP and
// Jabber logs can hold such lines before their own marker.
constexpr MarkerItemRow kFallbackItems[] = {
    {.id = "C1",
     .kind = kTraceSynergyLite,
     .markers = kSynergyLiteMarkers,
     .any = kSynergyLiteBlockStart},
};

struct KindLogRow {
  int64_t kind;
  std::string_view text;
};

// Kinds told by the file's first bytes, and the codes for unknown and unreadable, have no row
// here, so KindLogText gives an empty text for them.
constexpr KindLogRow kKindLogTexts[] = {
    {kTraceSdiPre8, " Pre-parse: File is CUCM pre-8.x SDI trace"},
    {kTraceSdi8, " Pre-parse: File is CUCM 8.x SDI trace"},
    {kTraceSdl, " Pre-parse: File is CUCM 9.x or later SDL trace"},
    {kTraceIosText, " Pre-parse: File is IOS Text Log"},
    {kTraceVcs, " Pre-parse: File is VCS / Expressway Diag Log"},
    {kTraceWebExTahoe, " Pre-parse: File is WebEx Tahoe Server Log"},
    {kTraceCuspSip, " Pre-parse: File is CUSP SIP Log"},
    {kTraceIosEventText, " Pre-parse: File is IOS Event Trace Text File"},
    {kTraceCsf, " Pre-parse: File is CSF SIP Log"},
    {kTraceTpsXml, " Pre-parse: File is TPS Protocol XML Log"},
    {kTraceTropo, " Pre-parse: File is Tropo Log"},
    {kTraceSynergyLite, " Pre-parse: File is Synergy Lite SIP Log"},
    {kTraceCamelot, " Pre-parse: File is Camelot Log"},
    {kTraceCuspLog, " Pre-parse: File is CUSP Log"},
    {kTraceWebexCloudProxy, " Pre-parse: File is Webex Cloud Proxy"},
    {kTraceMppPhone, " Pre-parse: File is MPP Phone SIP Log"},
    {kTraceWebexApp, " Pre-parse: File Webex App - Webex Calling"},
    {kTraceCallingEnvironment, " Pre-parse: File is Calling Environment"},
    {kTraceBroadworks, " Pre-parse: File is Broadworks / WxCAS"},
};

} // namespace

// An item with its table-local meanings replaced by the chain's bits, so that one search of a line
// serves all items. The header only declares this type; it has to be complete before the
// constructor fills `items_`.
struct MarkerChain::Compiled {
  std::string_view id;
  int64_t kind = kTraceUnknown;
  uint64_t any = 0;           // the chain's bits of the rows of which one must stand
  std::vector<uint64_t> also; // of each group one row must stand
  uint64_t without = 0;       // rows none of which may stand

  // `found` holds the chain's bits of the markers on one line. With any = 1, also = {6} and
  // without = 8, the bits 1 and 4 match, 1 alone fails the group, and 1, 4 and 8 together are
  // refused. An `any` or a group of 0, from a meaning that no row carries, can never match.
  bool Matches(uint64_t found) const {
    if ((found & any) == 0 || (found & without) != 0)
      return false;
    for (const uint64_t group : also)
      if ((found & group) == 0)
        return false;
    return true;
  }
};

// Built on the first call and kept for the rest of the program; the language makes that first call
// safe when several threads arrive at once.
const MarkerChain& MarkerChain::Instance() {
  static const MarkerChain chain;
  return chain;
}

MarkerChain::MarkerChain() {
  // Every marker row an item names gets one bit of the chain's own.
  struct Taken {
    // A row is known by its address, not its text: items that share a marker table share its bits,
    // while equal texts in two tables get a bit each. The tables must therefore outlive this
    // constructor's work and not be copied on the way.
    const Needle* row;
    uint64_t bit;
  };
  std::vector<Taken> taken;
  // Takes in the rows of `also` and `without` as well, since a line can only be judged when these
  // are seen too.
  std::vector<Needle> lineRows;
  std::vector<Needle> triggerRows;
  // The chain's bits of the rows of `markers` whose meaning meets `meanings`.
  auto bitsOf = [&](std::span<const Needle> markers, uint64_t meanings, bool trigger) {
    uint64_t bits = 0;
    for (const Needle& row : markers) {
      if ((row.meaning & meanings) == 0)
        continue;
      uint64_t bit = 0;
      for (const Taken& t : taken)
        if (t.row == &row)
          bit = t.bit;
      if (bit == 0) {
        // Bits are given in the order rows are first asked for: the first row gets 1, the fourth
        // gets 8. One 64-bit word holds all of them, which is where the limit comes from.
        bit = uint64_t{1} << taken.size(); // throws below past 64 rows
        if (taken.size() >= 64)
          throw std::logic_error("MarkerChain: more than 64 marker rows");
        taken.push_back({&row, bit});
        lineRows.push_back({.text = row.text, .ignoreCase = row.ignoreCase, .meaning = bit});
      }
      // Tested apart from the lookup above, because a row may have received its bit through an
      // `also` or `without` and become a trigger only in a later item. Rows of `also` and
      // `without` are no triggers: without an `any` marker the item cannot match anyway.
      if (trigger && (triggers_ & bit) == 0) {
        triggers_ |= bit;
        triggerRows.push_back({.text = row.text, .ignoreCase = row.ignoreCase, .meaning = bit});
      }
      bits |= bit;
    }
    return bits;
  };
  auto compile = [&](const MarkerItemRow& row) {
    Compiled c;
    c.id = row.id;
    c.kind = row.kind;
    c.any = bitsOf(row.markers, row.any, true);
    // Takes the set bits one by one, lowest first, so each meaning becomes its own group. For
    // row.also = 6, `rest & ~(rest - 1)` gives 2 and then 4; a single call with 6 would accept
    // either meaning alone.
    for (uint64_t rest = row.also; rest != 0; rest &= rest - 1)
      c.also.push_back(bitsOf(row.markers, rest & ~(rest - 1), false));
    c.without = bitsOf(row.markers, row.without, false);
    items_.push_back(std::move(c));
  };
  // MatchFound and MatchFallbackFound pick out the tables by position in `items_`, so this order
  // must stay: header items at 0 and 1, then the ordered items, then the fallback items.
  for (const MarkerItemRow& row : kHeaderItems)
    compile(row);
  for (const MarkerItemRow& row : kOrderedItems)
    compile(row);
  for (const MarkerItemRow& row : kFallbackItems)
    compile(row);
  lineMarkers_ = NeedleSet(lineRows);
  triggerMarkers_ = NeedleSet(triggerRows);
}

int64_t MarkerChain::MatchLine(std::string_view line, const KindSink& sink) const {
  return MatchFound(line, lineMarkers_.FindAll(line), sink);
}

// A header kind does not end the search. If an ordered item matches the same line, the sink hears
// both kinds and the later one is returned: a line that fits A2 and B11 reports kTraceSdi8, then
// kTraceSdiPre8. `line` itself is needed only for the SDL test, as the markers are already in
// `found`.
int64_t MarkerChain::MatchFound(std::string_view line, uint64_t found, const KindSink& sink) const {
  constexpr size_t kHeaderCount = std::size(kHeaderItems);
  int64_t kind = kTraceUnknown;
  for (size_t i = 0; i < kHeaderCount; ++i) {
    if (items_[i].Matches(found)) {
      kind = items_[i].kind;
      if (sink)
        sink(kind);
      break;
    }
  }
  for (size_t i = kHeaderCount; i < kHeaderCount + std::size(kOrderedItems); ++i) {
    if (items_[i].Matches(found)) {
      kind = items_[i].kind;
      // SDL text without its FileHead line (an excerpt) carries the SDI
      // markers inside numbered SDL lines.
      if (kind == kTraceSdiPre8 && IsSdlLine(line))
        kind = kTraceSdl;
      if (sink)
        sink(kind);
      break;
    }
  }
  return kind;
}

int64_t MarkerChain::Scan(const LineStore& lines, size_t& lineIndex, const KindSink& sink,
                          size_t* examined) const {
  // Only lines that hold a text some item needs go through the chain; the
  // pass stops at the first line that decides.
  const std::string_view text = lines.Text();
  // `at` is the offset where the next search starts, `seen` the furthest offset read so far, which
  // becomes `*examined`.
  size_t at = 0;
  size_t seen = 0;
  // The first line that matches a fallback item, and its kind.
  size_t fallbackLine = 0;
  int64_t fallbackKind = kTraceUnknown;
  for (;;) {
    size_t read = 0;
    const NeedleSet::Hit hit = triggerMarkers_.FindFirst(text, at, &read);
    seen = std::max(seen, read);
    if (hit.at == std::string_view::npos)
      break;
    const size_t line = lines.LineAt(hit.at);
    const std::string_view lineText = lines.Line(line);
    const size_t lineEnd = static_cast<size_t>(lineText.data() - text.data()) + lineText.size();
    seen = std::max(seen, lineEnd);
    // The whole line is searched, not just the part from the hit on, because an `also` or
    // `without` marker may stand before the trigger.
    const uint64_t found = lineMarkers_.FindAll(lineText);
    const int64_t kind = MatchFound(lineText, found, sink);
    if (kind != kTraceUnknown) {
      if (examined)
        *examined = seen;
      lineIndex = line;
      return kind;
    }
    // Only the first fallback line is kept, and the sink is not told yet, since a later line may
    // still match a header or ordered item and win.
    if (fallbackKind == kTraceUnknown) {
      fallbackKind = MatchFallbackFound(found);
      fallbackLine = line;
    }
    // Go on after this line.
    if (line + 1 >= lines.LineCount())
      break;
    // Steps over the line and the one byte that ends it: a line from offset 10 with 20 bytes has
    // lineEnd 30, and the search resumes at 31. Further triggers on the same line are skipped, as
    // the line has been judged in full. The last line leaves the loop above, before `at` could
    // pass the end of the text.
    at = lineEnd + 1;
  }
  if (examined)
    *examined = seen;
  if (fallbackKind != kTraceUnknown) {
    if (sink)
      sink(fallbackKind);
    lineIndex = fallbackLine;
    return fallbackKind;
  }
  // One past the last index, so a caller must check the kind before using the line.
  lineIndex = lines.LineCount();
  return kTraceUnknown;
}

int64_t MarkerChain::MatchFallback(std::string_view line) const {
  return MatchFallbackFound(lineMarkers_.FindAll(line));
}

// Covers the items after the two other tables, up to the end of `items_`. It calls no sink; Scan
// does so once the fallback kind is final.
int64_t MarkerChain::MatchFallbackFound(uint64_t found) const {
  for (size_t i = std::size(kHeaderItems) + std::size(kOrderedItems); i < items_.size(); ++i) {
    if (items_[i].Matches(found))
      return items_[i].kind;
  }
  return kTraceUnknown;
}

std::string_view MarkerChain::KindLogText(int64_t kind) {
  for (const KindLogRow& row : kKindLogTexts) {
    if (row.kind == kind)
      return row.text;
  }
  return {};
}

} // namespace sorvane

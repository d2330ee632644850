#include "load/marker_chain.h"

#include <string>

#include "parsers/cucm/sdl_reader.h"

namespace sorvane {

namespace {

// One item of the chain: it matches when any of `any` occurs, `also` occurs
// (when given) and none of `without` occurs.
struct MarkerItemRow {
  std::string_view id;
  int64_t kind;
  bool noCase;
  std::array<std::string_view, 4> any;
  std::string_view also;
  std::array<std::string_view, 3> without;
};

constexpr std::string_view kTropoMarkerParts[] = {kTropoHostSuffix, " PRISM"};

// Header markers, tested first on every line.
constexpr MarkerItemRow kHeaderItems[] = {
    {"A1", kTraceSdl, false, {" |FileHead |Date: ", "FileHead |UTC"}, {}, {}},
    {"A2", kTraceSdi8, false, {" HDR|"}, {}, {}},
};

// The ordered items; the first that matches decides. "B29" is built from the
// Tropo host suffix at start-up.
constexpr MarkerItemRow kOrderedItems[] = {
    {"B1", kTraceSdiPre8, false, {"IsdnMsgData"}, {}, {}},
    {"B2", kTraceSdiPre8, false, {"In  Message -- "}, {}, {}},
    {"B3", kTraceSdiPre8, false, {"Out Message -- "}, {}, {}},
    {"B4", kTraceSdiPre8, false, {"MMan_Id"}, {}, {}},
    {"B5", kTraceSdiPre8, false, {"MGCPBhHandler - Receiving "}, {}, {}},
    {"B6", kTraceSdiPre8, false, {"MGCPBhHandler - Sending "}, {}, {}},
    {"B7", kTraceSdiPre8, false, {"StationInit:"}, {}, {"SIPStationInit:"}},
    {"B8", kTraceSdiPre8, false, {"InboundStim - KeepAliveMessage"}, {}, {}},
    {"B9", kTraceSdiPre8, false, {"StationD: "}, {}, {"SIPStationD: ", "EBUG", "INFO"}},
    {"B10", kTraceSdiPre8, false, {"MGCPHandler received msg", "MGCPHandler send msg"}, {}, {}},
    {"B11",
     kTraceSdiPre8,
     false,
     {"ing SIP UDP message", "ing SIP TCP message", "ing SIP message"},
     {},
     {}},
    {"B12", kTraceSdiPre8, true, {"(H245Client session) "}, {}, {}},
    {"B12", kTraceSdiPre8, true, {"H245Interface"}, "waitTransportAddress", {}},
    {"B13", kTraceSdiPre8, true, {"H245Interface"}, "fastStart_H245TransportAddress", {}},
    {"B14", kTraceSdiPre8, false, {"H245ASN - TtPid"}, {}, {}},
    {"B15", kTraceSdiPre8, false, {"value H323"}, "::=", {}},
    {"B16", kTraceSdiPre8, false, {"EnvProcessCdr::outputCdrData"}, {}, {}},
    {"B17", kTraceIosText, true, {"ccsipDisplayMsg"}, {}, {}},
    {"B18", kTraceIosText, true, {" Q931: TX -> ", " Q931: RX <- "}, {}, {}},
    {"B19", kTraceCuspLog, false, {"DsSipLlApi.Wire"}, {}, {}},
    // One blank or more after the colon: copied text loses runs of blanks.
    {"B20", kTraceVcs, false, {"Module=\"network.sip\" Level=\"DEBUG\": "}, {}, {}},
    {"B21", kTraceVcs, false, {"Module=\"network.h323\" Level=\"DEBUG\":"}, {}, {}},
    {"B22",
     kTraceWebExTahoe,
     false,
     {"Send message ==>", "Receive message <==", "| Transmitting to ==> V",
      "| incoming from <== V"},
     {},
     {}},
    {"B23", kTraceIosEventText, false, {": This ccCallid = "}, {}, {}},
    {"B24", kTraceCsf, false, {"[platform_print_sip_msg]"}, {}, {}},
    {"B25", kTraceSynergyLite, false, {"JAVA-[[MESSAGE_1.0]]:"}, {}, {}},
    {"B26", kTraceMppPhone, false, {"voice- =====> Send", "voice- <===== Recv"}, {}, {}},
    {"B27", kTraceWebexApp, false, {":BWC:INTERNAL: "}, {}, {}},
    {"B28", kTraceTpsXml, false, {"<call_protocol_messages>"}, {}, {}},
    {"B29", kTraceTropo, false, {}, {}, {}},
    {"B30", kTraceCamelot, false, {"| info     | siptransp    | sipx2: ["}, {}, {}},
    {"B31",
     kTraceCuspSip,
     false,
     {"Request received at", "Response sent at", "Response received at", "Request sent at"},
     {},
     {}},
    {"B32", kTraceCuspSip, false, {"\tTX", "\tRX", "  RX  ", "  TX  "}, {}, {}},
    {"B33", kTraceWebexCloudProxy, false, {"SAEVENT {\"ts\":"}, {}, {}},
    {"B34", kTraceBroadworks, false, {"| Sip | Call Half Input Adapter"}, {}, {}},
};

// Items that decide only for a text in which no line matches an item above:
// a Synergy Lite console log may have no address line at all, while MPP and
// Jabber logs can hold such lines before their own marker.
constexpr MarkerItemRow kFallbackItems[] = {
    {"C1", kTraceSynergyLite, false, {"JAVA-sipio-sent--->", "JAVA-sipio-recv<---"}, {}, {}},
};

struct KindLogRow {
  int64_t kind;
  std::string_view text;
};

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

std::string TropoMarker() {
  std::string m;
  for (std::string_view part : kTropoMarkerParts)
    m.append(part);
  return m;
}

bool SameBytes(const char* at, std::string_view needle, bool noCase) {
  if (!noCase)
    return std::char_traits<char>::compare(at, needle.data(), needle.size()) == 0;
  return EqualsNoCase(std::string_view(at, needle.size()), needle);
}

} // namespace

struct MarkerChain::Compiled {
  std::string_view id;
  int64_t kind;
  std::vector<Searcher> any;
  std::vector<Searcher> also;
  std::vector<Searcher> without;

  bool Matches(std::string_view line) const {
    bool found = false;
    for (const Searcher& s : any) {
      if (s.In(line)) {
        found = true;
        break;
      }
    }
    if (!found)
      return false;
    for (const Searcher& s : also) {
      if (!s.In(line))
        return false;
    }
    for (const Searcher& s : without) {
      if (s.In(line))
        return false;
    }
    return true;
  }
};

const MarkerChain& MarkerChain::Instance() {
  static const MarkerChain chain;
  return chain;
}

MarkerChain::MarkerChain() : pairBits_(1024, 0), pairTriggers_(65536) {
  static const std::string tropo = TropoMarker();
  auto compile = [this](const MarkerItemRow& row) {
    Compiled c{row.id, row.kind, {}, {}, {}};
    std::array<std::string_view, 4> any = row.any;
    if (row.kind == kTraceTropo)
      any = {tropo};
    for (std::string_view t : any) {
      if (t.empty())
        continue;
      c.any.emplace_back(t, row.noCase);
      // Index the trigger by every case form of its first two bytes.
      const char a = t[0], b = t[1];
      const char aForms[2] = {row.noCase ? ToLowerAscii(a) : a, row.noCase ? ToUpperAscii(a) : a};
      const char bForms[2] = {row.noCase ? ToLowerAscii(b) : b, row.noCase ? ToUpperAscii(b) : b};
      for (char x : aForms) {
        for (char y : bForms) {
          const unsigned key = static_cast<unsigned char>(x) | static_cast<unsigned char>(y) << 8;
          pairBits_[key >> 6] |= uint64_t{1} << (key & 63);
          auto& list = pairTriggers_[key];
          bool present = false;
          for (const Trigger& tr : list)
            present = present || (tr.text == t);
          if (!present)
            list.push_back({t, row.noCase});
        }
      }
    }
    if (!row.also.empty())
      c.also.emplace_back(row.also, row.noCase);
    for (std::string_view t : row.without) {
      if (!t.empty())
        c.without.emplace_back(t, row.noCase);
    }
    items_.push_back(std::move(c));
  };
  for (const MarkerItemRow& row : kHeaderItems)
    compile(row);
  for (const MarkerItemRow& row : kOrderedItems)
    compile(row);
  for (const MarkerItemRow& row : kFallbackItems)
    compile(row);
}

int64_t MarkerChain::MatchLine(std::string_view line, const KindSink& sink) const {
  constexpr size_t kHeaderCount = std::size(kHeaderItems);
  int64_t kind = kTraceUnknown;
  for (size_t i = 0; i < kHeaderCount; ++i) {
    if (items_[i].Matches(line)) {
      kind = items_[i].kind;
      if (sink)
        sink(kind);
      break;
    }
  }
  for (size_t i = kHeaderCount; i < kHeaderCount + std::size(kOrderedItems); ++i) {
    if (items_[i].Matches(line)) {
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

int64_t MarkerChain::Scan(const LineStore& lines, size_t& lineIndex, const KindSink& sink) const {
  // One pass over the whole text: a line can only match when it holds one of
  // the trigger texts, so only lines holding one go through the chain.
  const std::string_view text = lines.Text();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  const uint64_t* bits = pairBits_.data();
  size_t i = 0;
  // The first line that matches a fallback item, and its kind.
  size_t fallbackLine = 0;
  int64_t fallbackKind = kTraceUnknown;
  while (i + 1 < n) {
    const unsigned key = bytes[i] | static_cast<unsigned>(bytes[i + 1]) << 8;
    if (!((bits[key >> 6] >> (key & 63)) & 1)) {
      ++i;
      continue;
    }
    bool hit = false;
    for (const Trigger& t : pairTriggers_[key]) {
      if (t.text.size() <= n - i && SameBytes(text.data() + i, t.text, t.noCase)) {
        hit = true;
        break;
      }
    }
    if (!hit) {
      ++i;
      continue;
    }
    const size_t line = lines.LineAt(i);
    const std::string_view lineText = lines.Line(line);
    const int64_t kind = MatchLine(lineText, sink);
    if (kind != kTraceUnknown) {
      lineIndex = line;
      return kind;
    }
    if (fallbackKind == kTraceUnknown) {
      fallbackKind = MatchFallback(lineText);
      fallbackLine = line;
    }
    // Go on after this line.
    if (line + 1 >= lines.LineCount())
      break;
    const std::string_view next = lines.Line(line + 1);
    i = static_cast<size_t>(next.data() - text.data());
  }
  if (fallbackKind != kTraceUnknown) {
    if (sink)
      sink(fallbackKind);
    lineIndex = fallbackLine;
    return fallbackKind;
  }
  lineIndex = lines.LineCount();
  return kTraceUnknown;
}

int64_t MarkerChain::MatchFallback(std::string_view line) const {
  for (size_t i = std::size(kHeaderItems) + std::size(kOrderedItems); i < items_.size(); ++i) {
    if (items_[i].Matches(line))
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

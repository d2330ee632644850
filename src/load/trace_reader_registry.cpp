/*
 * Pairs trace kinds with the functions that read them and with the traits a load needs to run
 * those readers, from one constant table. A lookup copies the kind's row and lays over it the
 * overrides held by the table object, so the constant rows never change and two table objects do
 * not affect each other. A ScopedTraceReader adds an override when constructed and takes it out
 * when destroyed; the override list is the state the two classes share. The steps that follow the
 * files of a load sit in a second constant table, handed out as a view.
 */
#include "load/trace_reader_registry.h"

#include <vector>

#include "load/marker_chain.h"
#include "parsers/calling_environment.h"
#include "parsers/clients/csf_log_reader.h"
#include "parsers/cucm/h225_matcher.h"
#include "parsers/cucm/q931_call_state.h"
#include "parsers/cucm/sdi_reader.h"
#include "parsers/cucm/sdl_reader.h"
#include "parsers/ios/camelot_reader.h"
#include "parsers/ios/ios_binary_event_reader.h"
#include "parsers/ios/ios_calls.h"
#include "parsers/ios/ios_trace_reader.h"
#include "parsers/pcap/pcap_reader.h"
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

// One row per kind. Kinds whose reader is not written yet have nullptr; the
// load counts their lines and logs them.
constexpr TraceReaderEntry kTraceReaders[] = {
    {.kind = kTraceSdiPre8,
     .trace = "Unified CM SDI trace, releases before 8",
     .readsLines = true,
     .reader = ParseSdiTraceFile,
     .onWorkers = true,
     .carries = CarriedKindOf<Q931CallState>},
    {.kind = kTraceSdi8,
     .trace = "Unified CM 8 SDI trace",
     .readsLines = true,
     .reader = ParseSdiTraceFile,
     .onWorkers = true,
     .carries = CarriedKindOf<Q931CallState>},
    {.kind = kTraceSdl,
     .trace = "Unified CM 9 or later SDL trace",
     .readsLines = true,
     .reader = ParseSdlTraceFile,
     .onWorkers = true,
     .carries = CarriedKindOf<Q931CallState>},
    {.kind = kTraceIosText,
     .trace = "IOS gateway debug log",
     .readsLines = true,
     .reader = ParseIosTraceFile,
     .onWorkers = true,
     .carries = CarriedKindOf<IosLogState>,
     .splitsAt = StartsIosPiece},
    {.kind = kTraceIosBinaryEvent,
     .trace = "IOS binary SIP event trace",
     .readsLines = false,
     .reader = ParseIosBinaryEventTrace,
     .onWorkers = true},
    {.kind = kTraceVcs,
     .trace = "VCS / Expressway diagnostic log",
     .readsLines = true,
     .reader = ParseVcsTraceFile,
     .onWorkers = true,
     .splitsAt = StartsVcsEntry},
    {.kind = kTraceWebExTahoe,
     .trace = "WebEx Tahoe server log",
     .readsLines = true,
     .reader = ParseWebExTahoeTraceFile,
     .onWorkers = true},
    {.kind = kTraceCuspSip,
     .trace = "CUSP SIP log",
     .readsLines = true,
     .reader = ParseCuspTraceFile,
     .onWorkers = true},
    {.kind = kTracePcapLittleEndian,
     .trace = "libpcap capture, little-endian",
     .readsLines = false,
     .reader = ParsePcapLittleEndian,
     .onWorkers = true,
     .piecesAt = [](const std::filesystem::path& file,
                    size_t count) { return PcapPieceStarts(file, true, count); },
     .readsPiece = [](const ParseContext& ctx, const SourceFileRef& file, uint64_t from,
                      uint64_t to) { return ReadPcapPiece(ctx, file, true, from, to); },
     .tellsTally = TellPcapTally},
    {.kind = kTracePcapBigEndian,
     .trace = "libpcap capture, big-endian",
     .readsLines = false,
     .reader = ParsePcapBigEndian,
     .onWorkers = true,
     .piecesAt = [](const std::filesystem::path& file,
                    size_t count) { return PcapPieceStarts(file, false, count); },
     .readsPiece = [](const ParseContext& ctx, const SourceFileRef& file, uint64_t from,
                      uint64_t to) { return ReadPcapPiece(ctx, file, false, from, to); },
     .tellsTally = TellPcapTally},
    {.kind = kTraceCsf,
     .trace = "CSF client SIP log",
     .readsLines = true,
     .reader = ParseCsfTraceFile,
     .onWorkers = true,
     .consultsEnvironment = true},
    {.kind = kTraceTpsXml,
     .trace = "TPS protocol XML log",
     .readsLines = true,
     .reader = ParseTpsProtocolLog,
     .onWorkers = true},
    {.kind = kTraceTropo,
     .trace = "Tropo log",
     .readsLines = true,
     .reader = ParseTropoTraceFile,
     .onWorkers = true},
    {.kind = kTraceSynergyLite,
     .trace = "Synergy Lite phone SIP log",
     .readsLines = true,
     .reader = ParseSynergyLiteTraceFile,
     .onWorkers = true},
    {.kind = kTraceCamelot,
     .trace = "Camelot log",
     .readsLines = true,
     .reader = ParseCamelotTraceFile,
     .onWorkers = true},
    {.kind = kTraceCuspLog,
     .trace = "CUSP log",
     .readsLines = true,
     .reader = ParseCuspLogTraceFile,
     .onWorkers = true},
    {.kind = kTraceWebexCloudProxy,
     .trace = "Webex cloud-proxy log",
     .readsLines = true,
     .reader = ParseWebexCpLog,
     .onWorkers = true},
    // FindMppPhoneIpAddress, Reset, then ParseSynergyLiteMppTraceFile
    {.kind = kTraceMppPhone,
     .trace = "MPP phone SIP log",
     .readsLines = true,
     .reader = ParseMppPhoneLog,
     .onWorkers = true},
    {.kind = kTraceWebexApp,
     .trace = "Webex App / Webex Calling log",
     .readsLines = true,
     .reader = ParseWebexAppWxCalling,
     .onWorkers = true,
     .consultsEnvironment = true},
    // Writes the calling environment that later readers consult: read in
    // file order on the loading thread.
    {.kind = kTraceCallingEnvironment,
     .trace = "calling-environment file",
     .readsLines = false,
     .reader = ParseCallingEnvironment},
    {.kind = kTraceBroadworks,
     .trace = "BroadWorks / WxCAS log",
     .readsLines = true,
     .reader = ParseBroadworkLog,
     .onWorkers = true,
     .carries = CarriedKindOf<BroadworksLogState>,
     .splitsAt = StartsBroadworksEntry,
     .endsPieces = EndBroadworksPieces},
};

// The first step keeps the default leavesMessages of false, so it must be done before the message
// list is sorted; the second may overlap the sort. A new step that reads or changes messages must
// leave the flag false.
constexpr PostLoadStep kPostLoadSteps[] = {
    {.name = "MatchH225Messages", .run = MatchH225Messages},
    {.name = "FindIosCalls", .run = FindIosCalls, .leavesMessages = true},
};

} // namespace

// Gives a copy of the row, so a caller may keep it after the overrides change. A row whose reader
// is nullptr is still returned, so having a value does not mean there is a function to call. An
// override for a kind without a row has no effect, because overrides are looked at only once a row
// has matched.
std::optional<TraceReaderEntry> TraceReaderTable::Find(int64_t kind) const {
  for (const TraceReaderEntry& e : kTraceReaders) {
    if (e.kind != kind)
      continue;
    TraceReaderEntry entry = e;
    // There is no break on a match: the list is in order of registration and the last override of
    // the kind wins. With A and then B registered for one kind, the entry ends up with B, and with
    // A again once B is removed.
    for (const Override& o : overrides_) {
      if (o.kind == kind) {
        entry.reader = o.reader;
        entry.onWorkers = o.onWorkers;
      }
    }
    return entry;
  }
  return std::nullopt;
}

// The constant rows without any override, which is why no table object is needed. The span points
// at static storage and stays valid for the whole run.
std::span<const TraceReaderEntry> TraceReaderTable::Rows() {
  return kTraceReaders;
}

// Keeps a reference to the table, so the table must outlive this object. The entry goes to the
// back of the list, where it takes precedence over earlier ones of the same kind. The list has no
// lock, so it must not change while another thread is looking up a kind.
ScopedTraceReader::ScopedTraceReader(TraceReaderTable& table, int64_t kind, TraceReader reader,
                                     bool onWorkers)
    : table_(table), kind_(kind) {
  table_.overrides_.push_back({kind, reader, onWorkers});
}

// Finds its entry by kind, not by identity. With nested scopes the object built last is destroyed
// first, so the newest entry of the kind is its own.
ScopedTraceReader::~ScopedTraceReader() {
  auto& list = table_.overrides_;
  // Walks from the back; the decrement comes before the first access because end() cannot be
  // dereferenced. An empty list skips the loop.
  for (auto it = list.end(); it != list.begin();) {
    --it;
    if (it->kind == kind_) {
      list.erase(it);
      // The erase invalidates the iterator, and just one entry belongs to this object, so the walk
      // must stop here.
      break;
    }
  }
}

std::span<const PostLoadStep> PostLoadSteps() {
  return kPostLoadSteps;
}

} // namespace sorvane

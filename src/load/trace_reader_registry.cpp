#include "load/trace_reader_registry.h"

#include <vector>

#include "load/marker_chain.h"
#include "parsers/calling_environment.h"
#include "parsers/clients/csf_log_reader.h"
#include "parsers/cucm/h225_matcher.h"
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
    {kTraceSdiPre8, "Unified CM SDI trace, releases before 8", true, ParseSdiTraceFile, true},
    {kTraceSdi8, "Unified CM 8 SDI trace", true, ParseSdiTraceFile, true},
    {kTraceSdl, "Unified CM 9 or later SDL trace", true, ParseSdlTraceFile, true},
    {kTraceIosText, "IOS gateway debug log", true, ParseIosTraceFile, true},
    {kTraceIosBinaryEvent, "IOS binary SIP event trace", false, ParseIosBinaryEventTrace, true},
    {kTraceVcs, "VCS / Expressway diagnostic log", true, ParseVcsTraceFile, true},
    {kTraceWebExTahoe, "WebEx Tahoe server log", true, ParseWebExTahoeTraceFile, true},
    {kTraceCuspSip, "CUSP SIP log", true, ParseCuspTraceFile, true},
    {kTracePcapLittleEndian, "libpcap capture, little-endian", false, ParsePcapLittleEndian, true},
    {kTracePcapBigEndian, "libpcap capture, big-endian", false, ParsePcapBigEndian, true},
    {kTraceCsf, "CSF client SIP log", true, ParseCsfTraceFile, true, true},
    {kTraceTpsXml, "TPS protocol XML log", true, ParseTpsProtocolLog, true},
    {kTraceTropo, "Tropo log", true, ParseTropoTraceFile, true},
    {kTraceSynergyLite, "Synergy Lite phone SIP log", true, ParseSynergyLiteTraceFile, true},
    {kTraceCamelot, "Camelot log", true, ParseCamelotTraceFile, true},
    {kTraceCuspLog, "CUSP log", true, ParseCuspLogTraceFile, true},
    {kTraceWebexCloudProxy, "Webex cloud-proxy log", true, ParseWebexCpLog, true},
    // FindMppPhoneIpAddress, Reset, then ParseSynergyLiteMppTraceFile
    {kTraceMppPhone, "MPP phone SIP log", true, ParseMppPhoneLog, true},
    {kTraceWebexApp, "Webex App / Webex Calling log", true, ParseWebexAppWxCalling, true, true},
    // Writes the calling environment that later readers consult: read in
    // file order on the loading thread.
    {kTraceCallingEnvironment, "calling-environment file", false, ParseCallingEnvironment},
    {kTraceBroadworks, "BroadWorks / WxCAS log", true, ParseBroadworkLog, true},
};

constexpr PostLoadStep kPostLoadSteps[] = {
    {"MatchH225Messages", MatchH225Messages},
    {"FindIosCalls", FindIosCalls},
};

} // namespace

std::optional<TraceReaderEntry> TraceReaderTable::Find(int64_t kind) const {
  for (const TraceReaderEntry& e : kTraceReaders) {
    if (e.kind != kind)
      continue;
    TraceReaderEntry entry = e;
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

std::span<const TraceReaderEntry> TraceReaderTable::Rows() {
  return kTraceReaders;
}

ScopedTraceReader::ScopedTraceReader(TraceReaderTable& table, int64_t kind, TraceReader reader,
                                     bool onWorkers)
    : table_(table), kind_(kind) {
  table_.overrides_.push_back({kind, reader, onWorkers});
}

ScopedTraceReader::~ScopedTraceReader() {
  auto& list = table_.overrides_;
  for (auto it = list.end(); it != list.begin();) {
    --it;
    if (it->kind == kind_) {
      list.erase(it);
      break;
    }
  }
}

std::span<const PostLoadStep> PostLoadSteps() {
  return kPostLoadSteps;
}

} // namespace sorvane

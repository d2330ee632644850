#include "load/trace_reader_registry.h"

#include <vector>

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
    {1, "Unified CM SDI trace, releases before 8", true, ParseSdiTraceFile, true},
    {2, "Unified CM 8 SDI trace", true, ParseSdiTraceFile, true},
    {3, "Unified CM 9 or later SDL trace", true, ParseSdlTraceFile, true},
    {4, "IOS gateway debug log", true, ParseIosTraceFile, true},
    {5, "IOS binary SIP event trace", false, ParseIosBinaryEventTrace},
    {6, "VCS / Expressway diagnostic log", true, ParseVcsTraceFile},
    {7, "WebEx Tahoe server log", true, ParseWebExTahoeTraceFile},
    {8, "CUSP SIP log", true, ParseCuspTraceFile},
    {10, "libpcap capture, little-endian", false, ParsePcapLittleEndian},
    {11, "libpcap capture, big-endian", false, ParsePcapBigEndian},
    {12, "CSF client SIP log", true, ParseCsfTraceFile},
    {13, "TPS protocol XML log", true, ParseTpsProtocolLog},
    {14, "Tropo log", true, ParseTropoTraceFile},
    {15, "Synergy Lite phone SIP log", true, ParseSynergyLiteTraceFile},
    {16, "Camelot log", true, ParseCamelotTraceFile},
    {17, "CUSP log", true, ParseCuspLogTraceFile},
    {18, "Webex cloud-proxy log", true, ParseWebexCpLog},
    // FindMppPhoneIpAddress, Reset, then ParseSynergyLiteMppTraceFile
    {19, "MPP phone SIP log", true, ParseMppPhoneLog},
    {21, "Webex App / Webex Calling log", true, ParseWebexAppWxCalling},
    {22, "calling-environment file", false, ParseCallingEnvironment},
    {24, "BroadWorks / WxCAS log", true, ParseBroadworkLog},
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

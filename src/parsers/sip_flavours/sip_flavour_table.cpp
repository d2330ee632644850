#include "parsers/sip_flavours/sip_flavour_table.h"

#include <array>

#include "parsers/clients/csf_sip_flavour.h"
#include "parsers/cucm/sip_flavours_cucm.h"
#include "parsers/ios/ios_sip_flavour.h"
#include "parsers/pcap/pcap_sip_flavour.h"
#include "parsers/phones/mpp_sip_flavour.h"
#include "parsers/phones/synergy_lite_sip_flavour.h"
#include "parsers/servers/cusp_sip_flavour.h"
#include "parsers/servers/vcs_sip_flavour.h"
#include "parsers/webex/webex_sip_flavour.h"

namespace sorvane {

const SipFlavourTable& DefaultSipFlavours() {
  // First match wins. The reader's own records (IOS event, capture) come
  // before any text marker; the Unified CM SDI row takes every other text.
  static const std::array kRows = {
      kIosEventSipFlavour,    // an IOS event trace record
      kPcapSipFlavour,        // a captured packet
      kIosDebugSipFlavour,    // ccsipDisplayMsg
      kCsfSipFlavour,         // [platform_print_sip_msg]
      kSynergyLiteSipFlavour, // JAVA-sipio-
      kMppSipFlavour,         // voice- =====> Send, voice- <===== Recv
      kVcsSipFlavour,         // Module="network.sip"
      kCuspLogSipFlavour,     // Request received at, Response sent at, ...
      kWebexSipFlavour,       // Send message ==>, Receive message <==, ...
      kCuspTraceSipFlavour,   // a TX or RX column
      kCucmSdlSipFlavour,     // a Unified CM SDL trace
      kCucmSdiSipFlavour,     // every other text
  };
  static const SipFlavourTable table(kRows);
  return table;
}

} // namespace sorvane

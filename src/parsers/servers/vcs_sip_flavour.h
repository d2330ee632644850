// The SIP wrapper of the VCS / Expressway log: a Module="network.sip" entry
// whose attributes name the far end and the node's own address.
#pragma once

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

extern const SipTraceFlavour kVcsSipFlavour;
// An entry as the VCS reader cut it: the reader has seen the marker.
extern const SipTraceFlavour kVcsEntrySipFlavour;

} // namespace sorvane

// The SIP trace flavours of all readers, in the order they are tried.
#pragma once

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

const SipFlavourTable& DefaultSipFlavours();

} // namespace sorvane

// The SIP trace flavours of all readers, in the order they are tried. The
// table includes every reader's flavour, so readers do not include it: the
// load hands it to them in their context.
#pragma once

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

const SipFlavourTable& DefaultSipFlavours();

} // namespace sorvane

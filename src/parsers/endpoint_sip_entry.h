// The first steps that the SIP wrappers of the client and phone logs (CSF,
// Synergy Lite, MPP) share, once the entry's time is read.
#pragma once

#include <optional>
#include <string_view>

#include "protocols/sip/sip_trace_flavour.h"

namespace sorvane {

class SIPMessage;

// Marks the text as an endpoint's, splits it into trimmed lines and takes
// the direction from the marker on the entry line ("In" after `inMarker`,
// "Out" after `outMarker`). Gives the entry line from the width of a
// "sipio-sent---> " marker past the marker's start (past the line's start
// when neither marker is there); nothing when no line is left.
std::optional<std::string_view> OpenEndpointSipEntry(SIPMessage& message, SipFlavourInput& s,
                                                     std::string_view inMarker,
                                                     std::string_view outMarker);

} // namespace sorvane

// The Facility dump: the walk over a Facility element's ROSE components.
#pragma once

#include <cstdint>
#include <string>

#include "ber_dump.h"

namespace sorvane::qsigtool {

// Appends the Facility dump of the first `count` octets of `octets` to
// `out`. Octet 0 is set to the Facility identifier first.
void decodeFacilityIe(uint8_t* octets, int64_t count, std::string& out);

// Component handlers: the component, the octets from it to the end of the
// line and the depth; each returns the component's size.
int64_t decodeInterpretationApdu(BerDump& b, int64_t pos, int64_t left, int d);
int64_t decodeInvokeApdu(BerDump& b, int64_t pos, int64_t left, int d);
int64_t decodeReturnResultApdu(BerDump& b, int64_t pos, int64_t left, int d);
int64_t decodeReturnErrorApdu(BerDump& b, int64_t pos, int64_t left, int d);
int64_t decodeRejectApdu(BerDump& b, int64_t pos, int64_t left, int d);
int64_t decodeNetworkFacilityExtension(BerDump& b, int64_t pos, int64_t left, int d);
int64_t dumpUnknownApdu(BerDump& b, int64_t pos, int64_t left, int d);

} // namespace sorvane::qsigtool

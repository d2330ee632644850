// The Facility dump: the walk over a Facility element's ROSE components.
#pragma once

#include <cstdint>
#include <string>

#include "ber_dump.h"

namespace sorvane::qsigtool {

// Appends the Facility dump of the first `count` octets of `octets` to
// `out`. Octet 0 is set to the Facility identifier first.
void DecodeFacilityIe(uint8_t* octets, int64_t count, std::string& out);

// Component handlers: the component, the octets from it to the end of the
// line and the depth; each returns the component's size.
int64_t DecodeInterpretationApdu(BerDump& b, int64_t pos, int64_t left, int d);
int64_t DecodeInvokeApdu(BerDump& b, int64_t pos, int64_t left, int d);
int64_t DecodeReturnResultApdu(BerDump& b, int64_t pos, int64_t left, int d);
int64_t DecodeReturnErrorApdu(BerDump& b, int64_t pos, int64_t left, int d);
int64_t DecodeRejectApdu(BerDump& b, int64_t pos, int64_t left, int d);
int64_t DecodeNetworkFacilityExtension(BerDump& b, int64_t pos, int64_t left, int d);
int64_t DumpUnknownApdu(BerDump& b, int64_t pos, int64_t left, int d);

} // namespace sorvane::qsigtool

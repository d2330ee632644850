// The QSIG operations qsigtool knows: their names and argument decoders.
#pragma once

#include <cstdint>
#include <string_view>

#include "ber_dump.h"

namespace sorvane::qsigtool {

// Writes the argument of an Invoke by its operation value. `left` counts the
// octets from the argument to the end of the Invoke component.
void DispatchOperation(BerDump& b, int32_t value, int depth, int64_t arg, int64_t left);

// Argument decoders: the operation's name, the depth, the argument element
// and the octets left; each returns the octets it consumed.
int64_t DecodeGenericArgument(BerDump& b, std::string_view name, int depth, int64_t arg,
                              int64_t left);
int64_t DecodeCallRerouting(BerDump& b, std::string_view name, int depth, int64_t arg,
                            int64_t left);
int64_t DecodePathReplacePropose(BerDump& b, std::string_view name, int depth, int64_t arg,
                                 int64_t left);
int64_t DecodePathReplaceSetup(BerDump& b, std::string_view name, int depth, int64_t arg,
                               int64_t left);
int64_t DecodeMwiActivate(BerDump& b, std::string_view name, int depth, int64_t arg, int64_t left);
int64_t DecodeDivertingLegInformation1(BerDump& b, std::string_view name, int depth, int64_t arg,
                                       int64_t left);
int64_t DecodeDivertingLegInformation2(BerDump& b, std::string_view name, int depth, int64_t arg,
                                       int64_t left);
int64_t DecodeDivertingLegInformation3(BerDump& b, std::string_view name, int depth, int64_t arg,
                                       int64_t left);

} // namespace sorvane::qsigtool

// Decoders of the QSIG fields that operation arguments are made of. Each
// writes its field at the depth given and returns the octets it consumed.
#pragma once

#include <cstdint>
#include <string_view>

#include "ber_dump.h"

namespace sorvane::qsigtool {

// With optional set, another tag writes nothing and returns 0; otherwise the element is dumped as
// invalid.
int64_t DecodeDiversionReason(BerDump& b, std::string_view label, int d, int64_t pos, TagPair pair,
                              bool optional);
int64_t DecodeBasicService(BerDump& b, int d, int64_t pos, TagPair pair);
int64_t DecodeSubscriptionOption(BerDump& b, int d, int64_t pos, TagPair pair);
int64_t DecodeScreeningIndicator(BerDump& b, int d, int64_t pos);
int64_t PrintPresentationAllowedIndicator(BerDump& b, int d, int64_t pos);
int64_t CheckCallIdentity(BerDump& b, int d, int64_t pos);
// limit is the number of octets from pos that may belong to this field.
int64_t DecodeNameWithCharacterSet(BerDump& b, std::string_view label, int d, int64_t pos,
                                   int64_t limit);

// left counts the octets from pos, the name included.
int64_t DecodeName(BerDump& b, std::string_view label, int d, int64_t pos, int64_t left);
// Returns 0 and writes nothing when the tag is in neither form, so callers can use it for optional
// names.
int64_t DecodeNameTagged(BerDump& b, std::string_view label, int d, int64_t pos, int64_t left,
                         TagPair pair);
int64_t DecodePartyNumber(BerDump& b, std::string_view label, int d, int64_t pos);
// Treats an absent number as DecodeNameTagged treats an absent name.
int64_t DecodePartyNumberTagged(BerDump& b, std::string_view label, int d, int64_t pos,
                                TagPair pair);
int64_t DecodePrivatePartyNumber(BerDump& b, int d, int64_t pos);
int64_t DecodeCalledAddress(BerDump& b, int d, int64_t pos);
int64_t DecodePresentedNumberUnscreened(BerDump& b, std::string_view label, int d, int64_t pos);
// pair holds the tags of the field itself, not the choice tags of the number inside it.
int64_t DecodePresentedNumberUnscreenedTagged(BerDump& b, std::string_view label, int d,
                                              int64_t pos, TagPair pair, bool optional);
int64_t DecodeCallingNumber(BerDump& b, int d, int64_t pos, int64_t limit);
// Suits a required field: it has no way to report the number as absent.
int64_t DecodeCallingNumberTagged(BerDump& b, int d, int64_t pos, int64_t limit, TagPair pair);
int64_t DecodeMsgCentreId(BerDump& b, int d, int64_t pos);

} // namespace sorvane::qsigtool

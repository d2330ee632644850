// Decoders of the QSIG fields that operation arguments are made of. Each
// writes its field at the depth given and returns the octets it consumed.
#pragma once

#include <cstdint>
#include <string_view>

#include "ber_dump.h"

namespace sorvane::qsigtool {

int64_t decodeDiversionReason(BerDump& b, std::string_view label, int d, int64_t pos, TagPair pair,
                              bool optional);
int64_t decodeBasicService(BerDump& b, int d, int64_t pos, TagPair pair);
int64_t decodeSubscriptionOption(BerDump& b, int d, int64_t pos, TagPair pair);
int64_t decodeScreeningIndicator(BerDump& b, int d, int64_t pos);
int64_t printPresentationAllowedIndicator(BerDump& b, int d, int64_t pos);
int64_t checkCallIdentity(BerDump& b, int d, int64_t pos);
int64_t decodeNameWithCharacterSet(BerDump& b, std::string_view label, int d, int64_t pos,
                                   int64_t limit);

int64_t decodeName(BerDump& b, std::string_view label, int d, int64_t pos, int64_t left);
int64_t decodeNameTagged(BerDump& b, std::string_view label, int d, int64_t pos, int64_t left,
                         TagPair pair);
int64_t decodePartyNumber(BerDump& b, std::string_view label, int d, int64_t pos);
int64_t decodePartyNumberTagged(BerDump& b, std::string_view label, int d, int64_t pos,
                                TagPair pair);
int64_t decodePrivatePartyNumber(BerDump& b, int d, int64_t pos);
int64_t decodeCalledAddress(BerDump& b, int d, int64_t pos);
int64_t decodePresentedNumberUnscreened(BerDump& b, std::string_view label, int d, int64_t pos);
int64_t decodePresentedNumberUnscreenedTagged(BerDump& b, std::string_view label, int d,
                                              int64_t pos, TagPair pair, bool optional);
int64_t decodeCallingNumber(BerDump& b, int d, int64_t pos, int64_t limit);
int64_t decodeCallingNumberTagged(BerDump& b, int d, int64_t pos, int64_t limit, TagPair pair);
int64_t decodeMsgCentreId(BerDump& b, int d, int64_t pos);

} // namespace sorvane::qsigtool

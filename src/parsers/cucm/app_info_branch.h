// Which message an SDL AppInfo text opens, decided from the marker texts it
// holds. The markers are found in one pass over the text.
#pragma once

#include <string_view>

#include "core/message_kinds.h"

namespace sorvane {

enum class AppInfoBranch { kNone, kSip, kCdr, kQ931, kSccp, kMgcp, kBackhaul, kTransport, kH245 };

// The first branch that applies, in this order: SIP, CDR, Q.931, SCCP, MGCP,
// backhaul, H.245 transport, H.245; each protocol only when `toRead` asks
// for it (the CDR and transport branches always).
AppInfoBranch ClassifyAppInfo(std::string_view text, const MessagesToRead& toRead);

} // namespace sorvane

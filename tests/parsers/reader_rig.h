// What a reader test gives a reader in place of the application: the load's
// state and the program-wide parts a reader reports to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/debug_log.h"
#include "core/ip_addr_description_map.h"
#include "core/message_list.h"
#include "core/pick_lists.h"
#include "parsers/parse_state.h"
#include "parsers/sip_flavours/sip_flavour_table.h"
#include "protocols/q931/qsig_decoder.h"

namespace sorvane {

struct ReaderRig {
  PickLists pickLists;
  ParseState state;
  DebugLog debugLog;
  IpAddrDescriptionMap deviceAliasList;
  CallingEnvironment callingEnvironment;
  // The default UTC offset the preferences would give (none set: 0).
  int64_t defaultUtcOffsetSeconds = 0;

  ParseContext ReaderContext() {
    return ParseContext{state,
                        pickLists,
                        debugLog,
                        deviceAliasList,
                        callingEnvironment,
                        DefaultSipFlavours(),
                        &noHelper_,
                        defaultUtcOffsetSeconds};
  }
  std::shared_ptr<MessageList> NewMessageList() {
    return std::make_shared<MessageList>(&pickLists);
  }

private:
  // Facility decodes as without the helper program: nothing.
  struct NoHelper : QsigDecoder {
    std::string RunQsigtoolDecode(std::string_view) override { return {}; }
  } noHelper_;
};

} // namespace sorvane

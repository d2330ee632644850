// Which messages a window shows: the message-kind gate (protocol switches,
// keepalive and SIP exclusions), the filter lines while filters are enabled,
// and the search text. A pass walks the source as it was when the pass began
// and builds a new list that shares the messages and keeps their indexes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/message.h"
#include "core/message_list.h"
#include "filter/filter_data.h"

namespace sorvane {

class SipSessionMapData;

// The message-kind check boxes.
struct MessageKindGate {
  bool q931 = true; // Q.931 and H.225
  bool sccp = true;
  bool mgcpBackhaul = true;
  bool mgcp = true;
  bool sip = true;
  bool h245 = true;
  bool excludeKeepalives = true;
  bool excludeSipRegister = true;
  bool excludeSipOptions = true;
  bool excludeSipSubNotify = false;

  // False for a message the boxes hide, and for every class a list never
  // shows (H.225 value dumps, unknown codes).
  bool Shows(const Message& m) const;

  // What the boxes decide from a class code alone; `kLook` when the message
  // itself decides (keepalives, SIP methods).
  enum Decision : uint8_t { kHide, kShow, kLook };
  Decision ByKind(int64_t kind) const;
};

// The test of one message against one line: every switched-on criterion
// holds. `sessions` relates Call-IDs (none: only direct matches).
bool FilterLinePasses(Message& m, const FilterData& line, const SipSessionMapData* sessions);

// What one pass applies, copied when it starts.
struct FilterPassSettings {
  MessageKindGate gate;
  bool filtersEnabled = true;
  std::vector<FilterData> lines;
  // The search record's text criterion.
  bool useFilterText = false;
  std::string filterText;
};

class FilterPass {
public:
  // Lets pending events run; called at most once per time budget.
  using Yield = std::function<void()>;

  // Messages are tested in rounds of at most `batch`, each spread over
  // `threads` (1: all on the calling thread). The pass yields whenever
  // `budget` has passed since events last ran, within a round too.
  explicit FilterPass(std::chrono::milliseconds budget = std::chrono::milliseconds(30),
                      size_t batch = 131072, unsigned threads = DefaultThreads())
      : budget_(budget), batch_(batch ? batch : 1), threads_(threads) {}
  static unsigned DefaultThreads();

  // The messages of `source` that pass, in source order with their source
  // indexes (a copy of `source` when all pass); null when a later pass
  // started during one of this pass's yields.
  std::shared_ptr<MessageList> Run(const FilterPassSettings& settings, const MessageList& source,
                                   const SipSessionMapData* sessions, const Yield& yield = {});

private:
  std::chrono::milliseconds budget_;
  size_t batch_;
  unsigned threads_;
  uint64_t generation_ = 0;
};

} // namespace sorvane

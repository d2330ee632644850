// One load's results and working state, and what a reader reaches besides
// its file. A load fills one ParseState; replacing a load is a swap of two of
// them. Readers and message classes get the parts they need by reference,
// never the application.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cdr/call_list.h"
#include "cdr/cdr_data_struct.h"
#include "core/debug_log.h"
#include "core/ip_addr_description_map.h"
#include "core/message_arena.h"
#include "core/message_kinds.h"
#include "core/message_list.h"
#include "core/pick_lists.h"
#include "core/text.h"
#include "parsers/carried_state.h"
#include "parsers/ios_maps.h"
#include "protocols/q931/h323_maps.h"
#include "protocols/q931/qsig_decoder.h"
#include "protocols/sccp_mgcp/pending_transaction_list.h"
#include "protocols/sip/sip_maps.h"

namespace sorvane {

class SipFlavourTable;

// Masked-value tokens of the calling-environment files and their values.
using CallingEnvironment = std::unordered_map<std::string, std::string, NoCaseHash, NoCaseEqual>;

struct ParseState {
  // A state with empty lists and stores; its message lists feed `pickLists`
  // and its stores report to `log`.
  static ParseState Empty(PickLists* pickLists, DebugLog* log);

  std::shared_ptr<MessageList> msgList;
  std::shared_ptr<MessageList> h225msgList;
  std::shared_ptr<CallList> parseCallList = std::make_shared<CallList>();
  std::shared_ptr<PendingTransactionList> pendingMGCPTransactions;
  std::shared_ptr<ContainsMessageType> messageTypesFound;
  std::shared_ptr<IosGuidList> iosGuidList;
  int64_t linesProcessed = 0;
  // Why the file just read could not be used; the load reports it and clears it.
  std::string fileFailure;

  // Correlation stores.
  H245PidIpPortMap h245pidToTransportMap;
  H245IpPortH225MessageMap h245TransportToH225MessageMap;
  H225ConferenceIdToCallRefMap h225ConfIdToCallRefMap;
  SipStores sip;
  IosCorrelationIdToSipCallIdMap iosCorrelationIdToSipCallid;
  IosTempCdrData tempIosCdrData;
  IosCallsListed iosCallsListed;

  // What the readers carry from one file to the next, each reader's own
  // (see carried_state.h).
  CarriedStates carried;

  // What merging this state into another left unused: it goes when this
  // state goes (off the loading thread), not while the load waits.
  struct MergedAway {
    CallIdListMap::Map guidLinks;
    CallIdListMap::Map analysisLinks;
    IosGuidList guidCalls;
  } mergedAway;

  // Where the load's messages and records are made; a state's own, made on
  // first use, so that each worker's state fills its own.
  const std::shared_ptr<MessageArena>& Arena() {
    if (!arena_) {
      arena_ = std::make_shared<MessageArena>();
      arena_->HoldTexts(Texts());
    }
    return arena_;
  }
  // The pool the load's short texts are interned in (see InternScope); the
  // arena keeps it as long as any message made there.
  const std::shared_ptr<InternPool>& Texts() {
    if (!texts_)
      texts_ = std::make_shared<InternPool>();
    return texts_;
  }
  // Interns into the pool of `load` (a worker's state, into its load's).
  void ShareTextsOf(ParseState& load) {
    texts_ = load.Texts();
    if (arena_)
      arena_->HoldTexts(texts_);
  }
  // Makes messages and records in `arena` (a worker's, shared by the files
  // it reads in one task) from now on.
  void UseArena(std::shared_ptr<MessageArena> arena) { arena_ = std::move(arena); }
  // The calling thread (a worker taking the state over) makes the state's
  // messages and records from now on.
  void TakeOver() {
    if (arena_)
      arena_->SetOwner();
  }
  // A message or record made in the arena, which owns it: it goes with the
  // arena, not with its last pointer (see MakeOwnedByArena). A message's
  // text goes there too.
  template <typename T, typename... Args> std::shared_ptr<T> New(Args&&... args) {
    if constexpr (std::is_base_of_v<Message, T>) {
      std::shared_ptr<T> made = MakeOwnedByArena<T, Message>(Arena(), std::forward<Args>(args)...);
      made->PlaceTextIn(*arena_);
      return made;
    } else {
      return MakeOwnedByArena<T>(Arena(), std::forward<Args>(args)...);
    }
  }

  // A message made in the arena whose text stays its own until Keep: a
  // message dropped before that goes at once and gives its arena storage
  // back.
  template <typename T, typename... Args> ArenaDraft<T> NewUnplaced(Args&&... args) {
    static_assert(std::is_base_of_v<Message, T>);
    return ArenaDraft<T>(Arena(), std::forward<Args>(args)...);
  }
  // Places the draft's text in the arena and hands the message to it.
  template <typename T> std::shared_ptr<T> Keep(ArenaDraft<T>&& draft) {
    draft->PlaceTextIn(*Arena());
    return std::move(draft).template Keep<Message>();
  }

  // Adds `part`, the state one file was read into from empty, as reading the
  // file here would have. `rows`, the debug-log rows of that reading, go to
  // `log` in order, with the MGCP pairings the reader deferred between them.
  // Every store a reader on a worker fills is merged here. `alongside`, if
  // given, runs while the stores merge, maybe on another thread: it must
  // touch none of them. A part of `apartFrom` messages or more merges its
  // stores on a few threads at once.
  static constexpr int64_t kMergeApartFrom = 16384;
  void MergeFrom(ParseState& part, const std::vector<std::string>& rows, DebugLog& log,
                 const std::function<void()>& alongside = {}, int64_t apartFrom = kMergeApartFrom);

private:
  // The message, H.225 and call lists, the log rows and the H.245/H.225 maps.
  void MergeListsFrom(ParseState& part, const std::vector<std::string>& rows, DebugLog& log);

  std::shared_ptr<InternPool> texts_;
  std::shared_ptr<MessageArena> arena_;
};

inline ParseState ParseState::Empty(PickLists* pickLists, DebugLog* log) {
  ParseState s;
  s.msgList = std::make_shared<MessageList>(pickLists);
  s.h225msgList = std::make_shared<MessageList>(pickLists);
  s.pendingMGCPTransactions = std::make_shared<PendingTransactionList>(log);
  s.messageTypesFound = std::make_shared<ContainsMessageType>();
  s.iosGuidList = std::make_shared<IosGuidList>();
  return s;
}

// What a reader works with: the load's state and the program-wide parts it
// reports to. Built by the load (or a test) for each file.
struct ParseContext {
  ParseState& state;
  PickLists& pickLists;
  DebugLog& debugLog;
  // Learnt address descriptions (the trace header's host name, SIP signals).
  IpAddrDescriptionMap& deviceAliasList;
  CallingEnvironment& callingEnvironment;
  // The SIP wrappers of all readers, in the order they are tried.
  const SipFlavourTable& sipFlavours;
  // Answers Facility decodes when a Q.931 message is shown; may be null.
  QsigDecoder* qsig = nullptr;
  // The preferences' default UTC offset, for traces that do not give theirs.
  int64_t defaultUtcOffsetSeconds = 0;
  // Writes the display texts of call records' times; none: the fixed form.
  const CdrTimeFormatter* cdrTimes = nullptr;

  // A new message list that feeds the pick lists.
  std::shared_ptr<MessageList> NewMessageList() const {
    return std::make_shared<MessageList>(&pickLists);
  }
  void LogDebug(std::string_view text) const { debugLog.Append(text); }
  // The file could not be used: the load tells the user (file and reason).
  void ReportFailure(std::string text) const { state.fileFailure = std::move(text); }
};

} // namespace sorvane

#include "parsers/parse_state.h"

#include <cassert>
#include <functional>
#include <vector>

#include "core/interned_text.h"
#include "core/map_merge.h"
#include "core/parallel_work.h"
#include "parsers/cisco_guid_call.h"

namespace sorvane {

void ParseState::MergeFrom(ParseState& part, const std::vector<std::string>& rows, DebugLog& log,
                           const std::function<void()>& alongside, int64_t apartFrom) {
  // The stores below touch nothing of one another: a large part merges
  // the SIP links, the IOS calls and `alongside` on threads of their own
  // while this thread merges the rest.
  // The links and per-key Call-ID lists merged whole give what registering
  // the messages again in order would. The two identifier maps, the largest
  // stores, merge apart from each other.
  auto sipLinks = [&] {
    sip.sipSessionData.MergeFrom(std::move(part.sip.sipSessionData));
    sip.sipAnalysisIdToCallId.MergeFrom(std::move(part.sip.sipAnalysisIdToCallId),
                                        &part.mergedAway.analysisLinks);
  };
  auto guidLinks = [&] {
    sip.sipCiscoGuidToCallId.MergeFrom(std::move(part.sip.sipCiscoGuidToCallId),
                                       &part.mergedAway.guidLinks);
  };
  auto iosCalls = [&] {
    // Each of the part's Call-IDs takes its record here, its node moved over
    // where the Call-ID is new.
    MergeNewKeys(tempIosCdrData.theMap, part.tempIosCdrData.theMap,
                 [](CdrPtr& held, CdrPtr& made) { held = std::move(made); });
    for (const std::string& id : part.iosCorrelationIdToSipCallid.KeysInOrder()) {
      for (const std::string& callId : part.iosCorrelationIdToSipCallid.Get(id))
        iosCorrelationIdToSipCallid.AssignCallIdToIosCorrelationId(id, callId);
    }
    if (part.iosGuidList && !part.iosGuidList->empty()) {
      if (!iosGuidList)
        iosGuidList = std::make_shared<IosGuidList>();
      MergeCiscoGuidCalls(*iosGuidList, *part.iosGuidList, &part.mergedAway.guidCalls);
    }
  };
  std::vector<std::function<void()>> apart{guidLinks, sipLinks, iosCalls};
  if (alongside)
    apart.push_back(alongside);
  if (part.msgList && part.msgList->GetNumMessages() >= apartFrom) {
    // What the helpers intern goes where this thread's texts go.
    for (std::function<void()>& step : apart)
      step = [step, pool = Texts()] {
        const InternScope scope(pool);
        step();
      };
    RunBeside(apart, [&] { MergeListsFrom(part, rows, log); });
  } else {
    MergeListsFrom(part, rows, log);
    for (const std::function<void()>& step : apart)
      step();
  }
  // Filled only by the passes after the load.
  assert(part.iosCallsListed.empty());
  // The load reports the file's failure itself; the messages keep the
  // worker's arena alive.

  // What the readers carry on to the next file.
  carried.CarryOn(part.carried);
}

void ParseState::MergeListsFrom(ParseState& part, const std::vector<std::string>& rows,
                                DebugLog& log) {
  // The rows in order, the MGCP pairing between them where the reader paired.
  size_t row = 0;
  for (const PendingTransactionList::DeferredPairing& d :
       part.pendingMGCPTransactions->Deferred()) {
    for (; row < d.logRow && row < rows.size(); ++row)
      log.Append(rows[row]);
    pendingMGCPTransactions->PairMessage(d.message);
  }
  for (; row < rows.size(); ++row)
    log.Append(rows[row]);

  msgList->TakeAllFrom(*part.msgList);
  h225msgList->TakeAllFrom(*part.h225msgList);
  parseCallList->AppendAll(*part.parseCallList);
  ContainsMessageType& found = *messageTypesFound;
  const ContainsMessageType& partFound = *part.messageTypesFound;
  found.containsH245Message |= partFound.containsH245Message;
  found.containsMGCPBHMessage |= partFound.containsMGCPBHMessage;
  found.containsMGCPMessage |= partFound.containsMGCPMessage;
  found.containsQ931Message |= partFound.containsQ931Message;
  found.containsSIPMessage |= partFound.containsSIPMessage;
  found.containsSkinnyMessage |= partFound.containsSkinnyMessage;
  linesProcessed += part.linesProcessed;
  h245pidToTransportMap.AssignAll(part.h245pidToTransportMap);
  h245TransportToH225MessageMap.AssignAll(part.h245TransportToH225MessageMap);
  h225ConfIdToCallRefMap.AssignAll(part.h225ConfIdToCallRefMap);
}

} // namespace sorvane

// The MGCP commands of a load that still wait for their response, keyed by
// peer address and transaction id together.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/text.h"

namespace sorvane {

class DebugLog;
class MGCPMessage;

class PendingTransactionList {
public:
  // Misses are reported to `log` when one is given.
  explicit PendingTransactionList(DebugLog* log = nullptr) : log_(log) {}

  // Stores the command under its address and transaction id; a command stored
  // earlier under the same pair is replaced.
  void AddTransaction(const std::shared_ptr<MGCPMessage>& command);
  // The command stored under the pair, or none (the miss is reported).
  std::shared_ptr<MGCPMessage> FindTransaction(std::string_view ipAddress,
                                               std::string_view transactionId) const;
  void RemoveTransaction(std::string_view ipAddress, std::string_view transactionId);

  // A command is stored; a response finds its command, is marked a keepalive
  // when that command is one, and takes the command out of the list.
  void PairMessage(const std::shared_ptr<MGCPMessage>& message);

  size_t Count() const { return pendingTransactions.size(); }

  // A worker's list of a parallel load pairs nothing: it keeps the messages
  // in order, each with the number of debug-log rows its file had then, and
  // the load pairs them in the real list between the file's rows.
  struct DeferredPairing {
    std::shared_ptr<MGCPMessage> message;
    size_t logRow;
  };
  void DeferPairing() { deferring_ = true; }
  const std::vector<DeferredPairing>& Deferred() const { return deferred_; }

private:
  // The address and the id joined so that no two pairs give the same key.
  static std::string MakeKey(std::string_view ipAddress, std::string_view transactionId);

  DebugLog* log_ = nullptr;
  bool deferring_ = false;
  std::vector<DeferredPairing> deferred_;
  std::unordered_map<std::string, std::shared_ptr<MGCPMessage>, NoCaseHash, NoCaseEqual>
      pendingTransactions;
};

} // namespace sorvane

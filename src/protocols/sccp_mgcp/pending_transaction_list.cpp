/*
 * Matches MGCP responses to the commands they answer. PairMessage drives the work: a command goes
 * into the map under its peer address and transaction id, and a response looks up the same key,
 * takes over a keepalive mark and removes the entry. After DeferPairing, PairMessage only queues
 * messages and leaves the map alone.
 */
#include "protocols/sccp_mgcp/pending_transaction_list.h"

#include "core/debug_log.h"
#include "protocols/sccp_mgcp/mgcp_message.h"

namespace sorvane {

namespace {

void ReportMiss(DebugLog* log, std::string_view ipAddress, std::string_view transactionId) {
  std::string text;
  text.reserve(64 + ipAddress.size() + transactionId.size());
  text.append("KeyNotFoundException in FindTransaction for ")
      .append(ipAddress)
      .append(", ")
      .append(transactionId);
  DebugMsgBox(log, text);
}

} // namespace

std::string PendingTransactionList::MakeKey(std::string_view ipAddress,
                                            std::string_view transactionId) {
  // The address's length up front makes the split point unambiguous.
  const std::string length = std::to_string(ipAddress.size());
  // Address "a1" with id "23" gives "2:a123" and "a12" with "3" gives "3:a123"; without the length
  // both would be "a123".
  std::string key;
  key.reserve(length.size() + 1 + ipAddress.size() + transactionId.size());
  key.append(length).append(":").append(ipAddress).append(transactionId);
  return key;
}

void PendingTransactionList::AddTransaction(const std::shared_ptr<MGCPMessage>& command) {
  if (!command)
    return;
  pendingTransactions.insert_or_assign(
      MakeKey(command->GetIPAddress(), command->GetTransactionIdText()), command);
}

std::shared_ptr<MGCPMessage>
PendingTransactionList::FindTransaction(std::string_view ipAddress,
                                        std::string_view transactionId) const {
  const auto it = pendingTransactions.find(MakeKey(ipAddress, transactionId));
  if (it == pendingTransactions.end()) {
    ReportMiss(log_, ipAddress, transactionId);
    return nullptr;
  }
  return it->second;
}

void PendingTransactionList::RemoveTransaction(std::string_view ipAddress,
                                               std::string_view transactionId) {
  if (pendingTransactions.erase(MakeKey(ipAddress, transactionId)) == 0)
    ReportMiss(log_, ipAddress, transactionId);
}

void PendingTransactionList::PairMessage(const std::shared_ptr<MGCPMessage>& message) {
  if (!message)
    return;
  if (deferring_) {
    const DebugLogCapture* rows = DebugLogCapture::Current();
    // The row count fixes where this message stood among its file's log rows; with no capture
    // active it is 0.
    deferred_.push_back({message, rows ? rows->Count() : 0});
    return;
  }
  if (message->IsCommand()) {
    AddTransaction(message);
    return;
  }
  const std::string transactionId = message->GetTransactionIdText();
  const auto command = FindTransaction(message->GetIPAddress(), transactionId);
  // A second response to the same command ends here, since the first one removed the entry; its
  // keepalive flag stays as it was, and FindTransaction has already reported the miss.
  if (!command)
    return;
  if (command->IsKeepalive())
    message->SetIsKeepAliveValue(true);
  RemoveTransaction(message->GetIPAddress(), transactionId);
}

} // namespace sorvane

/*
 * Checks how PendingTransactionList matches a response to its command by peer address and
 * transaction id. PairMessage is the main path: a command is stored, and a matching response takes
 * over the command's keepalive mark and removes the entry. AddTransaction, FindTransaction and
 * RemoveTransaction reach the same entries directly, so the tests use them to set up or inspect
 * what PairMessage leaves.
 */
#include "protocols/sccp_mgcp/pending_transaction_list.h"

#include <gtest/gtest.h>

#include <memory>

#include "protocols/sccp_mgcp/mgcp_message.h"

using namespace sorvane;

namespace {

// The extra text must start with its own "\n", since it is appended straight after the command
// line.
std::shared_ptr<MGCPMessage> Sent(std::string_view ip, std::string_view line1,
                                  std::string_view more = "") {
  std::string text = "x send to: ";
  text.append(ip).append("\n").append(line1).append(more);
  return std::make_shared<MGCPMessage>(text, TraceTimeContext::Sdi());
}

// "received from: " makes the message "In" and supplies the address half of the key, so ip must
// equal the one used in Sent for the two to pair.
std::shared_ptr<MGCPMessage> Received(std::string_view ip, std::string_view line1) {
  std::string text = "x received from: ";
  text.append(ip).append("\n").append(line1);
  return std::make_shared<MGCPMessage>(text, TraceTimeContext::Sdi());
}

} // namespace

TEST(PendingTransactionList, ResponsePairsWithItsCommand) {
  PendingTransactionList list;
  const auto keepalive = Sent("10.0.0.1", "NTFY 0042 *@gw MGCP 0.1", "\nX: 0\nO: ");
  ASSERT_TRUE(keepalive->IsKeepalive());
  list.PairMessage(keepalive);
  EXPECT_EQ(list.Count(), 1u);
  // The command was written with id 0042 but is found under "42", as the key uses the parsed
  // number.
  EXPECT_EQ(list.FindTransaction("10.0.0.1", "42"), keepalive);

  // Leading zeros in one message and none in the other still pair.
  const auto ack = Received("10.0.0.1", "200 42 OK");
  list.PairMessage(ack);
  EXPECT_TRUE(ack->IsKeepalive());
  EXPECT_EQ(list.Count(), 0u);

  // A second response finds nothing and changes nothing.
  const auto again = Received("10.0.0.1", "200 42 OK");
  list.PairMessage(again);
  EXPECT_FALSE(again->IsKeepalive());
  EXPECT_EQ(list.FindTransaction("10.0.0.1", "42"), nullptr);
  // Removing a pair that is already gone must leave the list as it is.
  list.RemoveTransaction("10.0.0.1", "42");
  EXPECT_EQ(list.Count(), 0u);
}

TEST(PendingTransactionList, LaterCommandReplacesEarlierOne) {
  PendingTransactionList list;
  const auto first = Sent("10.0.0.1", "CRCX 7 a@gw MGCP 0.1");
  const auto second = Sent("10.0.0.1", "NTFY 7 *@gw MGCP 0.1", "\nX: 0\nO: ");
  list.PairMessage(first);
  list.PairMessage(second);
  EXPECT_EQ(list.Count(), 1u);
  // Both commands share address and id, so the list holds one entry, the newer one. The response
  // below can be marked keepalive only through that second command, as the CRCX is none.
  EXPECT_EQ(list.FindTransaction("10.0.0.1", "7"), second);
  const auto ack = Received("10.0.0.1", "200 7 OK");
  list.PairMessage(ack);
  EXPECT_TRUE(ack->IsKeepalive());
}

TEST(PendingTransactionList, UnknownResponseLeavesTheListAlone) {
  PendingTransactionList list;
  list.PairMessage(Sent("10.0.0.1", "CRCX 7 a@gw MGCP 0.1"));
  // The id matches but the address does not, which is enough to leave the stored command waiting.
  const auto stray = Received("10.0.0.2", "200 7 OK");
  list.PairMessage(stray);
  EXPECT_FALSE(stray->IsKeepalive());
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_NE(list.FindTransaction("10.0.0.1", "7"), nullptr);
}

TEST(PendingTransactionList, AddressAndIdNeverRunTogether) {
  // 10.0.0.1 with id 23 and 10.0.0.12 with id 3 would give the same joined text.
  PendingTransactionList list;
  const auto a = Sent("10.0.0.1", "CRCX 23 a@gw MGCP 0.1");
  const auto b = Sent("10.0.0.12", "CRCX 3 b@gw MGCP 0.1");
  list.AddTransaction(a);
  list.AddTransaction(b);
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.FindTransaction("10.0.0.1", "23"), a);
  EXPECT_EQ(list.FindTransaction("10.0.0.12", "3"), b);
  list.RemoveTransaction("10.0.0.12", "3");
  EXPECT_EQ(list.FindTransaction("10.0.0.1", "23"), a);
  EXPECT_EQ(list.FindTransaction("10.0.0.12", "3"), nullptr);
}

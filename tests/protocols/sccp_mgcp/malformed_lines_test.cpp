// Random mixes of the markers these classes look for: no input may crash or
// read past its text (the sanitizer build checks the reads).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "protocols/sccp_mgcp/mgcp_backhaul_message.h"
#include "protocols/sccp_mgcp/mgcp_message.h"
#include "protocols/sccp_mgcp/pending_transaction_list.h"
#include "protocols/sccp_mgcp/skinny_message.h"

using namespace sorvane;

TEST(MalformedLines, RandomMarkerMixesNeverFail) {
  static constexpr std::string_view kPieces[] = {
      "|",
      " ",
      "StationInit:",
      "StationD:",
      "InboundStim",
      " - ",
      "KeepAliveMessage",
      "TCPHandle=",
      "0x",
      ",",
      "IPAddr=",
      "Device Controller=",
      "[",
      "]",
      ".",
      "TCPPid",
      "TCPPid=[",
      "callReference=",
      "CI=",
      "1",
      "23",
      "<IP::",
      ">",
      "<DEV::",
      "^",
      "\n",
      "\r",
      "received from: ",
      "send to: ",
      "NTFY ",
      "CRCX ",
      "200 ",
      "MGCP 0.1\nX: 0\nO: ",
      "BhHdr: ",
      "0000 ",
      "Receiving BhHdr",
      "@",
      "|AppInfo  |",
  };
  // A fixed seed, so a failing round comes up again in the next run.
  std::mt19937 rng(7);
  // Kept across the rounds, so a message meets whatever earlier ones have left in the list.
  PendingTransactionList pending;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Between 0 and 23 pieces, which covers the empty text, repeated markers and a closing mark
    // before its opening one.
    const int n = static_cast<int>(rng() % 24);
    for (int i = 0; i < n; ++i)
      text.append(kPieces[rng() % std::size(kPieces)]);
    // Drawn at random so that both trace layouts, SDI and SDL, are tried on such mixes.
    const bool sdl = (rng() & 1) != 0;
    const TraceTimeContext time{"01/01/2020", sdl, 0, true};
    SkinnyMessage s(text, time, "", "");
    (void)s.Decode(true);
    // Shared ownership, because the pending list is handed the message and may hold it beyond this
    // round.
    auto m = std::make_shared<MGCPMessage>(text, time);
    (void)m->Decode(true);
    (void)m->GetEndpointID();
    (void)m->GetParameterLines();
    pending.PairMessage(m);
    // The text also serves as the address, so the search for the peer sees the same broken tags.
    MGCPBackhaulMessage b(text, text, time);
    (void)b.Decode(true);
  }
  SUCCEED();
}

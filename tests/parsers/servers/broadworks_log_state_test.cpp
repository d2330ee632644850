// What the BroadWorks reader carries from one entry to the next: through the
// pieces of a file, never from one file to the next.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "input/array_iterator.h"
#include "parsers/servers/broadworks_log_reader.h"
#include "parsers/sip_log_test_util.h"

namespace sorvane {
namespace {

using testing::ReadFixture;

// Each message as its line, name, addresses and time.
std::vector<std::string> TimedRows(const ReaderRig& app, size_t from = 0) {
  std::vector<std::string> rows;
  for (size_t i = from; i < static_cast<size_t>(app.state.msgList->GetNumMessages()); ++i) {
    const SIPMessage& m = testing::SipAt(app, i);
    rows.push_back(std::to_string(m.GetLineNumber()) + " " + m.GetMsgName() + " " +
                   m.GetIPAddress() + " " + m.GetNodeId() + " " + m.GetTimestamp());
  }
  return rows;
}

// The debug-log rows without the times they were written at.
std::vector<std::string> Told(const ReaderRig& app) {
  std::vector<std::string> rows;
  for (const std::string& row : app.debugLog.Rows()) {
    const bool timed = row.size() >= 19 && row[4] == '-' && row[13] == ':' && row[16] == ':';
    rows.push_back(timed ? row.substr(19) : row);
  }
  return rows;
}

void Fresh(ReaderRig& app) {
  app.state = ParseState::Empty(&app.pickLists, &app.debugLog);
}

// Reads lines [from, to) of `text` (to < 0: to the end) into `app`.
void ReadLines(ReaderRig& app, const std::string& text, int64_t from, int64_t to = -1) {
  ArrayIterator lines = ArrayIterator::FromText(text);
  lines.counter = from;
  if (to >= 0)
    lines.size = to - 1;
  auto file = std::make_shared<const SourceFile>(SourceFile{"bw.log", "/logs/bw.log"});
  ParseBroadworkLog(app.ReaderContext(), lines, file, MessagesToRead::All());
}

// At every line a piece may begin with, the file read in two runs of lines
// into one state gives what reading it whole gives. The second run read from
// an empty state instead gives the same messages wherever the state says it
// reads alike (its entries before a stamp take no time from before, it tells
// no unknown zone told before); it does not, at an entry without a stamp.
TEST(BroadworksLogState, PieceGoesOnFromWhatThePiecesBeforeItLeft) {
  const std::string text =
      "Hostname: top.example.com\n" + ReadFixture("servers/broadworks_cut_entries.log");
  ReaderRig whole;
  Fresh(whole);
  ReadLines(whole, text, 0);
  ASSERT_GT(whole.state.msgList->GetNumMessages(), 10);
  const std::string lastNode =
      testing::SipAt(whole, static_cast<size_t>(whole.state.msgList->GetNumMessages()) - 1)
          .GetNodeId();
  ASSERT_EQ(whole.deviceAliasList.GetDescriptionForIp(lastNode), "wxcas-mid.example.com");
  const ArrayIterator all = ArrayIterator::FromText(text);
  int alike = 0, unlike = 0;
  for (int64_t k = 1; k <= all.size; ++k) {
    if (!StartsBroadworksEntry(all.Lines()->Line(static_cast<size_t>(k))))
      continue;
    SCOPED_TRACE("from line " + std::to_string(k + 1));
    ReaderRig inOrder;
    Fresh(inOrder);
    ReadLines(inOrder, text, 0, k);
    const size_t before = static_cast<size_t>(inOrder.state.msgList->GetNumMessages());
    const BroadworksLogState left = inOrder.state.carried.Get<BroadworksLogState>();
    ReadLines(inOrder, text, k);
    EXPECT_EQ(TimedRows(inOrder), TimedRows(whole));
    EXPECT_EQ(Told(inOrder), Told(whole));
    EXPECT_EQ(inOrder.deviceAliasList.GetDescriptionForIp(lastNode), "wxcas-mid.example.com");

    ReaderRig apart;
    Fresh(apart);
    ReadLines(apart, text, k);
    if (!left.ReadsAlike(apart.state.carried.Get<BroadworksLogState>())) {
      ++unlike;
      continue;
    }
    ++alike;
    EXPECT_EQ(TimedRows(apart), TimedRows(inOrder, before));
    BroadworksLogState after = left;
    after.CarryOn(apart.state.carried.Get<BroadworksLogState>());
    const BroadworksLogState& end = whole.state.carried.Get<BroadworksLogState>();
    EXPECT_EQ(after.hostName.Peek(), end.hostName.Peek());
    EXPECT_EQ(after.lastNodeId.Peek(), end.lastNodeId.Peek());
    EXPECT_EQ(after.lastTime.Peek(), end.lastTime.Peek());
    EXPECT_EQ(after.unknownZoneLogged.Peek(), end.unknownZoneLogged.Peek());
  }
  EXPECT_GT(alike, 3);
  EXPECT_GT(unlike, 0);
}

// A second file read into the same state reads as it does alone: its entry
// without a stamp takes no time from the file before, its unknown zone is
// told again, and the host name of the file before describes none of its
// nodes.
TEST(BroadworksLogState, EachFileStartsAfresh) {
  const std::string first = "Hostname: first.example.com\n"
                            "2023.05.04 12:00:00:123 XYZT | Info | Sip | x\n"
                            "\tSIP Bytes IN from 10.1.1.1:5060\n"
                            "OPTIONS sip:a@10.2.2.2 SIP/2.0\nCall-ID: c1\n\n\n";
  const std::string second = "Info | Sip | x\n"
                             "\tSIP Bytes OUT to 10.3.3.3:5060\n"
                             "OPTIONS sip:b@10.3.3.3 SIP/2.0\nVia: SIP/2.0/UDP 10.4.4.4:5060\n"
                             "Call-ID: c2\n\n\n"
                             "2023.05.04 13:00:00:000 QQQ | Info | Sip | x\n"
                             "\tSIP Bytes OUT to 10.3.3.3:5060\n"
                             "OPTIONS sip:b@10.3.3.3 SIP/2.0\nVia: SIP/2.0/UDP 10.4.4.4:5060\n"
                             "Call-ID: c3\n\n\n";
  ReaderRig alone;
  Fresh(alone);
  ReadLines(alone, second, 0);
  ASSERT_EQ(alone.state.msgList->GetNumMessages(), 2);
  const std::string node = testing::SipAt(alone, 1).GetNodeId();
  ASSERT_FALSE(node.empty());

  ReaderRig both;
  Fresh(both);
  ReadLines(both, first, 0);
  ASSERT_EQ(both.state.msgList->GetNumMessages(), 1);
  ReadLines(both, second, 0);
  EXPECT_EQ(TimedRows(both, 1), TimedRows(alone));
  EXPECT_EQ(testing::CountRows(both, "its times are read as UTC"), 2);
  EXPECT_EQ(both.deviceAliasList.GetDescriptionForIp(node), "");
  EXPECT_EQ(alone.deviceAliasList.GetDescriptionForIp(node), "");
}

} // namespace
} // namespace sorvane
